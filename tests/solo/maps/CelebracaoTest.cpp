// Map 1 played to its exit with the shipped character: from the finish to the summary the body
// stays on its lane and in the camera's view, while the celebration plays.
#include <gtest/gtest.h>

#include "platform/render/Camera.h"
#include "platform/puppet/Puppet.h"
#include "solo/MapaRealFixture.h"

namespace hop::test {
namespace {

constexpr float kPlanoZ = 7.8f;  // the lane's depth on every solo map

struct Caso {
  float atraso;   // seconds every tap comes late: the body reaches the exit at another pace
  float empurra;  // m/s toward the camera (+) or away (-) the ragdoll is given at the finish,
                  // as when it tumbles in: lying, it would roll on off its ground
};

struct Celebracao : MapaRealFixture, ::testing::WithParamInterface<Caso> {};

TEST_P(Celebracao, AtTheExitTheBodyStaysOnTheLaneAndInViewUntilTheSummary) {
  const auto [atraso, empurra] = GetParam();
  Controle& c = Mapa(1);
  auto toque = [&] {
    Segundos(atraso);
    Toque(1);
  };
  // As its script plays it: turn, two gaps, the step, the exit.
  toque();
  ASSERT_LT(Ate([&] { return c.alinhado; }, 600), 600);
  for (int pulos = 1; pulos <= 2; ++pulos) {
    toque();
    ASSERT_LT(Ate([&] { return c.totalPulos >= pulos; }, 600), 600);
    ASSERT_LT(Ate(Controle::Estado::pronto, 900), 900);
  }
  toque();
  ASSERT_LT(Ate([&] { return c.degrauFrente; }, 600), 600);
  ASSERT_LT(Ate(Controle::Estado::pronto, 300), 300);
  Segundos(0.3f);
  toque();
  ASSERT_LT(Ate(Controle::Estado::degrau, 300), 300);
  ASSERT_LT(Ate(Controle::Estado::pronto, 600), 600);
  toque();
  ASSERT_LT(Ate([&] { return c.modoJogo == Controle::ModoJogo::finalizando; }, 900), 900);
  if (empurra != 0) {
    for (Rigidbody* parte : c.puppet->muscleBodies())
      parte->SetVelocity(parte->velocity() + vec3(0, 3, -empurra));
  }

  // Up to the summary (about 4 s after the finish) and on while its stars fill in.
  float maiorDesvio = 0;
  bool comemorou = false;
  for (int f = 0; f < 6 * 60; ++f) {
    Passo();
    comemorou |= c.estado == Controle::Estado::comemorando;
    const vec3 p = Pelvis();
    maiorDesvio = glm::max(maiorDesvio, glm::abs(p.z - kPlanoZ));
    ASSERT_LT(glm::abs(p.z - kPlanoZ), 0.6f) << "off the lane at z " << p.z << ", frame " << f;
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    const vec3 s = cam->WorldToScreenPoint(p);
    ASSERT_TRUE(s.z > 0 && s.x >= 0 && s.x <= kLargura && s.y >= 0 && s.y <= kAltura)
        << "out of view at (" << s.x << ", " << s.y << "), frame " << f;
  }
  EXPECT_TRUE(comemorou);
  std::cout << "largest depth off the lane: " << maiorDesvio << " m" << std::endl;
}

INSTANTIATE_TEST_SUITE_P(TapsLateOrTumbling, Celebracao,
                         ::testing::Values(Caso{0, 0}, Caso{0.2f, 0}, Caso{0.4f, 0}, Caso{0, 8},
                                           Caso{0.3f, 8}, Caso{0.1f, -8}));

}  // namespace
}  // namespace hop::test
