#pragma once
// Test fixture: a plain Bullet world with a ground, for driving ragdolls without the engine (the
// rig's own tests measure the rig alone, under Bullet's own substepping). Substeps run callbacks
// before each of them, as the physics world's pre-substep hooks do. The game has one world, the
// physics Space; this one is not part of the engine.
#include <functional>
#include <glm/vec3.hpp>
#include <memory>
#include <vector>

class btDiscreteDynamicsWorld;
class btRigidBody;
class btDynamicsWorld;

namespace hop {

struct BareWorldSettings {
  int substeps = 4;     // per step
  int iterations = 20;  // solver iterations
  bool ground = true;   // a static floor at y = 0
};

class BareWorld {
 public:
  explicit BareWorld(const BareWorldSettings& settings = {});
  ~BareWorld();
  BareWorld(const BareWorld&) = delete;
  BareWorld& operator=(const BareWorld&) = delete;

  // Called before every substep with its length in seconds.
  void AddPreSubstep(std::function<void(float)> hook);
  // One step of `dt` seconds in `substeps` equal substeps.
  void Step(float dt);

  // A dynamic box (the 'heavy box' of the tests); owned by the world.
  btRigidBody* AddBox(const glm::vec3& halfExtents, float mass, const glm::vec3& position,
                      const glm::vec3& velocity);

  [[nodiscard]] btDiscreteDynamicsWorld& world() const { return *world_; }
  [[nodiscard]] const BareWorldSettings& settings() const { return settings_; }

 private:
  struct Parts;
  static void PreTick(btDynamicsWorld* world, float timeStep);

  BareWorldSettings settings_;
  std::unique_ptr<Parts> parts_;
  btDiscreteDynamicsWorld* world_ = nullptr;
  std::vector<std::function<void(float)>> hooks_;
};

}  // namespace hop
