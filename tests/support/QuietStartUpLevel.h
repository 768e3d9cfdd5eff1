#pragma once
// The game manager for a test that plays its own level: the manager comes
// first (what an ended ingredient reports to), and the level its start-up
// loads is switched off, so that level's liquid, wand and cauldron take
// nothing that falls, pours or is stirred in the test's own scene.
#include "framework/GameController.h"
#include "framework/GameManager.h"

namespace testing_support {

inline void StartGameManagerWithItsLevelOff() {
    auto gm = GameManager::Instance();
    if (gm && gm->gameController && gm->gameController->currentLevel)
        gm->gameController->currentLevel->SetActive(false);
}

} // namespace testing_support
