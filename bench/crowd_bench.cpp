// Milliseconds per physics step for crowds of running ragdolls: our puppet (rig, behaviours,
// target interpolation, pose solving) against a bare-Bullet baseline of the same bodies and
// joints driven by the same pin and muscle law written straight on Bullet, in the same run.
// Prints one line per crowd size, then crowd50_ratio=R and crowd50_ms=M.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/puppet/BareWorld.h"
#include "platform/puppet/PuppetCore.h"

namespace {

using namespace hop;

// The crowd's physics: one substep of 0.02 s, 6 solver iterations; runners' ragdolls do not
// collide with each other.
constexpr float kStep = 0.02f;
constexpr int kSubsteps = 1;
constexpr int kIterations = 6;
constexpr int kRagdollGroup = 1 << 8;
constexpr int kRagdollMask = ~kRagdollGroup;
constexpr int kWarmSteps = 50;
constexpr int kTimedSteps = 300;

// A running gait: legs and arms swinging at a stride of about 9 rad/s.
Pose RunPose(float phase) {
  Pose p;
  const float s = std::sin(phase), c = std::cos(phase);
  p.local[BoneIndex(Bone::thighL)] = glm::quat(glm::vec3(-0.5f - 0.6f * s, 0, 0));
  p.local[BoneIndex(Bone::thighR)] = glm::quat(glm::vec3(-0.5f + 0.6f * s, 0, 0));
  p.local[BoneIndex(Bone::shinL)] = glm::quat(glm::vec3(0.9f + 0.6f * c, 0, 0));
  p.local[BoneIndex(Bone::shinR)] = glm::quat(glm::vec3(0.9f - 0.6f * c, 0, 0));
  p.local[BoneIndex(Bone::upperArmL)] = glm::quat(glm::vec3(0.7f * s, 0, 0.15f));
  p.local[BoneIndex(Bone::upperArmR)] = glm::quat(glm::vec3(-0.7f * s, 0, -0.15f));
  p.local[BoneIndex(Bone::lowerArmL)] = glm::quat(glm::vec3(-1.3f, 0, 0));
  p.local[BoneIndex(Bone::lowerArmR)] = glm::quat(glm::vec3(-1.3f, 0, 0));
  p.local[BoneIndex(Bone::spine)] = glm::quat(glm::vec3(0.15f, 0, 0));
  p.rootOffset.y = -0.05f + 0.04f * std::abs(c);
  return p;
}

struct Runner {
  glm::vec3 start;
  float phase;
};

std::vector<Runner> Crowd(int n) {
  std::vector<Runner> out;
  for (int i = 0; i < n; ++i) {
    out.push_back({{static_cast<float>(i % 10) * 1.0f, 0.0f, static_cast<float>(i / 10) * 1.4f},
                   static_cast<float>(i) * 0.7f});
  }
  return out;
}

JointPose PoseAt(const Runner& r, float t) {
  // Speeds up to 4 m/s over half a second.
  const float distance = t < 0.5f ? 4.0f * t * t : 4.0f * (t - 0.25f);
  return Skeleton().Solve(RunPose(r.phase + 9.0f * t), {r.start + glm::vec3(0, 0, distance), {}});
}

double Millis(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// --- ours ------------------------------------------------------------------------------------

double OurStep(int n) {
  BareWorldSettings ws;
  ws.substeps = kSubsteps;
  ws.iterations = kIterations;
  BareWorld world(ws);
  const std::vector<Runner> crowd = Crowd(n);
  std::vector<std::unique_ptr<PuppetCore>> puppets;
  RigSettings rs;
  rs.collisionGroup = kRagdollGroup;
  rs.collisionMask = kRagdollMask;
  for (const Runner& r : crowd) {
    puppets.push_back(std::make_unique<PuppetCore>(world.world(), rs, PoseAt(r, 0.0f)));
  }
  world.AddPreSubstep([&](float h) {
    for (auto& p : puppets) p->rig().PreSubstep(h);
  });
  std::chrono::steady_clock::duration spent{};
  for (int s = 0; s < kWarmSteps + kTimedSteps; ++s) {
    const float t = static_cast<float>(s) * kStep;
    const auto a = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < puppets.size(); ++i) puppets[i]->Step(PoseAt(crowd[i], t), kStep);
    world.Step(kStep);
    if (s >= kWarmSteps) spent += std::chrono::steady_clock::now() - a;
  }
  int fallen = 0;
  for (auto& p : puppets) fallen += p->balancePhase() != BalancePhase::balanced;
  if (fallen > 0) std::printf("# ours: %d of %d runners fell\n", fallen, n);
  return Millis(spent) / kTimedSteps;
}

// --- bare Bullet -----------------------------------------------------------------------------

btVector3 Bt(const glm::vec3& v) {
  return {v.x, v.y, v.z};
}
btQuaternion Bt(const glm::quat& q) {
  return {q.x, q.y, q.z, q.w};
}
glm::vec3 Glm(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
glm::quat Glm(const btQuaternion& q) {
  return {q.w(), q.x(), q.y(), q.z()};
}

struct BareRagdoll {
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btGeneric6DofSpring2Constraint>> joints;  // joints[i] for body i+1
  std::vector<glm::vec3> target, targetVelocity;
  std::vector<glm::quat> targetRotation;
};

glm::vec3 Centre(const JointPose& pose, int i) {
  const MuscleDef& d = kRagdollLayout[static_cast<std::size_t>(i)];
  const JointTransform& b = pose[static_cast<std::size_t>(BoneIndex(d.bone))];
  return b.position + b.rotation * d.center;
}

void BuildBare(BareRagdoll& r, btDiscreteDynamicsWorld& world, const JointPose& pose) {
  const JointPose rest = Skeleton().Solve(Pose());
  for (int i = 0; i < static_cast<int>(kMuscleCount); ++i) {
    const MuscleDef& d = kRagdollLayout[static_cast<std::size_t>(i)];
    std::unique_ptr<btCollisionShape> shape;
    if (d.shape == MuscleShape::box) shape = std::make_unique<btBoxShape>(Bt(d.size));
    if (d.shape == MuscleShape::sphere) shape = std::make_unique<btSphereShape>(d.size.x);
    if (d.shape == MuscleShape::capsule)
      shape = std::make_unique<btCapsuleShape>(d.size.x, 2 * d.size.y);
    btVector3 inertia;
    shape->calculateLocalInertia(d.mass, inertia);
    const float floor = 0.25f * std::max({inertia.x(), inertia.y(), inertia.z()});
    inertia.setMax(btVector3(floor, floor, floor));
    btRigidBody::btRigidBodyConstructionInfo info(d.mass, nullptr, shape.get(), inertia);
    const JointTransform& bone = pose[static_cast<std::size_t>(BoneIndex(d.bone))];
    info.m_startWorldTransform = btTransform(Bt(bone.rotation), Bt(Centre(pose, i)));
    info.m_friction = 0.8f;
    info.m_angularDamping = 0.05f;
    auto body = std::make_unique<btRigidBody>(info);
    body->setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(body.get(), kRagdollGroup, kRagdollMask);
    r.shapes.push_back(std::move(shape));
    r.bodies.push_back(std::move(body));
  }
  for (int i = 1; i < static_cast<int>(kMuscleCount); ++i) {
    const MuscleDef& d = kRagdollLayout[static_cast<std::size_t>(i)];
    int pivotBone = BoneIndex(d.bone);
    const int parentBone = BoneIndex(kRagdollLayout[static_cast<std::size_t>(d.parent)].bone);
    while (kHumanoid[static_cast<std::size_t>(pivotBone)].parent != parentBone) {
      pivotBone = kHumanoid[static_cast<std::size_t>(pivotBone)].parent;
    }
    const glm::vec3 pivot = rest[static_cast<std::size_t>(pivotBone)].position;
    btTransform a = btTransform::getIdentity(), b = btTransform::getIdentity();
    a.setOrigin(Bt(pivot - Centre(rest, d.parent)));
    b.setOrigin(Bt(pivot - Centre(rest, i)));
    auto joint = std::make_unique<btGeneric6DofSpring2Constraint>(
        *r.bodies[static_cast<std::size_t>(d.parent)], *r.bodies[static_cast<std::size_t>(i)], a, b,
        RO_XYZ);
    joint->setLinearLowerLimit(btVector3(0, 0, 0));
    joint->setLinearUpperLimit(btVector3(0, 0, 0));
    for (int k = 0; k < 3; ++k) {
      joint->setParam(BT_CONSTRAINT_STOP_ERP, 0.8f, k);
      joint->setLimit(3 + k, -d.limitHigh[k], -d.limitLow[k]);
      joint->enableMotor(3 + k, true);
      joint->setMaxMotorForce(3 + k, d.maxTorque);
    }
    world.addConstraint(joint.get(), true);
    r.joints.push_back(std::move(joint));
  }
  r.target.resize(kMuscleCount);
  r.targetVelocity.resize(kMuscleCount);
  r.targetRotation.resize(kMuscleCount);
}

void AimBare(BareRagdoll& r, const JointPose& pose) {
  for (int i = 0; i < static_cast<int>(kMuscleCount); ++i) {
    const glm::vec3 next = Centre(pose, i);
    r.targetVelocity[static_cast<std::size_t>(i)] =
        (next - r.target[static_cast<std::size_t>(i)]) / kStep;
    r.target[static_cast<std::size_t>(i)] = next;
    r.targetRotation[static_cast<std::size_t>(i)] =
        pose[static_cast<std::size_t>(BoneIndex(kRagdollLayout[static_cast<std::size_t>(i)].bone))]
            .rotation;
  }
}

void DriveBare(BareRagdoll& r, float h) {
  constexpr float kp = 25.0f * 25.0f, kd = 2.0f * 25.0f;
  for (std::size_t i = 0; i < r.bodies.size(); ++i) {
    btRigidBody& body = *r.bodies[i];
    const glm::vec3 v = Glm(body.getLinearVelocity());
    const glm::vec3 x = Glm(body.getCenterOfMassPosition());
    const glm::vec3 next =
        (v / h + kp * (r.target[i] - x) + kd * r.targetVelocity[i]) / (1.0f / h + kp * h + kd);
    const float m = 1.0f / body.getInvMass();
    glm::vec3 f = m * (next - v) / h;
    if (glm::length(f) > 60.0f * m) f *= 60.0f * m / glm::length(f);
    body.clearForces();
    body.applyGravity();
    body.applyCentralForce(Bt(f));
  }
  for (std::size_t j = 0; j < r.joints.size(); ++j) {
    const MuscleDef& d = kRagdollLayout[j + 1];
    btGeneric6DofSpring2Constraint& c = *r.joints[j];
    c.calculateTransforms();
    const glm::quat parent = Glm(r.bodies[static_cast<std::size_t>(d.parent)]->getOrientation());
    const glm::quat child = Glm(r.bodies[j + 1]->getOrientation());
    const glm::quat local = glm::inverse(r.targetRotation[static_cast<std::size_t>(d.parent)]) *
                            r.targetRotation[j + 1];
    glm::quat e = parent * local * glm::inverse(child);
    if (e.w < 0) e = -e;
    const glm::vec3 wanted = 10.0f * 2.0f * glm::vec3(e.x, e.y, e.z);
    for (int k = 0; k < 3; ++k) c.setTargetVelocity(3 + k, -glm::dot(wanted, Glm(c.getAxis(k))));
  }
}

double BareStep(int n) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity(btVector3(0, -9.81f, 0));
  world.getSolverInfo().m_numIterations = kIterations;
  btBoxShape groundShape(btVector3(200, 1, 200));
  btRigidBody ground(btRigidBody::btRigidBodyConstructionInfo(0.0f, nullptr, &groundShape));
  ground.getWorldTransform().setOrigin(btVector3(0, -1, 0));
  ground.setFriction(0.8f);
  world.addRigidBody(&ground);

  const std::vector<Runner> crowd = Crowd(n);
  std::vector<BareRagdoll> ragdolls(crowd.size());
  for (std::size_t i = 0; i < crowd.size(); ++i) {
    BuildBare(ragdolls[i], world, PoseAt(crowd[i], 0.0f));
    AimBare(ragdolls[i], PoseAt(crowd[i], 0.0f));
  }
  struct Hook {
    std::vector<BareRagdoll>* ragdolls;
  } hook{&ragdolls};
  world.setInternalTickCallback(
      [](btDynamicsWorld* w, btScalar h) {
        for (BareRagdoll& r : *static_cast<Hook*>(w->getWorldUserInfo())->ragdolls) DriveBare(r, h);
      },
      &hook, true);
  std::chrono::steady_clock::duration spent{};
  for (int s = 0; s < kWarmSteps + kTimedSteps; ++s) {
    const float t = static_cast<float>(s) * kStep;
    const auto a = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < ragdolls.size(); ++i) AimBare(ragdolls[i], PoseAt(crowd[i], t));
    world.stepSimulation(kStep, kSubsteps, kStep / kSubsteps);
    if (s >= kWarmSteps) spent += std::chrono::steady_clock::now() - a;
  }
  for (BareRagdoll& r : ragdolls) {
    for (auto& j : r.joints) world.removeConstraint(j.get());
    for (auto& b : r.bodies) world.removeRigidBody(b.get());
  }
  world.removeRigidBody(&ground);
  return Millis(spent) / kTimedSteps;
}

}  // namespace

int main() {
  std::printf("# crowd of running ragdolls, %d substep(s) x %d iterations, ms per 0.02 s step\n",
              kSubsteps, kIterations);
  std::printf("%-8s %10s %10s %8s\n", "runners", "ours_ms", "bare_ms", "ratio");
  double ours50 = 0, bare50 = 0;
  for (int n : {1, 10, 50, 100}) {
    // Best of three runs each, interleaved, so that both see the same machine.
    double ours = 1e9, bare = 1e9;
    for (int k = 0; k < 3; ++k) {
      bare = std::min(bare, BareStep(n));
      ours = std::min(ours, OurStep(n));
    }
    std::printf("%-8d %10.3f %10.3f %8.2f\n", n, ours, bare, ours / bare);
    if (n == 50) ours50 = ours, bare50 = bare;
  }
  std::printf("crowd50_ratio=%.2f\n", ours50 / bare50);
  std::printf("crowd50_ms=%.3f\n", ours50);
  return 0;
}
