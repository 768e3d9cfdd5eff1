/*
 * Lists the tool types for the engine's type registry in one function; a new tool type needs its
 * own line here to be included.
 */
#include "tools/ToolsTypes.h"

#include "engine/serial/TypeRegistry.h"

void RegisterToolsTypes() {
    BREW_USE_TYPE(ColliderMeshMaker);
    BREW_USE_TYPE(LineTool);
    BREW_USE_TYPE(MeshBuild);
    BREW_USE_TYPE(PhysicsEditor);
    BREW_USE_TYPE(RoadMeshMaker);
    BREW_USE_TYPE(RoadProfiles);
    BREW_USE_TYPE(Sliceable);
    BREW_USE_TYPE(SliceableObject);
    BREW_USE_TYPE(SliceMassFixer);
    BREW_USE_TYPE(ShapeTool);
    BREW_USE_TYPE(ObjectMovementController);
    BREW_USE_TYPE(ObjectControllerBase);
}
