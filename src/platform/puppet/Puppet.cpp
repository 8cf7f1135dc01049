/*
 * Joins the muscle bodies, the animator and the two behaviours to a PuppetCore and drives it ahead
 * of each physics step. PuppetSystem calls Prestep, which builds the core when needed, passes in
 * size, fields and behaviour settings, steps the core against the animated pose, then places the
 * character and fires the queued events. The core works on raw pointers to the bodies, so a muscle
 * that is disabled releases the whole core, and a later Prestep tries to build it again.
 */
#include "platform/puppet/Puppet.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/physics/BulletAccess.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/puppet/BehaviourFall.h"
#include "platform/puppet/BehaviourPuppet.h"
#include "platform/puppet/PuppetCore.h"
#include "platform/puppet/PuppetScale.h"

namespace hop {
namespace {

constexpr int kCount = static_cast<int>(kMuscleCount);

using physics::Glm;

// Runs every enabled puppet's step before the physics world steps.
class PuppetSystem : public EngineSystem {
 public:
  void FixedStep(float dt) override {
    const std::vector<Puppet*> now = puppets;  // a step may enable or disable puppets
    // Each copied pointer is looked up in the live list before use, because an earlier puppet's
    // step may have disabled or destroyed this one, and both take it off the list.
    for (Puppet* p : now) {
      if (std::find(puppets.begin(), puppets.end(), p) != puppets.end()) p->Prestep(dt);
    }
  }
  std::vector<Puppet*> puppets;
};

HOP_SYSTEM(PuppetSystem, PhysicsWorld::kOrder - 5)

PuppetSystem* System() {
  // Gives null when there is no engine, so a puppet destroyed after it can still clean up; callers
  // test the result.
  return Engine::Exists() ? Engine::Get().System<PuppetSystem>() : nullptr;
}

// The muscles' Rigidbody components as the rig's bodies. Kinematic switches, inertia,
// teleports and sizes go through the components; the rig's forces and motors go straight to
// their Bullet bodies inside the substeps.
class ComponentBodies final : public RigBodies {
 public:
  ComponentBodies(const std::vector<Ref<Rigidbody>>& bodies, float scale) {
    for (int i = 0; i < kCount; ++i) {
      Rigidbody& rb = *bodies[static_cast<std::size_t>(i)];
      // The mass is brought back to size 1 because Resize multiplies by the cube of the scale. A
      // part of mass 16 built at scale 2 has base mass 2, and weighs 54 at scale 3.
      parts_[i] = {&rb, physics::BulletBody(rb), rb.mass / (scale * scale * scale)};
    }
    // The layer of part 0 stands for the whole rig in collisionGroup and collisionMask.
    layer_ = parts_[0].rb->gameObject().layer;
  }
  ~ComponentBodies() override {
    if (!kinematic_) return;
    for (Part& p : parts_) p.rb->isKinematic = false;  // left to themselves, they fall
  }

  btRigidBody& body(int i) const override { return *parts_[i].bt; }
  float Mass(int i) const override { return parts_[i].rb->mass; }
  void SetInertia(int i, const glm::vec3& diagonal) override {
    parts_[i].rb->SetInertiaTensor(diagonal);
  }
  void SetKinematic(bool kinematic) override {
    // Remembered for the destructor, which gives the parts back to the simulation only if they
    // were last set kinematic here.
    kinematic_ = kinematic;
    for (Part& p : parts_) {
      p.rb->isKinematic = kinematic;
      p.rb->WakeUp();  // brings the switch into the world now
    }
  }
  // Kinematic parts stay in the world: disabled means at rest on the pose, not gone.
  void SetInWorld(bool) override {}
  void Place(int i, const RigidTransform& frame) override {
    // The rig speaks of centre of mass frames, the component of the object's origin, so the
    // centre's offset is taken off. With the centre 0.2 above the origin and no rotation, a centre
    // wanted at height 1.0 puts the origin at 0.8.
    const RigidTransform origin = frame * Inverse(Frame(i));
    Rigidbody& rb = *parts_[i].rb;
    rb.SetPosition(origin.position);
    rb.SetRotation(origin.rotation);
  }
  void Resize(float scale) override {
    for (Part& p : parts_) {
      Transform& t = p.rb->transform();
      // The rig's scale is a world size, so the parent's share is divided out: scale 2 under a
      // parent of 0.5 needs a local scale of 4.
      const float parent = t.parent() ? t.parent()->lossyScale().y : 1.0f;
      t.SetLocalScale(vec3(scale / parent));
      p.rb->mass = p.baseMass * scale * scale * scale;
    }
    if (PhysicsWorld* w = PhysicsWorld::Get()) w->SyncTransforms();  // new shapes now
  }
  // Read as stored: worked out from the world poses it drifted by rounding once the body ran
  // a few tens of metres from the origin, and every joint was built again each substep.
  RigidTransform Frame(int i) const override { return parts_[i].rb->centerOfMassFrame(); }
  int collisionGroup() const override { return physics::LayerGroup(layer_); }
  int collisionMask() const override { return physics::LayerCollisionMask(layer_); }

