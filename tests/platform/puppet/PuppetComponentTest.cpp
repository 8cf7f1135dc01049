// The puppet's components on real character templates, in a headless engine with real Bullet.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "CharacterScene.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/Clip.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/puppet/CharacterMotor.h"
#include "platform/puppet/PuppetScale.h"

namespace hop::test {

// Load writes "EventosPuppet" into the scene's JSON by name, and the collision test does the same
// with "ToqueParte", so both must be registered under exactly these names.
HOP_COMPONENT(EventosPuppet)
HOP_COMPONENT(ToqueParte)

void ToqueParte::OnCollisionEnter(const Collision& c) {
  // Keeps the name of the other object in the contact, such as "Caixa" for a thrown box.
  hits.push_back(c.gameObject().name);
}

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

constexpr const char* kSolo = "templates/characters/Bolota.json";
constexpr const char* kRunner = "templates/characters/Corredor.json";

// Where each muscle object should be: its bone in the animated pose.
RigidTransform Bone(const JointPose& pose, Muscle m) {
  // Goes from the muscle to its row in the ragdoll layout, from the row to its bone, and from the
  // bone to that bone's index in the pose.
  return pose[static_cast<std::size_t>(
      BoneIndex(kRagdollLayout[static_cast<std::size_t>(MuscleIndex(m))].bone))];
}

TEST_F(CharacterScene, StandsTenSecondsAtPinNineTenths) {
  Load(kSolo);
  puppet->pinWeight = 0.9f;
  const float s = puppet->scale();
  float lowestHead = 10.0f, worstPelvis = 0.0f;
  // Runs after every frame, so the extremes cover the whole ten seconds and a wobble that recovers
  // before the end still counts. It holds references to this test's locals, as the other `each`
  // hooks do, so it may only run while the test body does.
  each = [&] {
    lowestHead = std::min(lowestHead, At(Muscle::head).y);
    worstPelvis = std::max(worstPelvis, std::abs(At(Muscle::pelvis).y - 0.95f * s));
  };
  Seconds(10.0f);
  EXPECT_TRUE(events().empty());
  EXPECT_GT(lowestHead, 1.5f * s);
  EXPECT_LT(worstPelvis, 0.08f);
  EXPECT_LT(MaxSpeed(), 0.5f);
}

TEST_F(CharacterScene, WithoutPinsANudgeCollapsesIt) {
  Load(kSolo);
  // With balance on, the puppet could get up again by itself; off, the outcome depends on the pins
  // and the nudge alone.
  Balance().SetEnabled(false);
  puppet->pinWeight = 0.0f;
  Steps(1);
  Part(Muscle::chest).SetVelocity({0.0f, 0.0f, 0.6f});
  Seconds(3.0f);
  EXPECT_LT(At(Muscle::head).y, 0.5f);
  EXPECT_LT(At(Muscle::pelvis).y, 0.5f);
  // The animated character did not go anywhere: nothing pulled the body back up.
  EXPECT_GT(puppet->animator()->transform().position().y, -0.05f);
}

TEST_F(CharacterScene, DeadGoesLimpWhateverThePinAndFrozenHoldsStill) {
  Load(kSolo);
  // The full pin weight stays set while the state is dead, so the zero effective weight checked
  // below comes from the state and not from this setting.
  puppet->pinWeight = 1.0f;
  puppet->state = PuppetState::dead;
  Seconds(3.0f);
  EXPECT_LT(At(Muscle::head).y, 0.5f);
  EXPECT_EQ(puppet->core()->rig().EffectivePinWeight(), 0.0f);

  puppet->state = PuppetState::frozen;
  Steps(1);
  // Taken one step after freezing, so the comparison starts from the held pose and not from the
  // last movement of the fall.
  const glm::vec3 head = At(Muscle::head);
  // A push this strong would clearly move a dynamic head; the frozen one has to stay within 0.1
  // mm.
  Part(Muscle::head).AddForce({0, 5000, 0});
  Seconds(1.0f);
  EXPECT_LT(glm::length(At(Muscle::head) - head), 1e-4f);
  EXPECT_TRUE(Part(Muscle::head).isKinematic);

  // Switched off before reviving, so that no get-up takes part and the pins alone must raise the
  // body from the floor.
  Balance().SetEnabled(false);
  puppet->state = PuppetState::alive;
  Seconds(3.0f);
  EXPECT_GT(At(Muscle::head).y, 1.4f) << "alive again, the pins stand it up";
}

// Records the animated pose each physics step, before the puppet reads it.
class PoseRecorder : public Behaviour {
 public:
  Animator* animator = nullptr;
  Rigidbody* body = nullptr;
  JointPose pose{};
  float t = 0.0f;
  void FixedUpdate() override {
    t += Time::fixedDeltaTime();
    // Glides the character at 2 m/s along x, half a metre above the ground: after 1 s it is at (2,
    // 0.5, 0). A part that lagged behind or fell would show up at once.
    body->MovePosition({2.0f * t, 0.5f, 0.0f});
    // Stored during the physics step, so the test compares the parts with the pose of that step
    // and not with one read after the frame has ended.
    pose = animator->BonesInWorld();
  }
};
HOP_COMPONENT(PoseRecorder)

TEST_F(CharacterScene, KinematicPartsAreTheAnimatedPoseExactly) {
  Load(kSolo);
  puppet->mode = PuppetMode::kinematic;
  Rigidbody& body = *puppet->characterBody();
  // Kinematic, so the recorder's MovePosition alone decides where the character is and gravity
  // does not pull it off its path.
  body.isKinematic = true;
  auto& rec = root->AddComponent<PoseRecorder>();
  rec.animator = puppet->animator();
  rec.body = &body;
  // A few steps for the mode change and the recorder to take effect before the strict comparison
  // begins.
  Steps(5);
  for (int i = 0; i < 60; ++i) {
    Steps(1);
    for (std::size_t m = 0; m < kMuscleCount; ++m) {
      const auto part = static_cast<Muscle>(m);
      const RigidTransform want = Bone(rec.pose, part);
      const Transform& got = Part(part).transform();
      ASSERT_LT(glm::length(got.position() - want.position), 1e-4f) << kRagdollLayout[m].name;
      // The angle of the rotation left over between the wanted and the actual orientation, in
      // radians.
      ASSERT_LT(glm::angle(glm::inverse(want.rotation) * got.rotation()), 1e-3f);
      ASSERT_TRUE(Part(part).isKinematic);
    }
  }
  // Half a metre up with nothing under it: no physics of its own.
  EXPECT_GT(At(Muscle::footL).y, 0.5f);
}

struct KnockCase {
  const char* name;
  const char* character;
  glm::vec3 from;          // where the box starts, flying at the chest
  const char* getUpState;  // the animator state it gets up with ("": the built-in get-up)
};
// GoogleTest finds this by overload and prints the case's name instead of the struct's raw bytes.
void PrintTo(const KnockCase& c, std::ostream* os) {
  *os << c.name;
}

// CharacterScene already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class CharacterKnockedOver : public CharacterScene,
                             public ::testing::WithParamInterface<KnockCase> {};

// Stands the character up, throws a box at its chest and follows it through the three balance
// events, then watches one more second for a second fall.
TEST_P(CharacterKnockedOver, LosesBalanceGetsUpAndRegainsItInOrderEndingUpright) {
  Load(GetParam().character);
  puppet->pinWeight = 0.9f;
  Seconds(0.5f);
  const glm::vec3 chest = At(Muscle::chest);
  Throw(chest + GetParam().from, chest, 8.0f);
  float lowestHead = 10.0f, fastestGettingUp = 0.0f;
  std::vector<std::string> states;
  each = [&] {
    lowestHead = std::min(lowestHead, At(Muscle::head).y);
    // Exactly two events means that "getUp" has come and "regain" has not, so only speeds during
    // the get-up are measured, not those of the hit or the fall.
    if (events().size() == 2) fastestGettingUp = std::max(fastestGettingUp, MaxSpeed());
    const std::string& now = puppet->animator()->state;
    // Appends a state only when it differs from the last one, which leaves the sequence of states
    // visited. The last entry is therefore the state at the moment the loop below ends.
    if (states.empty() || states.back() != now) states.push_back(now);
  };
  // Stops at the third event, or after 500 steps if it never comes; the assertion after it then
  // shows which events are missing.
  for (int i = 0; i < 500 && events().size() < 3; ++i) Steps(1);
  ASSERT_THAT(events(), ElementsAre("lose", "getUp", "regain"));
  if (*GetParam().getUpState) {
    EXPECT_THAT(states, Contains(GetParam().getUpState)) << "gets up the way it lies";
    EXPECT_EQ(states.back(), "Idle") << "regains its balance once the animation is over";
  }
  EXPECT_LT(lowestHead, 0.6f) << "it really went down";
  EXPECT_LT(fastestGettingUp, 4.5f) << "gets up, not yanked up";
  // The clock also counts the half second of standing before the throw, so the fall and the
  // recovery have about 8 s.
  EXPECT_LT(Time::fixedTime(), 0.5 + 8.0);
  Seconds(1.0f);
  EXPECT_EQ(events().size(), 3u) << "knocked over again once standing";
  const float s = puppet->scale();
  EXPECT_GT(At(Muscle::head).y, 1.45f * s);
  EXPECT_NEAR(At(Muscle::pelvis).y, 0.95f * s, 0.1f);
  EXPECT_FALSE(Balance().lostBalance());
}

INSTANTIATE_TEST_SUITE_P(
    Characters, CharacterKnockedOver,
    ::testing::Values(
        // Hit in the chest it falls on its back and sits up; hit from behind, on its front.
        KnockCase{"solo_from_the_front", kSolo, {0.0f, 0.0f, 1.2f}, "GetUpBack"},
        KnockCase{"solo_from_behind", kSolo, {0.0f, 0.0f, -1.2f}, "GetUpFront"},
        KnockCase{"runner_from_the_side", kRunner, {1.2f, 0.0f, 0.0f}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CharacterScene, DisabledPartsRestOnTheAnimatedPoseAndComeBackToLife) {
  Load(kRunner);
  puppet->mode = PuppetMode::disabled;
  Seconds(1.0f);
  // Read after the steps, not during one as in the kinematic test, and the tolerance below is 2 cm
  // instead of 0.1 mm.
  const JointPose pose = puppet->animator()->BonesInWorld();
  for (std::size_t m = 0; m < kMuscleCount; ++m) {
    const auto part = static_cast<Muscle>(m);
    EXPECT_TRUE(Part(part).isKinematic) << kRagdollLayout[m].name;
    EXPECT_LT(glm::length(Part(part).transform().position() - Bone(pose, part).position), 0.02f)
        << kRagdollLayout[m].name;
  }
  EXPECT_EQ(MaxSpeed(), 0.0f);
  puppet->mode = PuppetMode::active;
  Seconds(2.0f);
  EXPECT_FALSE(Part(Muscle::head).isKinematic);
  EXPECT_GT(At(Muscle::head).y, 1.45f);
  // Going from disabled back to active must not count as a loss of balance.
  EXPECT_TRUE(events().empty());
}

// Knocked over and then made kinematic (a crowd's leader positioned for its final part), the
// body is the animated pose: the lost balance is over, and active again it stands balanced
// instead of lying unpinned for good.
TEST_F(CharacterScene, AKnockedBodyMadeKinematicIsBalancedWhenActiveAgain) {
  Load(kRunner);
  puppet->pinWeight = 0.9f;
  Seconds(0.5f);
  const glm::vec3 chest = At(Muscle::chest);
  Throw(chest + glm::vec3(1.2f, 0.0f, 0.0f), chest, 8.0f);
  // Waits only until the balance is lost, so the switch to kinematic comes in the middle of the
  // fall, before the puppet has recovered by itself.
  for (int i = 0; i < 100 && !Balance().lostBalance(); ++i) Steps(1);
  ASSERT_TRUE(Balance().lostBalance());
  puppet->mode = PuppetMode::kinematic;
  Steps(5);
  // Checked while still kinematic: the mode itself ends the lost balance, not the later return to
  // active.
  EXPECT_FALSE(Balance().lostBalance());
  puppet->mode = PuppetMode::active;
  Seconds(1.0f);
  EXPECT_FALSE(Balance().lostBalance());
  EXPECT_GT(At(Muscle::head).y, 1.45f);
}

TEST_F(CharacterScene, APartGoingAwayOrTurningToATriggerBreaksNothing) {
  Load(kSolo);
  for (Rigidbody* r : puppet->muscleBodies())
    for (Collider* c : r->gameObject().GetComponentsInChildren<Collider>()) c->isTrigger = true;
  Seconds(0.5f);  // passable: the parts keep their joints, their frames follow the shapes
  ASSERT_NE(puppet->core(), nullptr);
  // Finite coordinates are the sign that the joints did not blow up; the parts may have moved. The
  // shapes turn solid again in the same pass.
  for (Rigidbody* r : puppet->muscleBodies()) {
    ASSERT_TRUE(std::isfinite(r->position().y));
    for (Collider* c : r->gameObject().GetComponentsInChildren<Collider>()) c->isTrigger = false;
  }
  Seconds(0.5f);
  engine.Destroy(*engine.Find("Bolota/Puppet/lowerArmL"));
  Seconds(1.0f);  // the puppet lets go of its joints before the part's body goes
  EXPECT_EQ(puppet->core(), nullptr);
  // The list is asked for again after the destroy, since a pointer kept from before could belong
  // to the part that is gone.
  for (Rigidbody* r : puppet->muscleBodies()) EXPECT_TRUE(std::isfinite(r->position().y));
}

TEST_F(CharacterScene, DisabledThePuppetLetsGoAndEnabledItStandsOnThePoseAgain) {
  Load(kSolo);
  puppet->SetEnabled(false);
  Seconds(2.0f);
  EXPECT_EQ(puppet->core(), nullptr);
  EXPECT_LT(At(Muscle::head).y, 0.6f) << "loose parts fall";
  puppet->SetEnabled(true);
  // No step runs between enabling and these checks, so the core must be rebuilt and the parts
  // placed on the pose within SetEnabled itself.
  ASSERT_NE(puppet->core(), nullptr);
  const JointPose pose = puppet->animator()->BonesInWorld();
  EXPECT_LT(glm::length(Part(Muscle::head).position() - Bone(pose, Muscle::head).position), 1e-3f);
  Seconds(2.0f);
  EXPECT_GT(At(Muscle::head).y, 1.45f);
  EXPECT_TRUE(events().empty());
}

TEST_F(CharacterScene, CollisionsReachTheGamesComponentsOnTheParts) {
  // Load calls this after it has dropped the unregistered components and before it builds the
  // scene, so the added component reaches the loaded chest.
  Load(kSolo, glm::vec3(0.0f), [](nlohmann::json& c) {
    for (auto& group : c["children"])
      if (group["name"] == "Puppet")
        for (auto& part : group["children"])
          if (part["name"] == "chest") part["components"].push_back({{"type", "ToqueParte"}});
  });
  Seconds(0.3f);
  const glm::vec3 chest = At(Muscle::chest);
  Throw(chest + glm::vec3(0, 0, 1.2f), chest, 8.0f);
  Seconds(0.5f);
  // The chest may touch other things as well, so the box only has to be among the hits.
  EXPECT_THAT(engine.Find("Bolota/Puppet/chest")->GetComponent<ToqueParte>()->hits,
              Contains("Caixa"));
}

TEST_F(CharacterScene, DroppedFromSixMetresFallsLimpThenReportsTheEnd) {
  Load(kSolo, {0.0f, 6.0f, 0.0f});
  puppet->pinWeight = 0.9f;
  // The fall is started by hand, just after the single step that Load runs, so nearly the whole
  // drop happens limp.
  Fall().Activate();
  float landed = -1.0f, ended = -1.0f;
  bool limp = true;
  each = [&] {
    if (Fall().falling()) {
      // Once false it stays false, so a single frame with pins or strong muscles fails the test. A
      // fatal assertion in here would leave only the lambda and not the test.
      limp = limp && puppet->core()->rig().EffectivePinWeight() == 0.0f &&
             puppet->core()->rig().EffectiveMuscleWeight() < 0.5f;
    }
    const float t = static_cast<float>(Time::fixedTime());
    if (landed < 0 && puppet->core()->rig().LowestPoint() < 0.05f) landed = t;
    if (ended < 0 && !events().empty()) ended = t;
  };
  while (ended < 0 && Time::fixedTime() < 8.0) Steps(1);
  ASSERT_THAT(events(), ElementsAre("endFall"));
  EXPECT_TRUE(limp);
  EXPECT_GT(landed, 0.9f);  // about sqrt(2 * 5 / 9.81) s of free fall
  // The end may not be reported on touchdown: the body has to lie there for a while first.
  EXPECT_GT(ended, landed + 0.4f);
  EXPECT_LT(At(Muscle::pelvis).y, 0.5f);
  // The balance behaviour takes over from the lying body and stands it up.
  Seconds(5.0f);
  EXPECT_THAT(events(), ElementsAre("endFall", "getUp", "regain"));
  EXPECT_GT(At(Muscle::head).y, 1.4f);
}

TEST_F(CharacterScene, TeleportLeavesNoVelocityAnywhere) {
  Load(kSolo);
  Balance().SetEnabled(false);
  Rigidbody& body = *puppet->characterBody();
  for (int i = 0; i < 40; ++i) {  // gliding forward at 3 m/s
    // Only the horizontal speed is forced; the vertical part is kept so that gravity and the floor
    // go on acting as usual.
    body.SetVelocity({0.0f, body.velocity().y, 3.0f});
    Steps(1);
  }
  // Makes sure there is motion to clear, otherwise the zero checks after the teleport would prove
  // nothing.
  ASSERT_GT(MaxSpeed(), 2.0f);
  const glm::vec3 feet = puppet->animator()->transform().position();
  const glm::vec3 pelvis = Part(Muscle::pelvis).position();
  const glm::vec3 to(10.0f, 0.0f, -5.0f);
  const quat turn = EulerDegrees(0, 90, 0);
  puppet->Teleport(to, turn, true);
  // Read before any step, so the zero speeds are the teleport's own work and not the result of
  // damping or contacts.
  EXPECT_EQ(MaxSpeed(), 0.0f);
  EXPECT_EQ(glm::length(body.velocity()), 0.0f);
  for (Rigidbody* r : puppet->muscleBodies()) EXPECT_EQ(glm::length(r->angularVelocity()), 0.0f);
  // The pelvis keeps its offset from the feet, turned with the character: 0.1 m ahead along +z
  // before the quarter turn becomes 0.1 m along +x from the target.
  EXPECT_LT(glm::length(Part(Muscle::pelvis).position() - (to + turn * (pelvis - feet))), 1e-3f);
  EXPECT_LT(glm::length(body.position() - to), 1e-3f);
  Steps(1);  // the animated pose moved along: nothing drags the body back
  // The old place is more than 10 m away, so a pin still aimed at it would show as a high speed
  // after one step.
  EXPECT_LT(MaxSpeed(), 1.0f);
}

TEST_F(CharacterScene, SnapToPosePutsEveryPartOnItsBone) {
  Load(kSolo);
  Balance().SetEnabled(false);
  // Two seconds dead leave the parts collapsed on the floor, far from their bones, so the snap has
  // real distance to cover.
  puppet->state = PuppetState::dead;
  Seconds(2.0f);
  puppet->state = PuppetState::alive;
  puppet->SnapToPose();
  // No step separates the snap from this reading, so parts and bones are compared at the same
  // moment.
  const JointPose pose = puppet->animator()->BonesInWorld();
  for (std::size_t m = 0; m < kMuscleCount; ++m) {
    const auto part = static_cast<Muscle>(m);
    EXPECT_LT(glm::length(Part(part).position() - Bone(pose, part).position), 1e-3f)
        << kRagdollLayout[m].name;
  }
  EXPECT_EQ(MaxSpeed(), 0.0f);
}

TEST_F(CharacterScene, GrowingThreefoldWhileStandingKeepsItStanding) {
  Load(kRunner);
  puppet->pinWeight = 0.9f;
  auto& scale = *root->GetComponentInChildren<PuppetScale>();
  // Read before growing, as the base for the mass check at the end.
  const float pelvisMass = Part(Muscle::pelvis).mass;
  Seconds(0.5f);
  for (int i = 1; i <= 50; ++i) {  // 1 to 3 over a second
    // Grows in even steps of 0.04: 1.04 after the first, 2 after the 25th and 3 after the 50th.
    // The puppet must rescale while standing and under load.
    scale.masterScale = 1.0f + 2.0f * static_cast<float>(i) / 50.0f;
    Steps(1);
  }
  Seconds(3.0f);
  EXPECT_TRUE(events().empty());
  EXPECT_NEAR(At(Muscle::pelvis).y, 0.95f * 3.0f, 0.15f);
  EXPECT_GT(At(Muscle::head).y, 1.5f * 3.0f);
  // Lengths grow by 3 and volume by 3 x 3 x 3 = 27, so the mass follows the volume at constant
  // density.
  EXPECT_NEAR(Part(Muscle::pelvis).mass, pelvisMass * 27.0f, 1e-2f);
  EXPECT_NEAR(puppet->animator()->transform().lossyScale().y, 3.0f, 1e-4f);
  EXPECT_GT(puppet->core()->rig().LowestPoint(), -0.05f);
}

// The solo run's character runs on its clip's root motion, at any frame rate.
class RootMotionRun : public CharacterScene, public ::testing::WithParamInterface<int> {};

TEST_P(RootMotionRun, CarriesTheBodyAtTheClipsPaceAndThePuppetKeepsUp) {
  Load(kSolo);
  puppet->pinWeight = 0.9f;
  Seconds(1.0f);
  Rigidbody& body = *puppet->characterBody();
  const float fps = static_cast<float>(GetParam());
  puppet->animator()->SetFloat("Velocidade", 1.0f);
  // Calls Frame directly because Steps always uses frames as long as a physics step, while here
  // the frame length is what varies. These 0.6 s, 36 frames at 60 fps and 14 at 24, let the
  // character get up to speed before z0 is taken.
  for (int i = 0; i < static_cast<int>(0.6f * fps); ++i) engine.Frame(1.0f / fps);
  const float z0 = body.position().z;
  for (int i = 0; i < static_cast<int>(2.0f * fps); ++i) engine.Frame(1.0f / fps);
  // 120 frames at 60 fps and 48 at 24 both last exactly 2 s.
  const float speed = (body.position().z - z0) / 2.0f;
  const std::shared_ptr<const Clip> run = LoadClip("anim/clips/Run.json");
  ASSERT_TRUE(run);
  // Distance over one pass of the clip, divided by its length and scaled to the character: 2 m in
  // 0.8 s at scale 1.2 gives 3 m/s.
  const float clipSpeed = run->Total().position.z / run->length * puppet->scale();
  EXPECT_NEAR(speed, clipSpeed, 0.15f * clipSpeed);
  // The average above would also come out right if the body were repositioned each frame; this
  // needs the velocity itself to carry the motion.
  EXPECT_GT(body.velocity().z, 0.7f * clipSpeed) << "moved by its velocity, not in jumps";
  EXPECT_TRUE(events().empty()) << "kept its balance";
  EXPECT_GT(At(Muscle::head).y, 1.4f * puppet->scale());
  EXPECT_LT(std::abs(At(Muscle::pelvis).z - body.position().z), 0.35f);
}

INSTANTIATE_TEST_SUITE_P(FramesPerSecond, RootMotionRun, ::testing::Values(60, 24),
                         [](const auto& info) { return std::to_string(info.param) + "fps"; });

TEST_F(CharacterScene, TheMotorRunsAlongTheLineAndJumpsOnlyFromTheGround) {
  Load(kRunner);
  auto& motor = *root->GetComponentInChildren<CharacterMotor>();
  Rigidbody& body = *puppet->characterBody();
  // Set once and never renewed, so the motor must go on using the same input through all three
  // seconds.
  motor.input.move = {0.0f, 0.0f, 1.0f};
  motor.input.lookPos = {0.0f, 0.0f, 1000.0f};
  Seconds(3.0f);
  EXPECT_TRUE(motor.onGround);
  EXPECT_NEAR(body.velocity().z, motor.moveSpeed, 0.2f);
  // Two and a half seconds' worth of full speed out of three, which leaves room for the run-up.
  EXPECT_GT(body.position().z, motor.moveSpeed * 2.5f);
  EXPECT_LT(std::abs(body.position().x), 0.05f);
  // The ragdoll runs along with it, upright.
  EXPECT_LT(glm::length(glm::vec2(At(Muscle::pelvis).x, At(Muscle::pelvis).z) -
                        glm::vec2(body.position().x, body.position().z)),
            0.4f);
  EXPECT_GT(At(Muscle::head).y, 1.4f);
  EXPECT_TRUE(events().empty());

  motor.input.jump = true;
  // Steps returns only once a physics step has run, so the request is still set when the motor
  // looks at it.
  Steps(1);
  motor.input.jump = false;
  EXPECT_EQ(motor.jumps(), 1);
  EXPECT_FALSE(motor.onGround);
  float top = 0.0f;
  for (int i = 0; i < 20; ++i) {  // asking again in the air does nothing
    // Set anew before every step, so the jump is asked for in each of them whether or not the
    // motor clears the request.
    motor.input.jump = true;
    Steps(1);
    top = std::max(top, body.position().y);
  }
  motor.input.jump = false;
  EXPECT_EQ(motor.jumps(), 1);
  // The character body's origin is at its feet, close to 0 on the ground, so its highest y is the
  // rise itself. A jumpPower of 4, for example, would give 16 / 19.62, about 0.82 m.
  EXPECT_NEAR(top, motor.jumpPower * motor.jumpPower / (2 * 9.81f), 0.4f);
  // The request is off while it comes down, so landing alone adds no jump and the second one can
  // only come from the request below.
  Seconds(1.5f);
  ASSERT_TRUE(motor.onGround);
  motor.input.jump = true;
  Steps(1);
  EXPECT_EQ(motor.jumps(), 2) << "back on the ground it jumps again";
}

}  // namespace
}  // namespace hop::test
