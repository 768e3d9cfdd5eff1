#pragma once
// Where the garden's world panels stand on the screen this frame: each one as
// near as it can be to where its site puts it, whole inside the free view,
// clear of the screen's controls and of the panels placed before it, moved or
// drawn smaller rather than hidden. Pure screen geometry (pixels, y up), so a
// test can lay out panels without a scene.
#include <vector>

#include "engine/math/Geometry.h"

struct PanelPlacement {
    engine::Vector2 shift{0.0f, 0.0f}; // pixels, added to the panel's pivot
    float scale = 1.0f;                // about the pivot
    // Clear of the controls and the panels before it; false when the view
    // had no room, and the panel then only keeps inside the screen.
    bool clear = true;
};

struct WantedPanel {
    engine::Rect rect;   // the panel's screen box at its own place and size
    engine::Vector2 pivot; // the screen point it scales about
};

// The smaller sizes a panel may be drawn at when it fits nowhere whole.
inline constexpr float kPanelScales[] = {1.0f, 0.85f, 0.7f, 0.55f};

// The panel's box moved and scaled as `placement` says.
engine::Rect PlacedRect(const WantedPanel& panel, const PanelPlacement& placement);

// Places `panels` in turn inside `bounds`, clear of `covered` and of each
// other (a gap of `gap` pixels between panels).
std::vector<PanelPlacement> LayOutPanels(const std::vector<WantedPanel>& panels, const engine::Rect& bounds,
                                         const std::vector<engine::Rect>& covered, float gap = 4.0f);
