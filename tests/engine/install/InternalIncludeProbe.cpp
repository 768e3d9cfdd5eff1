// Compiled as game code by the GameCannotIncludeEngineInternals test, which
// expects this include to stop the build.
#include "engine/core/internal/WorldInternals.h"
