/*
 * Drives cameras in two ways. CameraPanner snaps or moves to marker cameras, taking over their
 * pose and lens. CameraFollow works in FixedUpdate: it frames the target and the heights of its
 * alternative targets, widens that frame to a full screen area, eases towards it, and then lets
 * each LockedView pull the result towards its own goal. A LockedView only keeps its weight and
 * timing; it has an effect when CameraFollow updates and blends it.
 */
#include "screens/CameraRigs.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quat.h"
#include "engine/render/Screen.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/GameSettings.h"
#include "framework/RoutineHelper.h"

BREW_REGISTER_COMPONENT(CameraPanner)
BREW_REGISTER_COMPONENT(CameraFollow)

using engine::Rect;
using engine::Vector2;
using engine::Vector3;

namespace {
const char* PositionName(CameraPanner::CameraPosition p) {
    switch (p) {
    case CameraPanner::CameraPosition::A: return "A";
    case CameraPanner::CameraPosition::B: return "B";
    case CameraPanner::CameraPosition::C: return "C";
    }
    return "?";
}
} // namespace

// ---- CameraPanner ----

void CameraPanner::VisitFields(engine::FieldVisitor& v) {
    v("cameraPositions", cameraPositions);
    v("curve", curve);
    v("currentCameraPosition", currentCameraPosition);
}

void CameraPanner::OnValueChanged() {
    // Looked up before the snap, which needs the camera to apply the marker's lens.
    cam = GetComponent<engine::Camera>();
    SnapToCameraPosition(currentCameraPosition);
}

// Gives the first entry for the position, as a pointer that holds only until the list changes.
const CameraPanner::CameraData* CameraPanner::Find(CameraPosition p) const {
    for (const auto& d : cameraPositions)
        if (d.cameraPosition == p) return &d;
    return nullptr;
}

void CameraPanner::SnapToCameraPosition(CameraPosition newPosition) {
    const CameraData* data = Find(newPosition);
    // Without an entry or marker nothing changes, not even the current position.
    if (!data || !data->cam) return;
    currentCameraPosition = newPosition;
    auto marker = data->cam->transform();
    transform()->SetPositionAndRotation(marker->position(), marker->rotation());
    if (!cam) return;
    // The rig's own projection decides which lens value is copied; the marker's projection mode is
    // not taken over.
    if (cam->orthographic())
        cam->SetOrthographicSize(data->cam->orthographicSize());
    else
        cam->SetFieldOfView(data->cam->fieldOfView());
}

void CameraPanner::LerpToCameraPosition(CameraPosition newPosition, std::function<void()> onComplete) {
    // The position is stored when a move starts, so a second request during that move lands here
    // and its onComplete runs at once, before the camera arrives.
    if (newPosition == currentCameraPosition) {
        if (onComplete) onComplete();
        return;
    }
    const CameraData* data = Find(newPosition);
    // Here and for an unset marker the request ends with a log entry, and onComplete is not
    // called.
    if (!data) {
        engine::Log::Error(std::string("CameraPosition missing camera! ") + PositionName(newPosition));
        return;
    }
    if (!data->cam) {
        engine::Log::Error(std::string("CameraPosition is not setup! ") + PositionName(newPosition));
        return;
    }
    // Two moves at once would both write the pose. The start values below are read after the stop,
    // so the new move begins where the old one left off.
    if (activeCameraLerp.valid()) RoutineHelper::StopRoutine(activeCameraLerp);
    currentCameraPosition = newPosition;
    const Vector3 startPos = transform()->position();
    const engine::Quaternion startRot = transform()->rotation();
    const float startFov = cam ? cam->fieldOfView() : 60;
    const float startOrtho = cam ? cam->orthographicSize() : 5;
    engine::Ref<CameraPanner> self(this);
    engine::Ref<engine::Camera> marker = data->cam;
    // The marker is read at each step, so a moving one is followed. With a field of view going
    // from 60 to 40, c = 0.5 gives 50.
    activeCameraLerp = RoutineHelper::Lerp(
        data->transitionDuration, curve,
        [self, marker, startPos, startRot, startFov, startOrtho](float v) {
            auto* p = self.Get();
            if (!p || !marker) return;
            float c = engine::Clamp01(v);
            auto mt = marker->transform();
            p->transform()->SetPosition(startPos + (mt->position() - startPos) * c);
            p->transform()->SetRotation(engine::QuatLerp(startRot, mt->rotation(), c));
            if (!p->cam) return;
            if (p->cam->orthographic())
                p->cam->SetOrthographicSize(startOrtho + (marker->orthographicSize() - startOrtho) * c);
            else
                p->cam->SetFieldOfView(startFov + (marker->fieldOfView() - startFov) * c);
        },
        [self, onComplete] {
            // Cleared before onComplete, which may start another move; clearing afterwards would
            // wipe that move's handle.
            if (auto* p = self.Get()) p->activeCameraLerp = {};
            if (onComplete) onComplete();
        });
}

