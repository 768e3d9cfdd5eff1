#pragma once
// A scroll view: drags move its content inside the viewport; released, the
// content coasts (inertia) and springs back inside the ends (elastic).
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Geometry.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class ScrollRect : public Behaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<RectTransform> content;
    // The visible area; its own rectangle when empty.
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f; // seconds to spring back
    bool inertia = true;
    float decelerationRate = 0.135f; // speed kept per second
    Event<Vector2> onValueChanged;

    Vector2 velocity() const { return speed; }
    void SetVelocity(Vector2 v) { speed = v; }
    void StopMovement() { speed = Vector2(0.0f); }

    // 0 at the left / bottom end, 1 at the right / top end.
    Vector2 normalizedPosition() const {
        return {horizontalNormalizedPosition(), verticalNormalizedPosition()};
    }
    void SetNormalizedPosition(Vector2 value);
    float horizontalNormalizedPosition() const;
    float verticalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedAxis(value, 0); }
    void SetVerticalNormalizedPosition(float value) { SetNormalizedAxis(value, 1); }

    bool isDragging() const { return dragging; }
    void VisitFields(FieldVisitor& visitor) override;

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void LateUpdate() override;
    void OnDisable() override;

    // Content and view bounds in the viewport's local space (for tests and lists).
    Rect contentBounds() const;
    Rect viewBounds() const;

private:
    RectTransform* View() const;
    Vector2 CalculateOffset(Vector2 delta) const;
    void SetContentAnchoredPosition(Vector2 p);
    void SetNormalizedAxis(float value, int axis);

    Vector2 speed{0.0f};
    bool dragging = false;
    Vector2 pointerStartLocal{0.0f};
    Vector2 contentStart{0.0f};
    Vector2 prevPosition{0.0f};
    bool hasPrev = false;
};

} // namespace engine
