#pragma once
// The canvas module's place in the frame loop, shared by the canvas, the event
// system and drawing. Internal to engine/ui.
#include "engine/core/internal/EngineOnly.h"

#include <functional>
#include <vector>

#include "engine/math/Geometry.h"
#include "engine/ui/UiDrawList.h"

namespace engine {

class EngineSystem;
class Graphic;
class Canvas;
class ParticleSystem;
class Renderer;

struct CanvasItem {
    // One of the two: a graphic, or a canvas-space particle system.
    Graphic* graphic = nullptr;
    const ParticleSystem* particles = nullptr;
    // Or a 3D model under a screen canvas.
    const Renderer* renderer = nullptr;
    Canvas* canvas = nullptr; // the root canvas it is drawn with
    bool clip = false;
    Rect clipRect;
    float alpha = 1;
    bool blocksRaycasts = true;
    int sortingOrder = 0;
    int depth = 0;
};

class Component;
class ParticleSystem;

// What a component is to the canvas, found once per concrete class (the
// per-frame walk would otherwise pay several dynamic casts per component).
enum UiKind : unsigned {
    kUiCanvas = 1,
    kUiCanvasGroup = 2,
    kUiRectMask = 4,
    kUiGraphic = 8,
    kUiLayoutGroup = 16,
    kUiLayoutElement = 32,
    kUiLayoutSize = 64,
    kUiParticles = 128,
    kUiRenderer = 256,
};
unsigned UiKindOf(const Component& component);

namespace canvas_system {
// Layout and pointer events at the start of the frame; the draw list when no
// renderer builds it. engine::Install puts it into the frame.
EngineSystem& FrameSystem();
// Solves layout and gathers the graphics in drawing order.
void Update();
// Sizes and places the root canvases for the current screen.
void PlaceRoots();
const std::vector<CanvasItem>& Items();
// Marks the renderers that screen canvases draw among their graphics (the
// cameras leave those out) and unmarks the ones no longer under one.
void MarkCanvasRenderers();
// Builds the draw list from the last update.
void BuildDrawList(UiDrawList& out);
// Leaves out of the draw list the graphics the filter refuses (none when it
// is empty); the screen check draws a frame without its texts this way.
void SetDrawFilter(std::function<bool(const Graphic&)> keep);
// Update, build the frame's list (LastUiDrawList) and hand it to the callback.
const UiDrawList& BuildFrame();
// The renderer says whether its overlay pass will run this frame (it does not
// without a device); when it will not, the list is built in the draw phase.
void SetRendererDraws(std::function<bool()> drawsThisFrame);
} // namespace canvas_system

// Draws the canvases through the render module's screen overlay.
void InstallCanvasRenderer();

} // namespace engine
