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
#include <string>

#include "platform/core/Handle.h"

namespace hop {

class GameObject;
class Transform;
class Routine;
struct Collision;
class Collider;
class Animator;
struct AnimatorStateInfo;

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
  GameObject* owner_ = nullptr;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable delivered and OnDisable not yet
  bool destroyed_ = false;
};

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
