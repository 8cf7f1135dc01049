#pragma once
// Components and behaviours. The engine calls a behaviour's hooks in this order each frame
// (see Engine.h for the whole frame):
//   Awake        once, when its object is first active (or at once when added to one)
//   OnEnable     each time it becomes enabled and active
//   Start        once, before its first Update or FixedUpdate
//   FixedUpdate  every fixed step; then OnCollisionEnter / OnTrigger* for that step
//   Update       every frame
//   LateUpdate   every frame, after animation
//   OnDisable    when disabled, deactivated or destroyed
//   OnDestroy    at the end of the frame its object or it was destroyed in
// Hooks may create, destroy and activate objects; creation takes effect at once, destruction
// at the end of the frame.
// The per-step and per-frame passes (FixedUpdate, Update, LateUpdate) call a component only
// for the hooks its type overrides, as MakeComponent found them; see PassHooks.
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/core/Handle.h"

namespace hop {

class GameObject;
class Transform;
class Routine;
struct Collision;
class Collider;
struct TypeInfo;
class Animator;
struct AnimatorStateInfo;

// Which of the per-step and per-frame hooks a component's passes call.
struct PassHooks {
  bool fixedUpdate = true;
  bool update = true;
  bool lateUpdate = true;
};

class Component : public Object {
 public:
  ~Component() override = default;

  [[nodiscard]] GameObject& gameObject() const { return *owner_; }
  [[nodiscard]] Transform& transform() const;

  // A component type may check its loaded fields; false refuses the scene file with `why`.
  virtual bool Validate(std::string& why) const {
    (void)why;
    return true;
  }

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnJointBreak(float breakForce) { (void)breakForce; }
  virtual void OnStateEnter(Animator&, const AnimatorStateInfo&) {}
  virtual void OnStateUpdate(Animator&, const AnimatorStateInfo&) {}
  virtual void OnStateExit(Animator&, const AnimatorStateInfo&) {}

  // Components without an enabled switch are always enabled.
  [[nodiscard]] virtual bool enabledSelf() const { return true; }
  // Enabled, its object active in the hierarchy, and not being destroyed.
  [[nodiscard]] bool isActiveAndEnabled() const;
  [[nodiscard]] bool destroyed() const { return destroyed_; }

 private:
  friend class GameObject;
  friend class Engine;
  friend class SceneLoader;
  friend class Reflection;
  template <class T, class... Args>
  friend std::unique_ptr<T> MakeComponent(Args&&... args);
  GameObject* owner_ = nullptr;
  // Reflection::Of's answer once it found one: a component's type never changes, and scripts
  // and events ask for it every frame.
  mutable const TypeInfo* typeInfo_ = nullptr;
  PassHooks passHooks_;  // every hook unless MakeComponent knew the type
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable delivered and OnDisable not yet
  bool destroyed_ = false;
};

// The hooks type T overrides. `&T::Update` names the class that declared the Update it finds,
// so it is Component's own exactly when no class down to T overrides it (an override must be
// public for this to compile).
template <class T>
[[nodiscard]] constexpr PassHooks HooksOf() {
  using Hook = void (Component::*)();
  return {.fixedUpdate = !std::is_same_v<decltype(&T::FixedUpdate), Hook>,
          .update = !std::is_same_v<decltype(&T::Update), Hook>,
          .lateUpdate = !std::is_same_v<decltype(&T::LateUpdate), Hook>};
}

// A new component whose passes call only the hooks T overrides. One made otherwise (a plain
// make_unique) gets every hook: the same calls, only slower.
template <class T, class... Args>
[[nodiscard]] std::unique_ptr<T> MakeComponent(Args&&... args) {
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  c->Component::passHooks_ = HooksOf<T>();
  return c;
}

// A component with an enabled switch and timed routines.
class Behaviour : public Component {
 public:
  bool enabled = true;

  void SetEnabled(bool on);
  [[nodiscard]] bool enabledSelf() const override { return enabled; }

  // Runs the routine's first step now; it then resumes as its awaits allow. It ends when it
  // returns, when StopAllRoutines is called, or when this object is deactivated or destroyed.
  void StartRoutine(Routine routine);
  void StopAllRoutines();
  [[nodiscard]] int runningRoutines() const;
};

}  // namespace hop
