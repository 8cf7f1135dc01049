#include "platform/puppet/RagdollRig.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace hop {
namespace {

btVector3 Bt(const glm::vec3& v) {
  return {v.x, v.y, v.z};
}
glm::vec3 Glm(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
btQuaternion Bt(const glm::quat& q) {
  return {q.x, q.y, q.z, q.w};
}
glm::quat Glm(const btQuaternion& q) {
  return {q.w(), q.x(), q.y(), q.z()};
}
btTransform Bt(const JointTransform& t) {
  return btTransform(Bt(t.rotation), Bt(t.position));
}
JointTransform Glm(const btTransform& t) {
  return {Glm(t.getOrigin()), Glm(t.getRotation())};
}

JointTransform Inverse(const JointTransform& t) {
  const glm::quat inv = glm::inverse(t.rotation);
  return {inv * -t.position, inv};
}
JointTransform operator*(const JointTransform& a, const JointTransform& b) {
  return {a.position + a.rotation * b.position, glm::normalize(a.rotation * b.rotation)};
}

// Rotation vector (axis times angle, radians) of the shortest rotation q.
glm::vec3 RotationVector(glm::quat q) {
  if (q.w < 0.0f) q = -q;
  const glm::vec3 v(q.x, q.y, q.z);
  const float s = glm::length(v);
  if (s < 1e-7f) return 2.0f * v;
  return v * (2.0f * std::atan2(s, q.w) / s);
}

const MuscleDef& Def(int i) {
  return kRagdollLayout[static_cast<std::size_t>(i)];
}

// The bone at which muscle i hangs from its parent muscle: its own bone, or the first bone up
// its chain whose parent is the parent muscle's bone (the neck, for the head).
int PivotBone(int i) {
  const int parentBone = BoneIndex(Def(Def(i).parent).bone);
  int bone = BoneIndex(Def(i).bone);
  while (kHumanoid[static_cast<std::size_t>(bone)].parent != parentBone) {
    bone = kHumanoid[static_cast<std::size_t>(bone)].parent;
  }
  return bone;
}

}  // namespace

RagdollRig::RagdollRig(btDiscreteDynamicsWorld& world, const RigSettings& settings,
                       const JointPose& pose)
    : world_(world), settings_(settings) {
  BuildShapes();
  for (int i = 0; i < static_cast<int>(kMuscleCount); ++i) {
    Body& b = bodies_[i];
    b.from = b.to = TargetOf(i, pose);
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, b.shape.get());
    info.m_startWorldTransform = Bt(b.to);
    info.m_friction = settings_.friction;
    info.m_restitution = 0.0f;
    info.m_linearDamping = 0.0f;
    info.m_angularDamping = settings_.angularDamping;
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setActivationState(DISABLE_DEACTIVATION);
    b.body->setUserPointer(this);
    ApplyMass(i);
  }
  for (int i = 1; i < static_cast<int>(kMuscleCount); ++i) {
    Body& b = bodies_[i];
    b.localFrom = b.localTo = glm::inverse(bodies_[Def(i).parent].to.rotation) * b.to.rotation;
    BuildJoint(i);
  }
  hasTarget_ = true;
  AddToWorld();
}

RagdollRig::~RagdollRig() {
  RemoveFromWorld();
}

JointTransform RagdollRig::TargetOf(int i, const JointPose& pose) const {
  const JointTransform& bone = pose[static_cast<std::size_t>(BoneIndex(Def(i).bone))];
  return {bone.position + bone.rotation * (Def(i).center * settings_.scale), bone.rotation};
}

void RagdollRig::BuildShapes() {
  const float s = settings_.scale;
  for (int i = 0; i < static_cast<int>(kMuscleCount); ++i) {
    const MuscleDef& d = Def(i);
    std::unique_ptr<btCollisionShape> shape;
    switch (d.shape) {
      case MuscleShape::box:
        shape = std::make_unique<btBoxShape>(Bt(d.size * s));
        break;
      case MuscleShape::sphere:
        shape = std::make_unique<btSphereShape>(d.size.x * s);
        break;
      case MuscleShape::capsule:
        shape = std::make_unique<btCapsuleShape>(d.size.x * s, 2.0f * d.size.y * s);
        break;
    }
    Body& b = bodies_[i];
    if (b.body) b.body->setCollisionShape(shape.get());
    b.shape = std::move(shape);  // the old shape goes only after the body let go of it
  }
}

