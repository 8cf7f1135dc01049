/*
 * Keeps the transform tree, the component list of a scene object and the calls that pass
 * activation changes to the Engine. Transforms store local values; world values are worked out by
 * walking up the parents, and the world setters convert back through the parent's cached inverse.
 * The setters of position and rotation end in Touch, whose fresh version number makes stale
 * inverses detectable. Objects not yet in a scene just record their flags and components;
 * activation calls start once inScene_ is set.
 */
#include "platform/core/Object.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Routine.h"

namespace hop {
namespace {
// One counter serves all transforms, so a new version exceeds every earlier one. With a parent at
// 5 and its child at 9, touching the parent gives at least 10 and raises the child's worldVersion;
// separate counters would give 6, hidden behind the 9.
uint64_t NextVersion() {
  static uint64_t counter = 1;
  return ++counter;
}
}  // namespace

// ---- Transform ----

void Transform::Touch() {
  version_ = NextVersion();
}

// Translation × rotation × scale, written out: the same values as multiplying the three.
mat4 Transform::LocalMatrix() const {
  const glm::mat3 r = glm::mat3_cast(localRotation);
  return {vec4(r[0] * localScale.x, 0), vec4(r[1] * localScale.y, 0),
          vec4(r[2] * localScale.z, 0), vec4(localPosition, 1)};
}

mat4 Transform::LocalToWorld() const {
  return parent_ ? parent_->LocalToWorld() * LocalMatrix() : LocalMatrix();
}

vec3 Transform::position() const {
  return parent_ ? vec3(parent_->LocalToWorld() * vec4(localPosition, 1)) : localPosition;
}

quat Transform::rotation() const {
  return parent_ ? parent_->rotation() * localRotation : localRotation;
}

// Multiplies per axis and ignores rotation, so it is approximate under uneven scale: a child
// turned 90 degrees about z below a parent scaled (2, 1, 1) reports x scale 2, though its x axis
// lies along the parent's unscaled y.
vec3 Transform::lossyScale() const {
  return parent_ ? parent_->lossyScale() * localScale : localScale;
}

const Transform::WorldInverses& Transform::Inverses() const {
  const uint64_t v = worldVersion();
  // The cache starts at version 0 and transforms at 1, so the first call computes.
  if (inverses_.version != v) {
    inverses_.worldToLocal = glm::inverse(LocalToWorld());
    inverses_.worldToLocalRotation = glm::inverse(rotation());
    inverses_.version = v;
  }
  return inverses_;
}

void Transform::SetPosition(vec3 world) {
  localPosition = parent_ ? vec3(parent_->Inverses().worldToLocal * vec4(world, 1)) : world;
  Touch();
}

void Transform::SetRotation(quat world) {
  localRotation =
      glm::normalize(parent_ ? parent_->Inverses().worldToLocalRotation * world : world);
  Touch();
}

void Transform::SetPositionAndRotation(vec3 world, quat rot) {
  if (parent_) {
    const WorldInverses& inverse = parent_->Inverses();
    localPosition = vec3(inverse.worldToLocal * vec4(world, 1));
    localRotation = glm::normalize(inverse.worldToLocalRotation * rot);
  } else {
    localPosition = world;
    localRotation = glm::normalize(rot);
  }
  Touch();
}

void Transform::LookAt(vec3 target, vec3 up) {
  SetRotation(LookRotation(target - position(), up, rotation()));
}

uint64_t Transform::worldVersion() const {
  uint64_t v = version_;
  for (const Transform* t = parent_; t; t = t->parent_) v = std::max(v, t->version_);
  return v;
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty() && at) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    const Transform* next = nullptr;
    // The first live child with the name wins and there is no backtracking: for "a/b" with two
    // children a, b is sought just under the first.
    for (Transform* c : at->children_)
      if (!c->owner_->destroyed() && c->owner_->name == part) {
        next = c;
        break;
      }
    at = next;
  }
  return const_cast<Transform*>(at);
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
  // Refuses a parent at or below this transform, since a cycle would make the walks up the tree
  // endless.
  if (parent == parent_ || parent == this || (parent && parent->IsChildOf(*this))) return;
  // Read before parent_ changes, as these getters go through the old parent.
  const vec3 p = position();
  const quat r = rotation();
  const vec3 s = lossyScale();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (keepWorld) {
    localPosition = parent_ ? vec3(parent_->Inverses().worldToLocal * vec4(p, 1)) : p;
    localRotation = glm::normalize(parent_ ? parent_->Inverses().worldToLocalRotation * r : r);
    const vec3 ps = parent_ ? parent_->lossyScale() : vec3(1);
    // The sign is split off so mirrored parents work: world 6 under -2 gives 6 / 2 * -1 = -3. A
    // zero parent axis yields 0 rather than a division by zero.
    localScale = s / glm::max(glm::abs(ps), vec3(1e-6f)) * glm::sign(ps);
  }
  Touch();
  if (owner_->inScene_ && Engine::Exists()) {
    Engine::Get().MarkObjectsChanged();
    owner_->RefreshActive(parent_ ? parent_->owner_->activeInHierarchy() : true);
  }
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  std::erase(sib, this);
  // Clamped after the erase: among three siblings two remain, so 0 to 2 are valid and anything
  // larger means last.
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, this);
}

