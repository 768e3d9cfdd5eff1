#pragma once
// Makes a rigid body float in the cauldron liquid: each physics step it finds
// the surface under the body (the surface's collider lies on "NoCollision"),
// pushes the body up in proportion to how deep it sits below its floating
// line, damps its vertical speed, and announces the first contact once.
#include <limits>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/physics/Rigidbody.h"

class WaterBouancy : public engine::Behaviour {
public:
    float floatOffset = 0.35f;
    // Radians per second of physics time.
    float bounceFrequency = 4;
    float bounceHeight = 0.05f;
    float bouancyMultiplier = 2;
    float waterDrag = 0.2f;
    float waterAngDrag = 0.05f;
    // Vertical speed kept per physics step while in the liquid.
    float yMultiplier = 0.98f;
    engine::Ref<engine::Rigidbody> rb;
    float randomOffset = 0;
    bool isInWater = false;
    float lastY = std::numeric_limits<float>::lowest();
    engine::Event<> onHitWater;

    void VisitFields(engine::FieldVisitor& v) override;
    void Start() override;
    void FixedUpdate() override;

    // y: the surface height under the body.
    void CalcVelocity(float y);
    // How far the body's origin sits above its bobbing floating line at this physics time (negative: below).
    float Depth(float y, float physicsTime) const;
};
