// Milliseconds per physics step for crowds of running crowd runners, side by side in the same
// run:
//   ours: runner templates in a headless engine (character motor, animator, puppet, physics
//         components and world, one 0.02 s step per frame, everything a frame does);
//   bare: the same bodies, joints and character capsules straight on Bullet, driven by the
//         same pin and muscle law toward the same clip's pose, with the same substeps and
//         solver iterations, and nothing of our layers.
// Prints one line per crowd size, then crowd50_ratio=R (ours over bare at 50) and
// crowd50_ms=M (ours at 50). Then crowd map 5 as the game plays it: its whole headless frame
// with 50 running runners (crowdmap_frame_ms; at the crowd's time scale of 1.2 a 1/60 s frame
// is one 0.02 s step) beside bare Bullet with the same runners' bodies at the map's own
// substeps and iterations (crowdmap_bare_ms), the two taking turns in one process, and the
// median of their ratios block by block (crowdmap_ratio).
// Modes for a profiler or a quick look: `mapa [N]`, `bare SUBSTEPS ITERATIONS [N]`, `par [R]`.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "crowd/ControleJumper.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/Clip.h"
#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/BulletAccess.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/Space.h"
#include "platform/puppet/CharacterMotor.h"
#include "platform/puppet/Puppet.h"
#include "platform/puppet/PuppetCore.h"

