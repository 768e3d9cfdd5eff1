#pragma once
// Pointer callbacks for behaviours on canvas objects. A behaviour takes part
// by deriving from the interfaces it answers; the event system finds it on
// the object under the pointer or on the nearest parent that answers.
#include "engine/core/Object.h"
#include "engine/math/MathTypes.h"

namespace engine {

class GameObject;
class Camera;

struct RaycastResult {
    Ref<GameObject> gameObject;
    Vector2 screenPosition{0.0f};
    int sortingOrder = 0;
    int depth = 0; // drawing order on its canvas; higher is on top
    bool isValid() const { return static_cast<bool>(gameObject); }
};

struct PointerEventData {
    // -1 for the mouse's left button; touch ids from 0. The mouse and touch 0
    // are one pointer here, so both ids name it.
    int pointerId = -1;
    int button = 0;
    Vector2 position{0.0f};
    Vector2 delta{0.0f};
    Vector2 pressPosition{0.0f};
    float clickTime = 0;
    int clickCount = 0;
    bool dragging = false;
    bool eligibleForClick = false;
    bool useDragThreshold = true;
    bool used = false;
    Ref<GameObject> pointerEnter;    // the object hit when the press began
    Ref<GameObject> pointerPress;    // the object that took the press (or click)
    Ref<GameObject> rawPointerPress; // the object hit, answering or not
    Ref<GameObject> pointerDrag;     // the object that takes drag callbacks
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    // The camera of the canvas that was hit, for converting positions (empty for
    // overlays). Checked: a drag outlives the frame, and its camera may go with
    // the scene that held it (empty from then on).
    Ref<Camera> pressEventCamera;
    Ref<Camera> enterEventCamera;

    void Use() { used = true; }
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
// Called on the drag target right after the press, before any movement.
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};

} // namespace engine
