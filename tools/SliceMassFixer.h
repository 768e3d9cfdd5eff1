#pragma once
// Gives its object's rigid body a mass in proportion to the volume of its mesh
// (in world units), at start and after every cut, so halves weigh what they hold.
#include "engine/core/Component.h"
#include "engine/render/Mesh.h"
#include "engine/serial/Field.h"

class SliceMassFixer : public engine::Behaviour {
public:
    // Mass per unit of volume.
    float density = 1.0f;

    void VisitFields(engine::FieldVisitor& v) override { v("density", density); }

    void Start() override { FixMass(); }
    // Sets the body's mass from the mesh filter's mesh and the object's scale.
    // A body too small to weigh anything keeps minimumMass.
    void FixMass();

    // The enclosed volume of a closed mesh (0 for an open or empty one, roughly).
    static float Volume(const engine::Mesh& mesh);
    static constexpr float minimumMass = 0.001f;
};
