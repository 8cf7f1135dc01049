/*
 * Static front of the physics system for game code, plus the scene-file codecs for layer masks and
 * frozen axes. A query gets the running world, calls Resolve on it, asks its Space and turns each
 * result into a RaycastHit. Settings are read from the live Space when a world exists and from the
 * settings asset otherwise, so layer names also resolve without a running engine. Queries and
 * setters need the world and do nothing but warn without it.
 */
#include "platform/physics/Physics.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Space.h"

namespace hop {
namespace {

// The world to ask, with its colliders in place; null (and a warning once) without one.
PhysicsWorld* QueryWorld() {
  PhysicsWorld* w = PhysicsWorld::Get();
  if (!w) {
    LogWarningOnce("physics-no-world", "<PHYSICS> a query without a running engine finds nothing");
    return nullptr;
  }
  return w;
}

// Ignore and Collide decide by themselves; UseGlobal leaves the switch and takes the Space's
// current setting, so a change to it affects the next query.
bool HitTriggers(QueryTriggerInteraction q, const PhysicsWorld& w, physics::Space& s) {
  (void)w;
  switch (q) {
    case QueryTriggerInteraction::Ignore:
      return false;
    case QueryTriggerInteraction::Collide:
      return true;
    case QueryTriggerInteraction::UseGlobal:
      break;
  }
  return s.settings().queriesHitTriggers;
}

// The simulation's collider carries the component as an untyped user pointer; the cast relies on
// that pointer being a hop::Collider.
RaycastHit ToHit(const physics::QueryHit& h) {
  return {h.point, h.normal, h.distance, static_cast<Collider*>(h.collider->user())};
}

// Returns a copy, so callers may keep parts of it. The live settings come first because they can
// be changed while the game runs.
PhysicsSettings CurrentSettings() {
  if (PhysicsWorld* w = PhysicsWorld::Get()) return w->space().settings();
  return PhysicsWorld::AssetSettings();
}

}  // namespace

// The accessors of RaycastHit and Collision go through collider without a null test, so call them
// only on a filled record, not on one left over from a query that found nothing.
GameObject& RaycastHit::gameObject() const {
  return collider->gameObject();
}
Transform& RaycastHit::transform() const {
  return collider->transform();
}
Rigidbody* RaycastHit::rigidbody() const {
  return collider->attachedRigidbody();
}

GameObject& Collision::gameObject() const {
  return collider->gameObject();
}
Transform& Collision::transform() const {
  return collider->transform();
}
Rigidbody* Collision::rigidbody() const {
  return collider->attachedRigidbody();
}

bool Physics::Raycast(vec3 origin, vec3 direction, RaycastHit& hit, float maxDistance,
                      LayerMask layerMask, QueryTriggerInteraction triggers) {
  PhysicsWorld* w = QueryWorld();
  if (!w) return false;
  // Resolve comes before the cast, so that colliders made since the last step can be hit.
  w->Resolve();
  physics::Space& s = w->space();
  const auto h = s.Raycast(origin, direction, maxDistance, layerMask, HitTriggers(triggers, *w, s));
  // On a miss `hit` keeps whatever it held before; only a true result makes it meaningful.
  if (!h) return false;
  hit = ToHit(*h);
  return true;
}

bool Physics::Raycast(vec3 origin, vec3 direction, float maxDistance, LayerMask layerMask,
                      QueryTriggerInteraction triggers) {
  RaycastHit ignored;
  return Raycast(origin, direction, ignored, maxDistance, layerMask, triggers);
}

bool Physics::Linecast(vec3 start, vec3 end, RaycastHit& hit, LayerMask layerMask,
                       QueryTriggerInteraction triggers) {
  const vec3 d = end - start;
  const float length = glm::length(d);
  // Equal points give no direction to cast along, so the answer is no hit.
  if (length == 0) return false;
  // The unnormalised difference serves as direction because distances are measured along the unit
  // direction. From (0, 0, 0) to (0, 3, 4) the cast stops at distance 5, exactly at the end point.
  return Raycast(start, d, hit, length, layerMask, triggers);
}

std::vector<RaycastHit> Physics::SphereCastAll(vec3 origin, float radius, vec3 direction,
                                               float maxDistance, LayerMask layerMask,
                                               QueryTriggerInteraction triggers) {
  std::vector<RaycastHit> out;
  PhysicsWorld* w = QueryWorld();
  // Without a world the list is empty, the same as when the sphere meets nothing.
  if (!w) return out;
  w->Resolve();
  physics::Space& s = w->space();
  for (const auto& h : s.SphereCastAll(origin, radius, direction, maxDistance, layerMask,
                                       HitTriggers(triggers, *w, s)))
    out.push_back(ToHit(h));
  return out;
}

void Physics::SyncTransforms() {
  if (PhysicsWorld* w = PhysicsWorld::Get()) w->SyncTransforms();
}

vec3 Physics::gravity() {
  return CurrentSettings().gravity;
}
bool Physics::queriesHitTriggers() {
  return CurrentSettings().queriesHitTriggers;
}

void Physics::SetQueriesHitTriggers(bool on) {
  if (PhysicsWorld* w = QueryWorld()) w->space().SetQueriesHitTriggers(on);
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) {
    LogWarning("<PHYSICS> IgnoreLayerCollision({}, {}): layers are 0..31", a, b);
    return;
  }
  // The Space stores whether two layers collide, the opposite of `ignore`, hence the negation.
  if (PhysicsWorld* w = QueryWorld()) w->space().SetLayerCollision(a, b, !ignore);
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
  // Out-of-range layers count as not ignored. The test must come first, since the mask lookup
  // takes only 0..31.
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
  return !CurrentSettings().Collide(a, b);
}