void RagdollRig::ApplyMass(int i) {
  Body& b = bodies_[i];
  const float s = settings_.scale;
  b.mass = Def(i).mass * s * s * s;
  btVector3 inertia;
  b.shape->calculateLocalInertia(b.mass, inertia);
  const float floor = settings_.inertiaFloor * std::max({inertia.x(), inertia.y(), inertia.z()});
  b.inertia = glm::max(Glm(inertia), glm::vec3(floor));
  if (!kinematic_) {
    b.body->setMassProps(b.mass, Bt(b.inertia));
    b.body->updateInertiaTensor();
  }
}

void RagdollRig::BuildJoint(int i) {
  // Frames from the rest layout, so that joints do not depend on the pose they were built in.
  // Every bone's rest orientation is the identity, hence so is every frame's.
  const float s = settings_.scale;
  const JointPose rest = Skeleton().Solve(Pose(), {}, s);
  const int parent = Def(i).parent;
  const JointTransform pivot{rest[static_cast<std::size_t>(PivotBone(i))].position, {}};
  const JointTransform frameA = Inverse(TargetOf(parent, rest)) * pivot;
  const JointTransform frameB = Inverse(TargetOf(i, rest)) * pivot;
  Body& b = bodies_[i];
  if (b.joint) {
    b.joint->setFrames(Bt(frameA), Bt(frameB));
    return;
  }
  b.joint = std::make_unique<btGeneric6DofSpring2Constraint>(*bodies_[parent].body, *b.body,
                                                             Bt(frameA), Bt(frameB), RO_XYZ);
  btGeneric6DofSpring2Constraint& c = *b.joint;
  c.setLinearLowerLimit(btVector3(0, 0, 0));
  c.setLinearUpperLimit(btVector3(0, 0, 0));
  for (int k = 0; k < 3; ++k) c.setParam(BT_CONSTRAINT_STOP_ERP, 0.8f, k);
  // Bullet's angle is minus the child's rotation relative to the parent: limits flip.
  const MuscleDef& d = Def(i);
  for (int k = 0; k < 3; ++k) {
    c.setLimit(3 + k, -d.limitHigh[k], -d.limitLow[k]);
    c.enableMotor(3 + k, true);
    c.setMaxMotorForce(3 + k, 0.0f);
    c.setTargetVelocity(3 + k, 0.0f);
  }
}

void RagdollRig::AddToWorld() {
  if (inWorld_) return;
  for (Body& b : bodies_) {
    world_.addRigidBody(b.body.get(), settings_.collisionGroup, settings_.collisionMask);
  }
  for (Body& b : bodies_) {
    if (b.joint) world_.addConstraint(b.joint.get(), true);  // joined neighbours never collide
  }
  inWorld_ = true;
}

void RagdollRig::RemoveFromWorld() {
  if (!inWorld_) return;
  for (Body& b : bodies_) {
    if (b.joint) world_.removeConstraint(b.joint.get());
  }
  for (Body& b : bodies_) world_.removeRigidBody(b.body.get());
  inWorld_ = false;
}

