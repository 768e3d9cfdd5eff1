#pragma once
// Where the garden's world panels stand on the screen this frame: each one as
// near as it can be to where its site puts it, whole inside the free view,
// clear of the screen's controls, of the panels placed before it and of what
// it must keep off (the models of the other sites), moved at most its short
// way, else drawn smaller, else hidden when it may be. Pure screen geometry
// (pixels, y up), so a test can lay out panels without a scene.
#include <optional>
#include <vector>

#include "engine/math/Geometry.h"

struct PanelPlacement {
    engine::Vector2 shift{0.0f, 0.0f}; // pixels, added to the panel's pivot
    float scale = 1.0f;                // about the pivot
    // Clear of the controls and the panels before it; false when the view
    // had no room, and the panel then only keeps inside the screen.
    bool clear = true;
    // False when the panel may be hidden and found no clear place its short way off.
    bool shown = true;
};

struct WantedPanel {
    engine::Rect rect;   // the panel's screen box at its own place and size
    engine::Vector2 pivot; // the screen point it scales about
    // How far it may be moved from its place (pixels); a site's panel moved
    // further would be read as another site's.
    float maxShift = 1e9f;
    // Or anywhere within `besideGap` pixels of this box (its own site's
    // model): close up a site fills the screen, and its panel may come down
    // over it from a place past the screen's edge.
    std::optional<engine::Rect> beside = std::nullopt;
    float besideGap = 0.0f;
    // What it keeps off besides the controls and the other panels.
    std::vector<engine::Rect> avoid = {};
    // With no clear place, hidden rather than laid over what it keeps off.
    bool mayHide = false;
};

// The smaller sizes a panel may be drawn at when it fits nowhere whole.
inline constexpr float kPanelScales[] = {1.0f, 0.85f, 0.7f, 0.55f};

// The panel's box moved and scaled as `placement` says.
engine::Rect PlacedRect(const WantedPanel& panel, const PanelPlacement& placement);

// Places `panels` in turn inside `bounds`, clear of `covered` and of each
// other (a gap of `gap` pixels between panels).
std::vector<PanelPlacement> LayOutPanels(const std::vector<WantedPanel>& panels, const engine::Rect& bounds,
                                         const std::vector<engine::Rect>& covered, float gap = 4.0f);
