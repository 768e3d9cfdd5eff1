/*
 * Calls the registration function of each game folder in turn, so the one call made by the app or
 * the test world covers them all.
 */
#include "framework/GameTypes.h"

#include "framework/FrameworkTypes.h"
#include "garden/GardenTypes.h"
#include "garden/sites/GardenSitesTypes.h"
#include "level/LevelTypes.h"
#include "minigames/MinigameTypes.h"
#include "screens/ScreensTypes.h"
#include "tools/ToolsTypes.h"

void RegisterGameTypes() {
    RegisterFrameworkTypes();
    RegisterGardenTypes();
    RegisterGardenSitesTypes();
    RegisterLevelTypes();
    RegisterScreensTypes();
    RegisterMinigameTypes();
    RegisterToolsTypes();
}
