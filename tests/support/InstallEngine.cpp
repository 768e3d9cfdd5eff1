#include "engine/install/Install.h"
#include "tests/support/TestWorld.h"

void testing_support::InstallForTests() { engine::Install(); }
// The engine keeps saved data in its store only, which follows the data folder.
void testing_support::ForgetProcessStateForTests() {}