// ---- LockedView ----

float LockedView::deltaTime() const {
    // Must choose the same clock as time(), since the fades add up steps while the countdown
    // compares times.
    return isFixedTime ? engine::Time::fixedDeltaTime() : engine::Time::deltaTime();
}

float LockedView::time() const { return isFixedTime ? engine::Time::fixedTime() : engine::Time::time(); }

void LockedView::LockViewOnTarget(engine::Ref<engine::Rigidbody2D> target, float ortho, float duration, float fadeIn,
                                  float fadeOut) {
    lockedTarget = std::move(target);
    isLockedToTarget = true;
    lockedOrtho = ortho;
    LockView(duration, fadeIn, fadeOut);
}

void LockedView::LockViewAtPos(Vector2 position, float ortho, float duration, float fadeIn, float fadeOut) {
    // The flag alone chooses the goal; an earlier target may stay stored but is not used.
    isLockedToTarget = false;
    lockedPosition = position;
    lockedOrtho = ortho;
    LockView(duration, fadeIn, fadeOut);
}

// The duration counts time at full weight, apart from the fades: a fade-in of 0.5, a duration of 2
// and a fade-out of 1 take about 3.5 seconds. A fade-in of zero or less starts at full weight.
void LockedView::LockView(float duration, float fadeIn, float fadeOut) {
    lockedDuration = duration;
    lockedFadeInDuration = fadeIn;
    lockedFadeOutDuration = fadeOut;
    isLocked = true;
    if (fadeIn > 0) {
        isLockedCounting = false;
        weight = 0;
    } else {
        StartLockedCountdown();
    }
}

void LockedView::StartLockedCountdown() {
    // UpdateWeight calls this at every step once the fade-in is complete; without the guard the
    // start time would keep moving and the lock would not expire.
    if (isLockedCounting) return;
    isLockedCounting = true;
    weight = 1;
    lockedStartTime = time();
}

void LockedView::UpdateWeight() {
    if (isLocked) {
        if (lockedFadeInDuration > 0) {
            // With steps of 0.02 and a fade-in of 0.5 the weight grows by 0.04, reaching 1 after
            // about 25 steps.
            weight += deltaTime() / lockedFadeInDuration;
            if (weight >= 1) StartLockedCountdown();
        }
    } else {
        // A negative fade-out has already dropped the weight to 0.
        weight = lockedFadeOutDuration > 0 ? weight - deltaTime() / lockedFadeOutDuration : 0;
    }
    weight = engine::Clamp01(weight);
    // A duration of zero or less does not run out, so such a lock is not ended here.
    if (isLockedCounting && lockedDuration > 0 && (time() - lockedStartTime) / lockedDuration >= 1) {
        // A negative fade-out ends the lock's pull in this very step; zero leaves the weight until
        // the next update sets it to 0.
        if (lockedFadeOutDuration < 0) weight = 0;
        isLocked = false;
        isLockedCounting = false;
    }
}

// Position and size come in by value, so the caller may pass the same variables as input and
// output, as FixedUpdate does.
void LockedView::GetBlendedPosAndOrtho(Vector2 pos, float ortho, Vector2& outPos, float& outOrtho) const {
    float a = curve.Evaluate(weight);
    Vector2 goal = lockedPosition;
    // Aims one step ahead along the target's velocity. If the target is gone, the stored position
    // serves as the goal.
    if (isLockedToTarget && lockedTarget) goal = lockedTarget->position() + lockedTarget->velocity() * deltaTime();
    outPos = pos + (goal - pos) * engine::Clamp01(a);
    outOrtho = engine::Lerp(ortho, lockedOrtho, engine::Clamp01(a));
}

