#pragma once
// The puppet without the engine: the ragdoll rig with its balance and fall behaviours, driven
// once per game step from the animated pose. The Puppet component wraps one of these.
//
// Balance: a torso body farther than a pin-weight-dependent distance from its target for a
// few steps loses balance; the body lies unpinned until it rests, then gets up by blending in
// joint space from a snapshot of itself through a crouch to standing, facing the way its
// pelvis says (on its back it sits up toward its feet, on its front it pushes up toward its
// head), and regains balance. Fall: a limp fall until the body rests, then hands over to the
// balance behaviour when that is enabled.
#include <functional>
#include <optional>

#include "platform/puppet/PuppetSettings.h"
#include "platform/puppet/RagdollRig.h"

namespace hop {

struct PuppetEvents {
  std::function<void()> loseBalance, getUp, regainBalance, endFall;
};

// What a get-up animation needs to know to start where the body lies.
struct GetUpStart {
  bool prone = false;            // lying on its front
  RigidTransform pelvis;         // the lying pelvis body, world space
  float groundY = 0.0f;          // the ground under it
  glm::quat facing{1, 0, 0, 0};  // the way the character will face once up (about y)
};

enum class BalancePhase { balanced, unpinned, gettingUp };

class PuppetCore {
 public:
  PuppetCore(btDiscreteDynamicsWorld& world, const RigSettings& settings, const JointPose& pose);
  // On bodies that already stand in the world (see RagdollRig).
  PuppetCore(btDiscreteDynamicsWorld& world, const RigSettings& settings,
             std::unique_ptr<RigBodies> bodies);

  // Before each physics step: runs the behaviours and hands the rig its target.
  void Step(const JointPose& animated, float dt);

  // Where the animated character should stand while the behaviours hold the body: a point on
  // the ground and the facing (rotation about y). Empty while the animation leads.
  [[nodiscard]] std::optional<RigidTransform> CharacterPlacement() const { return placement_; }

  // A blow of `impulse` N*s to the body (not the ground under its feet): the pins give way in
  // proportion, so that a hard hit can knock it from its pose, and come back over
  // impactRegainTime. Counted while balanced only.
  void Impact(float impulse);

  // The owner's get-up animation has ended: balance is regained.
  void FinishGetUp();
  [[nodiscard]] bool animatedGetUp() const { return animatedGetUp_; }

  // How far the torso strays from its target, as a share of the distance that knocks the
  // balance (1 or more would knock it): an owner that held the balance off (a landing) asks
  // this to know when the body has caught up with its pose.
  [[nodiscard]] float PoseStray() const;

  void ActivateFall();
  [[nodiscard]] bool falling() const { return falling_; }
  [[nodiscard]] BalancePhase balancePhase() const { return phase_; }
  // Disabling a behaviour ends what it was doing: the animation leads again.
  void SetBalanceEnabled(bool enabled);
  void SetFallEnabled(bool enabled);
  [[nodiscard]] bool balanceEnabled() const { return balanceEnabled_; }
  [[nodiscard]] bool fallEnabled() const { return fallEnabled_; }

  [[nodiscard]] RagdollRig& rig() { return rig_; }
  [[nodiscard]] const RagdollRig& rig() const { return rig_; }

  BalanceSettings balance;
  FallSettings fall;
  PuppetEvents events;
  // Asked when getting up starts: true when the owner plays a get-up animation from `start`
  // (it then places the animated character), false for the built-in get-up.
  std::function<bool(const GetUpStart& start)> playGetUp;

 private:
  void UpdateBalance(const JointPose& animated, float dt, JointPose& target);
  void UpdateFall(float dt);
  void StartGetUp();
  void Regain();
  void Fire(const std::function<void()>& event) const;
  [[nodiscard]] float KnockDistance() const;
  [[nodiscard]] float KnockOffset(int muscle) const;
  [[nodiscard]] bool Resting(float speedLimit, float dt, float& timer) const;

  RagdollRig rig_;
  bool balanceEnabled_ = true;
  bool fallEnabled_ = true;
  bool falling_ = false;
  bool animatedGetUp_ = false;
  BalancePhase phase_ = BalancePhase::balanced;
  int knockCount_ = 0;
  float impactPins_ = 1.0f;  // pin share left after the last blows
  float phaseTime_ = 0.0f, restTimer_ = 0.0f;
  Pose snapshot_, crouch_, stand_;  // joint space about the origin
  RigidTransform standRoot_;        // where the character stands when up
  float groundY_ = 0.0f;
  std::optional<RigidTransform> placement_;
};

// The crouch the get-up passes through, standing at the origin facing +z.
[[nodiscard]] Pose CrouchPose(float scale);

}  // namespace hop
