/*
 * Answers screen queries from the render system's size, plus a density and an optional safe area
 * kept here for the whole process.
 */
#include "engine/render/Screen.h"

#include <optional>

#include "engine/render/RenderSystem.h"

namespace engine {
namespace {
std::optional<Rect> safeOverride;
float screenDpi = 160.0f;
} // namespace

int Screen::width() {
    return RenderSystem::Get().screenSize().x;
}
int Screen::height() {
    return RenderSystem::Get().screenSize().y;
}
float Screen::dpi() {
    return screenDpi;
}
Rect Screen::safeArea() {
    // Without an override the area is computed on each call, so it follows resizes; an override
    // stays fixed until cleared.
    if (safeOverride) return *safeOverride;
    return {0, 0, static_cast<float>(width()), static_cast<float>(height())};
}
void Screen::SetSafeArea(const Rect& area) {
    safeOverride = area;
}
void Screen::ClearSafeArea() {
    safeOverride.reset();
}
void Screen::SetDpi(float dotsPerInch) {
    // Zero or negative input falls back to 96, so the stored density stays positive.
    screenDpi = dotsPerInch > 0 ? dotsPerInch : 96.0f;
}
void Screen::SetResolution(int w, int h) {
    RenderSystem::Get().SetScreenSize(w, h);
}

} // namespace engine
