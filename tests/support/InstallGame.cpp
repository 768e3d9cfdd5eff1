#include "engine/install/Install.h"
#include "framework/GameTypes.h"
#include "tests/support/TestWorld.h"

void testing_support::InstallForTests() { engine::Install(RegisterGameTypes); }
