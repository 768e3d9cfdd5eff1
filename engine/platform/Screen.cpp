/*
 * Keeps the output size, safe area and dpi in one shared state that the setters overwrite and the
 * getters read.
 */
#include "engine/platform/Screen.h"

#include <algorithm>
#include <optional>

namespace engine {
namespace {
// A portrait phone until a window says otherwise.
struct State {
    int width = 1080, height = 1920;
    std::optional<Rect> safe;
    float dpi = 440.0f;
};
State& S() {
    static State s;
    return s;
}
} // namespace

int Screen::width() {
    return S().width;
}
int Screen::height() {
    return S().height;
}
float Screen::dpi() {
    return S().dpi;
}

Rect Screen::safeArea() {
    const State& s = S();
    // Worked out at each call while no area is set, so it follows a resize; a set area is returned
    // unclipped.
    return s.safe ? *s.safe : Rect(0, 0, static_cast<float>(s.width), static_cast<float>(s.height));
}

void Screen::SetResolution(int width, int height) {
    // At least one pixel each way: SetResolution(0, 720) stores 1 by 720.
    S().width = std::max(1, width);
    S().height = std::max(1, height);
}

void Screen::SetSafeArea(const Rect& area) {
    S().safe = area;
}
void Screen::ClearSafeArea() {
    S().safe.reset();
}
void Screen::SetDpi(float dotsPerInch) {
    S().dpi = dotsPerInch > 0 ? dotsPerInch : 96.0f;
}

} // namespace engine
