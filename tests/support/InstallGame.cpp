#include "engine/install/Install.h"
#include "framework/GameTypes.h"
#include "framework/PlayerData.h"
#include "tests/support/TestWorld.h"

void testing_support::InstallForTests() { engine::Install(RegisterGameTypes); }
void testing_support::ForgetSavedStateForTests() { PlayerData::ResetCachedRecords(); }
