#include <btBulletDynamicsCommon.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PuppetFixture.h"

namespace hop::test {
namespace {

using ::testing::ElementsAre;

struct KnockCase {
  const char* name;
  glm::vec3 from;    // where the box starts, flying at the chest
  bool keepsFacing;  // falls straight back or forward
};
void PrintTo(const KnockCase& c, std::ostream* os) {
  *os << c.name;
}

// The solo run's world (4 substeps, 20 iterations) and the crowd's cheap end (1 and 6).
struct Quality {
  const char* name;
  int substeps, iterations;
};

class KnockedOver : public ::testing::TestWithParam<std::tuple<KnockCase, Quality>> {
 protected:
  [[nodiscard]] const KnockCase& Case() const { return std::get<0>(GetParam()); }
  [[nodiscard]] static BareWorldSettings World() {
    const Quality& q = std::get<1>(GetParam());
    BareWorldSettings w;
    w.substeps = q.substeps;
    w.iterations = q.iterations;
    return w;
  }
};

TEST_P(KnockedOver, LosesBalanceGetsUpAndRegainsItStandingFacingAsBefore) {
  PuppetRun run(World());
  run.rig().SetPinWeight(0.9f);
  run.Run(0.5f);
  const glm::vec3 chest = run.Position(Muscle::chest);
  const glm::vec3 from = chest + Case().from;
  run.world.AddBox({0.2f, 0.2f, 0.2f}, 50.0f, from, 8.0f * glm::normalize(chest - from));

  float lostAt = -1.0f, upAt = -1.0f, regainedAt = -1.0f, lowestHead = 10.0f;
  while (run.time < 10.0f && regainedAt < 0.0f) {
    run.Step();
    lowestHead = std::min(lowestHead, run.Position(Muscle::head).y);
    if (lostAt < 0 && !run.events.empty()) lostAt = run.time;
    if (upAt < 0 && run.events.size() >= 2) upAt = run.time;
    if (regainedAt < 0 && run.events.size() >= 3) regainedAt = run.time;
  }
  ASSERT_THAT(run.events, ElementsAre("lose", "getUp", "regain"));
  EXPECT_LT(lostAt, 0.5f + 0.3f);  // tripped within a few steps of the hit
  EXPECT_LT(lowestHead, 0.5f);     // it really went down
  EXPECT_LT(regainedAt - lostAt, 6.0f);
  EXPECT_NEAR(regainedAt - upAt, 0.3f + 1.2f + 0.8f, 0.05f);

  run.Run(1.0f);
  EXPECT_EQ(run.events.size(), 3u) << "knocked over again once standing";
  EXPECT_GT(run.Position(Muscle::head).y, 1.5f);
  EXPECT_NEAR(run.Position(Muscle::pelvis).y, 0.95f, 0.06f);
  // On its back it sits up toward its feet, on its front it pushes up toward its head: either
  // way a fall straight back or forward ends facing the way it faced.
  const glm::vec3 facing = run.rig().BodyTransform(0).rotation * glm::vec3(0, 0, 1);
  if (Case().keepsFacing) {
    EXPECT_GT(glm::normalize(glm::vec3(facing.x, 0, facing.z)).z, 0.7f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Directions, KnockedOver,
    ::testing::Combine(::testing::Values(KnockCase{"from_the_front", {0.0f, 0.0f, 1.2f}, true},
                                         KnockCase{"from_behind", {0.0f, 0.0f, -1.2f}, true},
                                         KnockCase{"from_the_side", {1.2f, 0.0f, 0.0f}, false}),
                       ::testing::Values(Quality{"solo", 4, 20}, Quality{"crowd", 1, 6})),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

TEST(PuppetBalance, GettingUpStaysGentle) {
  // A naive get-up (pins straight to the standing pose) yanks the body at 6 m/s.
  PuppetRun run;
  run.rig().SetPinWeight(0.9f);
  run.Run(0.3f);
  run.world.AddBox({0.2f, 0.2f, 0.2f}, 50.0f, run.Position(Muscle::chest) + glm::vec3(0, 0, 1.2f),
                   {0, 0, -8});
  float peak = 0.0f;
  while (run.time < 10.0f && run.events.size() < 3) {
    run.Step();
    if (run.events.size() == 2) peak = std::max(peak, run.MaxSpeed());
  }
  ASSERT_EQ(run.events.size(), 3u);
  EXPECT_LT(peak, 3.5f);
}

TEST(PuppetBalance, DisabledItNeverLetsGo) {
  PuppetRun run;
  run.core->SetBalanceEnabled(false);
  run.Run(0.3f);
  run.world.AddBox({0.2f, 0.2f, 0.2f}, 50.0f, run.Position(Muscle::chest) + glm::vec3(0, 0, 1.2f),
                   {0, 0, -8});
  run.Run(3.0f);
  EXPECT_TRUE(run.events.empty());
  EXPECT_EQ(run.core->balancePhase(), BalancePhase::balanced);
  EXPECT_EQ(run.rig().EffectivePinWeight(), 1.0f);
}

TEST(PuppetFall, DroppedFromSixMetresFallsLimpThenReportsTheEnd) {
  PuppetRun run;
  run.character.position.y = 6.0f;
  run.core = std::make_unique<PuppetCore>(run.world.world(), RigSettings{}, run.character.World());
  run.core->events.endFall = [&] { run.events.push_back("endFall"); };
  run.core->events.getUp = [&] { run.events.push_back("getUp"); };
  run.core->events.regainBalance = [&] { run.events.push_back("regain"); };
  run.core->events.loseBalance = [&] { run.events.push_back("lose"); };
  run.rig().SetPinWeight(0.9f);
  run.core->ActivateFall();

  float landed = -1.0f, ended = -1.0f;
  while (run.time < 8.0f && ended < 0.0f) {
    // The animated character falls along with the body, as the game's air mode does.
    const glm::vec3 pelvis = run.Position(Muscle::pelvis);
    run.character.position = {pelvis.x, pelvis.y - 0.95f, pelvis.z};
    run.Step();
    if (run.core->falling()) {
      ASSERT_EQ(run.rig().EffectivePinWeight(), 0.0f);
      ASSERT_LT(run.rig().EffectiveMuscleWeight(), 0.5f);
    }
    if (landed < 0 && run.rig().LowestPoint() < 0.05f) landed = run.time;
    if (!run.events.empty()) ended = run.time;
  }
  ASSERT_THAT(run.events, ElementsAre("endFall"));
  EXPECT_GT(landed, 0.9f);  // about sqrt(2 * 5 / 9.81) s of free fall
  EXPECT_GT(ended, landed + 0.5f);
  EXPECT_LT(run.Position(Muscle::pelvis).y, 0.5f);
  EXPECT_LT(glm::length(run.rig().BodyVelocity(0)), 0.15f);

  // The balance behaviour takes over from the lying body and stands it up.
  run.Run(3.0f);
  EXPECT_THAT(run.events, ElementsAre("endFall", "getUp", "regain"));
  EXPECT_GT(run.Position(Muscle::head).y, 1.5f);
}

TEST(PuppetFall, EndsWithoutGettingUpWhenBalanceIsOff) {
  PuppetRun run;
  run.core->SetBalanceEnabled(false);
  run.rig().SetPinWeight(0.9f);
  run.core->ActivateFall();
  run.Run(4.0f);
  EXPECT_THAT(run.events, ElementsAre("endFall"));
  EXPECT_FALSE(run.core->falling());
  EXPECT_EQ(run.rig().EffectivePinWeight(), 0.9f);
}

}  // namespace
}  // namespace hop::test