// ---- GameObject ----

GameObject::GameObject() {
  transform_.owner_ = this;
}

GameObject::~GameObject() {
  // Components go first: their destructors may still look at the object.
  components_.clear();
}

void GameObject::SetActive(bool active) {
  activeSelf_ = active;
  if (inScene_)
    RefreshActive(transform_.parent() ? transform_.parent()->gameObject().activeInHierarchy()
                                      : true);
}

void GameObject::RefreshActive(bool parentActive) {
  Engine::Get().SetActiveRecursive(*this, parentActive);
}

std::string GameObject::path() const {
  std::string p = name;
  for (const Transform* t = transform_.parent(); t; t = t->parent())
    p = t->gameObject().name + "/" + p;
  return p;
}

Component& GameObject::Attach(std::unique_ptr<Component> c) {
  c->owner_ = this;
  // The reference outlives the move because the component stays at its heap address, even if a
  // hook adds components and the vector grows.
  Component& ref = *c;
  components_.push_back(std::move(c));
  if (inScene_ && Engine::Exists()) {
    Engine& e = Engine::Get();
    e.MarkObjectsChanged();
    if (activeInHierarchy_) {
      e.AwakeComponent(ref);
      // Both flags are read after AwakeComponent, so a component or object switched off meanwhile
      // is not enabled.
      if (ref.enabledSelf() && activeInHierarchy_) e.EnableComponent(ref);
    }
  }
  return ref;
}

// Index walk: a hook may add components to this object.
template <class Hook>
void GameObject::Send(Hook hook) {
  for (size_t i = 0; i < components_.size(); ++i)
    if (Component* x = components_[i].get(); x->isActiveAndEnabled()) hook(*x);
}

void GameObject::SendCollisionEnter(const Collision& c) {
  Send([&](Component& x) { x.OnCollisionEnter(c); });
}
void GameObject::SendTriggerEnter(Collider& other) {
  Send([&](Component& x) { x.OnTriggerEnter(other); });
}
void GameObject::SendTriggerStay(Collider& other) {
  Send([&](Component& x) { x.OnTriggerStay(other); });
}
void GameObject::SendTriggerExit(Collider& other) {
  Send([&](Component& x) { x.OnTriggerExit(other); });
}
void GameObject::SendJointBreak(float force) {
  Send([&](Component& x) { x.OnJointBreak(force); });
}

// ---- Component / Behaviour ----

bool Component::isActiveAndEnabled() const {
  // Tests owner_ before using it: a component that is not attached yet counts as inactive.
  return !destroyed_ && owner_ && !owner_->destroyed() && owner_->activeInHierarchy() &&
         enabledSelf();
}

void Behaviour::SetEnabled(bool on) {
  enabled = on;
  GameObject& o = gameObject();
  if (!o.inScene_ || !o.activeInHierarchy() || destroyed() || !Engine::Exists()) return;
  if (on)
    Engine::Get().EnableComponent(*this);
  else
    Engine::Get().DisableComponent(*this);
}

void Behaviour::StartRoutine(Routine routine) {
  Engine::Get().routines().Start(*this, std::move(routine));
}
void Behaviour::StopAllRoutines() {
  Engine::Get().routines().StopAll(*this);
}
int Behaviour::runningRoutines() const {
  return Engine::Get().routines().Count(*this);
}

}  // namespace hop