// ---- CameraFollow ----

void CameraFollow::VisitFields(engine::FieldVisitor& v) {
    v("target", target);
    v("altTargets", altTargets);
    v("targetRadius", targetRadius);
    v("center", center);
    v("targetArea", targetArea);
    v("showGUI", showGUI);
    v("orthoDamp", orthoDamp);
    v("followDampX", followDampX);
    v("followDampY", followDampY);
    v("ceilingHeight", ceilingHeight);
    v("orthoLimits", orthoLimits);
    v("cam", cam);
    v("rb2d", rb2d);
}

// Width over height, each at least 1 so that a screen without size cannot cause a division by
// zero.
float CameraFollow::Aspect() {
    return static_cast<float>(std::max(1, engine::Screen::width())) /
           static_cast<float>(std::max(1, engine::Screen::height()));
}

void CameraFollow::Awake() {
    if (!cam) cam = GetComponent<engine::Camera>();
    if (!rb2d) rb2d = GetComponent<engine::Rigidbody2D>();
    // The limits and damping from the settings replace whatever the fields held, while a camera or
    // body already set is kept.
    const auto& s = GameSettings::CameraFocus();
    orthoLimits = Vector2(s.cameraMinOrtho, s.cameraMaxOrtho);
    followDampX = s.cameraDampX;
    followDampY = s.cameraDampY;
    orthoDamp = s.cameraDampOrtho;
}

Rect CameraFollow::GetFocusAreaRect() const {
    Vector2 t = target ? target->position() : Vector2(0.0f);
    float xMin = t.x - targetRadius, xMax = t.x + targetRadius;
    float yMin = t.y - targetRadius, yMax = t.y + targetRadius;
    // A view is twice its orthographic size high, and the focus may fill only the targetArea.y
    // share of it. A share of 0.5 and a largest size of 10 allow a height of 10.
    const float maxHeight = 2 * targetArea.y * orthoLimits.y;
    for (const auto& alt : altTargets) {
        if (!alt) continue;
        float h = alt->position().y;
        yMin = std::min(yMin, h);
        yMax = std::max(yMax, h);
        // The top is kept and the bottom gives way: with a limit of 10, a span from 0 to 14
        // becomes 4 to 14.
        if (yMax - yMin > maxHeight) yMin = yMax - maxHeight;
    }
    const float minHalf = orthoLimits.x * targetArea.y;
    // Grows upwards from the bottom edge, so the view does not aim below the smallest size. A
    // smallest size of 4 and a share of 0.5 need a height of 4.
    if ((yMax - yMin) / 2 < minHalf) yMax = yMin + 2 * minHalf;
    return Rect::MinMaxRect(xMin, yMin, xMax, yMax);
}

// Only the height and the horizontal centre of the focus count. The width is chosen so that the
// full area gets the screen's proportions: height 4, shares of 0.5 and an aspect of 2 give width
// 8, then a full area of 16 by 8.
Rect CameraFollow::ShapeFocusAreaToFitTargetArea(Rect focus) const {
    float width = focus.height * targetArea.x * Aspect() / targetArea.y;
    float cx = focus.center().x;
    return Rect(cx - width / 2, focus.y, width, focus.height);
}

// Enlarges the focus to the whole screen area of which it fills the given shares, so neither share
// may be zero. A centre of (0, 0) puts the focus in the middle. Positive x moves it right and
// positive y moves it down: with a full width of 16 and a focus of 8, x = 0.25 gives sx = 8, the
// right half.
Rect CameraFollow::GetFullScreenRectFromTargetArea(Vector2 area, Rect focus, Vector2 centre) {
    float W = focus.width, H = focus.height;
    float extraW = (1 - area.x) / area.x * W;
    float extraH = (1 - area.y) / area.y * H;
    float sx = (centre.x + 0.5f) * (extraW + W) - W / 2;
    float sy = (0.5f - centre.y) * (extraH + H) - H / 2;
    return Rect::MinMaxRect(focus.xMin() - sx, focus.yMin() - sy, focus.xMax() + extraW - sx,
                            focus.yMax() + extraH - sy);
}

Rect CameraFollow::GetTargetOnlyRect() const {
    Vector2 t = target ? target->position() : Vector2(0.0f);
    Vector2 corner = t - Vector2(5, 5) * Aspect();
    return Rect(corner.x, corner.y, 10, 10);
}

