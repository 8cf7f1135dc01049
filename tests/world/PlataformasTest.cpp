// PlatBasic, Giratorio and RotarSimples in a headless engine.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "world/Giratorio.h"
#include "world/PlatBasic.h"
#include "world/RotarSimples.h"

namespace hop {
namespace {

// One frame of exactly one physics step, so counting frames counts steps: 50 of them make a
// second.
constexpr float kDt = Time::kFixedDeltaTime;

struct PlatCase {
  const char* name;
  vec3 velocidade;
  float maximoY;
  int steps;
  vec3 expected;  // position after `steps` physics steps, from (0, 1, 0)
};

class PlatBasicPath : public ::testing::TestWithParam<PlatCase> {};

TEST_P(PlatBasicPath, ReturnsToItsStartOnlyWhenItRisesPastMaximoY) {
  const PlatCase& c = GetParam();
  Engine engine;
  GameObject& o = engine.CreateObject("Plataforma");
  // Placed before the component is added, so that this is the starting point the platform
  // remembers in posInicial, checked below.
  o.transform().SetPosition({0, 1, 0});
  auto& p = o.AddComponent<PlatBasic>();
  p.velocidade = c.velocidade;
  // The x and z limits are traps: z is at -100, far below the platform's 0, so a platform that
  // compared z as well would be sent back on its first step.
  p.maximo = {100, c.maximoY, -100};  // only y is read
  for (int i = 0; i < c.steps; ++i) engine.Frame(kDt);
  EXPECT_EQ(p.posInicial, vec3(0, 1, 0));
  const vec3 at = o.transform().position();
  EXPECT_NEAR(glm::distance(at, c.expected), 0, 1e-4f) << at.x << " " << at.y << " " << at.z;
}

// With steps of 0.02 s, the row of 36 steps is back at 1 on step 26 and then rises ten more times
// by 0.02, to 1.2. Downwards, 100 steps at -2 m/s make -4, so 1 becomes -3; sideways, 3 m/s for
// the same 2 s make 6.
INSTANTIATE_TEST_SUITE_P(
    Table, PlatBasicPath,
    ::testing::Values(
        // 1 m/s up: 1.1 after 5 steps, 1.5 after 25; the 26th step passes 1.5 and returns.
        PlatCase{"RisesBelowMaximo", {0, 1, 0}, 1.5f, 25, {0, 1.5f, 0}},
        PlatCase{"ReturnsInTheStepItPasses", {0, 1, 0}, 1.5f, 26, {0, 1, 0}},
        PlatCase{"RisesAgainAfterReturning", {0, 1, 0}, 1.5f, 36, {0, 1.2f, 0}},
        PlatCase{"DownwardsNeverReturns", {0, -2, 0}, 1.5f, 100, {0, 1 - 4.0f, 0}},
        PlatCase{"SidewaysNeverReturns", {3, 0, 0}, 1.5f, 100, {6, 1, 0}},
        // Starting above maximo.y: the first step sends it back where it is.
        PlatCase{"StartedAboveMaximo", {0, 1, 0}, 0.0f, 7, {0, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlatBasic, CarriesItsColliderAndItsReturnIsAJumpOfMoreThanTwoMetres) {
  Engine engine;
  GameObject& o = engine.CreateObject("Plataforma");
  o.tag = "Movel";
  o.AddComponent<BoxCollider>().size = vec3(2, 0.5f, 2);
  auto& p = o.AddComponent<PlatBasic>();
  // Each step rises 0.05 m, so the limit of 2.4 is reached after about 48 steps and the return
  // falls within the 60 frames run below.
  p.velocidade = {0, 2.5f, 0};
  p.maximo = {0, 2.4f, 0};
  RaycastHit hit;
  // The box is 0.5 high and centred on the platform, so its top starts at 0.25.
  float lastTop = 0.25f;
  float biggestJump = 0;
  for (int i = 0; i < 60; ++i) {
    engine.Frame(kDt);
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
    // The ray starts at y 10 and goes straight down, so the height of the top is 10 less the
    // distance. The top stays below 3, well under the start of the ray.
    const float top = 10 - hit.distance;
    EXPECT_NEAR(top, o.transform().position().y + 0.25f, 1e-4f)
        << "the collider is where the platform is";
    biggestJump = std::max(biggestJump, std::abs(top - lastTop));
    lastTop = top;
  }
  EXPECT_NEAR(biggestJump, 2.4f, 1e-3f) << "from just above 2.4 m back to 0: ignored by the carry";
}

TEST(Giratorio, TurnsAtItsRatePerSecondWhateverTheFrameRate) {
  for (const float fps : {24.0f, 60.0f, 144.0f}) {
    // A new engine for each rate: the loop below counts physics steps up to 50 and relies on the
    // count starting again from zero.
    Engine engine;
    GameObject& o = engine.CreateObject("Roda");
    o.AddComponent<Giratorio>().velocidadeRotar = {0, 90, 0};
    // One second of physics steps: 50 of them at any frame rate.
    while (Time::fixedStepCount() < 50) engine.Frame(1 / fps);
    EXPECT_NEAR(o.transform().eulerAngles().y, 90, 0.01f) << fps << " fps";
    // The direction is checked as well as the angle, so a turn the wrong way round cannot pass.
    const vec3 f = o.transform().forward();
    EXPECT_NEAR(f.x, 1, 1e-4f) << "yaw 90 faces +x";
  }
}

TEST(Giratorio, TurnsAboutItsOwnAxes) {
  Engine engine;
  GameObject& o = engine.CreateObject("Roda");
  o.transform().SetEulerAngles({0, 90, 0});  // its own x now points along world -z
  o.AddComponent<Giratorio>().velocidadeRotar = {45, 0, 0};
  for (int i = 0; i < 50; ++i) engine.Frame(kDt);
  // The x axis is the one it turns about, so it must still point along world -z after the turn.
  // Turning about the world's x axis would have moved it.
  const vec3 right = o.transform().right();
  EXPECT_NEAR(glm::distance(right, vec3(0, 0, -1)), 0, 1e-4f)
      << "the axis it turns about stays put";
  // Taking the starting rotation off the final one leaves just the turn made since: 45 degrees per
  // second for 50 steps of 0.02 s, so 45 degrees.
  EXPECT_NEAR(
      glm::degrees(glm::angle(glm::inverse(EulerDegrees(0, 90, 0)) * o.transform().rotation())), 45,
      0.01f);
}

TEST(RotarSimples, TurnsByTheFrameTimeAtItsRatePerSecond) {
  for (const float fps : {30.0f, 60.0f, 144.0f}) {
    Engine engine;
    GameObject& o = engine.CreateObject("Helice");
    auto& r = o.AddComponent<RotarSimples>();
    r.eixo = {0, 0, 1};  // velocidade keeps its default of 70
    // As many frames as the rate, each 1/fps long, add up to one second, so the angle must come
    // out as the rate itself, 70.
    const int frames = static_cast<int>(fps);
    for (int i = 0; i < frames; ++i) engine.Frame(1 / fps);
    EXPECT_NEAR(o.transform().eulerAngles().z, 70, 0.05f) << fps << " fps";
  }
}

TEST(RotarSimples, AZeroAxisDoesNotTurnAndWeightsScaleEachAxis) {
  Engine engine;
  GameObject& parada = engine.CreateObject("Parada");
  // Nothing is set on this one: its default axis has to leave the rotation exactly at identity,
  // which is why the check below allows no tolerance.
  parada.AddComponent<RotarSimples>();
  GameObject& dupla = engine.CreateObject("Dupla");
  auto& r = dupla.AddComponent<RotarSimples>();
  r.velocidade = 10;
  // The axis is not normalised: 10 degrees per second times a weight of 2 gives 20 degrees after
  // the one second run below.
  r.eixo = {0, 2, 0};
  for (int i = 0; i < 60; ++i) engine.Frame(1.0f / 60);
  EXPECT_EQ(parada.transform().rotation(), quat(1, 0, 0, 0));
  EXPECT_NEAR(dupla.transform().eulerAngles().y, 20, 0.01f);
}

}  // namespace
}  // namespace hop
