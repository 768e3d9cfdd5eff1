#pragma once
// Whether a piece of UI or a model is drawn on this frame's picture, and where
// on the screen (pixels, y up): the one answer the garden's panel layout, the
// garden's press on a panel, the table's badges and the screen check share,
// so a part one of them counts as drawn is drawn for all of them.
#include <optional>
#include <vector>

#include "engine/math/Geometry.h"

namespace engine {

class Camera;
class GameObject;
class Graphic;

// A graphic at or below this alpha shows nothing a player can see.
inline constexpr float kDrawnAlpha = 0.01f;

// Whether the canvas's own switch counts: a panel switched off while it
// waits still has a place and a size it would be drawn at.
enum class CanvasSwitch { Counts, Ignored };

// The object active, the graphic on and not see-through, and (when the
// switch counts) its root canvas on: a canvas switched off draws nothing.
bool IsDrawn(const Graphic& graphic, CanvasSwitch canvas = CanvasSwitch::Counts);

struct ScreenBox {
    Rect rect;                 // the box round every part, when `any`
    bool any = false;          // something under the root is drawn
    bool behindCamera = false; // a part lies behind the camera: nowhere on the screen
    // Where it is drawn: none when nothing is, or when part of it is behind the camera.
    std::optional<Rect> drawn() const { return any && !behindCamera ? std::optional<Rect>(rect) : std::nullopt; }
};

// The box of the drawn graphics under `root`, seen through `cam`.
ScreenBox DrawnScreenBox(const GameObject& root, const Camera& cam, CanvasSwitch canvas = CanvasSwitch::Counts);

// The box of the models (renderers the canvases do not draw) under `root`,
// the subtrees under `skip` left out, seen through `cam`.
ScreenBox ModelScreenBox(const GameObject& root, const Camera& cam, const std::vector<const GameObject*>& skip = {});

// Whether all of a box lies on a screen of this size.
bool WhollyOnScreen(const ScreenBox& box, float width, float height);

} // namespace engine
