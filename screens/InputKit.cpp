/*
 * Turns the raw pointer state into clicks, drag deltas, joystick readings and gestures.
 * InputManager samples the pointer once per Update into one registered instance, and its static
 * readings take their state from there. GenericInput is a state machine: a press picks a state,
 * holding may move it to another, and release raises that state's end event. GenericJoystick keeps
 * a centre and a position and divides their offset by its reach. These last two are not
 * components, so their owner has to call Update every frame.
 */
#include "screens/InputKit.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/core/TemplateSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Screen.h"
#include "engine/serial/TypeRegistry.h"
#include "engine/ui/EventSystem.h"

BREW_REGISTER_COMPONENT(InputManager)

using engine::Input;
using engine::Vector2;
using engine::Vector3;

Vector2 InputManager::PointerViewportPosition() {
    Vector3 screen = Input::mousePosition();
    engine::Ref<engine::Camera> cam;
    if (_instance && _instance->mainCam) cam = _instance->mainCam;
    if (!cam) cam = engine::Camera::main();
    if (cam) {
        Vector3 vp = cam->ScreenToViewportPoint(screen);
        return {vp.x, vp.y};
    }
    // Keeping each side at 1 or more avoids a division by zero. At width 1080 a pointer at x 540
    // reads 0.5.
    float w = static_cast<float>(std::max(1, engine::Screen::width()));
    float h = static_cast<float>(std::max(1, engine::Screen::height()));
    return {screen.x / w, screen.y / h};
}

void InputManager::Awake() {
    // A later duplicate destroys itself and leaves the first instance registered, so the readings
    // share one state.
    if (_instance && _instance.Get() != this) {
        engine::Destroy(this);
        return;
    }
    _instance = engine::Ref<InputManager>(this);
}

void InputManager::Start() { mainCam = engine::Camera::main(); }

void InputManager::OnDestroy() {
    // A duplicate being destroyed must not unregister the instance that stays.
    if (_instance.Get() == this) _instance.Reset();
}

void InputManager::Update() {
    if (engine::EventSystem::enabled())
        mouseOverUI = engine::EventSystem::IsPointerOverGameObject() && engine::EventSystem::IsPointerOverGameObject(0);
    Vector2 pos = PointerViewportPosition();
    // On the press frame the old position becomes the current one, so the first delta is zero.
    // Otherwise a finger lifted at 0.2 and set down at 0.8 would report a drag of 0.6.
    if (Input::GetMouseButtonDown(0)) mousePositionLastFrame = pos;
    mouseDragDelta = Input::GetMouseButton(0) ? pos - mousePositionLastFrame : Vector2(0.0f);
    mousePositionLastFrame = pos;
}

bool InputManager::Clicked() { return Input::GetMouseButtonDown(0) && !mouseOverUI; }

bool InputManager::Clicked(const engine::Ref<engine::GameObject>& compare, engine::Ref<engine::GameObject>& clicked) {
    // Cleared first, so a false result leaves the caller with no object from an earlier click.
    clicked.Reset();
    if (!Clicked()) return false;
    engine::RaycastHit hit = ClickedHit();
    if (!hit.collider || !compare || hit.collider->owner() != compare.Get()) return false;
    clicked = compare;
    return true;
}

// Matches by name alone, so different objects sharing the name all count.
bool InputManager::Clicked(const std::string& objectName, engine::Ref<engine::GameObject>& clicked) {
    clicked.Reset();
    if (!Clicked()) return false;
    engine::RaycastHit hit = ClickedHit();
    if (!hit.collider || !hit.collider->owner() || hit.collider->owner()->name() != objectName) return false;
    clicked = engine::Ref<engine::GameObject>(hit.collider->owner());
    return true;
}

// Returns a hit without a collider when there is no press this frame, the pointer is over UI, no
// camera exists or the ray misses. Callers test the collider, not a separate success flag.
engine::RaycastHit InputManager::ClickedHit() {
    engine::RaycastHit hit;
    if (!Input::GetMouseButtonDown(0) || mouseOverUI) return hit;
    engine::Ref<engine::Camera> cam = _instance && _instance->mainCam ? _instance->mainCam : engine::Camera::main();
    if (!cam) return hit;
    if (!engine::Physics::Raycast(cam->ScreenPointToRay(Input::mousePosition()), hit)) return engine::RaycastHit{};
    return hit;
}

