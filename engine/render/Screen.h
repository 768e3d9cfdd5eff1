#pragma once
#include "engine/math/Geometry.h"

namespace engine {

// The game's screen: what cameras without a target texture draw to, in pixels.
// In a window it is the largest portrait rectangle of the game's aspect that
// fits; headless it is the size asked for (540 x 960 by default).
class Screen {
public:
    static int width();
    static int height();
    static float dpi();
    // The area not covered by notches and rounded corners; the whole screen
    // unless a platform layer sets it.
    static Rect safeArea();
    // Resizes the headless screen, or the window.
    static void SetResolution(int width, int height);
    static void SetSafeArea(const Rect& area);
    // Back to "the whole screen", following later size changes.
    static void ClearSafeArea();
    static void SetDpi(float dotsPerInch);
};

} // namespace engine
