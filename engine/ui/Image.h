#pragma once
#include <memory>

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace engine {

class Image : public Graphic {
public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
    // Radial360: 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;

    std::shared_ptr<Sprite> sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    bool fillClockwise = true;
    // Keeps the sprite's proportions, centred inside the rectangle.
    bool preserveAspect = false;

    float fillAmount() const { return fill; }
    void SetFillAmount(float value);
    // Sizes the rectangle to the sprite's pixels.
    void SetNativeSize();
    void VisitFields(FieldVisitor& visitor) override;

    void Populate(UiDrawList& list, const UiDrawCommand& state, const Color& multiplier) const override;

    // The part of the rectangle that is drawn (for Simple, after preserveAspect).
    Rect DrawnRect() const;
    // The filled outline in local coordinates, counter-clockwise.
    std::vector<Vector2> FilledOutline() const;

private:
    float fill = 1.0f;
};

} // namespace engine
