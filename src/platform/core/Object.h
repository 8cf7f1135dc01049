#pragma once
// Scene objects: a name, tag, layer, active flag, a transform in a hierarchy, and components.
// Objects are created and owned by the Engine; hold them through Ref<GameObject>.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hop {

class Transform {
 public:
  vec3 localPosition{0};
  quat localRotation{1, 0, 0, 0};
  vec3 localScale{1};

  [[nodiscard]] GameObject& gameObject() const { return *owner_; }
  [[nodiscard]] Transform* parent() const { return parent_; }
  [[nodiscard]] const std::vector<Transform*>& children() const { return children_; }
  [[nodiscard]] int childCount() const { return static_cast<int>(children_.size()); }
  [[nodiscard]] Transform* GetChild(int i) const { return children_.at(i); }
  [[nodiscard]] Transform* Find(std::string_view path) const;  // "a/b/c" below this
  [[nodiscard]] Transform& root();
  [[nodiscard]] bool IsChildOf(const Transform& ancestor) const;
  // keepWorld true keeps the world pose; false keeps the local values.
  void SetParent(Transform* parent, bool keepWorld = true);
  void SetSiblingIndex(int index);

  [[nodiscard]] mat4 LocalMatrix() const;
  [[nodiscard]] mat4 LocalToWorld() const;
  [[nodiscard]] mat4 WorldToLocal() const { return Inverses().worldToLocal; }
  [[nodiscard]] vec3 position() const;
  [[nodiscard]] quat rotation() const;
  [[nodiscard]] vec3 lossyScale() const;
  [[nodiscard]] vec3 eulerAngles() const { return ToEulerDegrees(rotation()); }
  [[nodiscard]] vec3 localEulerAngles() const { return ToEulerDegrees(localRotation); }
  void SetPosition(vec3 world);
  void SetRotation(quat world);
  void SetPositionAndRotation(vec3 world, quat rot);
  void SetLocalPosition(vec3 p) {
    localPosition = p;
    Touch();
  }
  void SetLocalRotation(quat q) {
    localRotation = q;
    Touch();
  }
  void SetLocalScale(vec3 s) {
    localScale = s;
    Touch();
  }
  void SetEulerAngles(vec3 degrees) { SetRotation(EulerDegrees(degrees)); }
  void SetLocalEulerAngles(vec3 degrees) { SetLocalRotation(EulerDegrees(degrees)); }
  void Translate(vec3 world) { SetPosition(position() + world); }
  void Rotate(vec3 localEulerDegrees) {
    SetLocalRotation(localRotation * EulerDegrees(localEulerDegrees));
  }
  // Turns +z toward `target`; when target is where this stands the rotation is kept.
  void LookAt(vec3 target, vec3 up = vec3(0, 1, 0));

  [[nodiscard]] vec3 forward() const { return rotation() * vec3(0, 0, 1); }
  [[nodiscard]] vec3 right() const { return rotation() * vec3(1, 0, 0); }
  [[nodiscard]] vec3 up() const { return rotation() * vec3(0, 1, 0); }
  [[nodiscard]] vec3 TransformPoint(vec3 local) const {
    return vec3(LocalToWorld() * vec4(local, 1));
  }
  [[nodiscard]] vec3 InverseTransformPoint(vec3 world) const {
    return vec3(WorldToLocal() * vec4(world, 1));
  }
  [[nodiscard]] vec3 TransformDirection(vec3 local) const { return rotation() * local; }
  [[nodiscard]] vec3 InverseTransformDirection(vec3 world) const {
    return Inverses().worldToLocalRotation * world;
  }

  // Counts changes of this transform's local values (assignments through the setters).
  [[nodiscard]] uint64_t version() const { return version_; }
  // Grows whenever this transform or any ancestor changes or is reparented: systems that
  // mirror world poses (physics, rendering) compare it to know when to re-read.
  [[nodiscard]] uint64_t worldVersion() const;
  // Call after writing localPosition/localRotation/localScale directly: what mirrors or inverts
  // the world pose (physics, rendering, SetPosition's inverse of the parent) notices a change
  // only through it.
  void Touch();

 private:
  friend class GameObject;
  friend class Engine;
  friend class SceneLoader;
  // The inverse of the world pose, kept while worldVersion stays: every body written back after
  // a physics step asks its parent for it, and siblings share the parent.
  struct WorldInverses {
    uint64_t version = 0;
    mat4 worldToLocal{1};
    quat worldToLocalRotation{1, 0, 0, 0};
  };
  [[nodiscard]] const WorldInverses& Inverses() const;

  GameObject* owner_ = nullptr;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  uint64_t version_ = 1;
  mutable WorldInverses inverses_;
};

class GameObject : public Object {
 public:
  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  ~GameObject() override;

  [[nodiscard]] Transform& transform() { return transform_; }
  [[nodiscard]] const Transform& transform() const { return transform_; }

  void SetActive(bool active);
  [[nodiscard]] bool activeSelf() const { return activeSelf_; }
  [[nodiscard]] bool activeInHierarchy() const { return activeInHierarchy_; }
  [[nodiscard]] bool CompareTag(std::string_view t) const { return tag == t; }
  [[nodiscard]] bool destroyed() const { return destroyed_; }
  // "Parent/Child" from the scene root.
  [[nodiscard]] std::string path() const;

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto c = MakeComponent<T>(std::forward<Args>(args)...);
    T& ref = *c;
    Attach(std::move(c));
    return ref;
  }
  Component& AddComponent(std::unique_ptr<Component> c) { return Attach(std::move(c)); }

  template <class T>
  [[nodiscard]] T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) return t;
    return nullptr;
  }
  template <class T>
  [[nodiscard]] std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) out.push_back(t);
    return out;
  }
  // Depth first, this object first; inactive objects only when asked.
  template <class T>
  [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.children())
      if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  [[nodiscard]] std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  [[nodiscard]] T* GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
      if (T* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
  }
  [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const {
    return components_;
  }

  // Calls the hook on every live component of this object.
  void SendCollisionEnter(const Collision& c);
  void SendTriggerEnter(Collider& other);
  void SendTriggerStay(Collider& other);
  void SendTriggerExit(Collider& other);
  void SendJointBreak(float force);

 private:
  friend class Engine;
  friend class Transform;
  friend class Behaviour;
  friend class SceneLoader;
  GameObject();
  Component& Attach(std::unique_ptr<Component> c);
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (Transform* child : transform_.children())
      child->gameObject().CollectInChildren<T>(out, includeInactive);
  }
  void RefreshActive(bool parentActive);
  template <class Hook>
  void Send(Hook hook);

  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // set when the engine places it in the scene
  bool destroyed_ = false;
  bool persistent_ = false;  // survives scene loads
  bool inScene_ = false;
};

inline Transform& Component::transform() const {
  return owner_->transform();
}

}  // namespace hop