void RagdollRig::MakeKinematic(bool kinematic) {
  if (kinematic == kinematic_) return;
  kinematic_ = kinematic;
  for (int i = 0; i < static_cast<int>(kMuscleCount); ++i) {
    Body& b = bodies_[i];
    btRigidBody& body = *b.body;
    if (kinematic) {
      body.setMassProps(0.0f, btVector3(0, 0, 0));
      body.setCollisionFlags((body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                             ~btCollisionObject::CF_STATIC_OBJECT);
      body.setLinearVelocity(btVector3(0, 0, 0));
      body.setAngularVelocity(btVector3(0, 0, 0));
    } else {
      body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
      body.setMassProps(b.mass, Bt(b.inertia));
    }
    body.updateInertiaTensor();
    body.clearForces();
    if (b.joint) b.joint->setEnabled(!kinematic);
  }
}

void RagdollRig::SetTarget(const JointPose& pose, float stepTime) {
  stepTime_ = std::max(stepTime, 1e-4f);
  stepElapsed_ = 0.0f;
  stepStarted_ = false;
  for (int i = 0; i < static_cast<int>(kMuscleCount); ++i) {
    Body& b = bodies_[i];
    const JointTransform next = TargetOf(i, pose);
    const glm::vec3 velocity = (next.position - b.to.position) / stepTime_;
    b.acceleration = hasTarget_ ? (velocity - b.velocity) / stepTime_ : glm::vec3(0.0f);
    b.velocity = velocity;
    b.from = b.to;
    b.to = next;
  }
  for (int i = 1; i < static_cast<int>(kMuscleCount); ++i) {
    Body& b = bodies_[i];
    b.localFrom = b.localTo;
    b.localTo = glm::normalize(glm::inverse(bodies_[Def(i).parent].to.rotation) * b.to.rotation);
    b.localAngularVelocity = RotationVector(b.localTo * glm::inverse(b.localFrom)) / stepTime_;
  }
  hasTarget_ = true;
}

void RagdollRig::PreSubstep(float h) {
  if (h <= 0.0f) return;
  const float alpha = std::clamp((stepElapsed_ + h) / stepTime_, 0.0f, 1.0f);
  const bool first = !stepStarted_;
  stepStarted_ = true;
  stepElapsed_ += h;
  if (mode_ != RigMode::active) {
    PlaceKinematic(alpha);
    return;
  }
  if (state_ == RigState::frozen) return;
  DrivePins(h, alpha, first);
  DriveMuscles(alpha);
}

void RagdollRig::PlaceKinematic(float alpha) {
  for (Body& b : bodies_) {
    const JointTransform t{glm::mix(b.from.position, b.to.position, alpha),
                           glm::slerp(b.from.rotation, b.to.rotation, alpha)};
    b.body->setWorldTransform(Bt(t));
    b.body->setInterpolationWorldTransform(Bt(t));
    b.body->setLinearVelocity(Bt(mode_ == RigMode::kinematic ? b.velocity : glm::vec3(0.0f)));
    b.body->setAngularVelocity(btVector3(0, 0, 0));
  }
}

void RagdollRig::DrivePins(float h, float alpha, bool firstSubstep) {
  // Bullet clears forces only after the last substep, so a force added in every substep
  // would pile up. Keep what was there when the step began (gravity, outside forces) and
  // replace only the pin force.
  const float w = EffectivePinWeight();
  const float kp = settings_.pinFrequency * settings_.pinFrequency;
  const float kd = 2.0f * settings_.pinFrequency;
  for (Body& b : bodies_) {
    btRigidBody& body = *b.body;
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
      force = b.mass * (next - v) / h;
      const float cap = w * b.mass * settings_.pinMaxAcceleration;
      const float len = glm::length(force);
      if (len > cap) force *= cap / len;
    }
    body.clearForces();
    body.applyCentralForce(Bt(b.baseForce + force));
    body.applyTorque(Bt(b.baseTorque));
  }
}

void RagdollRig::DriveMuscles(float alpha) {
  const bool dead = state_ == RigState::dead;
  const float weight = dead ? settings_.deadMuscleWeight : EffectiveMuscleWeight();
  const float s = settings_.scale;
  const float strength = s * s * s * s * s;  // torque for the same angular motion grows as s^5
  for (int i = 1; i < static_cast<int>(kMuscleCount); ++i) {
    Body& b = bodies_[i];
    btGeneric6DofSpring2Constraint& c = *b.joint;
    c.calculateTransforms();
    glm::vec3 wanted(0.0f);  // child's angular velocity relative to the parent, world space
    if (!dead) {
      const glm::quat parent = Glm(bodies_[Def(i).parent].body->getOrientation());
      const glm::quat child = Glm(b.body->getOrientation());
      const glm::quat desired = parent * glm::slerp(b.localFrom, b.localTo, alpha);
      wanted = parent * b.localAngularVelocity +
               settings_.muscleGain * RotationVector(desired * glm::inverse(child));
    }
    const float torque = weight * Def(i).maxTorque * strength;
    for (int k = 0; k < 3; ++k) {
      // The motor drives (wA - wB) . axis: minus the child's relative velocity.
      c.setMaxMotorForce(3 + k, torque);
      c.setTargetVelocity(3 + k, -glm::dot(wanted, Glm(c.getAxis(k))));
    }
  }
}

