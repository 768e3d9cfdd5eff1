#include "engine/install/Install.h"
#include "tests/support/TestWorld.h"

void testing_support::InstallForTests() { engine::Install(); }
