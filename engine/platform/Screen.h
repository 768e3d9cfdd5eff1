#pragma once
#include "engine/math/Geometry.h"

namespace engine {

// The output surface in pixels. The window backend sets the size when it opens
// or resizes; the safe area is the part not covered by notches or rounded
// corners, the whole screen unless set.
class Screen {
public:
    static int width();
    static int height();
    // Pixels from the bottom-left corner, y up.
    static Rect safeArea();
    static float dpi();

    static void SetResolution(int width, int height);
    static void SetSafeArea(const Rect& area);
    // Back to "the whole screen", following later size changes.
    static void ClearSafeArea();
    static void SetDpi(float dotsPerInch);
};

} // namespace engine
