#pragma once
// Anything drawn on a canvas, and anything that catches touches there.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"
#include "engine/ui/UiDrawList.h"

namespace engine {

class Canvas;
class RectTransform;
class Material;

class Graphic : public Behaviour {
public:
    Graphic();
    ~Graphic() override;
    void VisitFields(FieldVisitor& visitor) override;

    Color color{1, 1, 1, 1};
    // Only raycast targets are hit by the pointer (and so block what lies under them).
    bool raycastTarget = true;
    // An own material (a copy the game tweaks), or empty for the default UI one.
    std::shared_ptr<Material> material;

    RectTransform* rectTransform() const;
    // The nearest canvas above (or on) this object.
    Canvas* canvas() const;

    // A tint on top of color, set by buttons and toggles for their states.
    Color tint{1, 1, 1, 1};

    // Appends the geometry, in the space the state names (screen pixels for
    // screen-space canvases). multiplier is the tint times the groups' alpha;
    // each graphic applies it to its own colours.
    virtual void Populate(UiDrawList& list, const UiDrawCommand& state, const Color& multiplier) const;
    // Whether the point (canvas-local of this rect) counts as a hit; the rect
    // test has already passed.
    virtual bool HitsLocalPoint(Vector2 local) const { return true; }

    static const std::vector<Graphic*>& all();

protected:
    // The rectangle's corners in world space: bottom-left, top-left, top-right, bottom-right.
    void WorldQuad(const Rect& local, Vector3 (&out)[4]) const;
};

// Draws nothing; a full-screen one is a touch blocker.
class EmptyGraphic : public Graphic {
public:
    void Populate(UiDrawList&, const UiDrawCommand&, const Color&) const override {}
};

} // namespace engine
