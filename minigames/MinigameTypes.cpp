#include "minigames/MinigameTypes.h"

#include "engine/serial/TypeRegistry.h"

void RegisterMinigameTypes() {
    BREW_USE_TYPE(MeshSliceObject);
}
