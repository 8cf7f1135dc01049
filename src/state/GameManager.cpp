/*
 * Assigns the same values as GameManager's initializers, so the two must agree.
 */
#include "state/GameManager.h"

namespace hop {

void GameManager::Reset() {
  startWithMainMenu = true;
  backToMainMenu = false;
  useBlobShadow = false;
  vibrate = true;
  useOutline = true;
}

}  // namespace hop
