// The mechanics on the shipped character, on the shipped maps, at human timing: 60 rendered
// frames a second over 50 physics steps, taps landing on any frame.
#include <gtest/gtest.h>

#include <algorithm>

#include "MapaRealFixture.h"

namespace hop::test {
namespace {

using Estado = Controle::Estado;

// Map 1's first gap, tapped at twenty moments of the ready state: every jump lands on the next
// column, stays on its feet, and they all land within a few centimetres of each other.
TEST_F(MapaRealFixture, AJumpTappedAtAnyMomentOfTheReadyStateLandsTheSame) {
  std::vector<float> pousos;
  for (int k = 0; k < 20; ++k) {
    const float atraso = 0.05f * static_cast<float>(k) + 0.013f * static_cast<float>(k % 3);
    Mapa(1);
    Toque(1);  // face the right
    Ate([&] { return ctl->estado == Estado::pronto && ctl->alinhado; });
    Segundos(atraso);
    Toque(1);
    Ate([&] { return ctl->totalPulos >= 1; }, 300);
    Ate([&] { return ctl->estado == Estado::pronto; }, 400);
    Segundos(1.0f);  // it stays where it landed
    EXPECT_EQ(ctl->estado, Estado::pronto) << "tapped " << atraso << " s after ready";
    EXPECT_EQ(ctl->totalQuedas, 0) << atraso;
    EXPECT_GT(Pelvis().y, 0.7f) << atraso;  // on its feet
    pousos.push_back(Corpo().x);
  }
  const auto [menor, maior] = std::minmax_element(pousos.begin(), pousos.end());
  EXPECT_GT(*menor, 5.6f);  // well onto the next column (5.2 to 9)
  EXPECT_LT(*maior, 8.8f);
  EXPECT_LT(*maior - *menor, 0.1f);
}

}  // namespace
}  // namespace hop::test