Vector2 InputManager::GetDeltaViewPortInput() {
    CheckSingltonExists();
    return _instance ? _instance->mouseDragDelta : Vector2(0.0f);
}

Vector2 InputManager::GetDeltaViewPortInput(bool reverseY) {
    Vector2 d = GetDeltaViewPortInput();
    // Flips the returned copy; the stored delta keeps its sign for other readers.
    if (reverseY) d.y = -d.y;
    return d;
}

void InputManager::CheckSingltonExists() {
    if (_instance) return;
    engine::TemplateSource::Instantiate("InputManager");
    // Without the template the kit still answers, from an instance of its own.
    if (!_instance) engine::GameObject::Create("InputManager")->AddComponent<InputManager>();
}

// Gives the offset from the press point in viewport units, with no limit: pressed at x 0.5 and now
// at 0.7 reads 0.2. The press point is recorded only here, so call this on the press frame too.
Vector2 InputManager::GetJoyStickMovement(bool reverseY) {
    CheckSingltonExists();
    Vector2 pos = PointerViewportPosition();
    if (Input::GetMouseButtonDown(0)) _instance->joyStickMousePos = pos;
    Vector2 result(0.0f);
    if (Input::GetMouseButton(0) && !Input::GetMouseButtonUp(0)) result = pos - _instance->joyStickMousePos;
    if (reverseY) result.y = -result.y;
    return result;
}

Vector2 InputManager::GetMoveableJoyStick(float maxSize) {
    CheckSingltonExists();
    Vector2 q = PointerViewportPosition();
    Vector2& anchor = _instance->moveableJoystickPos;
    if (Input::GetMouseButtonDown(0)) anchor = q;
    if (!Input::GetMouseButton(0) || Input::GetMouseButtonUp(0)) return Vector2(0.0f);
    float w = static_cast<float>(std::max(1, engine::Screen::width()));
    float h = static_cast<float>(std::max(1, engine::Screen::height()));
    // The vertical reach is scaled by the aspect ratio so both axes cover the same pixels. With
    // maxSize 0.1 on a 1000 by 2000 screen the radii are 0.1 and 0.05, 100 pixels each.
    Vector2 radius(maxSize, maxSize * w / h);
    for (int axis = 0; axis < 2; ++axis) {
        float d = q[axis] - anchor[axis];
        // Pulls the anchor along once the pointer passes the radius, which keeps each axis within
        // -1 to 1. Anchor 0.5, pointer 0.8 and radius 0.1 move the anchor to 0.7, and the axis
        // reads 1.
        if (std::fabs(d) >= radius[axis]) anchor[axis] += (d > 0 ? 1.0f : -1.0f) * (std::fabs(d) - radius[axis]);
    }
    return {(q.x - anchor.x) / radius.x, (q.y - anchor.y) / radius.y};
}

// ---- GenericInput ----

Vector3 GenericInput::inputPos() const {
    Vector3 p = Input::mousePosition();
    return {p.x, p.y, 0.0f};
}

void GenericInput::Update() {
    if (Input::GetMouseButtonDown(0)) InputDown();
    if (inputState == InputState::None) return;
    if (Input::GetMouseButton(0)) InputHold();
    // The state is tested again because InputHold may just have cancelled the gesture, and a
    // cancelled gesture raises no end event.
    if (inputState != InputState::None && Input::GetMouseButtonUp(0)) InputUp();
}

void GenericInput::InputDown() {
    if (useTap)
        inputState = InputState::Tap;
    else if (useHold)
        inputState = InputState::Hold;
    else if (useSwipe)
        inputState = InputState::Swipe;
    else
        inputState = InputState::Drag;
    startInputPos = lastInputPos = inputPos();
    startInputTime = engine::Time::time();
}

