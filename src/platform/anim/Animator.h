#pragma once
// The Animator component: plays an animator controller (assets/anim/controllers/*.json) on
// its object. The AnimationSystem advances every active animator once a frame, in the
// frame's animation slot (after Update and the frame's routines, before LateUpdate).
//
// Each frame it produces the pose of the humanoid skeleton (pose(), BonesInWorld()) and the
// frame's root motion (deltaPosition, deltaRotation, world space); with applyRootMotion it
// also moves its own transform by that motion. State hooks named by the controller are
// components of the named types that the animator adds to its object when it loads the
// controller, one per hook entry and state, with the entry's field values; they receive
// OnStateEnter / OnStateUpdate / OnStateExit in the order AnimatorCore.h describes. Clip
// events call the reflected method of that name (no argument) on the object's components.
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimatorCore.h"
#include "platform/core/Object.h"
#include "platform/core/Reflect.h"

namespace hop {

class Animator : public Behaviour {
 public:
  std::string controller;        // asset path of the controller, e.g. "anim/controllers/Solo.json"
  bool applyRootMotion = false;  // move this object by the root motion of states that allow it
  float speed = 1.0f;            // playback rate of every state, 1 = as authored
  std::string state;             // name of the current layer-0 state, written each frame

  static void Reflect(TypeBuilder<Animator>& t);

  void Awake() override;

  // Loads another controller (or the same one again): back to its default state, its
  // parameter defaults and a fresh set of hooks. False, logged, when it does not load.
  bool SetController(const std::string& path);
  [[nodiscard]] bool hasController() const { return core_ != nullptr; }

  // Parameters. Without a controller, or for an unknown name, they do nothing (logged once).
  void SetFloat(const std::string& name, float value);
  void SetInt(const std::string& name, int value);
  void SetBool(const std::string& name, bool value);
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  [[nodiscard]] float GetFloat(const std::string& name) const;
  [[nodiscard]] int GetInt(const std::string& name) const;
  [[nodiscard]] bool GetBool(const std::string& name) const;

  // Switch state at the next animation update, at once or cross-fading over `duration` s.
  void Play(const std::string& stateName);
  void PlayAt(const std::string& stateName, float normalizedTime);
  void CrossFade(const std::string& stateName, float duration, float normalizedTime = 0.0f);

  // Layer 0 only; other layers log a warning once and read as empty.
  [[nodiscard]] bool IsInTransition(int layer) const;
  [[nodiscard]] AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  [[nodiscard]] AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;

  // Root motion of the last animation update, world space, scaled with the object.
  [[nodiscard]] vec3 deltaPosition() const { return deltaPosition_; }
  [[nodiscard]] quat deltaRotation() const { return deltaRotation_; }

  // The pose of the last update, in the character's space.
  [[nodiscard]] const Pose& pose() const;
  // The skeleton's joints in the world: this object's transform is the character's root
  // (its feet), its uniform scale (y) scales the body.
  [[nodiscard]] JointPose BonesInWorld() const;
  // The body's proportions, shared by every pose of this animator.
  [[nodiscard]] Skeleton& skeleton() { return skeleton_; }
  [[nodiscard]] const Skeleton& skeleton() const { return skeleton_; }

  // The state machine itself, or null without a controller.
  [[nodiscard]] AnimatorCore* core() { return core_.get(); }
  [[nodiscard]] const AnimatorCore* core() const { return core_.get(); }

  // One animation update of dt seconds (scaled game time); the AnimationSystem calls it.
  void Animate(float dt);

 private:
  void BuildHooks();
  void Dispatch(const AnimatorEvent& event);
  void CallClipEvent(const AnimatorEvent& event);
  [[nodiscard]] bool Layer0(int layer, const char* call) const;

  std::unique_ptr<AnimatorCore> core_;
  std::vector<std::vector<Ref<Component>>> hooks_;  // per state
  std::vector<Ref<Component>> ownedHooks_;          // every hook this animator added
  vec3 deltaPosition_{0.0f};
  quat deltaRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Skeleton skeleton_;
};

}  // namespace hop
