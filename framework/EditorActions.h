#pragma once
#include <functional>

#include "engine/core/GameObject.h"

// The destroy calls every part of the game goes through, so that designer-time
// tools and the running game can share code.
class EditorActions {
public:
    // While the game runs, the object goes at the end of the frame; at design
    // time it goes at once.
    static void DestroyImmidiate(engine::Object* go);
    template <typename T> static void DestroyImmidiate(const engine::Ref<T>& go) {
        DestroyImmidiate(static_cast<engine::Object*>(go.Get()));
    }
    // Always deferred to the end of the frame.
    static void DelayedEditorDestroy(engine::Object* go);
    template <typename T> static void DelayedEditorDestroy(const engine::Ref<T>& go) {
        DelayedEditorDestroy(static_cast<engine::Object*>(go.Get()));
    }
    static void DelayedEditorAction(const std::function<void()>& onDelayed);
};