void RagdollRig::SetPinWeight(float w) {
  pinWeight_ = std::clamp(w, 0.0f, 1.0f);
}
void RagdollRig::SetMuscleWeight(float w) {
  muscleWeight_ = std::clamp(w, 0.0f, 1.0f);
}
void RagdollRig::SetBehaviourWeights(float pinFactor, float muscleFactor) {
  pinFactor_ = std::clamp(pinFactor, 0.0f, 1.0f);
  muscleFactor_ = std::clamp(muscleFactor, 0.0f, 1.0f);
}

float RagdollRig::EffectivePinWeight() const {
  if (state_ != RigState::alive) return 0.0f;
  return pinWeight_ * pinFactor_;
}

float RagdollRig::EffectiveMuscleWeight() const {
  if (state_ == RigState::frozen) return 0.0f;
  if (state_ == RigState::dead) return settings_.deadMuscleWeight;
  return muscleWeight_ * muscleFactor_;
}

void RagdollRig::SetMode(RigMode mode) {
  if (mode == mode_) return;
  const RigMode old = mode_;
  mode_ = mode;
  if (mode == RigMode::disabled) {
    RemoveFromWorld();
    return;
  }
  MakeKinematic(mode == RigMode::kinematic || state_ == RigState::frozen);
  if (old == RigMode::disabled) {
    SnapToTarget();
    AddToWorld();
  } else if (mode == RigMode::active) {
    // Leaving kinematic: carry on with the pose's motion.
    for (Body& b : bodies_) b.body->setLinearVelocity(Bt(b.velocity));
  }
}

void RagdollRig::SetState(RigState state) {
  if (state == state_) return;
  state_ = state;
  MakeKinematic(mode_ == RigMode::kinematic || state == RigState::frozen);
}

void RagdollRig::Teleport(const glm::vec3& translation, const glm::quat& rotation,
                          const glm::vec3& pivot) {
  auto move = [&](JointTransform& t) {
    t.position = pivot + rotation * (t.position - pivot) + translation;
    t.rotation = glm::normalize(rotation * t.rotation);
  };
  for (Body& b : bodies_) {
    JointTransform t = Glm(b.body->getWorldTransform());
    move(t);
    b.body->setWorldTransform(Bt(t));
    b.body->setInterpolationWorldTransform(Bt(t));
    b.body->setLinearVelocity(btVector3(0, 0, 0));
    b.body->setAngularVelocity(btVector3(0, 0, 0));
    b.body->setInterpolationLinearVelocity(btVector3(0, 0, 0));
    b.body->setInterpolationAngularVelocity(btVector3(0, 0, 0));
    b.body->clearForces();
    move(b.from);
    move(b.to);
    b.velocity = b.acceleration = glm::vec3(0.0f);
    b.localAngularVelocity = glm::vec3(0.0f);
    b.baseForce = b.baseTorque = glm::vec3(0.0f);
  }
  if (inWorld_) {
    for (Body& b : bodies_) world_.updateSingleAabb(b.body.get());
  }
}

void RagdollRig::SnapToTarget() {
  for (Body& b : bodies_) {
    b.from = b.to;
    b.body->setWorldTransform(Bt(b.to));
    b.body->setInterpolationWorldTransform(Bt(b.to));
    b.body->setLinearVelocity(Bt(kinematic_ ? glm::vec3(0.0f) : b.velocity));
    b.body->setAngularVelocity(btVector3(0, 0, 0));
  }
  for (Body& b : bodies_) b.localFrom = b.localTo;
  if (inWorld_) {
    for (Body& b : bodies_) world_.updateSingleAabb(b.body.get());
  }
}

