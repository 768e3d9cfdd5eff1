/*
 * Reduces a screen size to one canvas scale factor, either a fixed number or a mix of the width
 * and height ratios to a reference resolution.
 */
#include "engine/ui/CanvasScaler.h"
#include "engine/serial/Field.h"

#include <algorithm>
#include <cmath>

namespace engine {

float CanvasScaler::ComputeScaleFactor(Vector2 screen) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
    // A zero size would divide by zero or give log2 no finite result, so such input means no
    // scaling.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
        return 1.0f;
    float sx = screen.x / referenceResolution.x, sy = screen.y / referenceResolution.y;
    switch (screenMatchMode) {
    case ScreenMatchMode::Expand:
        return std::min(sx, sy);
    case ScreenMatchMode::Shrink:
        return std::max(sx, sy);
    case ScreenMatchMode::MatchWidthOrHeight:
        break;
    }
    // Blending on a log scale keeps halfway between 2x and 0.5x at 1x.
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // With ratios 2 and 1 and m at 0.5 this gives 2^0.5, about 1.41.
    return std::exp2(std::log2(sx) * (1.0f - m) + std::log2(sy) * m);
}

void CanvasScaler::VisitFields(FieldVisitor& v) {
    v("uiScaleMode", uiScaleMode);
    v("scaleFactor", scaleFactor);
    v("referenceResolution", referenceResolution);
    v("screenMatchMode", screenMatchMode);
    v("matchWidthOrHeight", matchWidthOrHeight);
}

} // namespace engine
