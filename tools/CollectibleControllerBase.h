#pragma once
// A collectible that, once handed a target body, flies to it over a short time
// and then removes itself. What arrival does is the concrete collectible's.
#include "engine/math/MathTypes.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "framework/Singletons.h"

class CollectibleControllerBase : public CustomBehaviour {
public:
    engine::Ref<engine::Rigidbody2D> rb2d;
    engine::Ref<engine::Collider2D> col;
    float duration = 0.2f;
    // Share of the carried velocity kept every frame.
    float velocityDampening = 0.2f;
    engine::Ref<engine::Rigidbody2D> target;
    engine::Vector2 startPos{0.0f};
    engine::Vector2 travel{0.0f};
    engine::Vector2 vel{0.0f};
    float t = 0.0f;

    void VisitFields(engine::FieldVisitor& v) override;

    void Awake() override;
    virtual void EnsureComponents();
    virtual void MoveToTransform(const engine::Ref<engine::Rigidbody2D>& otherRb2d);
    void Update() override;
    virtual void UpdateMovement();
    virtual void MovementComplete() = 0;
};
