// Replacing the character: at the start of a run and from the change-character button.
#include <gtest/gtest.h>

#include "CorpoFixture.h"

namespace hop::test {
namespace {

void ParadoEm(const CorpoFixture& f, vec3 onde) {
  EXPECT_NEAR(f.Corpo().position().x, onde.x, 0.005f);
  EXPECT_NEAR(f.Corpo().position().z, onde.z, 0.005f);
  EXPECT_NEAR(f.Pelvis().position().x, onde.x, 0.005f);
  EXPECT_LT(f.Pelvis().position().y, onde.y + 0.1f);  // resting on the ground, not thrown up
  EXPECT_NEAR(glm::length(f.Corpo().velocity()), 0, 0.01f);
}

// The new character takes the old one's place, and nothing of the old one shoves it there.
TEST_F(CorpoFixture, ANewCharacterStandsWhereTheOldOneStood) {
  const vec3 onde(3, 0, 0);
  Cena({Chao()}, onde);
  ParadoEm(*this, onde);

  ctl->MudarModeloPlayer(1);
  Passo(3);
  ParadoEm(*this, onde);
  EXPECT_EQ(engine->FindGameObjectsWithTag("Player").size(), 1u);

  // Past the last template: template 0, at the checkpoint.
  const vec3 checkpoint(5, 0, 0);
  ctl->posicaoCheckPoint = checkpoint;
  ctl->MudarModeloPlayer(-1);
  EXPECT_EQ(ctl->modeloAtual, 0);
  EXPECT_EQ(PlayerPrefs::GetInt("Modelo", 1), 0);
  Passo(3);
  ParadoEm(*this, checkpoint);
}

}  // namespace
}  // namespace hop::test
