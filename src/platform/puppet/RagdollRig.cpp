/*
 * Pulls a fourteen-body ragdoll in a Bullet world toward an animated pose. SetTarget takes one
 * pose per game step and keeps it beside the previous one; PreSubstep, run before each physics
 * substep, blends between the two and either places the bodies outright or drives them with pin
 * forces and joint motors. Targets are kept twice, as bone transforms and as body transforms, so
 * the second can be derived again from the first when a body's centre moves or the size changes.
 * Bodies are reached through RigBodies, which may be the rig's own or the caller's, while the
 * joints belong to the rig. Mode and state share one kinematic switch, so a change of either
 * weighs both.
 */
#include "platform/puppet/RagdollRig.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/BulletMath.h"

namespace hop {
namespace {

using physics::Bt;
using physics::Glm;

// Equal within 0.01 mm and a tiny turn. The inner abs is needed because q and -q are the same
// rotation: their dot product is -1, yet they must compare equal.
bool Same(const RigidTransform& a, const RigidTransform& b) {
  return glm::length(a.position - b.position) < 1e-5f &&
         std::abs(std::abs(glm::dot(a.rotation, b.rotation)) - 1.0f) < 1e-6f;
}

// Rotation vector (axis times angle, radians) of the shortest rotation q.
glm::vec3 RotationVector(glm::quat q) {
  // Flipping to the half with w >= 0 keeps the angle at or below pi, so a joint is turned the
  // short way round.
  if (q.w < 0.0f) q = -q;
  const glm::vec3 v(q.x, q.y, q.z);
  const float s = glm::length(v);
  // Near zero the sine of the half angle equals the half angle, so 2v is the answer and the
  // division by s is avoided. Beyond that, a quarter turn about y has s = w = 0.707, atan2 gives
  // 0.785, and the result is 1.571 along y.
  if (s < 1e-7f) return 2.0f * v;
  return v * (2.0f * std::atan2(s, q.w) / s);
}

constexpr glm::quat kNoTurn(1.0f, 0.0f, 0.0f, 0.0f);

const MuscleDef& Def(int i) {
  return kRagdollLayout[static_cast<std::size_t>(i)];
}
constexpr int kCount = static_cast<int>(kMuscleCount);

// The bone at which muscle i hangs from its parent muscle: its own bone, or the first bone up
// its chain whose parent is the parent muscle's bone (the neck, for the head).
int PivotBone(int i) {
  // Must not be called for the pelvis, whose parent index is -1. The walk ends because the parent
  // muscle's bone is an ancestor of this one; a layout that broke this would run off the root.
  const int parentBone = BoneIndex(Def(Def(i).parent).bone);
  int bone = BoneIndex(Def(i).bone);
  while (kHumanoid[static_cast<std::size_t>(bone)].parent != parentBone) {
    bone = kHumanoid[static_cast<std::size_t>(bone)].parent;
  }
  return bone;
}

std::unique_ptr<btCollisionShape> MakeShape(const MuscleDef& d, float s) {
  switch (d.shape) {
    case MuscleShape::box:
      return std::make_unique<btBoxShape>(Bt(d.size * s));
    case MuscleShape::sphere:
      return std::make_unique<btSphereShape>(d.size.x * s);
    case MuscleShape::capsule:
      break;
  }
  // Bullet takes the length of the straight part, the layout holds half of it, hence the factor 2.
  // The round caps come on top, so the whole capsule measures 2 * (half height + radius).
  return std::make_unique<btCapsuleShape>(d.size.x * s, 2.0f * d.size.y * s);
}

// Bodies of the rig's own in a bare Bullet world, made from the layout.
class OwnBodies final : public RigBodies {
 public:
  OwnBodies(btDiscreteDynamicsWorld& world, const RigSettings& settings, const JointPose& pose)
      : world_(world), group_(settings.collisionGroup), mask_(settings.collisionMask) {
    // Set before the loop, because Frame() below multiplies the body centre by it.
    scale_ = settings.scale;
    for (int i = 0; i < kCount; ++i) {
      Part& p = parts_[i];
      p.shape = MakeShape(Def(i), scale_);
      // Mass follows volume: at scale 2 a 10 kg part weighs 80 kg.
      p.mass = Def(i).mass * scale_ * scale_ * scale_;
      btVector3 inertia;
      p.shape->calculateLocalInertia(p.mass, inertia);
      p.inertia = Glm(inertia);
      btRigidBody::btRigidBodyConstructionInfo info(p.mass, nullptr, p.shape.get(), inertia);
      const RigidTransform& bone = pose[static_cast<std::size_t>(BoneIndex(Def(i).bone))];
      // The pose gives the bone at the joint; Frame moves from there to the centre of mass, which
      // is where Bullet keeps a body's origin.
      info.m_startWorldTransform = Bt(bone * Frame(i));
      info.m_friction = settings.friction;
      info.m_restitution = 0.0f;
      info.m_linearDamping = 0.0f;
      info.m_angularDamping = settings.angularDamping;
      p.body = std::make_unique<btRigidBody>(info);
      // A sleeping body would stop answering the pins and motors, so these are kept awake.
      p.body->setActivationState(DISABLE_DEACTIVATION);
    }
    SetInWorld(true);
  }
  // The world holds raw pointers to the bodies, so they are taken out before the parts are
  // destroyed.
  ~OwnBodies() override { SetInWorld(false); }

