#pragma once
// Lets the rigid bodies of a scene settle before it is saved: records every
// body's pose, steps physics by hand until all sleep or the step limit is
// reached, and can put every recorded body back.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"

class PhysicsEditor : public engine::Behaviour {
public:
    struct SimulatedObject {
        engine::Ref<engine::Rigidbody> rb;
        bool isChild = false;
        engine::Vector3 originalPosition{0.0f};
        engine::Quaternion originalRotation{1.0f, 0.0f, 0.0f, 0.0f};
        engine::Ref<engine::Transform> transform;

        SimulatedObject() = default;
        SimulatedObject(const engine::Ref<engine::Rigidbody>& rb, bool isChild);
        void ResetSim();
        void VisitFields(engine::FieldVisitor& v);
    };

    int maxIterations = 1000;
    std::vector<SimulatedObject> simmedBodiesArray;

    // Returns the number of steps taken.
    int RunPhysics();
    void ResetAllObjects();

    void VisitFields(engine::FieldVisitor& v) override;
};
