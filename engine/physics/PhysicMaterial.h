#pragma once
#include <memory>
#include <string>

#include "engine/core/Object.h"

namespace engine {

// How the values of the two touching materials are combined. When the two sides
// ask for different modes, the later one in this list wins.
enum class PhysicMaterialCombine { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

// Surface properties of a collider. Shared between colliders through
// std::shared_ptr; a collider without one uses the default values below.
class PhysicMaterial : public Object {
public:
    PhysicMaterial() = default;
    explicit PhysicMaterial(const std::string& name) { SetName(name); }

    float dynamicFriction = 0.6f;
    // Kept for completeness; the solver uses one friction coefficient per contact,
    // taken from dynamicFriction.
    float staticFriction = 0.6f;
    float bounciness = 0.0f;
    PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
    PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;
    // As a material file writes them: {"asset": "PhysicMaterial", "dynamicFriction": .., ...}.
    template <typename Visitor> void VisitFields(Visitor& v) {
        v("dynamicFriction", dynamicFriction);
        v("staticFriction", staticFriction);
        v("bounciness", bounciness);
        v("frictionCombine", frictionCombine);
        v("bounceCombine", bounceCombine);
    }

    static float Combine(float a, PhysicMaterialCombine modeA, float b, PhysicMaterialCombine modeB);
};

} // namespace engine
