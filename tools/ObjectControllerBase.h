#pragma once
// Sets an object of a 2D physics scene up, with the game stopped, as a regular
// body, an obstacle or a trigger: themes its shape, sets its collider and layer,
// and adds or removes the movement component.
#include "engine/physics/Collider2D.h"
#include "framework/Singletons.h"
#include "tools/ObjectMovementController.h"
#include "tools/ShapeTool.h"

class ObjectControllerBase : public CustomBehaviour {
public:
    enum class ObjectType : int { Regular = 0, Obstacle = 1, Trigger = 2 };

    ObjectType objectType = ObjectType::Regular;
    bool enableMovement = false;
    engine::Ref<ObjectMovementController> movementCtrl;
    engine::Ref<ShapeTool> shapeTool;
    engine::Ref<engine::Collider2D> col;

    void VisitFields(engine::FieldVisitor& v) override;

    void OnValueChanged() override;
    void EnsureMovementComponents();
    void EnsureShapeTool();

    static constexpr float themeThickness = 0.25f;
};
