#include "engine/install/Install.h"
#include "framework/GameState.h"
#include "framework/GameTypes.h"
#include "framework/PlayerData.h"
#include "framework/Preloader.h"
#include "garden/GardenReadAhead.h"
#include "tests/support/TestWorld.h"

void testing_support::InstallForTests() { engine::Install(RegisterGameTypes); }
// The game keeps its saved records in memory, and a run's own values for the life of the process: the
// last level's result (which the level flow and the game-over popup read), whether the preloader ran,
// and the garden world it read ahead.
void testing_support::ForgetProcessStateForTests() {
    PlayerData::ResetCachedRecords();
    GameState::didWinLevel = false;
    GameState::isPlaying = false;
    Preloader::didPreload = false;
    GardenReadAhead::Forget();
}
