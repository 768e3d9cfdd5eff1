#include "tools/ToolsTypes.h"

#include "engine/serial/TypeRegistry.h"

void RegisterToolsTypes() {
    BREW_USE_TYPE(Sliceable);
    BREW_USE_TYPE(SliceableObject);
    BREW_USE_TYPE(SliceMassFixer);
    BREW_USE_TYPE(ShapeTool);
    BREW_USE_TYPE(ObjectMovementController);
    BREW_USE_TYPE(ObjectControllerBase);
}
