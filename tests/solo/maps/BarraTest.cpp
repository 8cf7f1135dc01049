// Map 5's bar with the shipped character: the hands' first hold takes the catch, however fast
// the body comes in, and a hold torn loose later lets the body fall as a let-go does.
#include <gtest/gtest.h>

#include "platform/puppet/Puppet.h"
#include "solo/MapaRealFixture.h"
#include "solo/ParteCorpo.h"

namespace hop::test {
namespace {

using Estado = Controle::Estado;

struct Puxao {
  float depois;  // seconds after the first hold the body is yanked
  vec3 velo;     // m/s added to every part of the ragdoll
  bool segura;   // the hands still hold a second later
};

struct Barra : MapaRealFixture, ::testing::WithParamInterface<Puxao> {
  [[nodiscard]] int MaosSegurando() const {
    int n = 0;
    for (const Ref<Pegador>& mao : {ctl->pegadorDireito, ctl->pegadorEsquerdo})
      n += mao && mao->conectado ? 1 : 0;
    return n;
  }
};

TEST_P(Barra, TheFirstHoldTakesTheCatchAndATornHoldLetsGo) {
  const Puxao caso = GetParam();
  PenduraNaBarraDoMapa5();
  ASSERT_EQ(ctl->estado, Estado::pendurado);
  Segundos(caso.depois);
  for (Rigidbody* parte : ctl->puppet->muscleBodies())
    parte->SetVelocity(parte->velocity() + caso.velo);
  const float y = Pelvis().y;
  Segundos(1.0f);
  if (caso.segura) {
    EXPECT_EQ(ctl->estado, Estado::pendurado) << EstadoNome(ctl->estado);
    EXPECT_GE(MaosSegurando(), 1);
    EXPECT_GT(Pelvis().y, y - 1.0f) << "the body fell from the bar";
  } else {
    // Torn loose, it is no longer hanging: it falls, and whatever the hands did, none holds.
    EXPECT_NE(ctl->estado, Estado::pendurado);
    EXPECT_EQ(MaosSegurando(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Puxoes, Barra,
    ::testing::Values(Puxao{0, vec3(0), true},             // an ordinary catch
                      Puxao{0, vec3(3, -25, 0), true},     // caught coming in fast and falling
                      Puxao{0.1f, vec3(-3, -25, 0), true},   // swinging in, a moment later
                      Puxao{1.0f, vec3(0, -40, 0), false}));  // hanging, torn down hard

}  // namespace
}  // namespace hop::test