namespace {

using namespace hop;

constexpr float kStep = 0.02f;
constexpr int kWarmSteps = 50;  // standing still, then 25 of running before the timing starts
constexpr int kTimedSteps = 300;
constexpr float kSpeed = 4.5f;  // the runner template's moveSpeed
constexpr float kSpacing = 1.5f;
constexpr int kRagdollGroup = 1 << 8, kCharacterGroup = 1 << 9, kGroundGroup = 1 << 10;

glm::vec3 Start(int i) {
  return {static_cast<float>(i % 10) * kSpacing, 0.0f, static_cast<float>(i / 10) * kSpacing};
}

double Millis(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// This thread's processor time, ms: on a busy machine the wall clock also counts the time the
// thread waited for the core, which falls on either side by chance.
double CpuMillis() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// --- ours ------------------------------------------------------------------------------------

double OurStep(int n) {
  Engine engine;
  nlohmann::json objects = nlohmann::json::array();
  objects.push_back({{"name", "Chao"},
                     {"layer", 10},
                     {"position", {0, -0.5, 0}},
                     {"components", {{{"type", "BoxCollider"}, {"size", {400, 1, 400}}}}}});
  for (int i = 0; i < n; ++i) {
    const glm::vec3 p = Start(i);
    objects.push_back({{"template", "templates/characters/Corredor.json"},
                       {"name", "Corredor" + std::to_string(i)},
                       {"position", {p.x, p.y, p.z}}});
  }
  if (!engine.LoadSceneJson(nlohmann::json{{"objects", objects}}.dump(), "crowd")) {
    std::fprintf(stderr, "%s\n", engine.lastError().c_str());
    return 0;
  }
  std::vector<CharacterMotor*> motors = engine.FindObjectsOfType<CharacterMotor>();
  std::chrono::steady_clock::duration spent{};
  for (int s = 0; s < kWarmSteps + kTimedSteps; ++s) {
    if (s == kWarmSteps / 2) {
      for (CharacterMotor* m : motors) {
        m->input.move = {0, 0, 1};
        m->input.lookPos = m->transform().position() + glm::vec3(0, 0, 1000);
      }
    }
    const int64_t steps = Time::fixedStepCount();
    const auto a = std::chrono::steady_clock::now();
    engine.Frame(kStep);
    if (s >= kWarmSteps) spent += std::chrono::steady_clock::now() - a;
    if (Time::fixedStepCount() != steps + 1)
      std::printf("# ours: a frame of %lld steps\n",
                  static_cast<long long>(Time::fixedStepCount() - steps));
  }
  int fallen = 0;
  for (Puppet* p : engine.FindObjectsOfType<Puppet>())
    fallen += p->core() && p->core()->balancePhase() != BalancePhase::balanced;
  if (fallen > 0) std::printf("# ours: %d of %d runners fell\n", fallen, n);
  return Millis(spent) / kTimedSteps;
}

// --- bare Bullet -----------------------------------------------------------------------------

using physics::Bt;
using physics::Glm;

struct BareRunner {
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;  // the 14 parts, then the capsule
  std::vector<std::unique_ptr<btGeneric6DofSpring2Constraint>> joints;  // joints[i] for part i+1
  std::vector<glm::vec3> target, targetVelocity;
  std::vector<glm::quat> targetRotation;
  btRigidBody* capsule = nullptr;
};

glm::vec3 Centre(const JointPose& pose, int i) {
  const MuscleDef& d = kRagdollLayout[static_cast<std::size_t>(i)];
  const RigidTransform& b = pose[static_cast<std::size_t>(BoneIndex(d.bone))];
  return b.position + b.rotation * d.center;
}

void BuildBare(BareRunner& r, btDiscreteDynamicsWorld& world, const JointPose& pose, glm::vec3 at) {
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
    const RigidTransform& bone = pose[static_cast<std::size_t>(BoneIndex(d.bone))];
    info.m_startWorldTransform = btTransform(Bt(bone.rotation), Bt(Centre(pose, i)));
    info.m_friction = 0.8f;
    auto body = std::make_unique<btRigidBody>(info);
    body->setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(body.get(), kRagdollGroup, ~kCharacterGroup);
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
  // The character's own capsule: upright, on a layer the ragdoll does not meet.
  auto shape = std::make_unique<btCapsuleShape>(0.05f, 1.6f);
  btVector3 inertia;
  shape->calculateLocalInertia(70.0f, inertia);
  btRigidBody::btRigidBodyConstructionInfo info(70.0f, nullptr, shape.get(), inertia);
  info.m_startWorldTransform =
      btTransform(btQuaternion::getIdentity(), Bt(at + glm::vec3(0, 0.85f, 0)));
  info.m_friction = 0.4f;
  auto body = std::make_unique<btRigidBody>(info);
  body->setAngularFactor(btVector3(0, 0, 0));
  body->setActivationState(DISABLE_DEACTIVATION);
  world.addRigidBody(body.get(), kCharacterGroup, ~kRagdollGroup);
  r.capsule = body.get();
  r.shapes.push_back(std::move(shape));
  r.bodies.push_back(std::move(body));
  r.target.resize(kMuscleCount);
  r.targetVelocity.resize(kMuscleCount);
  r.targetRotation.resize(kMuscleCount);
}

void AimBare(BareRunner& r, const JointPose& pose) {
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

void DriveBare(BareRunner& r, float h) {
  constexpr float kp = 25.0f * 25.0f, kd = 2.0f * 25.0f;
  for (std::size_t i = 0; i < kMuscleCount; ++i) {
    btRigidBody& body = *r.bodies[i];
    const glm::vec3 v = Glm(body.getLinearVelocity());
    const glm::vec3 x = Glm(body.getCenterOfMassPosition());
    const glm::vec3 next =
        (v / h + kp * (r.target[i] - x) + kd * r.targetVelocity[i]) / (1.0f / h + kp * h + kd);
    const float m = 1.0f / body.getInvMass();
    glm::vec3 f = m * (next - v) / h;
    if (glm::length(f) > 60.0f * m) f *= 60.0f * m / glm::length(f);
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

// A bare world that can be stepped a block at a time, so that it can take turns with the
// game's frame in one process and both see the same machine.
class BareWorld {
 public:
  BareWorld(int n, const Clip& run, int substepsOverride = 0, int iterationsOverride = 0)
      : run_(run), dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
    PhysicsSettings settings = PhysicsWorld::AssetSettings();
    if (substepsOverride > 0) settings.substeps = substepsOverride;
    if (iterationsOverride > 0) settings.solverIterations = iterationsOverride;
    substeps_ = settings.substeps;
    world_.setGravity(Bt(settings.gravity));
    world_.getSolverInfo().m_numIterations = settings.solverIterations;
    world_.getSolverInfo().m_splitImpulsePenetrationThreshold = 0;
    ground_.getWorldTransform().setOrigin(btVector3(0, -0.5f, 0));
    ground_.setFriction(0.8f);
    world_.addRigidBody(&ground_, kGroundGroup, -1);
    runners_.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      Pose p;
      run.Sample(0.1f * static_cast<float>(i), true, p);
      const JointPose pose = Skeleton().Solve(p, {Start(i), {}});
      BuildBare(runners_[static_cast<std::size_t>(i)], world_, pose, Start(i));
      AimBare(runners_[static_cast<std::size_t>(i)], pose);
    }
    world_.setInternalTickCallback(
        [](btDynamicsWorld* w, btScalar h) {
          for (BareRunner& r : *static_cast<std::vector<BareRunner>*>(w->getWorldUserInfo()))
            DriveBare(r, h);
        },
        &runners_, true);
  }
  ~BareWorld() {
    for (BareRunner& r : runners_) {
      for (auto& j : r.joints) world_.removeConstraint(j.get());
      for (auto& b : r.bodies) world_.removeRigidBody(b.get());
    }
    world_.removeRigidBody(&ground_);
  }
  BareWorld(const BareWorld&) = delete;
  BareWorld& operator=(const BareWorld&) = delete;

  // One 0.02 s step: the motor's rule and the clip's pose for every runner, then the substeps.
  void Step() {
    const float t = static_cast<float>(step_) * kStep;
    for (int i = 0; i < static_cast<int>(runners_.size()); ++i) {
      BareRunner& r = runners_[static_cast<std::size_t>(i)];
      // The motor's rule, as ours: run at full speed along +z once started.
      btVector3 v = r.capsule->getLinearVelocity();
      const float want = step_ >= kWarmSteps / 2 ? kSpeed : 0.0f;
      v.setZ(v.z() + std::clamp(want - v.z(), -25.0f * kStep, 25.0f * kStep));
      r.capsule->setLinearVelocity(v);
      Pose p;
      run_.Sample(t + 0.1f * static_cast<float>(i), true, p);
      const glm::vec3 feet = Glm(r.capsule->getCenterOfMassPosition()) - glm::vec3(0, 0.85f, 0);
      AimBare(r, Skeleton().Solve(p, {feet, {}}));
    }
    const float h = kStep / static_cast<float>(substeps_);
    for (int k = 0; k < substeps_; ++k) world_.stepSimulation(h, 0, h);
    ++step_;
  }

  [[nodiscard]] int pairs() { return world_.getPairCache()->getNumOverlappingPairs(); }
  [[nodiscard]] int objects() const { return world_.getNumCollisionObjects(); }
  [[nodiscard]] int constraints() const { return world_.getNumConstraints(); }

 private:
  const Clip& run_;
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  btBoxShape groundShape_{btVector3(200, 0.5f, 200)};
  btRigidBody ground_{btRigidBody::btRigidBodyConstructionInfo(0.0f, nullptr, &groundShape_)};
  std::vector<BareRunner> runners_;
  int substeps_ = 1;
  int step_ = 0;
};

double BareStep(int n, const Clip& run, int substepsOverride = 0, int iterationsOverride = 0) {
  BareWorld world(n, run, substepsOverride, iterationsOverride);
  std::chrono::steady_clock::duration spent{};
  for (int s = 0; s < kWarmSteps + kTimedSteps; ++s) {
    const auto a = std::chrono::steady_clock::now();
    world.Step();
    if (s >= kWarmSteps) spent += std::chrono::steady_clock::now() - a;
  }
  return Millis(spent) / kTimedSteps;
}

// --- a crowd map -------------------------------------------------------------------------------

// Crowd map 5 (50 runners) as the game plays it headless: 1/60 s frames, a 0.02 s physics step
// in five frames of six. Its whole frame: physics, puppets, animators, rays, the runners' and the
// controller's logic, the camera and the menus.
class Mapa {
 public:
  struct Bloco {
    double ms = 0;      // the block's frames, all of it
    double cpuMs = 0;   // the same in processor time
    int64_t steps = 0;  // physics steps in it
    int frames = 0;
  };

  // Loads the map, starts the run and lets the crowd get going (30 frames, untimed).
  bool Abre() {
    if (!engine_.LoadBuild()) return false;
    const auto build = Assets::LoadJson("scenes/build.json");
    int indice = -1;
    for (size_t i = 0; i < (*build)["scenes"].size(); ++i)
      if ((*build)["scenes"][i] == "scenes/crowd/crowd5.json") indice = static_cast<int>(i);
    if (indice < 0 || !engine_.LoadSceneNow(indice)) return false;
    engine_.Frame(kQuadro);
    controle_ = engine_.FindObjectOfType<ControleJumper>();
    if (!controle_) return false;
    controle_->IniciaJogo();
    for (int i = 0; i < 30; ++i) engine_.Frame(kQuadro);
    return true;
  }

  Bloco Roda(int quadros) {
    Bloco b;
    const int64_t antes = Time::fixedStepCount();
    const double cpu = CpuMillis();
    const auto a = std::chrono::steady_clock::now();
    for (int i = 0; i < quadros; ++i) engine_.Frame(kQuadro);
    b.ms = Millis(std::chrono::steady_clock::now() - a);
    b.cpuMs = CpuMillis() - cpu;
    b.steps = Time::fixedStepCount() - antes;
    b.frames = quadros;
    return b;
  }

  [[nodiscard]] int corredores() const { return controle_ ? controle_->quantos : 0; }
  // Runners whose ragdoll is simulated now (not waiting, not lost).
  [[nodiscard]] int ativos() {
    int n = 0;
    for (Puppet* p : engine_.FindObjectsOfType<Puppet>())
      n += p->mode == PuppetMode::active && p->core() != nullptr;
    return n;
  }
  [[nodiscard]] const PhysicsSettings& settings() const {
    return PhysicsWorld::Get()->space().settings();
  }
  [[nodiscard]] int pairs() const {
    return physics::BulletWorld()->getPairCache()->getNumOverlappingPairs();
  }
  [[nodiscard]] int objects() const { return physics::BulletWorld()->getNumCollisionObjects(); }
  [[nodiscard]] int constraints() const { return physics::BulletWorld()->getNumConstraints(); }

  static constexpr float kQuadro = 1.0f / 60;

 private:
  Engine engine_;
  ControleJumper* controle_ = nullptr;
};

double Mediana(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

// The map's frame and bare Bullet (50 runners, the map's substeps and iterations) take turns in
// blocks of 30 physics steps (0.6 s of game time at the crowd's time scale of 1.2), in this one
// process, so that a slow spell of the machine slows both: `rodadas` loads of the map, each the
// first 150 frames of its run (before the first gap) in five blocks. The order within a pair of
// blocks alternates. The ratio is per physics step, the map's frame over the bare step.
// Processor time leads: with every core busy, the wall clock also counts the waits for the core.
void Intercalado(const Clip& run, int rodadas) {
  constexpr int kQuadrosBloco = 30, kBlocos = 5;
  std::vector<double> quadro, passo, bare, razao, quadroCpu, bareCpu, razaoCpu;
  int corredores = 0, ativos = 0, substeps = 0, iteracoes = 0;
  int objetosMapa = 0, paresMapa = 0, juntasMapa = 0, objetosBare = 0, paresBare = 0,
      juntasBare = 0;
  for (int r = 0; r < rodadas; ++r) {
    Mapa mapa;
    if (!mapa.Abre()) {
      std::fprintf(stderr, "crowd map 5 did not load\n");
      return;
    }
    substeps = mapa.settings().substeps;
    iteracoes = mapa.settings().solverIterations;
    BareWorld world(50, run, substeps, iteracoes);
    for (int s = 0; s < kWarmSteps; ++s) world.Step();
    for (int b = 0; b < kBlocos; ++b) {
      auto ours = [&] { return mapa.Roda(kQuadrosBloco); };
      double tCpu = 0;
      auto theirs = [&] {
        const int64_t steps = kQuadrosBloco;  // one step a frame at the crowd's time scale
        const double cpu = CpuMillis();
        const auto a = std::chrono::steady_clock::now();
        for (int64_t s = 0; s < steps; ++s) world.Step();
        tCpu = (CpuMillis() - cpu) / static_cast<double>(steps);
        return Millis(std::chrono::steady_clock::now() - a) / static_cast<double>(steps);
      };
      Mapa::Bloco o;
      double t = 0;
      if ((r + b) % 2 == 0) {
        o = ours();
        t = theirs();
      } else {
        t = theirs();
        o = ours();
      }
      const double porPasso = o.ms / static_cast<double>(std::max<int64_t>(o.steps, 1));
      quadro.push_back(o.ms / o.frames);
      passo.push_back(porPasso);
      bare.push_back(t);
      razao.push_back(porPasso / t);
      const double porPassoCpu = o.cpuMs / static_cast<double>(std::max<int64_t>(o.steps, 1));
      quadroCpu.push_back(porPassoCpu);
      bareCpu.push_back(tCpu);
      razaoCpu.push_back(porPassoCpu / tCpu);
    }
    corredores = mapa.corredores();
    ativos = mapa.ativos();
    objetosMapa = mapa.objects(), paresMapa = mapa.pairs(), juntasMapa = mapa.constraints();
    objetosBare = world.objects(), paresBare = world.pairs(), juntasBare = world.constraints();
  }
  std::printf(
      "# crowd map 5: %d runners, %d simulated ragdolls at the end, %d substep(s) x %d "
      "iterations; %zu block pairs of 30 steps, medians\n",
      corredores, ativos, substeps, iteracoes, razao.size());
  std::printf(
      "# bullet world: map %d objects, %d constraints, %d pairs; bare %d objects, %d "
      "constraints, %d pairs\n",
      objetosMapa, juntasMapa, paresMapa, objetosBare, juntasBare, paresBare);
  std::printf("# processor time of this thread (the figures below), then the wall clock\n");
  std::printf("crowdmap_step_cpu_ms=%.3f\n", Mediana(quadroCpu));
  std::printf("crowdmap_bare_cpu_ms=%.3f\n", Mediana(bareCpu));
  std::printf("crowdmap_ratio_cpu=%.3f\n", Mediana(razaoCpu));
  std::printf("crowdmap_frame_ms=%.3f\n", Mediana(quadro));
  std::printf("crowdmap_step_ms=%.3f\n", Mediana(passo));
  std::printf("crowdmap_bare_ms=%.3f\n", Mediana(bare));
  std::printf("crowdmap_ratio=%.3f\n", Mediana(razao));
}

}  // namespace

int main(int argc, char** argv) {
  const PhysicsSettings& settings = PhysicsWorld::AssetSettings();
  const std::shared_ptr<const Clip> run = LoadClip("anim/clips/Run.json");
  if (!run) return 1;
  // `bench_crowd mapa [N]`: only crowd map 5's frame, N loads of it, for a profiler.
  if (argc > 1 && std::string(argv[1]) == "mapa") {
    const int vezes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    for (int k = 0; k < vezes; ++k) {
      Mapa mapa;
      if (!mapa.Abre()) return 1;
      const Mapa::Bloco b = mapa.Roda(150);
      std::printf("crowdmap_frame_ms=%.3f\n", b.ms / b.frames);
    }
    return 0;
  }
  // `bench_crowd par [R]`: the map's frame and bare Bullet in turns, R loads of the map.
  if (argc > 1 && std::string(argv[1]) == "par") {
    Intercalado(*run, argc > 2 ? std::max(1, std::atoi(argv[2])) : 4);
    return 0;
  }
  // `bench_crowd bare SUBSTEPS ITERATIONS [N]`: only bare Bullet with 50 runners.
  if (argc > 3 && std::string(argv[1]) == "bare") {
    const int vezes = argc > 4 ? std::max(1, std::atoi(argv[4])) : 1;
    for (int k = 0; k < vezes; ++k)
      std::printf("bare_ms=%.3f\n", BareStep(50, *run, std::atoi(argv[2]), std::atoi(argv[3])));
    return 0;
  }
  std::printf("# crowd runners, %d substep(s) x %d iterations, ms per 0.02 s step\n",
              settings.substeps, settings.solverIterations);
  std::printf("%-8s %10s %10s %8s\n", "runners", "ours_ms", "bare_ms", "ratio");
  double ours50 = 0, bare50 = 0;
  for (int n : {1, 10, 50, 100}) {
    // Best of three runs each, interleaved, so that both see the same machine.
    double ours = 1e9, bare = 1e9;
    for (int k = 0; k < 3; ++k) {
      bare = std::min(bare, BareStep(n, *run));
      ours = std::min(ours, OurStep(n));
    }
    std::printf("%-8d %10.3f %10.3f %8.2f\n", n, ours, bare, ours / bare);
    if (n == 50) ours50 = ours, bare50 = bare;
  }
  std::printf("crowd50_ratio=%.2f\n", ours50 / bare50);
  std::printf("crowd50_ms=%.3f\n", ours50);

  Intercalado(*run, 4);
  return 0;
}
