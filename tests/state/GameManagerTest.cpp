/*
 * Puts each flag at the opposite of its launch value before calling Reset, so a flag that Reset
 * forgot would fail its check.
 */
#include <gtest/gtest.h>

#include "state/GameManager.h"

namespace hop {
namespace {

TEST(GameManager, ResetGivesTheLaunchValues) {
  GameManager::startWithMainMenu = false;
  GameManager::backToMainMenu = true;
  GameManager::useBlobShadow = true;
  GameManager::vibrate = false;
  GameManager::useOutline = false;

  GameManager::Reset();

  EXPECT_TRUE(GameManager::startWithMainMenu);
  EXPECT_FALSE(GameManager::backToMainMenu);
  EXPECT_FALSE(GameManager::useBlobShadow);
  EXPECT_TRUE(GameManager::vibrate);
  EXPECT_TRUE(GameManager::useOutline);
}

}  // namespace
}  // namespace hop
