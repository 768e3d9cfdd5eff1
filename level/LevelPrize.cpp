#include "engine/core/Log.h"
#include "framework/PlayerData.h"
#include "level/Level.h"

// Until the Brewling is assembled here, the level still pays for it.
void Level::CreatePrize() {
    engine::Log::Info("Level \"" + gameObject()->name() + "\": prize paid, no Brewling assembled yet");
    manaCrystalsEarned = 10;
    PlayerData::SetManaCrystals(PlayerData::ManaCrystals() + manaCrystalsEarned);
    if (prizeAnim) prizeAnim->gameObject()->SetActive(true);
}