void CameraFollow::FixedUpdate() {
    if (!rb2d || !cam) return;
    Vector2 pos = rb2d->position();
    float ortho = cam->orthographicSize();
    if (target) {
        Rect focus = GetFocusAreaRect();
        Rect shaped = ShapeFocusAreaToFitTargetArea(focus);
        Rect area = GetFullScreenRectFromTargetArea(targetArea, shaped, center);
        // The area slides down or right without changing size, so the limits shift the view but do
        // not zoom it.
        if (area.yMax() > ceilingHeight) area.y -= area.yMax() - ceilingHeight;
        if (area.xMin() < 0) area.x = 0;
        currentScreenArea = area;
        // Damping is the share of the distance that remains after a step: 0.9 covers a tenth of
        // it, 0 goes straight there, and 1 stands still.
        pos.x = engine::Lerp(rb2d->position().x, area.center().x, engine::Clamp01(1 - followDampX));
        pos.y = engine::Lerp(rb2d->position().y, area.center().y, engine::Clamp01(1 - followDampY));
        ortho = engine::Lerp(cam->orthographicSize(), area.height / 2, engine::Clamp01(1 - orthoDamp));
        // Half the view's width at the eased size. The check is repeated here because the eased
        // position and size lag behind the limited area: at size 5 and aspect 2, x stays at 10 or
        // more.
        const float leftEdge = ortho * Aspect();
        if (pos.x < leftEdge) pos.x = leftEdge;
    } else {
        // Locks on a target are dropped along with it, while locks on a fixed position go on.
        lockedViews.erase(std::remove_if(lockedViews.begin(), lockedViews.end(),
                                         [](const std::shared_ptr<LockedView>& l) {
                                             return !l || l->isLockedToTarget;
                                         }),
                          lockedViews.end());
    }
    bool prune = false;
    // Each lock blends from the result of the one before, so a later one at full weight hides the
    // earlier ones. This comes after the ceiling and left edge limits, which therefore do not
    // bound a lock.
    for (auto& lock : lockedViews) {
        lock->UpdateWeight();
        if (!lock->isViewLocked()) {
            // Only noted here, since erasing would upset the loop over the same list.
            prune = true;
            continue;
        }
        lock->GetBlendedPosAndOrtho(pos, ortho, pos, ortho);
    }
    if (prune)
        lockedViews.erase(std::remove_if(lockedViews.begin(), lockedViews.end(),
                                         [](const std::shared_ptr<LockedView>& l) { return !l->isViewLocked(); }),
                          lockedViews.end());
    rb2d->MovePosition(pos);
    cam->SetOrthographicSize(ortho);
}

void CameraFollow::JumpTo(Vector2 pos, float ortho) {
    // The body has to move as well as the transform, because FixedUpdate eases from the body's
    // position and would otherwise start from the old place.
    if (rb2d) rb2d->SetPosition(pos);
    transform()->SetPosition(Vector3(pos.x, pos.y, -10));
    if (cam) cam->SetOrthographicSize(ortho);
}

void CameraFollow::LockViewOnTarget(float ortho, float duration, float fadeInDuration, float fadeOutDuration,
                                    int priority) {
    auto lock = std::make_shared<LockedView>();
    lock->priority = priority;
    lock->LockViewOnTarget(target, ortho, duration, fadeInDuration, fadeOutDuration);
    lockedViews.push_back(lock);
    // A higher priority goes later in the list and so has the last word; equal ones keep their
    // order, leaving the newest on top.
    std::stable_sort(lockedViews.begin(), lockedViews.end(),
                     [](const auto& a, const auto& b) { return a->priority < b->priority; });
    // A negative fade-in cuts to the view now, where zero waits for the next fixed step to apply
    // the full weight.
    if (fadeInDuration < 0 && target) JumpTo(target->position(), ortho);
}

void CameraFollow::LockViewAtPosition(Vector2 position, float ortho, float duration, float fadeInDuration,
                                      float fadeOutDuration, int priority) {
    auto lock = std::make_shared<LockedView>();
    lock->priority = priority;
    lock->LockViewAtPos(position, ortho, duration, fadeInDuration, fadeOutDuration);
    lockedViews.push_back(lock);
    if (fadeInDuration < 0) JumpTo(position, ortho);
}