void RagdollRig::SetScale(float scale) {
  scale = std::max(scale, 0.01f);
  if (scale == settings_.scale) return;
  const float ratio = scale / settings_.scale;
  const glm::vec3 pelvis = BodyTransform(0).position;
  const glm::vec3 pivot(pelvis.x, LowestPoint(), pelvis.z);
  for (Body& b : bodies_) {
    btTransform t = b.body->getWorldTransform();
    t.setOrigin(Bt(pivot + (Glm(t.getOrigin()) - pivot) * ratio));
    b.body->setWorldTransform(t);
    b.body->setInterpolationWorldTransform(t);
    auto grow = [&](JointTransform& x) { x.position = pivot + (x.position - pivot) * ratio; };
    grow(b.from);
    grow(b.to);
  }
  settings_.scale = scale;
  BuildShapes();
  for (int i = 0; i < static_cast<int>(kMuscleCount); ++i) ApplyMass(i);
  for (int i = 1; i < static_cast<int>(kMuscleCount); ++i) BuildJoint(i);
  if (inWorld_) {
    for (Body& b : bodies_) world_.updateSingleAabb(b.body.get());
  }
}

JointTransform RagdollRig::BodyTransform(int muscle) const {
  return Glm(bodies_[muscle].body->getWorldTransform());
}
glm::vec3 RagdollRig::BodyVelocity(int muscle) const {
  return Glm(bodies_[muscle].body->getLinearVelocity());
}
glm::vec3 RagdollRig::BodyAngularVelocity(int muscle) const {
  return Glm(bodies_[muscle].body->getAngularVelocity());
}
JointTransform RagdollRig::TargetTransform(int muscle) const {
  return bodies_[muscle].to;
}
float RagdollRig::TargetDistance(int muscle) const {
  return glm::length(BodyTransform(muscle).position - bodies_[muscle].to.position);
}

JointPose RagdollRig::CurrentPose() const {
  const float s = settings_.scale;
  JointPose pose;
  for (int i = 0; i < static_cast<int>(kMuscleCount); ++i) {
    const JointTransform body = BodyTransform(i);
    pose[static_cast<std::size_t>(BoneIndex(Def(i).bone))] = {
        body.position - body.rotation * (Def(i).center * s), body.rotation};
  }
  auto hang = [&](Bone bone, Bone from) {
    const JointTransform& parent = pose[static_cast<std::size_t>(BoneIndex(from))];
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
  for (const Body& b : bodies_) {
    btVector3 lo, hi;
    b.shape->getAabb(b.body->getWorldTransform(), lo, hi);
    lowest = std::min(lowest, lo.y());
  }
  return lowest;
}

float RagdollRig::LowestPointIn(const JointPose& pose) const {
  float lowest = 1e30f;
  for (int i = 0; i < static_cast<int>(kMuscleCount); ++i) {
    btVector3 lo, hi;
    bodies_[i].shape->getAabb(Bt(TargetOf(i, pose)), lo, hi);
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
      if (rig.OwnsBody(object) || object->hasContactResponse() == false) return false;
      return ClosestRayResultCallback::needsCollision(proxy);
    }
    const RagdollRig& rig;
  };
  const btVector3 a = Bt(from), b = Bt(from - glm::vec3(0.0f, reach, 0.0f));
  NotMine hit(a, b, *this);
  world_.rayTest(a, b, hit);
  return hit.hasHit() ? hit.m_hitPointWorld.y() : LowestPoint();
}

void RagdollRig::SetVelocity(const glm::vec3& velocity) {
  for (Body& b : bodies_) b.body->setLinearVelocity(Bt(velocity));
}
void RagdollRig::AddVelocity(const glm::vec3& delta) {
  for (Body& b : bodies_) b.body->setLinearVelocity(b.body->getLinearVelocity() + Bt(delta));
}
void RagdollRig::SetDamping(float linear, float angular) {
  for (Body& b : bodies_) b.body->setDamping(linear, angular);
}
void RagdollRig::SetFriction(float friction) {
  for (Body& b : bodies_) b.body->setFriction(friction);
}

void RagdollRig::SetCollisionFilter(int group, int mask) {
  settings_.collisionGroup = group;
  settings_.collisionMask = mask;
  if (!inWorld_) return;
  RemoveFromWorld();
  AddToWorld();
}

bool RagdollRig::OwnsBody(const void* collisionObject) const {
  for (const Body& b : bodies_) {
    if (b.body.get() == collisionObject) return true;
  }
  return false;
}

}  // namespace hop
