#pragma once
// The puppet: an active ragdoll pulled toward an animated character.
//
// A character template holds, under its root:
//   - the animated character: an object with the Animator (its transform is the character's
//     feet) and, on it or above it, the character body: a Rigidbody of its own on a layer that
//     does not collide with the ragdoll's;
//   - the Puppet, whose child objects are the muscles: one per body part, each with a
//     PuppetMuscle, then its Rigidbody and one collider, all on the ragdoll's layer. A muscle
//     object's frame is its bone's (at the joint, turned as the bone); game components on a
//     muscle object (or below it) get its collisions and triggers like on any body;
//   - the balance and fall behaviours (BehaviourPuppet, BehaviourFall) anywhere in the tree,
//     which carry the puppet's events.
//
// Each physics step, before the world steps, the puppet reads its fields, runs the behaviours
// and pulls every muscle toward the Animator's pose (BonesInWorld): a pin moves the body part
// toward its bone, a muscle turns its joint toward the bone's rotation; the pin weight and the
// muscle weight scale their strength. Field writes (weights, mode, state) take effect at the
// next physics step. The puppet is built at its first step (or first call that needs it) from
// the muscles it finds; while the balance behaviour has the body lying or getting up, the
// puppet keeps the animated character under it.
//
// Taking a muscle object away (destroying or deactivating it) makes the puppet let go of its
// joints first; destroying a muscle's Rigidbody component alone is not supported. Disabling
// the Puppet lets go of the joints too (the parts fall as loose bodies); enabled again, it is
// made again with every part on the animated pose.
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/Pose.h"
#include "platform/core/Math.h"
#include "platform/core/Reflect.h"
#include "platform/puppet/RagdollLayout.h"
#include "platform/puppet/RagdollRig.h"

namespace hop {

class Animator;
class BehaviourFall;
class BehaviourPuppet;
class PuppetCore;
class PuppetScale;
class Rigidbody;

// PuppetMode and PuppetState: see RagdollRig.h.

// One body part: which part of the ragdoll its object is. List it before the object's
// Rigidbody: the puppet lets go of its joints when the part goes away. It tells the balance
// behaviour of the blows its part takes.
class PuppetMuscle : public Component {
 public:
  Muscle part = Muscle::pelvis;

  static void Reflect(TypeBuilder<PuppetMuscle>& t);
  void OnDisable() override;
  void OnCollisionEnter(const Collision& collision) override;
};

// The owner of the character body's motion, when the game has one: while the behaviours hold
// the ragdoll (lying, getting up) the puppet hands it the place it wants the body at, and the
// owner weighs that against its own moves (a throw or a jump in flight wins). Without an owner
// the puppet places the body itself.
class CharacterBodyOwner {
 public:
  virtual void PlaceCharacterBody(Rigidbody& body, vec3 position, quat rotation) = 0;

 protected:
  ~CharacterBodyOwner() = default;
};

class Puppet : public Behaviour {
 public:
  float pinWeight = 1.0f;     // 0..1: how hard each part is pulled to its bone
  float muscleWeight = 1.0f;  // 0..1: how hard each joint turns toward the animated rotation
  PuppetMode mode = PuppetMode::active;
  PuppetState state = PuppetState::alive;  // written to request a state
  // The animated character; when unset, the first Animator under the puppet's root.
  Ref<Animator> target;
  // Moves the character body for the puppet (a Behaviour that is a CharacterBodyOwner); unset,
  // the puppet moves it.
  Ref<Behaviour> bodyOwner;

  static void Reflect(TypeBuilder<Puppet>& t);
  ~Puppet() override;

  void OnEnable() override;
  void OnDisable() override;

  // Moves the ragdoll by the rigid motion that takes the animated character's feet to
  // (position, rotation); with moveToTarget the animated character goes there too. Every
  // part (and the moved character body) is left at rest.
  void Teleport(vec3 position, quat rotation, bool moveToTarget);
  // Puts every part exactly on the animated pose, at rest.
  void SnapToPose();

  // The muscles' bodies, in the order of the layout (pelvis first); empty until the puppet is
  // built (its first physics step).
  [[nodiscard]] std::vector<Rigidbody*> muscleBodies() const;
  [[nodiscard]] Rigidbody* muscleBody(Muscle part) const;
  // The Rigidbody that carries the animated character, if any.
  [[nodiscard]] Rigidbody* characterBody() const;
  [[nodiscard]] Animator* animator() const;
  // The uniform size the ragdoll has now (PuppetScale changes it).
  [[nodiscard]] float scale() const;

  // Internal to the puppet's components: the built ragdoll, or null.
  [[nodiscard]] PuppetCore* core() const { return core_.get(); }
  // Builds the ragdoll now if it can; false while a part is missing (said once when `tell`).
  bool Build(bool tell = false);
  // Lets go of the joints (a part went away, or the puppet is disabled).
  void Release();
  // Runs the puppet's part of a physics step: the puppet system calls it.
  void Prestep(float dt);

 private:
  enum class Fired { loseBalance, getUp, regainBalance, endFall };
  struct GetUp;

  void FindParts();
  void ApplyFields();
  void ApplyScale();
  void RunBehaviours();
  [[nodiscard]] JointPose AnimatedPose() const;
  void PlaceCharacter(const RigidTransform& feet);
  bool PlayGetUp(bool prone, const RigidTransform& lying, float groundY, quat facing);
  void FollowGetUp();
  void Fire();

  std::unique_ptr<PuppetCore> core_;
  std::vector<Ref<Rigidbody>> bodies_;  // by layout index
  Ref<Animator> animator_;
  Ref<Rigidbody> characterBody_;
  Ref<BehaviourPuppet> balance_;
  Ref<BehaviourFall> fall_;
  Ref<PuppetScale> scaler_;
  int hook_ = 0;
  JointPose restPose_;  // the target when there is no animator
  PuppetMode appliedMode_ = PuppetMode::active;
  PuppetState appliedState_ = PuppetState::alive;
  std::vector<Fired> fired_;
  std::unique_ptr<GetUp> getUp_;
  bool warned_ = false;
  bool builtBefore_ = false;
};

}  // namespace hop

HOP_ENUM(hop::PuppetMode, active, kinematic, disabled)
HOP_ENUM(hop::PuppetState, alive, dead, frozen)
HOP_ENUM(hop::Muscle, pelvis, spine, chest, head, upperArmL, lowerArmL, upperArmR, lowerArmR,
         thighL, shinL, footL, thighR, shinR, footR)
