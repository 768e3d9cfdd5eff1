/*
 * Picks how an object is destroyed, ignoring null; DelayedEditorAction runs its callback at once,
 * within the call, unless it is empty.
 */
#include "framework/EditorActions.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"

void EditorActions::DestroyImmidiate(engine::Object* go) {
    if (!go) return;
    if (engine::Application::isPlaying())
        engine::Destroy(go);
    else
        engine::DestroyImmediate(go);
}

void EditorActions::DelayedEditorDestroy(engine::Object* go) {
    if (go) engine::Destroy(go);
}

void EditorActions::DelayedEditorAction(const std::function<void()>& onDelayed) {
    if (onDelayed) onDelayed();
}