  btRigidBody& body(int i) const override { return *parts_[i].body; }
  float Mass(int i) const override { return parts_[i].mass; }

  void SetInertia(int i, const glm::vec3& diagonal) override {
    Part& p = parts_[i];
    // Stored even while kinematic, when the body itself must keep zero mass; SetKinematic(false)
    // applies the stored value later.
    p.inertia = diagonal;
    if (kinematic_) return;
    p.body->setMassProps(p.mass, Bt(p.inertia));
    p.body->updateInertiaTensor();
  }

  void SetKinematic(bool kinematic) override {
    kinematic_ = kinematic;
    for (Part& p : parts_) {
      btRigidBody& body = *p.body;
      if (kinematic) {
        // Bullet marks a body of zero mass as static, so the flags are set after this call and the
        // static bit is cleared there. Without that the body would count as fixed scenery as well
        // as kinematic.
        body.setMassProps(0.0f, btVector3(0, 0, 0));
        body.setCollisionFlags((body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                               ~btCollisionObject::CF_STATIC_OBJECT);
      } else {
        body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setMassProps(p.mass, Bt(p.inertia));
      }
      body.updateInertiaTensor();
    }
  }

  void SetInWorld(bool inWorld) override {
    if (inWorld == inWorld_) return;
    inWorld_ = inWorld;
    for (Part& p : parts_) {
      if (inWorld) {
        world_.addRigidBody(p.body.get(), group_, mask_);
      } else {
        world_.removeRigidBody(p.body.get());
      }
    }
  }

  void Place(int i, const RigidTransform& frame) override {
    btRigidBody& body = *parts_[i].body;
    body.setWorldTransform(Bt(frame));
    // The interpolation transform is moved too, or Bullet could blend from the old place to the
    // new one. The bounding box is refreshed so that queries made before the next step find the
    // body where it now is.
    body.setInterpolationWorldTransform(Bt(frame));
    if (inWorld_) world_.updateSingleAabb(&body);
  }

  void Resize(float scale) override {
    scale_ = scale;
    for (int i = 0; i < kCount; ++i) {
      Part& p = parts_[i];
      auto shape = MakeShape(Def(i), scale);
      p.body->setCollisionShape(shape.get());
      p.shape = std::move(shape);  // the old shape goes only after the body let go of it
      // Noted here but not yet given to Bullet: the rig follows a resize with RefreshBodies(true),
      // whose SetInertia call passes on mass and inertia together.
      p.mass = Def(i).mass * scale * scale * scale;
    }
  }

  RigidTransform Frame(int i) const override { return {Def(i).center * scale_, kNoTurn}; }
  int collisionGroup() const override { return group_; }
  int collisionMask() const override { return mask_; }

 private:
  struct Part {
    // Declared before the body so that it is destroyed after it; the body points at the shape.
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btRigidBody> body;
    float mass = 0.0f;
    glm::vec3 inertia{0.0f};
  };
  btDiscreteDynamicsWorld& world_;
  int group_, mask_;
  float scale_ = 1.0f;
  bool kinematic_ = false;
  bool inWorld_ = false;
  std::array<Part, kMuscleCount> parts_;
};

}  // namespace

// Only the axes: the rest of calculateTransforms (Euler angles, linear offsets) is work the
// solver does again before it reads the motors.
std::array<glm::vec3, 3> MotorAxes(const btGeneric6DofSpring2Constraint& c) {
  // The joint's x axis rides on the child and its z axis on the parent, as in Bullet's XYZ Euler
  // order; y is perpendicular to both. Crossing again makes each returned axis match the one its
  // motor acts about, even when x and z are not at right angles.
  const btVector3 x = c.getRigidBodyB().getCenterOfMassTransform().getBasis() *
                      c.getFrameOffsetB().getBasis().getColumn(0);
  const btVector3 z = c.getRigidBodyA().getCenterOfMassTransform().getBasis() *
                      c.getFrameOffsetA().getBasis().getColumn(2);
  const btVector3 y = z.cross(x);
  return {Glm(y.cross(z).normalized()), Glm(y.normalized()), Glm(x.cross(y).normalized())};
}

RagdollRig::RagdollRig(btDiscreteDynamicsWorld& world, const RigSettings& settings,
                       const JointPose& pose)
    : world_(world),
      settings_(settings),
      bodies_(std::make_unique<OwnBodies>(world, settings, pose)) {
  Init();
}

RagdollRig::RagdollRig(btDiscreteDynamicsWorld& world, const RigSettings& settings,
                       std::unique_ptr<RigBodies> bodies)
    : world_(world), settings_(settings), bodies_(std::move(bodies)) {
  Init();
}

RagdollRig::~RagdollRig() {
  // The world must drop its pointers to the joints before the members holding them are destroyed.
  RemoveFromWorld();
}

void RagdollRig::Init() {
  // Frames have to be known first: the bone targets below are worked back from the bodies through
  // them.
  RefreshBodies(true);
  for (int i = 0; i < kCount; ++i) {
    Body& b = parts_[i];
    // The first target is where the bodies already stand, so nothing pulls until a pose is set.
    b.from = b.to = BodyTransform(i);
    b.boneFrom = b.boneTo = b.to * Inverse(b.frame);
  }
  for (int i = 1; i < kCount; ++i) {
    Body& b = parts_[i];
    b.localFrom = b.localTo = glm::inverse(parts_[Def(i).parent].to.rotation) * b.to.rotation;
    BuildJoint(i);
  }
  hasTarget_ = true;
  AddToWorld();
}

RigidTransform RagdollRig::BoneOf(int i, const JointPose& pose) const {
  return pose[static_cast<std::size_t>(BoneIndex(Def(i).bone))];
}

// Forced calls come from Init and SetScale, which build the joints and targets themselves.
// Unforced ones, at the first substep of a step, pick up collider or mass changes made by the
// bodies' owner.
void RagdollRig::RefreshBodies(bool force) {
  // Masses, shapes and centres of mass change with the size and with the owner's colliders.
  bool framesMoved = force;
  for (int i = 0; i < kCount; ++i) {
    Body& b = parts_[i];
    const btCollisionShape* shape = bodies_->body(i).getCollisionShape();
    const float mass = bodies_->Mass(i);
    if (force || shape != b.shape || mass != b.mass) {
      b.shape = shape;
      b.mass = mass;
      btVector3 inertia(0, 0, 0);
      if (shape) shape->calculateLocalInertia(mass, inertia);
      const float largest = std::max({inertia.x(), inertia.y(), inertia.z()});
      if (largest > 0.0f) {
        // A slim part turns far more easily about its long axis than across it, which makes joints
        // jitter. The floor lifts the small values to a share of the largest: with a share of 0.2,
        // (0.10, 0.01, 0.10) becomes (0.10, 0.02, 0.10).
        bodies_->SetInertia(i, glm::max(Glm(inertia), glm::vec3(settings_.inertiaFloor * largest)));
      }
    }
    const RigidTransform frame = bodies_->Frame(i);
    if (!Same(frame, b.frame)) {
      b.frame = frame;
      framesMoved = true;
    }
  }
  // Moving a centre of mass shifts the body's origin away from its bone, so the joint anchors and
  // body targets given relative to that origin are stale and must be derived again.
  if (!framesMoved || force) return;
  for (int i = 1; i < kCount; ++i) BuildJoint(i);
  AimBodies();
}

// Recomputes all body-space targets from the stored bone targets and the current frames. The
// second loop reads the parents' new values.
void RagdollRig::AimBodies() {
  for (Body& b : parts_) {
    b.from = b.boneFrom * b.frame;
    b.to = b.boneTo * b.frame;
  }
  for (int i = 1; i < kCount; ++i) {
    Body& b = parts_[i];
    const Body& parent = parts_[Def(i).parent];
    b.localFrom = glm::normalize(glm::inverse(parent.from.rotation) * b.from.rotation);
    b.localTo = glm::normalize(glm::inverse(parent.to.rotation) * b.to.rotation);
  }
}

void RagdollRig::BuildJoint(int i) {
  // Frames from the rest layout, so that joints do not depend on the pose they were built in.
  const float s = settings_.scale;
  const JointPose rest = Skeleton().Solve(Pose(), {}, s);
  const int parent = Def(i).parent;
  const RigidTransform pivot{rest[static_cast<std::size_t>(PivotBone(i))].position, kNoTurn};
  // The pivot is expressed in each body's own space. Both frames share the rest pose's world axes,
  // so the joint angles read zero when the parts stand as at rest.
  const RigidTransform frameA = Inverse(BoneOf(parent, rest) * parts_[parent].frame) * pivot;
  const RigidTransform frameB = Inverse(BoneOf(i, rest) * parts_[i].frame) * pivot;
  Body& b = parts_[i];
  // An existing joint gets new anchors only; its limits, motors and place in the world stay as
  // they are.
  if (b.joint) {
    b.joint->setFrames(Bt(frameA), Bt(frameB));
    return;
  }
  b.joint = std::make_unique<btGeneric6DofSpring2Constraint>(
      bodies_->body(parent), bodies_->body(i), Bt(frameA), Bt(frameB), RO_XYZ);
  btGeneric6DofSpring2Constraint& c = *b.joint;
  // Equal lower and upper limits lock the three linear axes, so the parts may turn about the pivot
  // but not slide from it.
  c.setLinearLowerLimit(btVector3(0, 0, 0));
  c.setLinearUpperLimit(btVector3(0, 0, 0));
  for (int k = 0; k < 3; ++k) c.setParam(BT_CONSTRAINT_STOP_ERP, 0.8f, k);
  // Bullet's angle is minus the child's rotation relative to the parent: limits flip.
  const MuscleDef& d = Def(i);
  for (int k = 0; k < 3; ++k) {
    // Axes 3 to 5 are the angular ones. A flex range of 0 to 2.4 becomes -2.4 to 0: the ends swap
    // as well as change sign, keeping low below high.
    c.setLimit(3 + k, -d.limitHigh[k], -d.limitLow[k]);
    c.enableMotor(3 + k, true);
    c.setMaxMotorForce(3 + k, 0.0f);
    c.setTargetVelocity(3 + k, 0.0f);
  }
}

void RagdollRig::AddToWorld() {
  if (inWorld_) return;
  for (Body& b : parts_) {
    // The pelvis has no joint, hence the test.
    if (b.joint) world_.addConstraint(b.joint.get(), true);  // joined neighbours never collide
  }
  inWorld_ = true;
}

void RagdollRig::RemoveFromWorld() {
  if (!inWorld_) return;
  for (Body& b : parts_) {
    if (b.joint) world_.removeConstraint(b.joint.get());
  }
  inWorld_ = false;
}

void RagdollRig::MakeKinematic(bool kinematic) {
  if (kinematic == kinematic_) return;
  kinematic_ = kinematic;
  // Comes before the joints are switched back on, so that they find bodies with mass again.
  bodies_->SetKinematic(kinematic);
  for (int i = 0; i < kCount; ++i) {
    btRigidBody& body = bodies_->body(i);
    if (kinematic) {
      body.setLinearVelocity(btVector3(0, 0, 0));
      body.setAngularVelocity(btVector3(0, 0, 0));
    }
    body.clearForces();
    // Two bodies that are both placed by hand give the solver nothing to move, so the joints rest
    // meanwhile.
    if (parts_[i].joint) parts_[i].joint->setEnabled(!kinematic);
  }
}

void RagdollRig::SetTarget(const JointPose& pose, float stepTime) {
  // The floor keeps the divisions by stepTime_ below finite when a step of zero length is handed
  // in.
  stepTime_ = std::max(stepTime, 1e-4f);
  stepElapsed_ = 0.0f;
  stepStarted_ = false;
  for (int i = 0; i < kCount; ++i) {
    Body& b = parts_[i];
    b.boneFrom = b.boneTo;
    b.boneTo = BoneOf(i, pose);
    const RigidTransform next = b.boneTo * b.frame;
    // The animated character often moves once a rendered frame, and frames and steps do not
    // line up: a step may see one frame's motion or two. Averaging the target's velocity
    // over a few steps keeps that stutter out of the pins' feed-forward.
    const glm::vec3 stepVelocity = (next.position - b.to.position) / stepTime_;
    // With a smoothing of 0.25, a jump of the raw velocity from 2 to 4 m/s raises the stored one
    // to 2.5.
    const glm::vec3 velocity =
        hasTarget_ ? glm::mix(b.velocity, stepVelocity, settings_.targetSmoothing) : stepVelocity;
    // The first target has no earlier velocity to compare with, so it must not produce an
    // acceleration spike.
    b.acceleration = hasTarget_ ? (velocity - b.velocity) / stepTime_ : glm::vec3(0.0f);
    b.velocity = velocity;
    b.from = b.to;
    b.to = next;
  }
  for (int i = 1; i < kCount; ++i) {
    Body& b = parts_[i];
    b.localFrom = b.localTo;
    b.localTo = glm::normalize(glm::inverse(parts_[Def(i).parent].to.rotation) * b.to.rotation);
    // The turn from the old to the new local rotation, in the parent's space; DriveMuscles rotates
    // it by the parent's real orientation.
    b.localAngularVelocity = RotationVector(b.localTo * glm::inverse(b.localFrom)) / stepTime_;
  }
  hasTarget_ = true;
}

void RagdollRig::PreSubstep(float h) {
  if (h <= 0.0f) return;
  // The share of the step reached at the end of this substep: a 1/60 s step cut into 1/240 s
  // pieces gives 0.25, 0.5, 0.75 and 1. Extra substeps hold at 1 instead of running past the
  // target.
  const float alpha = std::clamp((stepElapsed_ + h) / stepTime_, 0.0f, 1.0f);
  const bool first = !stepStarted_;
  stepStarted_ = true;
  stepElapsed_ += h;
  if (first) RefreshBodies(false);
  if (mode_ != PuppetMode::active) {
    PlaceKinematic(alpha);
    return;
  }
  // Frozen bodies were made kinematic and stopped by SetState, so leaving them alone keeps them in
  // place.
  if (state_ == PuppetState::frozen) return;
  DrivePins(h, alpha, first);
  DriveMuscles(alpha);
}

void RagdollRig::PlaceKinematic(float alpha) {
  const bool moving = mode_ == PuppetMode::kinematic;
  for (int i = 0; i < kCount; ++i) {
    Body& b = parts_[i];
    const RigidTransform t{glm::mix(b.from.position, b.to.position, alpha),
                           glm::slerp(b.from.rotation, b.to.rotation, alpha)};
    btRigidBody& body = bodies_->body(i);
    body.setWorldTransform(Bt(t));
    body.setInterpolationWorldTransform(Bt(t));
    // Placing a body gives it no speed of its own; the target's velocity is written so that
    // contacts feel a moving part.
    body.setLinearVelocity(Bt(moving ? b.velocity : glm::vec3(0.0f)));
    body.setAngularVelocity(btVector3(0, 0, 0));
  }
}

void RagdollRig::DrivePins(float h, float alpha, bool firstSubstep) {
  // A bare world's stepSimulation(dt, n, h) clears forces only after the last substep, so a
  // force added in every substep would pile up there. Keep what was there when the step began
  // (gravity, outside forces) and replace only the pin force.
  const float w = EffectivePinWeight();
  // With kd twice the frequency and kp its square, the pull is critically damped: a part closes on
  // its target without swinging past.
  const float kp = settings_.pinFrequency * settings_.pinFrequency;
  const float kd = 2.0f * settings_.pinFrequency;
  for (int i = 0; i < kCount; ++i) {
    Body& b = parts_[i];
    btRigidBody& body = bodies_->body(i);
    if (firstSubstep) {
      b.baseForce = Glm(body.getTotalForce());
      b.baseTorque = Glm(body.getTotalTorque());
    }
    glm::vec3 force(0.0f);
    if (w > 0.0f) {
      const glm::vec3 x = Glm(body.getCenterOfMassPosition());
      const glm::vec3 v = Glm(body.getLinearVelocity());
      const glm::vec3 xt = glm::mix(b.from.position, b.to.position, alpha);
      // Implicit PD: solve for the velocity at the end of the substep.
      const glm::vec3 next = (v / h + w * (b.acceleration + kp * (xt - x) + kd * b.velocity)) /
                             (1.0f / h + w * (kp * h + kd));
      // Say frequency 10, h = 0.01, weight 1, and a still part 0.1 m from a still target. Then kp
      // = 100 and kd = 20, next = 10 / (100 + 21) = 0.083 m/s, and the force is about 8.3 N per
      // kg. An explicit spring would ask for 10; the larger divisor is what keeps stiff pins
      // stable.
      force = b.mass * (next - v) / h;
      const float cap = w * b.mass * settings_.pinMaxAcceleration;
      const float len = glm::length(force);
      // Shortens the force without turning it. The cap falls with the weight, so a weak pin cannot
      // haul hard however far the part has strayed.
      if (len > cap) force *= cap / len;
    }
    // This wipes torque as well as force, so the torque found at the start of the step has to be
    // put back too.
    body.clearForces();
    body.applyCentralForce(Bt(b.baseForce + force));
    body.applyTorque(Bt(b.baseTorque));
  }
}

void RagdollRig::DriveMuscles(float alpha) {
  const bool dead = state_ == PuppetState::dead;
  const float weight = dead ? settings_.deadMuscleWeight : EffectiveMuscleWeight();
  const float s = settings_.scale;
  // Mass grows as s^3 and lever arms squared as s^2, so doubling the size multiplies the torque by
  // 32.
  const float strength = s * s * s * s * s;  // torque for the same angular motion grows as s^5
  // Each body is the parent of up to three joints: read its orientation once.
  std::array<glm::quat, kMuscleCount> turn;
  // Left unfilled for the dead case, whose branch in the loop below continues before reading it.
  if (!dead)
    for (int i = 0; i < kCount; ++i) turn[i] = Glm(bodies_->body(i).getOrientation());
  for (int i = 1; i < kCount; ++i) {
    Body& b = parts_[i];
    btGeneric6DofSpring2Constraint& c = *b.joint;
    // The weight scales the torque the motor may use, not the speed it aims for: a weak muscle
    // seeks the same pose but gives way sooner.
    const float torque = weight * Def(i).maxTorque * strength;
    for (int k = 0; k < 3; ++k) c.setMaxMotorForce(3 + k, torque);
    if (dead) {
      for (int k = 0; k < 3; ++k) c.setTargetVelocity(3 + k, 0.0f);  // friction only
      continue;
    }
    // Child's angular velocity relative to the parent, world space.
    const glm::quat& parent = turn[Def(i).parent];
    const glm::quat local = glm::slerp(b.localFrom, b.localTo, alpha);
    // The error is measured from the parent as it really lies, not from its target, so a fallen
    // body still bends toward the pose without being turned upright. A gain of 10 turns an error
    // of 0.1 rad into 1 rad/s on top of the animated motion.
    const glm::vec3 wanted =
        parent * b.localAngularVelocity +
        settings_.muscleGain * RotationVector(parent * local * glm::inverse(turn[i]));
    const std::array<glm::vec3, 3> axes = MotorAxes(c);
    // The motor drives (wA - wB) . axis: minus the child's relative velocity.
    for (int k = 0; k < 3; ++k) c.setTargetVelocity(3 + k, -glm::dot(wanted, axes[k]));
  }
}

void RagdollRig::SetPinWeight(float w) {
  pinWeight_ = std::clamp(w, 0.0f, 1.0f);
}
void RagdollRig::SetMuscleWeight(float w) {
  muscleWeight_ = std::clamp(w, 0.0f, 1.0f);
}
void RagdollRig::SetBehaviourWeights(float pinFactor, float muscleFactor) {
  // These multiply the game's own weights instead of replacing them: pin weight 0.8 with a factor
  // of 0.5 pulls at 0.4, and restoring the factor to 1 brings back 0.8.
  pinFactor_ = std::clamp(pinFactor, 0.0f, 1.0f);
  muscleFactor_ = std::clamp(muscleFactor, 0.0f, 1.0f);
}

float RagdollRig::EffectivePinWeight() const {
  if (state_ != PuppetState::alive) return 0.0f;
  return pinWeight_ * pinFactor_;
}

float RagdollRig::EffectiveMuscleWeight() const {
  if (state_ == PuppetState::frozen) return 0.0f;
  if (state_ == PuppetState::dead) return settings_.deadMuscleWeight;
  return muscleWeight_ * muscleFactor_;
}

void RagdollRig::SetMode(PuppetMode mode) {
  if (mode == mode_) return;
  const PuppetMode old = mode_;
  mode_ = mode;
  // Frozen counts here too, so switching a frozen puppet to active mode leaves its bodies
  // kinematic.
  MakeKinematic(mode != PuppetMode::active || state_ == PuppetState::frozen);
  if (mode == PuppetMode::disabled) {
    // Joints leave before their bodies, and come back after them below, so the world does not hold
    // a joint whose bodies are absent.
    RemoveFromWorld();
    bodies_->SetInWorld(false);
    return;
  }
  if (old == PuppetMode::disabled) {
    bodies_->SetInWorld(true);
    // The target may have moved on while the bodies were out of the world; they are placed on it
    // before the joints return, or the joints would yank them there.
    SnapToTarget();
    AddToWorld();
  } else if (mode == PuppetMode::active) {
    // Leaving kinematic: carry on with the pose's motion.
    for (int i = 0; i < kCount; ++i) bodies_->body(i).setLinearVelocity(Bt(parts_[i].velocity));
  }
}

void RagdollRig::SetState(PuppetState state) {
  if (state == state_) return;
  state_ = state;
  // The mode still counts: a state change to alive under a kinematic mode does not make the bodies
  // dynamic.
  MakeKinematic(mode_ != PuppetMode::active || state == PuppetState::frozen);
}

void RagdollRig::Teleport(const glm::vec3& translation, const glm::quat& rotation,
                          const glm::vec3& pivot) {
  auto move = [&](RigidTransform& t) {
    // Turns about the pivot first, then shifts. The targets go through the same motion as the
    // bodies, so the next SetTarget does not take the jump for a huge velocity. Local rotations
    // need no change, since parent and child turn together.
    t.position = pivot + rotation * (t.position - pivot) + translation;
    t.rotation = glm::normalize(rotation * t.rotation);
  };
  for (int i = 0; i < kCount; ++i) {
    Body& b = parts_[i];
    RigidTransform t = BodyTransform(i);
    move(t);
    bodies_->Place(i, t);
    btRigidBody& body = bodies_->body(i);
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.setInterpolationLinearVelocity(btVector3(0, 0, 0));
    body.setInterpolationAngularVelocity(btVector3(0, 0, 0));
    body.clearForces();
    move(b.from);
    move(b.to);
    move(b.boneFrom);
    move(b.boneTo);
    b.velocity = b.acceleration = glm::vec3(0.0f);
    b.localAngularVelocity = glm::vec3(0.0f);
    b.baseForce = b.baseTorque = glm::vec3(0.0f);
  }
}

void RagdollRig::SnapTo(const JointPose& pose) {
  ResetTarget(pose);
  SnapToTarget();
}

// Forgets the old target and its motion but leaves the bodies where they are; SnapTo adds the
// placing.
void RagdollRig::ResetTarget(const JointPose& pose) {
  for (int i = 0; i < kCount; ++i) {
    Body& b = parts_[i];
    b.boneFrom = b.boneTo = BoneOf(i, pose);
    b.velocity = b.acceleration = glm::vec3(0.0f);
    b.localAngularVelocity = glm::vec3(0.0f);
  }
  AimBodies();
  hasTarget_ = true;
}

void RagdollRig::SnapToTarget() {
  for (int i = 0; i < kCount; ++i) {
    Body& b = parts_[i];
    b.from = b.to;
    b.boneFrom = b.boneTo;
    b.localFrom = b.localTo;
    bodies_->Place(i, b.to);
    btRigidBody& body = bodies_->body(i);
    // A snap keeps the target's speed so that a running character does not stall; after
    // ResetTarget that speed is zero, and the parts end at rest.
    body.setLinearVelocity(Bt(kinematic_ ? glm::vec3(0.0f) : b.velocity));
    body.setAngularVelocity(btVector3(0, 0, 0));
  }
}

void RagdollRig::SetScale(float scale) {
  scale = std::max(scale, 0.01f);
  if (scale == settings_.scale) return;
  const float ratio = scale / settings_.scale;
  const glm::vec3 pelvis = BodyPosition(0);
  // The lowest point is taken with the old shapes, before Resize, so the soles stay at their
  // height while the body grows upward.
  const glm::vec3 pivot(pelvis.x, LowestPoint(), pelvis.z);
  std::array<RigidTransform, kMuscleCount> bones;
  for (int i = 0; i < kCount; ++i) {
    Body& b = parts_[i];
    // Bones are scaled, not body centres, because the offset from bone to centre changes as well.
    // This must use the old frame. Going from size 1 to 2, a bone 0.9 m above the pivot ends 1.8 m
    // above it.
    bones[i] = BodyTransform(i) * Inverse(b.frame);
    auto grow = [&](RigidTransform& x) { x.position = pivot + (x.position - pivot) * ratio; };
    grow(bones[i]);
    grow(b.boneFrom);
    grow(b.boneTo);
  }
  // From here the order matters: BuildJoint reads this scale, RefreshBodies needs the resized
  // shapes and their new frames, and placing and aiming need those frames.
  settings_.scale = scale;
  bodies_->Resize(scale);
  RefreshBodies(true);
  for (int i = 1; i < kCount; ++i) BuildJoint(i);
  for (int i = 0; i < kCount; ++i) bodies_->Place(i, bones[i] * parts_[i].frame);
  AimBodies();
}

RigidTransform RagdollRig::BodyTransform(int muscle) const {
  return Glm(bodies_->body(muscle).getWorldTransform());
}
glm::vec3 RagdollRig::BodyPosition(int muscle) const {
  return Glm(bodies_->body(muscle).getWorldTransform().getOrigin());
}
glm::vec3 RagdollRig::BodyVelocity(int muscle) const {
  return Glm(bodies_->body(muscle).getLinearVelocity());
}
glm::vec3 RagdollRig::BodyAngularVelocity(int muscle) const {
  return Glm(bodies_->body(muscle).getAngularVelocity());
}
RigidTransform RagdollRig::TargetTransform(int muscle) const {
  return parts_[muscle].to;
}
float RagdollRig::TargetDistance(int muscle) const {
  return glm::length(BodyPosition(muscle) - parts_[muscle].to.position);
}

JointPose RagdollRig::CurrentPose() const {
  const float s = settings_.scale;
  JointPose pose;
  for (int i = 0; i < kCount; ++i) {
    pose[static_cast<std::size_t>(BoneIndex(Def(i).bone))] =
        BodyTransform(i) * Inverse(parts_[i].frame);
  }
  // The neck and hands have no body, so they are set at their rest offset from a part that has
  // one. The neck then takes the head's rotation, because the head's joint sits at the neck.
  auto hang = [&](Bone bone, Bone from) {
    const RigidTransform& parent = pose[static_cast<std::size_t>(BoneIndex(from))];
    pose[static_cast<std::size_t>(BoneIndex(bone))] = {
        parent.position + parent.rotation * (kHumanoid[BoneIndex(bone)].restOffset * s),
        parent.rotation};
  };
  hang(Bone::neck, Bone::chest);
  pose[BoneIndex(Bone::neck)].rotation = pose[BoneIndex(Bone::head)].rotation;
  hang(Bone::handL, Bone::lowerArmL);
  hang(Bone::handR, Bone::lowerArmR);
  return pose;
}

float RagdollRig::LowestPoint() const {
  float lowest = 1e30f;
  for (int i = 0; i < kCount; ++i) {
    const btRigidBody& body = bodies_->body(i);
    btVector3 lo, hi;
    body.getCollisionShape()->getAabb(body.getWorldTransform(), lo, hi);
    lowest = std::min(lowest, lo.y());
  }
  return lowest;
}

float RagdollRig::LowestPointIn(const JointPose& pose) const {
  float lowest = 1e30f;
  for (int i = 0; i < kCount; ++i) {
    btVector3 lo, hi;
    // Tests the present shapes at the places the pose would give them, without moving a body.
    bodies_->body(i).getCollisionShape()->getAabb(Bt(BoneOf(i, pose) * parts_[i].frame), lo, hi);
    lowest = std::min(lowest, lo.y());
  }
  return lowest;
}

float RagdollRig::GroundBelow(const glm::vec3& from, float reach) const {
  struct NotMine : btCollisionWorld::ClosestRayResultCallback {
    NotMine(const btVector3& a, const btVector3& b, const RagdollRig& rig)
        : ClosestRayResultCallback(a, b), rig(rig) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      // Skips the ragdoll's own parts, which the ray starts inside or passes through, and objects
      // that give no contact response, such as triggers, since nothing can stand on them.
      if (rig.OwnsBody(object) || !object->hasContactResponse()) return false;
      return ClosestRayResultCallback::needsCollision(proxy);
    }
    const RagdollRig& rig;
  };
  const btVector3 a = Bt(from), b = Bt(from - glm::vec3(0.0f, reach, 0.0f));
  NotMine hit(a, b, *this);
  // Only what the ragdoll itself would stand on: not the animated character's own body.
  hit.m_collisionFilterGroup = bodies_->collisionGroup();
  hit.m_collisionFilterMask = bodies_->collisionMask();
  world_.rayTest(a, b, hit);
  // With no ground within reach, the lowest point of the ragdoll stands in, so callers still get a
  // usable height.
  return hit.hasHit() ? hit.m_hitPointWorld.y() : LowestPoint();
}

bool RagdollRig::OwnsBody(const void* collisionObject) const {
  for (int i = 0; i < kCount; ++i) {
    // Compares addresses, so null or a foreign object gives false.
    if (&bodies_->body(i) == collisionObject) return true;
  }
  return false;
}

}  // namespace hop
