#pragma once
// What the game asks of physics besides its components: ray casts, line tests and sphere
// sweeps against layer masks, and the records handed to collision and trigger calls.
//
// Queries see colliders where the last physics step left them; colliders made since are seen
// at once, but a transform moved since the last step only after Physics::SyncTransforms() or
// the next step. Bodies set through Rigidbody (SetPosition, SetRotation) are seen at once.
// Triggers are skipped unless asked for.
// Directions need not be unit length; distances are along the unit direction.
#include <limits>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Reflect.h"
#include "platform/physics/PhysicsTypes.h"

namespace hop {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct RaycastHit {
  vec3 point{0};  // on the collider's surface (zero for a sweep that started inside it)
  vec3 normal{
      0};  // the surface's outward normal there (-direction for a sweep that started inside)
  float distance = 0;
  Collider* collider = nullptr;  // valid until the collider is destroyed

  [[nodiscard]] GameObject& gameObject() const;
  [[nodiscard]] Transform& transform() const;
  [[nodiscard]] Rigidbody* rigidbody() const;  // the body the collider belongs to, if any
};

struct ContactPoint {
  vec3 point{0};
  vec3 normal{0};        // out of the other collider, toward this one
  float separation = 0;  // negative while the two overlap
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// Handed to OnCollisionEnter of the behaviours of a collider's object (and of its body's
// object): everything here describes the other side, as seen from this one.
struct Collision {
  Collider* collider = nullptr;  // the other collider
  Collider* thisCollider = nullptr;
  vec3 relativeVelocity{0};  // the other body's velocity minus this one's, just before they met
  std::vector<ContactPoint> contacts;

  [[nodiscard]] GameObject& gameObject() const;  // the other collider's object
  [[nodiscard]] Transform& transform() const;
  [[nodiscard]] Rigidbody* rigidbody() const;  // the other collider's body, if any
};

class Physics {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();
  static constexpr LayerMask AllLayers{~0u};
  // Every layer but 2 ("Ignore Raycast").
  static constexpr LayerMask DefaultRaycastLayers{~(1u << 2)};

  // The first collider along the ray.
  static bool Raycast(vec3 origin, vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                      LayerMask layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(vec3 origin, vec3 direction, float maxDistance = kInfinity,
                      LayerMask layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // The first collider between two points.
  static bool Linecast(vec3 start, vec3 end, RaycastHit& hit,
                       LayerMask layerMask = DefaultRaycastLayers,
                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Every collider a sphere of `radius` meets moving from `origin`, nearest first; those it
  // starts in come first with distance 0.
  [[nodiscard]] static std::vector<RaycastHit> SphereCastAll(
      vec3 origin, float radius, vec3 direction, float maxDistance = kInfinity,
      LayerMask layerMask = DefaultRaycastLayers,
      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  // Applies moved transforms to the physics world now instead of at the next step.
  static void SyncTransforms();

  [[nodiscard]] static vec3 gravity();
  [[nodiscard]] static bool queriesHitTriggers();
  static void SetQueriesHitTriggers(bool on);
  static void IgnoreLayerCollision(int a, int b, bool ignore = true);
  [[nodiscard]] static bool GetIgnoreLayerCollision(int a, int b);
};

// A layer mask in a scene file: a number, or a list of layer names and numbers.
template <>
struct FieldCodec<LayerMask> {
  static bool Read(const json& j, LayerMask& out, ReadContext&, std::string& why);
  static json Write(const LayerMask& m);
};

// Frozen axes in a scene file: a number (the bits) or a list of names such as
// ["FreezePositionZ", "FreezeRotation"].
template <>
struct FieldCodec<RigidbodyConstraints> {
  static bool Read(const json& j, RigidbodyConstraints& out, ReadContext&, std::string& why);
  static json Write(const RigidbodyConstraints& c);
};

}  // namespace hop
