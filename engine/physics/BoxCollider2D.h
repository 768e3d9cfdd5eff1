/*
 * A 2D box collider that adds a size to the shared collider fields and builds its outline from it.
 */
#pragma once
#include "engine/physics/Collider2D.h"

namespace engine {

class BoxCollider2D : public Collider2D {
public:
    const Vector2& size() const { return boxSize; }
    void SetSize(const Vector2& value);

    // The collider's fields and size.
    void VisitFields(FieldVisitor& visitor) override;

private:
    void BuildShapes(const Vector2& scale, detail::Shape2DBuild& out) const override;
    // Full width and height before scaling.
    Vector2 boxSize{1.0f};
};

} // namespace engine
