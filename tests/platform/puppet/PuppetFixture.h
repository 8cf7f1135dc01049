/*
 * Steps a puppet and its physics world together in a fixed order. The core first receives the
 * character's solved world joints, any placement it returns is copied back into the character, and
 * only then does the world advance, so the next pose starts where the puppet left it. Balance
 * events land in one list in the order they fire.
 */
#pragma once
// A ragdoll on bare Bullet driven from a hand-posed animated character, stepped on a fixed
// 0.02 s clock, recording the puppet's events by name.
#include <memory>
#include <string>
#include <vector>

#include "BareWorld.h"
#include "platform/puppet/PuppetCore.h"
#include "platform/puppet/RigPose.h"

namespace hop::test {

inline constexpr float kStep = 0.02f;

// The animated character: a local pose placed at a point with a facing.
struct Character {
  glm::vec3 position{0.0f};
  float yaw = 0.0f;
  float scale = 1.0f;
  Pose pose;

  [[nodiscard]] JointPose World() const {
    return Skeleton().Solve(pose, {position, YawRotation(yaw)}, scale);
  }
};

struct PuppetRun {
  explicit PuppetRun(const BareWorldSettings& worldSettings = {}, RigSettings rig = {})
      : world(worldSettings) {
    // Replaces whatever scale the caller put in rig, so the bodies and the first solved pose start
    // at the same size.
    rig.scale = character.scale;
    core = std::make_unique<PuppetCore>(world.world(), rig, character.World());
    // This callback and the event callbacks below capture this, so the object must stay at its
    // address once built.
    world.AddPreSubstep([this](float h) { core->rig().PreSubstep(h); });
    core->events.loseBalance = [this] { events.push_back("lose"); };
    core->events.getUp = [this] { events.push_back("getUp"); };
    core->events.regainBalance = [this] { events.push_back("regain"); };
    core->events.endFall = [this] { events.push_back("endFall"); };
  }

  void Step() {
    core->Step(character.World(), kStep);
    if (auto place = core->CharacterPlacement()) {
      character.position = place->position;
      // Only the heading of the turned +z axis is kept, since Character has no pitch or roll.
      character.yaw = YawOf(place->rotation * glm::vec3(0, 0, 1));
    }
    world.Step(kStep);
    time += kStep;
  }
  void Run(float seconds) {
    // Adding 0.5 rounds to the nearest step, so 0.5 s gives 25 even if the float quotient falls
    // just under it.
    for (int i = 0, n = static_cast<int>(seconds / kStep + 0.5f); i < n; ++i) Step();
  }

  [[nodiscard]] RagdollRig& rig() { return core->rig(); }
  [[nodiscard]] glm::vec3 Position(Muscle m) {
    return rig().BodyTransform(MuscleIndex(m)).position;
  }
  [[nodiscard]] float MaxSpeed() {
    float v = 0.0f;
    for (int i = 0; i < static_cast<int>(kMuscleCount); ++i) {
      v = std::max(v, glm::length(rig().BodyVelocity(i)));
    }
    return v;
  }
  [[nodiscard]] float MaxSpin() {
    float v = 0.0f;
    for (int i = 0; i < static_cast<int>(kMuscleCount); ++i) {
      v = std::max(v, glm::length(rig().BodyAngularVelocity(i)));
    }
    return v;
  }

  // Declared before core, so it is destroyed after it.
  BareWorld world;
  Character character;
  std::unique_ptr<PuppetCore> core;
  std::vector<std::string> events;
  float time = 0.0f;
};

}  // namespace hop::test