 private:
  struct Part {
    Rigidbody* rb = nullptr;
    btRigidBody* bt = nullptr;
    float baseMass = 1.0f;  // at size 1
  };
  std::array<Part, kMuscleCount> parts_;
  int layer_ = 0;
  bool kinematic_ = false;
};

// The muscle's marker must be told of its part going before the body goes.
bool MuscleFirst(const GameObject& o) {
  // Whichever of the two components is found first decides; an object with neither fails as well.
  for (const auto& c : o.components()) {
    if (dynamic_cast<const PuppetMuscle*>(c.get())) return true;
    if (dynamic_cast<const Rigidbody*>(c.get())) return false;
  }
  return false;
}

}  // namespace

// An animated get-up under way: the animator state that plays it.
struct Puppet::GetUp {
  std::string state;
  // Once the state has been seen playing, no longer seeing it means the get-up has ended; before
  // that it only means waiting.
  bool entered = false;
  int waited = 0;  // steps before the animator showed the state
};

HOP_COMPONENT(PuppetMuscle)
HOP_COMPONENT(Puppet)

void PuppetMuscle::Reflect(TypeBuilder<PuppetMuscle>& t) {
  t.Field("part", &PuppetMuscle::part);
}

void PuppetMuscle::OnDisable() {
  // One lost part ends the whole simulation, since the core's bodies hold plain pointers to every
  // part and would be left with a dangling one.
  if (Puppet* p = gameObject().GetComponentInParent<Puppet>()) p->Release();
}

void PuppetMuscle::OnCollisionEnter(const Collision& collision) {
  // Legs meet the ground at every step, and what the body lands on or lies on is no blow.
  if (part == Muscle::shinL || part == Muscle::shinR || part == Muscle::footL ||
      part == Muscle::footR)
    return;
  Puppet* puppet = gameObject().GetComponentInParent<Puppet>();
  if (!puppet || !puppet->core()) return;
  Rigidbody* other = collision.rigidbody();
  // Parts of the same puppet knocking together are no blow, but a hit from another puppet's part
  // is.
  if (other) {
    const PuppetMuscle* muscle = other->gameObject().GetComponent<PuppetMuscle>();
    if (muscle && muscle->gameObject().GetComponentInParent<Puppet>() == puppet) return;
  }
  // The contact normals are summed to get one direction. Within about 45 degrees of straight up
  // (0.7) the contact counts as support from below; normals that cancel out have no direction and
  // still count as a blow.
  vec3 normal(0.0f);
  for (const ContactPoint& p : collision.contacts) normal += p.normal;
  if (glm::length(normal) > 0.0f && glm::normalize(normal).y > 0.7f) return;
  // The impulse of a blow that stops dead between the two bodies (their reduced mass).
  const float s = puppet->scale();
  // The struck body counts as 70 at size 1 and grows with the cube of the scale. An object of mass
  // 10 gives 10 * 70 / 80 = 8.75, so at 4 m/s the impulse is 35. Something static or kinematic
  // does not give way, so the full 70 is used.
  const float body = 70.0f * s * s * s;
  const float mass =
      other && !other->isKinematic ? other->mass * body / (other->mass + body) : body;
  puppet->core()->Impact(mass * glm::length(collision.relativeVelocity));
}

void Puppet::Reflect(TypeBuilder<Puppet>& t) {
  t.Field("pinWeight", &Puppet::pinWeight)
      .Field("muscleWeight", &Puppet::muscleWeight)
      .Field("mode", &Puppet::mode)
      .Field("state", &Puppet::state)
      .Field("target", &Puppet::target)
      .Method("SnapToPose", &Puppet::SnapToPose);
}

// Both steps do nothing if OnDisable has already run. They matter because the system's list and
// the substep hook hold a plain pointer to this puppet.
Puppet::~Puppet() {
  Release();
  if (PuppetSystem* s = System()) std::erase(s->puppets, this);
}

void Puppet::OnEnable() {
  if (PuppetSystem* s = System()) s->puppets.push_back(this);
  // This may fail while parts or their bodies are not ready yet; Prestep then tries again at each
  // step.
  Build();
}

void Puppet::OnDisable() {
  if (PuppetSystem* s = System()) std::erase(s->puppets, this);
  Release();
}

void Puppet::FindParts() {
  GameObject& root = transform().root().gameObject();
  animator_ = target ? target.Get() : root.GetComponentInChildren<Animator>(true);
  characterBody_ = animator_ ? animator_->gameObject().GetComponentInParent<Rigidbody>() : nullptr;
  // A Rigidbody found above the animator may be one of the muscles. It is dropped, or placing the
  // character would drag that part about.
  if (characterBody_ && characterBody_->gameObject().GetComponent<PuppetMuscle>())
    characterBody_ = nullptr;
  balance_ = root.GetComponentInChildren<BehaviourPuppet>(true);
  fall_ = root.GetComponentInChildren<BehaviourFall>(true);
  scaler_ = root.GetComponentInChildren<PuppetScale>(true);

  bodies_.assign(kMuscleCount, nullptr);
  for (PuppetMuscle* m : gameObject().GetComponentsInChildren<PuppetMuscle>(true)) {
    const auto i = static_cast<std::size_t>(m->part);
    // The first marker that yields a Rigidbody for a part wins; duplicates and part values out of
    // range are skipped.
    if (i >= kMuscleCount || bodies_[i]) continue;
    bodies_[i] = m->gameObject().GetComponent<Rigidbody>();
  }
}

// Returns true at once when the core exists, so callers may use it freely as a check. Otherwise it
// searches for the parts afresh, and on failure leaves core_ empty.
bool Puppet::Build(bool tell) {
  if (core_) return true;
  if (!isActiveAndEnabled()) return false;
  FindParts();
  std::string missing;
  // Stops at the first part that fails, so the warning names one problem at a time.
  for (int i = 0; i < kCount && missing.empty(); ++i) {
    const std::string name(kRagdollLayout[static_cast<std::size_t>(i)].name);
    Rigidbody* rb = bodies_[static_cast<std::size_t>(i)].Get();
    if (!rb || !physics::BulletBody(*rb)) {
      missing = name + " (a muscle object with a PuppetMuscle and a simulated Rigidbody)";
    } else if (!MuscleFirst(rb->gameObject())) {
      missing = name + " (its PuppetMuscle must come before its Rigidbody)";
    }
  }
  btDiscreteDynamicsWorld* world = physics::BulletWorld();
  if (missing.empty() && !world) missing = "the physics world";
  if (!missing.empty()) {
    // Prestep comes here at each step while something is missing, so the warning is given once and
    // armed again only after a successful build.
    if (tell && !warned_) LogWarning("<PUPPET> '{}' waits for {}", gameObject().path(), missing);
    warned_ = warned_ || tell;
    return false;
  }

  RigSettings settings;
  settings.scale = bodies_[0]->transform().lossyScale().y;
  core_ = std::make_unique<PuppetCore>(*world, settings,
                                       std::make_unique<ComponentBodies>(bodies_, settings.scale));
  // The core's events are only queued here. Calling the handlers at once could let one disable the
  // puppet and destroy the core in the middle of its own step.
  core_->events.loseBalance = [this] { fired_.push_back(Fired::loseBalance); };
  core_->events.getUp = [this] { fired_.push_back(Fired::getUp); };
  core_->events.regainBalance = [this] { fired_.push_back(Fired::regainBalance); };
  core_->events.endFall = [this] { fired_.push_back(Fired::endFall); };
  core_->playGetUp = [this](const GetUpStart& s) {
    return PlayGetUp(s.prone, s.pelvis, s.groundY, s.facing);
  };
  // The hook captures this puppet, so it must not outlive it; Release takes it off.
  hook_ = physics::AddPreSubstep([this](btDynamicsWorld&, float h) {
    if (core_) core_->rig().PreSubstep(h);
  });
  // The pose the bodies have at build time becomes the target for a puppet without an animator
  // controller.
  restPose_ = core_->rig().CurrentPose();
  // These are the values a new rig is taken to have. If the fields differ, ApplyFields sees a
  // change and passes them on at the next step.
  appliedMode_ = PuppetMode::active;
  appliedState_ = PuppetState::alive;
  warned_ = false;
  // Parts let go of once lie anywhere: a puppet made again starts from the animated pose.
  if (builtBefore_) core_->rig().SnapTo(AnimatedPose());
  builtBefore_ = true;
  return true;
}

void Puppet::Release() {
  // The hook goes before the core it drives. Events still queued are dropped with the core, and
  // bodies_ stays filled so the accessors keep working.
  if (hook_) physics::RemovePreSubstep(hook_);
  hook_ = 0;
  core_.reset();
  getUp_.reset();
  fired_.clear();
}

std::vector<Rigidbody*> Puppet::muscleBodies() const {
  // Lets callers ask for the parts before the first build. After that the stored list is used, and
  // parts that have gone are left out.
  if (bodies_.empty()) const_cast<Puppet*>(this)->FindParts();
  std::vector<Rigidbody*> out;
  for (const Ref<Rigidbody>& r : bodies_)
    if (r) out.push_back(r.Get());
  return out;
}

Rigidbody* Puppet::muscleBody(Muscle part) const {
  if (bodies_.empty()) const_cast<Puppet*>(this)->FindParts();
  return bodies_[static_cast<std::size_t>(part)].Get();
}

Rigidbody* Puppet::characterBody() const {
  if (!animator_) const_cast<Puppet*>(this)->FindParts();
  return characterBody_.Get();
}

Animator* Puppet::animator() const {
  if (!animator_) const_cast<Puppet*>(this)->FindParts();
  return animator_.Get();
}

float Puppet::scale() const {
  if (core_) return core_->rig().scale();
  // With no core yet, the size is read off the pelvis, or taken as 1 when there is none.
  Rigidbody* pelvis = muscleBody(Muscle::pelvis);
  return pelvis ? pelvis->transform().lossyScale().y : 1.0f;
}

// ---- the step ----

void Puppet::Prestep(float dt) {
  if (!Build(true)) return;
  ApplyScale();
  ApplyFields();
  RunBehaviours();
  // The animated pose is taken after ApplyScale, which may have resized the animated character, so
  // target and bodies agree in size.
  core_->Step(AnimatedPose(), dt);
  FollowGetUp();
  if (auto place = core_->CharacterPlacement()) PlaceCharacter(*place);
  // Comes last because a handler may disable the puppet and so destroy the core that the steps
  // above use.
  Fire();
}

void Puppet::ApplyScale() {
  if (!scaler_) return;
  // Zero and negative scales are held at 0.01, because masses follow the cube of the scale and a
  // later build divides by that cube.
  const float wanted = std::max(scaler_->masterScale, 0.01f);
  RagdollRig& rig = core_->rig();
  // Ignoring tiny differences keeps rounding from resizing every part at each step.
  if (std::abs(wanted - rig.scale()) < 1e-4f) return;
  if (animator_) {
    Transform& t = animator_->transform();
    const float parent = t.parent() ? t.parent()->lossyScale().y : 1.0f;
    t.SetLocalScale(vec3(wanted / parent));
  }
  rig.SetScale(wanted);
}

void Puppet::ApplyFields() {
  RagdollRig& rig = core_->rig();
  rig.SetPinWeight(pinWeight);
  rig.SetMuscleWeight(muscleWeight);
  // Compared with the value last applied, so the rig is told of a switch once and not at each
  // step.
  if (mode != appliedMode_) {
    rig.SetMode(mode);
    appliedMode_ = mode;
  }
  if (state != appliedState_) {
    rig.SetState(state);
    appliedState_ = state;
  }
}

void Puppet::RunBehaviours() {
  PuppetCore& core = *core_;
  const bool balanceOn = balance_ && balance_->isActiveAndEnabled();
  core.SetBalanceEnabled(balanceOn);
  if (balanceOn) {
    core.balance = balance_->settings;
  }
  // Forgets an animated get-up that ended between steps, for example because balance was just
  // switched off, before the core's step can start another.
  if (!core.balanceEnabled() || core.balancePhase() != BalancePhase::gettingUp) getUp_.reset();
  const bool fallOn = fall_ && fall_->isActiveAndEnabled();
  core.SetFallEnabled(fallOn);
  if (!fall_) return;
  // The settings go in before ActivateFall, so a new fall starts with the current values.
  core.fall = fall_->settings;
  if (fall_->pending_ && fallOn) core.ActivateFall();
  fall_->pending_ = false;
}

JointPose Puppet::AnimatedPose() const {
  // Without a controller there is no animation to follow, so the puppet holds the pose it was
  // built in.
  if (animator_ && animator_->hasController()) return animator_->BonesInWorld();
  return restPose_;
}

void Puppet::PlaceCharacter(const RigidTransform& feet) {
  if (!animator_) return;
  Transform& at = animator_->transform();
  if (!characterBody_) {
    at.SetPositionAndRotation(feet.position, feet.rotation);
    return;
  }
  // The body goes where it puts the animated character's feet there.
  Rigidbody& body = *characterBody_;
  const RigidTransform bodyPose{body.position(), body.rotation()};
  // The animator's pose as seen from the body stays fixed during the move, so the body's new pose
  // is the wanted feet times its inverse. If the feet are 1 m below the body's origin and should
  // stand at height 0, the body goes to height 1.
  const RigidTransform animated = Inverse(bodyPose) * RigidTransform{at.position(), at.rotation()};
  const RigidTransform placed = feet * Inverse(animated);
  // A CharacterBodyOwner does the move itself, and the velocities are then left to it.
  if (auto* owner = dynamic_cast<CharacterBodyOwner*>(bodyOwner.Get())) {
    owner->PlaceCharacterBody(body, placed.position, placed.rotation);
    return;
  }
  body.SetPosition(placed.position);
  body.SetRotation(placed.rotation);
  // Without this the body would carry its old motion on from the new place.
  body.SetVelocity(vec3(0.0f));
  body.SetAngularVelocity(vec3(0.0f));
}

bool Puppet::PlayGetUp(bool prone, const RigidTransform& lying, float groundY, quat facing) {
  // Each early return here comes before anything is changed, so after a false the core can choose
  // its own get-up.
  if (!balance_ || !animator_ || !animator_->core()) return false;
  const std::string& name = prone ? balance_->getUpFront : balance_->getUpBack;
  if (name.empty()) return false;
  const AnimatorController& controller = animator_->core()->controller();
  const int index = controller.FindState(name);
  if (index < 0) return false;
  const StateDef& def = controller.states[static_cast<std::size_t>(index)];
  if (def.motions.empty() || !def.motions.front().clip) return false;

  // Stand the character where the animation's first frame lays its pelvis on the body's.
  Pose first;
  def.motions.front().clip->Sample(0.0f, false, first);
  const float s = core_->rig().scale();
  // Solves the clip's first frame at the rig's size to learn where its pelvis lies relative to the
  // feet.
  const vec3 pelvis = animator_->skeleton().Solve(first, {}, s)[BoneIndex(Bone::pelvis)].position;
  // With no turn, a first-frame pelvis 0.5 behind the feet and a body lying at z = 2 put the feet
  // at z = 2.5, so the animated pelvis starts over the real one. The height comes from the ground
  // instead, which keeps the feet from floating or sinking when the two pelvis heights differ.
  vec3 feet = lying.position - facing * vec3(pelvis.x, 0.0f, pelvis.z);
  feet.y = groundY;
  PlaceCharacter({feet, facing});
  animator_->Play(name);
  getUp_ = std::make_unique<GetUp>(GetUp{name});
  return true;
}

void Puppet::FollowGetUp() {
  if (!getUp_) return;
  // The core may have left the phase during this step, for example through a new fall; finishing
  // the get-up then would act on the wrong phase.
  if (!animator_ || core_->balancePhase() != BalancePhase::gettingUp) {
    getUp_.reset();
    return;
  }
  const bool playing = animator_->GetCurrentAnimatorStateInfo(0).IsName(getUp_->state);
  if (playing) {
    getUp_->entered = true;
    return;
  }
  // Ended when the animator has left the state (or never shows it: nothing to wait for).
  if (getUp_->entered || ++getUp_->waited > 10) {
    // A state that never shows is given up on the eleventh step, when waited passes 10. The record
    // is cleared before the core is told.
    getUp_.reset();
    core_->FinishGetUp();
  }
}

void Puppet::Fire() {
  // The loop runs on its own list, as a handler may disable the puppet, which clears fired_. A
  // moved-from vector has no promised contents, hence the clear.
  const std::vector<Fired> now = std::move(fired_);
  fired_.clear();
  for (Fired f : now) {
    switch (f) {
      case Fired::loseBalance:
        if (balance_) balance_->onLoseBalance.Invoke();
        break;
      case Fired::getUp:
        if (balance_) balance_->onGetUp.Invoke();
        break;
      case Fired::regainBalance:
        if (balance_) balance_->onRegainBalance.Invoke();
        break;
      case Fired::endFall:
        if (fall_) fall_->onEndFall.Invoke();
        break;
    }
  }
}

// ---- game calls ----

void Puppet::Teleport(vec3 position, quat rotation, bool moveToTarget) {
  Build();
  if (!animator_) FindParts();
  RigidTransform from{vec3(0.0f), quat(1, 0, 0, 0)};
  if (animator_) {
    from = {animator_->transform().position(), animator_->transform().rotation()};
  } else if (Rigidbody* pelvis = muscleBody(Muscle::pelvis)) {
    // With no animator the pelvis is the reference point and its own rotation is ignored, so the
    // rotation asked for is applied as the whole turn.
    from.position = pelvis->position();
  }
  // The turn is the difference between the two headings: facing 30 degrees with 90 asked for,
  // everything turns by 60 about the old position.
  const quat turn = glm::normalize(rotation * glm::inverse(from.rotation));
  const vec3 translation = position - from.position;
  if (core_) {
    core_->rig().Teleport(translation, turn, from.position);
  } else {
    // Not simulated yet: move the parts' objects; their bodies follow at the next step.
    for (Rigidbody* rb : muscleBodies()) {
      Transform& t = rb->transform();
      // Each part swings about the reference point and then moves. One 1 m ahead (+z) of a
      // reference at the origin, turned 90 degrees about the vertical and moved 5 along x, ends at
      // x = 6.
      t.SetPositionAndRotation(from.position + turn * (t.position() - from.position) + translation,
                               glm::normalize(turn * t.rotation()));
    }
  }
  // The rest pose must travel too, or a puppet without an animation would be pulled back to where
  // it was built.
  for (RigidTransform& bone : restPose_) {
    bone.position = from.position + turn * (bone.position - from.position) + translation;
    bone.rotation = glm::normalize(turn * bone.rotation);
  }
  // Must come before ResetTarget, which reads the animated pose from where the character stands.
  if (moveToTarget) PlaceCharacter({position, glm::normalize(rotation)});
  // Aim at the pose where the animated character stands now, from rest: what it did during
  // the last step, or where it stayed, is no motion to follow.
  if (core_) core_->rig().ResetTarget(AnimatedPose());
}

void Puppet::SnapToPose() {
  // While a part is missing there is no rig to move, so the call does nothing.
  if (!Build()) return;
  core_->rig().SnapTo(AnimatedPose());
}

}  // namespace hop