void GenericInput::InputHold() {
    Vector3 p = inputPos();
    Vector3 d = p - lastInputPos;
    switch (inputState) {
    case InputState::Tap: Tap(p); break;
    case InputState::Hold: Hold(p); break;
    case InputState::Drag: Drag(p, d); break;
    case InputState::Swipe: Swipe(p, d); break;
    case InputState::None: break;
    }
    // Updated after the handler, so the next delta covers one frame. A state chosen during this
    // call gets its first handler call on the next held frame.
    lastInputPos = p;
}

void GenericInput::InputUp() {
    Vector3 p = inputPos();
    Vector3 d = p - lastInputPos;
    switch (inputState) {
    case InputState::Tap: TapRelease(p); break;
    case InputState::Hold: HoldEnded(p); break;
    case InputState::Drag: DragEnded(p, d); break;
    case InputState::Swipe: SwipeEnded(p, d); break;
    case InputState::None: break;
    }
    inputState = InputState::None;
}

void GenericInput::Tap(Vector3 p) {
    // Distance is tested before time, so a quick flick leaves Tap at once. With the defaults,
    // moving 6 units turns it into a swipe, while resting for 0.25 seconds turns it into a hold.
    if (glm::length(p - startInputPos) > tapMaxDistance) {
        if (useSwipe)
            inputState = InputState::Swipe;
        else if (useDrag)
            inputState = InputState::Drag;
        else
            InputCancelled(inputPos());
    } else if (engine::Time::time() > startInputTime + tapMaxDuration) {
        if (useHold)
            inputState = InputState::Hold;
        else if (useDrag)
            inputState = InputState::Drag;
        else if (useSwipe)
            inputState = InputState::Swipe;
        else
            InputCancelled(p);
    }
    OnTap.Invoke(p);
}

void GenericInput::Hold(Vector3 p) {
    // Measured from the press point. Drag is preferred over swipe here, the reverse of the order
    // in Tap.
    if (glm::length(inputPos() - startInputPos) > tapMaxDistance) {
        if (useDrag)
            inputState = InputState::Drag;
        else if (useSwipe)
            inputState = InputState::Swipe;
        else
            InputCancelled(p);
    }
    OnHold.Invoke(p);
}

void GenericInput::InputCancelled(Vector3 p) {
    inputState = InputState::None;
    OnInputCancelled.Invoke(p);
}

// ---- GenericJoystick ----

Vector2 GenericJoystick::joystickOutput() const {
    Vector3 o = (joystickPosition() - joystickCenter()) / maxDistance;
    return {o.x, o.y};
}

Vector3 GenericJoystick::inputPosition() { return Input::mousePosition(); }

void GenericJoystick::Update() {
    if (Input::GetMouseButtonDown(0))
        InputDown(inputPosition());
    else if (Input::GetMouseButton(0))
        InputHold(inputPosition());
    else if (Input::GetMouseButtonUp(0))
        InputUp(inputPosition());
}

void GenericJoystick::InputDown(Vector3 p) {
    SetJoystickPosition(p);
    // Centre and position start equal, so the output is zero on the press frame.
    SetJoystickCenter(p);
    OnInputDown.Invoke();
}

void GenericJoystick::InputHold(Vector3 p) {
    SetJoystickPosition(p);
    Vector3 offset = joystickPosition() - joystickCenter();
    float distance = glm::length(offset);
    // Moves the centre by the excess only. With an offset of 3 and a reach of 1 it moves 2 along
    // the offset, leaving an output of length 1.
    if (distance > maxDistance) SetJoystickCenter(joystickCenter() + offset / distance * (distance - maxDistance));
    OnInputHold.Invoke(joystickOutput());
}

void GenericJoystick::InputUp(Vector3 p) {
    // Listeners get the last output before the position snaps to the centre; from then on the
    // output is zero.
    OnInputUp.Invoke(joystickOutput());
    SetJoystickPosition(joystickCenter());
}

Vector3 WorldSpaceJoystick::inputPosition() {
    if (!cam) return lastMouseWorldPos;
    engine::Ray ray = cam->ScreenPointToRay(Input::mousePosition());
    float enter = 0;
    // When the ray misses the plane, the last point that was found is kept, so the joystick does
    // not jump.
    if (p.Raycast(ray, enter)) lastMouseWorldPos = ray.GetPoint(enter);
    return lastMouseWorldPos;
}
