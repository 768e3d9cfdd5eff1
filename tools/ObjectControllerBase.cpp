/*
 * Brings an object's components into line with its chosen type whenever OnValueChanged runs. The
 * movement half finds or adds the movement controller and gives it a callback to the shape, or
 * else queues the controller and the body for removal. The shape half themes the shape tool, then
 * sets the collider's trigger flag and the object's layer. The type is looked at first, because a
 * trigger switches movement off before the movement half reads that flag.
 */
#include "tools/ObjectControllerBase.h"

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/EditorActions.h"

BREW_REGISTER_COMPONENT(ObjectControllerBase)

void ObjectControllerBase::VisitFields(engine::FieldVisitor& v) {
    v("objectType", objectType);
    v("enableMovement", enableMovement);
    v("movementCtrl", movementCtrl);
    v("shapeTool", shapeTool);
    v("col", col);
}

void ObjectControllerBase::OnValueChanged() {
    if (objectType == ObjectType::Trigger) enableMovement = false;
    EnsureMovementComponents();
    EnsureShapeTool();
}

void ObjectControllerBase::EnsureMovementComponents() {
    if (enableMovement) {
        if (!movementCtrl) movementCtrl = GetComponent<ObjectMovementController>();
        if (!movementCtrl) movementCtrl = gameObject()->AddComponent<ObjectMovementController>();
        // Bound to this component, so it reads whichever shape tool is set when called.
        engine::Ref<ObjectControllerBase> self(this);
        // The callback answers with an empty list once this component or its shape tool is gone.
        movementCtrl->SetShapeFunc([self]() -> std::vector<engine::Vector2> {
            if (!self || !self->shapeTool) return {};
            return self->shapeTool->GetShape();
        });
        return;
    }
    // Looked up again so that a controller the field does not refer to is removed as well.
    if (!movementCtrl) movementCtrl = GetComponent<ObjectMovementController>();
    if (movementCtrl) EditorActions::DelayedEditorDestroy(movementCtrl);
    movementCtrl = {};
    // This takes whatever Rigidbody2D the object carries, not only one the controller added.
    if (auto body = GetComponent<engine::Rigidbody2D>()) EditorActions::DelayedEditorDestroy(body);
}

void ObjectControllerBase::EnsureShapeTool() {
    if (!shapeTool) shapeTool = GetComponent<ShapeTool>();
    if (!shapeTool) {
        engine::Log::Warning("ObjectControllerBase \"" + gameObject()->name() +
                             "\" has no ShapeTool to theme");
    } else {
        shapeTool->overrideColorUI = true;
        const engine::Color fill =
            objectType == ObjectType::Obstacle ? engine::Color::red() : engine::Color::white();
        auto material = ShapeTool::ShapeMaterial();
        shapeTool->SetTheme(fill, engine::Color::black(), material, material, themeThickness, false);
        shapeTool->OnValidateTest();
    }
    // The shape tool made the collider that matches its kind.
    if (!col) col = GetComponent<engine::Collider2D>();
    // An object without a collider keeps its present layer too.
    if (!col) return;
    const bool trigger = objectType == ObjectType::Trigger;
    col->SetIsTrigger(trigger);
    int layer = engine::LayerMask::NameToLayer(trigger ? "Trigger" : "Default");
    if (layer >= 0) gameObject()->SetLayer(layer);
}