int LayerMask::NameToLayer(std::string_view name) {
  return CurrentSettings().NameToLayer(name);
}

std::string LayerMask::LayerToName(int layer) {
  // Guards the array index below; an unnamed layer gives an empty string as well.
  if (layer < 0 || layer >= 32) return {};
  return CurrentSettings().layerNames[layer];
}

// Sets one bit per known name. With the default names, {"Water", "UI"} are layers 4 and 5, giving
// 16 | 32 = 48. The test for -1 also keeps the shift valid.
LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  uint32_t bits = 0;
  for (std::string_view n : names)
    if (const int layer = NameToLayer(n); layer >= 0) bits |= 1u << layer;
  return LayerMask{bits};
}

json FieldCodec<LayerMask>::Write(const LayerMask& m) {
  return m.value;
}

// Writes the bits as a number, a form that Read accepts, so combinations without a name of their
// own survive a round trip.
json FieldCodec<RigidbodyConstraints>::Write(const RigidbodyConstraints& c) {
  return static_cast<uint32_t>(c);
}

// Layer names mean what the current settings say at the time of reading; the resulting mask holds
// bits only and doesn't follow later renames.
bool FieldCodec<LayerMask>::Read(const json& j, LayerMask& out, ReadContext&, std::string& why) {
  return CurrentSettings().ReadMask(j, out, why);
}

bool FieldCodec<RigidbodyConstraints>::Read(const json& j, RigidbodyConstraints& out, ReadContext&,
                                            std::string& why) {
  static const std::pair<const char*, RigidbodyConstraints> names[] = {
      {"None", RigidbodyConstraints::None},
      {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
      {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
      {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
      {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
      {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
      {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
      {"FreezePosition", RigidbodyConstraints::FreezePosition},
      {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
      {"FreezeAll", RigidbodyConstraints::FreezeAll}};
  if (j.is_number_integer()) {
    const auto n = j.get<long long>();
    // FreezeAll is 128 - 2 = 126, bits 1 to 6. So 1 and 128 are refused, while 0 and any mix of
    // those six bits pass.
    if (n < 0 || (n & ~static_cast<long long>(RigidbodyConstraints::FreezeAll)) != 0)
      return why = "constraints: unknown bits in " + j.dump(), false;
    out = static_cast<RigidbodyConstraints>(n);
    return true;
  }
  if (!j.is_array()) return why = "constraints: a number or a list of names", false;
  RigidbodyConstraints c = RigidbodyConstraints::None;
  for (const auto& item : j) {
    // An item that isn't a string takes the same path as an unknown name, which also keeps
    // get<std::string> from throwing on it.
    const auto* found =
        item.is_string()
            ? std::find_if(std::begin(names), std::end(names),
                           [&](const auto& n) { return item.get<std::string>() == n.first; })
            : std::end(names);
    if (found == std::end(names)) return why = "constraints: unknown name " + item.dump(), false;
    // Names add up: ["FreezePositionZ", "FreezeRotation"] gives 8 | 112 = 120. An empty list
    // leaves None.
    c = c | found->second;
  }
  // Assigned only after the whole list has passed, so a bad name leaves `out` as it was.
  out = c;
  return true;
}

}  // namespace hop
