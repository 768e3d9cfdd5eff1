/*
 * Offers three independent ways to read one pointer. InputManager is a component with static
 * readings for code that only needs an answer now. GenericInput raises events as a gesture
 * develops, and GenericJoystick can be polled through its output or followed through events. The
 * latter two are built on virtual methods, so a subclass can replace the source of positions and
 * keep the logic, as WorldSpaceJoystick does.
 */
#pragma once
// Reading the primary pointer (mouse or first touch): click tests, viewport
// drag deltas and joystick readings, a tap/hold/drag/swipe recogniser and a
// floating joystick that follows the finger.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/math/Geometry.h"
#include "engine/math/MathTypes.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/Camera.h"
#include "engine/serial/Field.h"

class InputManager : public engine::Behaviour {
public:
    // Static, so the click tests also work without an instance. It is written in Update and read
    // by the click tests until the next one.
    inline static bool mouseOverUI = false;

    engine::Vector2 mousePositionLastFrame{0.0f};
    // Taken once in Start; while it is empty the readings use the current main camera.
    engine::Ref<engine::Camera> mainCam;
    // Viewport movement since the previous frame while the button is held, otherwise zero.
    engine::Vector2 mouseDragDelta{0.0f};
    engine::Vector2 joyStickMousePos{0.0f};
    // Kept apart from joyStickMousePos because this anchor drifts after the pointer, while the
    // other stays at the press point.
    engine::Vector2 moveableJoystickPos{0.0f};
    engine::Vector2 moveableJoystickLastFrame{0.0f};

    static engine::Ref<InputManager> Instance() { return _instance; }

    static bool Clicked();
    static bool Clicked(const engine::Ref<engine::GameObject>& compare, engine::Ref<engine::GameObject>& clicked);
    static bool Clicked(const std::string& objectName, engine::Ref<engine::GameObject>& clicked);
    static engine::RaycastHit ClickedHit();
    // Tolerates a missing instance: it is made first, as the other readings do.
    static engine::Vector2 GetDeltaViewPortInput();
    static engine::Vector2 GetDeltaViewPortInput(bool reverseY);
    static void CheckSingltonExists();
    static engine::Vector2 GetJoyStickMovement(bool reverseY = false);
    // maxSize is the reach as a fraction of the screen width and must be above zero, because the
    // result is divided by it.
    static engine::Vector2 GetMoveableJoyStick(float maxSize);

    // The pointer in viewport units (0 to 1 across the screen), through the
    // main camera when there is one.
    static engine::Vector2 PointerViewportPosition();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    inline static engine::Ref<InputManager> _instance;
};

class GenericInput {
public:
    enum class InputState { None = 0, Tap = 1, Hold = 2, Drag = 3, Swipe = 4 };
    using EventV3 = engine::Event<engine::Vector3>;
    using EventV3V3 = engine::Event<engine::Vector3, engine::Vector3>;

    // In seconds, compared with the time since the press.
    float tapMaxDuration = 0.2f;
    // In the units of inputPos. Both Tap and Hold use it to decide that the pointer has moved
    // away.
    float tapMaxDistance = 5;
    bool useTap = true;
    bool useHold = true;
    bool useDrag = true;
    bool useSwipe = true;
    EventV3 OnTap, OnTapRelease, OnHold, OnHoldEnded;
    // The first argument is the current position, the second the movement since the last one
    // handled.
    EventV3V3 OnDrag, OnDragEnded, OnSwipe, OnSwipeEnded;
    EventV3 OnInputCancelled;
    // None means idle or cancelled. After a cancel, holding on does nothing until the next press.
    InputState inputState = InputState::None;
    engine::Vector3 startInputPos{0.0f};
    engine::Vector3 lastInputPos{0.0f};
    float startInputTime = 0;

    virtual ~GenericInput() = default;
    void VisitFields(engine::FieldVisitor& v) {
        v("tapMaxDuration", tapMaxDuration);
        v("tapMaxDistance", tapMaxDistance);
        v("useTap", useTap);
        v("useHold", useHold);
        v("useDrag", useDrag);
        v("useSwipe", useSwipe);
    }

    virtual engine::Vector3 inputPos() const;
    // Drops a gesture in progress without raising an end or cancel event.
    virtual void Init() { inputState = InputState::None; }
    virtual void Update();
    virtual void InputDown();
    virtual void InputHold();
    virtual void InputUp();
    virtual void Tap(engine::Vector3 p);
    virtual void TapRelease(engine::Vector3 p) { OnTapRelease.Invoke(p); }
    virtual void Hold(engine::Vector3 p);
    virtual void HoldEnded(engine::Vector3 p) { OnHoldEnded.Invoke(p); }
    virtual void Drag(engine::Vector3 p, engine::Vector3 d) { OnDrag.Invoke(p, d); }
    virtual void DragEnded(engine::Vector3 p, engine::Vector3 d) { OnDragEnded.Invoke(p, d); }
    virtual void Swipe(engine::Vector3 p, engine::Vector3 d) { OnSwipe.Invoke(p, d); }
    virtual void SwipeEnded(engine::Vector3 p, engine::Vector3 d) { OnSwipeEnded.Invoke(p, d); }
    virtual void InputCancelled(engine::Vector3 p);
};

class GenericJoystick {
public:
    using EventV2 = engine::Event<engine::Vector2>;

    engine::Event<> OnInputDown;
    EventV2 OnInputHold;
    EventV2 OnInputUp;
    // In the units of inputPosition: screen units here, world units in WorldSpaceJoystick. It
    // divides the output, so it must not be zero.
    float maxDistance = 1;

    explicit GenericJoystick(float maxDistance_) : maxDistance(maxDistance_) {}
    virtual ~GenericJoystick() = default;

    // The joystick logic reaches centre and position through these virtual accessors, so a
    // subclass can keep them elsewhere, such as in scene objects.
    virtual engine::Vector3 joystickCenter() const { return center; }
    virtual void SetJoystickCenter(const engine::Vector3& v) { center = v; }
    virtual engine::Vector3 joystickPosition() const { return position; }
    virtual void SetJoystickPosition(const engine::Vector3& v) { position = v; }
    virtual engine::Vector2 joystickOutput() const;
    virtual engine::Vector3 inputPosition();
    virtual void InputDown(engine::Vector3 p);
    virtual void InputHold(engine::Vector3 p);
    virtual void InputUp(engine::Vector3 p);
    virtual void Update();

private:
    engine::Vector3 center{0.0f};
    engine::Vector3 position{0.0f};
};

// A joystick whose positions are where the pointer's ray meets a world plane.
class WorldSpaceJoystick : public GenericJoystick {
public:
    engine::Plane p;
    engine::Ref<engine::Camera> cam;
    // Stays at the origin until a ray first meets the plane.
    engine::Vector3 lastMouseWorldPos{0.0f};

    WorldSpaceJoystick(float maxDistance_, engine::Plane plane, engine::Ref<engine::Camera> camera)
        : GenericJoystick(maxDistance_), p(plane), cam(std::move(camera)) {}
    engine::Vector3 inputPosition() override;
};
