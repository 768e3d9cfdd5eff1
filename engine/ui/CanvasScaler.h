#pragma once
#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"

namespace engine {

// Sets its canvas's scale factor from the screen size, so a layout made for
// one resolution fills others.
class CanvasScaler : public Behaviour {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1.0f; // constant pixel size
    Vector2 referenceResolution{800.0f, 600.0f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    // 0 follows the width, 1 the height, in between blends on a log scale.
    float matchWidthOrHeight = 0.0f;

    float ComputeScaleFactor(Vector2 screenSize) const;
    void VisitFields(FieldVisitor& visitor) override;
};

} // namespace engine
