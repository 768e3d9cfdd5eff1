#pragma once
#include <string>

#include "engine/core/Object.h"

namespace engine {

// Surface of a 2D collider. Two touching materials combine their friction as
// the square root of the product and their bounciness as the larger one.
class PhysicsMaterial2D : public Object {
public:
    PhysicsMaterial2D() = default;
    explicit PhysicsMaterial2D(const std::string& name) { SetName(name); }
    float friction = 0.4f;
    float bounciness = 0.0f;
    // {"asset": "PhysicsMaterial2D", "friction": .., "bounciness": ..}.
    template <typename Visitor> void VisitFields(Visitor& v) {
        v("friction", friction);
        v("bounciness", bounciness);
    }
};

} // namespace engine
