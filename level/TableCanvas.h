#pragma once
// The lettering on the level's table (the recipe book's page, the stone tablet's face) lies on canvases
// in the level's template, which knows no camera: each is drawn through the camera that shows the
// table, into its depth, so the words lie on their prop and what stands in front of it hides them.
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

inline void DrawOnTheTable(const engine::Ref<engine::Text>& text) {
    if (!text) return;
    if (auto* canvas = text->canvas() ? text->canvas()->rootCanvas() : nullptr) canvas->UseMainCameraIfNone();
}
