#include "platform/puppet/PuppetCore.h"

#include <algorithm>
#include <cmath>

namespace hop {
namespace {

float Smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

void SetLocal(Pose& pose, Bone bone, const glm::vec3& euler) {
  pose.local[static_cast<std::size_t>(BoneIndex(bone))] =
      glm::quat(glm::vec3(euler.x, euler.y, euler.z));
}

constexpr float kAnkleHeight = 0.05f;  // ankle above the sole at size 1

}  // namespace

Pose CrouchPose(float scale) {
  Pose pose;
  // Thighs forward and up, shins back, feet flat; the torso leans over the feet.
  for (Bone b : {Bone::thighL, Bone::thighR}) SetLocal(pose, b, {-1.6f, 0.0f, 0.0f});
  for (Bone b : {Bone::shinL, Bone::shinR}) SetLocal(pose, b, {2.2f, 0.0f, 0.0f});
  for (Bone b : {Bone::footL, Bone::footR}) SetLocal(pose, b, {-0.6f, 0.0f, 0.0f});
  SetLocal(pose, Bone::spine, {0.35f, 0.0f, 0.0f});
  SetLocal(pose, Bone::chest, {0.3f, 0.0f, 0.0f});
  SetLocal(pose, Bone::head, {-0.4f, 0.0f, 0.0f});
  for (Bone b : {Bone::upperArmL, Bone::upperArmR}) SetLocal(pose, b, {-0.7f, 0.0f, 0.0f});
  for (Bone b : {Bone::lowerArmL, Bone::lowerArmR}) SetLocal(pose, b, {-0.8f, 0.0f, 0.0f});
  const JointPose world = Skeleton().Solve(pose, {}, scale);
  pose.rootOffset.y = kAnkleHeight - world[BoneIndex(Bone::footL)].position.y / scale;
  return pose;
}

PuppetCore::PuppetCore(btDiscreteDynamicsWorld& world, const RigSettings& settings,
                       const JointPose& pose)
    : rig_(world, settings, pose) {}

PuppetCore::PuppetCore(btDiscreteDynamicsWorld& world, const RigSettings& settings,
                       std::unique_ptr<RigBodies> bodies)
    : rig_(world, settings, std::move(bodies)) {}

void PuppetCore::Fire(const std::function<void()>& event) const {
  if (event) event();
}

float PuppetCore::KnockDistance() const {
  // Linear in the game's pin weight through the two measured points, never tighter than at
  // pin 1 (a blow that weakens the pins for a moment does not widen it).
  const float w = rig_.state() == PuppetState::alive ? rig_.pinWeight() : 0.0f;
  const float slope = (balance.knockDistanceLoose - balance.knockDistanceFirm) / 0.6f;
  const float d = balance.knockDistanceFirm + (0.9f - w) * slope;
  return std::max(d, balance.knockDistanceFirm - 0.1f * slope) * rig_.scale();
}

float PuppetCore::KnockOffset(int muscle) const {
  // Lagging up or down behind a bouncing run or a landing is no knock: height counts half.
  const glm::vec3 d = rig_.BodyPosition(muscle) - rig_.TargetTransform(muscle).position;
  return glm::length(glm::vec3(d.x, 0.5f * d.y, d.z));
}

float PuppetCore::PoseStray() const {
  const float limit = KnockDistance();
  float worst = 0.0f;
  for (Muscle m : kTorsoMuscles) worst = std::max(worst, KnockOffset(MuscleIndex(m)));
  return limit > 0.0f ? worst / limit : 0.0f;
}

bool PuppetCore::Resting(float speedLimit, float dt, float& timer) const {
  const float speed = glm::length(rig_.BodyVelocity(MuscleIndex(Muscle::pelvis)));
  // Soft muscles reaching for their pose can keep a body that lies against a wall or a step
  // twitching just over the limit for ever: each second it has lain, the limit grows by itself,
  // so a body that is only twitching gets up, while one that slides or rolls does not.
  speedLimit *= 1.0f + phaseTime_;
  timer = speed < speedLimit * std::sqrt(rig_.scale()) ? timer + dt : 0.0f;
  return timer >= balance.restTime;
}

void PuppetCore::Step(const JointPose& animated, float dt) {
  JointPose target = animated;
  placement_.reset();
  const bool live = rig_.mode() == PuppetMode::active && rig_.state() == PuppetState::alive;
  if (!live) {
    knockCount_ = 0;
    // Kinematic, disabled or dead, the body is the animated pose or no body at all: a lost
    // balance or a get-up in progress is over (as when the behaviour is switched off), or it
    // would lie unpinned again, for good, once the puppet is active.
    if (phase_ != BalancePhase::balanced) {
      phase_ = BalancePhase::balanced;
      animatedGetUp_ = false;
      impactPins_ = 1.0f;
    }
  } else if (falling_) {
    UpdateFall(dt);
  } else if (balanceEnabled_) {
    UpdateBalance(animated, dt, target);
  } else {
    rig_.SetBehaviourWeights(1.0f, 1.0f);
  }
  rig_.SetTarget(target, dt);
}

void PuppetCore::UpdateFall(float dt) {
  rig_.SetBehaviourWeights(0.0f, fall.muscleWeight);
  phaseTime_ += dt;
  float timer = restTimer_;
  const bool rest = Resting(fall.restSpeed, dt, timer) && timer >= fall.restTime;
  restTimer_ = timer;
  if (phaseTime_ < fall.minTime || !rest) return;
  falling_ = false;
  if (balanceEnabled_) {
    // Lying still already: the balance behaviour gets up at its next step.
    phase_ = BalancePhase::unpinned;
    phaseTime_ = 0.0f;
    restTimer_ = balance.restTime;
  } else {
    rig_.SetBehaviourWeights(1.0f, 1.0f);
  }
  Fire(events.endFall);
}

void PuppetCore::UpdateBalance(const JointPose& animated, float dt, JointPose& target) {
  const glm::vec3 pelvis = rig_.BodyPosition(MuscleIndex(Muscle::pelvis));
  switch (phase_) {
    case BalancePhase::balanced: {
      impactPins_ = std::min(1.0f, impactPins_ + dt / balance.impactRegainTime);
      rig_.SetBehaviourWeights(impactPins_, 1.0f);
      const float limit = KnockDistance();
      bool far = false;
      for (Muscle m : kTorsoMuscles) far = far || KnockOffset(MuscleIndex(m)) > limit;
      knockCount_ = far ? knockCount_ + 1 : 0;
      if (knockCount_ < balance.knockSteps) return;
      // Unpinning is a decision: pins left on would haul the body straight back up.
      knockCount_ = 0;
      phase_ = BalancePhase::unpinned;
      phaseTime_ = restTimer_ = 0.0f;
      rig_.SetBehaviourWeights(0.0f, balance.lyingMuscleWeight);
      Fire(events.loseBalance);
      return;
    }
    case BalancePhase::unpinned: {
      rig_.SetBehaviourWeights(0.0f, balance.lyingMuscleWeight);
      phaseTime_ += dt;
      const glm::quat facing =
          YawRotation(YawOf(rig_.BodyTransform(0).rotation * glm::vec3(0, 0, 1)));
      placement_ = RigidTransform{
          {pelvis.x, rig_.GroundBelow(pelvis, 3.0f * rig_.scale()), pelvis.z}, facing};
      if (!Resting(balance.restSpeed, dt, restTimer_)) return;
      StartGetUp();
      target = Skeleton().Solve(snapshot_, {}, rig_.scale());
      Fire(events.getUp);
      return;
    }
    case BalancePhase::gettingUp: {
      phaseTime_ += dt;
      const float t = phaseTime_;
      rig_.SetBehaviourWeights(std::min(1.0f, t / balance.pinRampTime), 1.0f);
      Pose pose = snapshot_;
      if (animatedGetUp_) {
        if (t >= balance.maxGetUpTime) {
          Regain();
          return;
        }
        pose = Blend(snapshot_, ToPose(animated, rig_.scale()), Smooth(t / balance.blendTime));
      } else {
        const float crouchEnd = balance.pinRampTime + balance.crouchTime;
        const float standEnd = crouchEnd + balance.standTime;
        if (t >= standEnd) {
          placement_ = standRoot_;
          Regain();
          return;
        }
        if (t > crouchEnd) {
          pose = Blend(crouch_, stand_, Smooth((t - crouchEnd) / balance.standTime));
        } else if (t > balance.pinRampTime) {
          pose = Blend(snapshot_, crouch_, Smooth((t - balance.pinRampTime) / balance.crouchTime));
        }
        placement_ = standRoot_;
      }
      target = Skeleton().Solve(pose, {}, rig_.scale());
      // Never ask a body part to go below the ground.
      const float under = groundY_ - rig_.LowestPointIn(target);
      if (under > 0.0f) {
        for (RigidTransform& bone : target) bone.position.y += under;
      }
      return;
    }
  }
}

void PuppetCore::Regain() {
  phase_ = BalancePhase::balanced;
  impactPins_ = 1.0f;
  animatedGetUp_ = false;
  knockCount_ = 0;
  Fire(events.regainBalance);
}

void PuppetCore::Impact(float impulse) {
  if (!balanceEnabled_ || falling_ || phase_ != BalancePhase::balanced) return;
  const float s = rig_.scale();
  const float resistance = balance.impactResistance * s * s * s;
  impactPins_ = std::clamp(std::min(impactPins_, 1.0f - impulse / resistance), 0.0f, 1.0f);
}

void PuppetCore::FinishGetUp() {
  if (phase_ == BalancePhase::gettingUp && animatedGetUp_) Regain();
}

void PuppetCore::StartGetUp() {
  const float s = rig_.scale();
  const RigidTransform pelvis = rig_.BodyTransform(MuscleIndex(Muscle::pelvis));
  snapshot_ = ToPose(rig_.CurrentPose(), s);
  groundY_ = rig_.GroundBelow(pelvis.position, 3.0f * s);

  // Which way to face: on its back it sits up toward its feet, on its front it pushes up
  // toward its head; a body already upright keeps its own facing.
  const glm::vec3 forward = pelvis.rotation * glm::vec3(0, 0, 1);
  const glm::vec3 up = pelvis.rotation * glm::vec3(0, 1, 0);
  const bool prone = forward.y < 0.0f;
  glm::vec3 facing(up.x, 0.0f, up.z);
  if (glm::length(facing) < 0.3f) {
    facing = glm::vec3(forward.x, 0.0f, forward.z);
  } else if (!prone) {
    facing = -facing;
  }
  if (glm::length(facing) < 1e-4f) facing = glm::vec3(0, 0, 1);
  facing = glm::normalize(facing);
  const glm::quat yaw = YawRotation(YawOf(facing));

  phase_ = BalancePhase::gettingUp;
  phaseTime_ = 0.0f;
  rig_.SetBehaviourWeights(0.0f, 1.0f);
  animatedGetUp_ = playGetUp && playGetUp(GetUpStart{prone, pelvis, groundY_, yaw});
  if (animatedGetUp_) return;

  const Pose crouch = CrouchPose(s);
  const float feetAhead = Skeleton().Solve(crouch, {}, s)[BoneIndex(Bone::footL)].position.z;
  const RigidTransform crouchRoot{{pelvis.position.x, groundY_, pelvis.position.z}, yaw};
  standRoot_ = {crouchRoot.position + facing * feetAhead, yaw};
  crouch_ = Rebase(crouch, crouchRoot, s);
  stand_ = Rebase(Pose(), standRoot_, s);
}

void PuppetCore::ActivateFall() {
  if (!fallEnabled_) return;
  falling_ = true;
  phaseTime_ = restTimer_ = 0.0f;
  phase_ = BalancePhase::balanced;
  animatedGetUp_ = false;
  knockCount_ = 0;
  rig_.SetBehaviourWeights(0.0f, fall.muscleWeight);
}

void PuppetCore::SetBalanceEnabled(bool enabled) {
  if (enabled == balanceEnabled_) return;
  balanceEnabled_ = enabled;
  if (enabled) return;
  phase_ = BalancePhase::balanced;
  animatedGetUp_ = false;
  knockCount_ = 0;
  if (!falling_) rig_.SetBehaviourWeights(1.0f, 1.0f);
}

void PuppetCore::SetFallEnabled(bool enabled) {
  if (enabled == fallEnabled_) return;
  fallEnabled_ = enabled;
  if (enabled || !falling_) return;
  falling_ = false;
  rig_.SetBehaviourWeights(1.0f, 1.0f);
}

}  // namespace hop
