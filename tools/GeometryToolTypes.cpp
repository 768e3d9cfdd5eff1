/*
 * Registers six tool classes in one call, each through its own BREW_USE_TYPE line.
 */
#include "tools/GeometryToolTypes.h"

#include "engine/serial/TypeRegistry.h"

void RegisterGeometryToolTypes() {
    BREW_USE_TYPE(ColliderMeshMaker);
    BREW_USE_TYPE(LineTool);
    BREW_USE_TYPE(MeshBuild);
    BREW_USE_TYPE(PhysicsEditor);
    BREW_USE_TYPE(RoadMeshMaker);
    BREW_USE_TYPE(RoadProfiles);
}
