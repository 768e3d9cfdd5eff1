#include "framework/GameTypes.h"

#include "framework/FrameworkTypes.h"
#include "garden/GardenTypes.h"
#include "level/LevelTypes.h"
#include "minigames/MinigameTypes.h"
#include "screens/ScreensTypes.h"
#include "tools/ToolsTypes.h"

void RegisterGameTypes() {
    RegisterFrameworkTypes();
    RegisterGardenTypes();
    RegisterLevelTypes();
    RegisterScreensTypes();
    RegisterMinigameTypes();
    RegisterToolsTypes();
}
