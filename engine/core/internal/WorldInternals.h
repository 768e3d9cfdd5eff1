#pragma once
// What engine modules other than the core need of the world's internals: the
// frame loop's time state (physics interpolation, routine waits) and moving a
// root into a private scene. Game code reads time through Time.
#include "engine/core/internal/EngineOnly.h"
#include "engine/core/World.h"

namespace engine {

struct WorldInternals {
    static World::TimeState& time() { return World::Get().timeState; }
    // Moves a root object into a scene the world does not walk (the template
    // library keeps its loaded hierarchies there, switched off).
    static void MoveRootToScene(GameObject& root, Scene* scene) {
        World& w = World::Get();
        w.RemoveRoot(root);
        w.AddRoot(root, scene);
    }
};

} // namespace engine
