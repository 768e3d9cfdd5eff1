/*
 * Moves the content of a scroll view by drags, coasting and spring-back. A drag records where the
 * finger and the content started, and later moves place the content from that start, not from the
 * last step. LateUpdate measures the content's speed while a drag lasts and spends it once the
 * drag ends. Drags and coasting take their limits from CalculateOffset, which compares the
 * content's bounds with the view's, both in the viewport's local space. Listeners hear of a move
 * through onValueChanged after the content has its new place.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/serial/Field.h"

namespace engine {
namespace {

// How far the content follows a finger that pulls it past an end: less and
// less, never more than the view's size.
float RubberDelta(float overStretching, float viewSize) {
    // The next line divides by the view's size, so a view not laid out yet gives no stretch.
    if (viewSize <= 0) return 0;
    // A pull of 100 past the end of a 200 view gives 1 - 1 / 1.275 = 0.216, so the content follows
    // by about 43. The sign of the pull is kept.
    return (1.0f - 1.0f / (std::abs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize *
           (overStretching < 0 ? -1.0f : 1.0f);
}

// Critically damped spring: velocity is read and written back, so the caller must hand in the same
// value on the next frame for the motion to stay smooth. The fraction in exp approximates e^-x
// without a call to std::exp.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // Keeps an elasticity of 0 from dividing by zero; the spring then closes almost at once.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * exp;
    float out = target + (change + temp) * exp;
    // True when the step has passed the target, from either side. The value then lands on the
    // target with no velocity left, so the spring does not swing back and forth.
    if ((target - current > 0.0f) == (out > target)) {
        out = target;
        velocity = dt > 0 ? (out - target) / dt : 0;
    }
    return out;
}

} // namespace

// With no viewport set, the scroll view's own rectangle is the visible area.
RectTransform* ScrollRect::View() const {
    if (auto* v = viewport.Get()) return v;
    return RectTransform::Of(owner()->transformPtr());
}

Rect ScrollRect::viewBounds() const {
    RectTransform* v = View();
    return v ? v->rect() : Rect{};
}

// The content's world corners are brought into the view's space and boxed there, so its scale and
// rotation count. Without content or a view the answer is an empty rectangle.
Rect ScrollRect::contentBounds() const {
    RectTransform* c = content.Get();
    RectTransform* v = View();
    if (!c || !v) return {};
    auto corners = c->GetWorldCorners();
    Vector2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (auto& w : corners) {
        Vector2 p(v->InverseTransformPoint(w));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // Content smaller than the view behaves as if it filled the view, aligned by its pivot.
    Vector2 size = hi - lo, viewSize = viewBounds().size();
    Vector2 centre = (lo + hi) * 0.5f;
    for (int a = 0; a < 2; ++a) {
        float excess = viewSize[a] - size[a];
        if (excess > 0) {
            // Shifts the centre by the share of the gap that the pivot asks for. With pivot 1,
            // content at 200..300 in a view of 0..300 becomes 0..300: the top edge stays and the
            // box grows downward.
            centre[a] -= excess * (c->pivot()[a] - 0.5f);
            size[a] = viewSize[a];
        }
    }
    return Rect(centre - size * 0.5f, size);
}

// How far the content, once moved by delta, must still move to leave no gap at an end; zero when
// it covers the view. For a view of 0..100 and content at -50..150, a delta of 70 puts the left
// edge at 20, so the offset is -20. An axis that does not scroll gets no correction.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset(0.0f);
    if (movementType == MovementType::Unrestricted) return offset;
    Rect cb = contentBounds(), vb = viewBounds();
    Vector2 min = cb.min() + delta, max = cb.max() + delta;
    if (horizontal) {
        if (min.x > vb.xMin())
            offset.x = vb.xMin() - min.x;
        else if (max.x < vb.xMax())
            offset.x = vb.xMax() - max.x;
    }
    if (vertical) {
        if (max.y < vb.yMax())
            offset.y = vb.yMax() - max.y;
        else if (min.y > vb.yMin())
            offset.y = vb.yMin() - min.y;
    }
    return offset;
}

// Common way for drags and LateUpdate to move the content: an axis that does not scroll keeps its
// place, and onValueChanged fires only when the position really changes.
void ScrollRect::SetContentAnchoredPosition(Vector2 p) {
    RectTransform* c = content.Get();
    if (!c) return;
    Vector2 now = c->anchoredPosition();
    if (!horizontal) p.x = now.x;
    if (!vertical) p.y = now.y;
    if (p != now) {
        c->SetAnchoredPosition(p);
        onValueChanged.Invoke(normalizedPosition());
    }
}

// Stops coasting content under the finger even if no drag follows.
void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
    if (e.button == 0) speed = Vector2(0.0f);
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (e.button != 0 || !isActiveAndEnabled() || !content) return;
    // Brings layout up to date first, since the start point below is measured in the view's
    // rectangle.
    Canvas::ForceUpdateCanvases();
    pointerStartLocal = Vector2(0.0f);
    // From where the finger went down, so the content stays under it once the
    // drag threshold is passed.
    RectTransformUtility::ScreenPointToLocalPointInRectangle(View(), e.pressPosition, e.pressEventCamera.Get(),
                                                             pointerStartLocal);
    // OnDrag adds the finger's whole travel to this start, so rounding or a clamped step does not
    // add up over a long drag.
    contentStart = content->anchoredPosition();
    dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging || e.button != 0 || !isActiveAndEnabled() || !content) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(View(), e.position, e.pressEventCamera.Get(),
                                                                  local))
        return;
    Vector2 position = contentStart + (local - pointerStartLocal);
    // CalculateOffset measures from where the content is now, so the wanted position is turned
    // into a step from there.
    Vector2 offset = CalculateOffset(position - content->anchoredPosition());
    // This puts the content exactly at the end it was pulled past. Clamped movement stops there;
    // Elastic then gives part of the pull back, so an offset of -100 in a 200 view leaves the
    // content about 43 past the end.
    position += offset;
    if (movementType == MovementType::Elastic) {
        Vector2 viewSize = viewBounds().size();
        if (offset.x != 0) position.x -= RubberDelta(offset.x, viewSize.x);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, viewSize.y);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
    // The speed is kept, so LateUpdate can coast with it from the next time it runs.
    if (e.button == 0) dragging = false;
}

void ScrollRect::OnDisable() {
    dragging = false;
    speed = Vector2(0.0f);
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.Get();
    if (!c) return;
    // Unscaled time keeps scrolling alive while the game's time is stopped.
    float dt = Time::unscaledDeltaTime();
    Vector2 offset = CalculateOffset(Vector2(0.0f));
    if (!dragging && (offset != Vector2(0.0f) || speed != Vector2(0.0f)) && dt > 0) {
        Vector2 position = c->anchoredPosition();
        for (int a = 0; a < 2; ++a) {
            // Past an end the spring takes over this axis, starting from the speed the content
            // already has; the other axis may still coast.
            if (movementType == MovementType::Elastic && offset[a] != 0) {
                float v = speed[a];
                position[a] = SmoothDamp(c->anchoredPosition()[a], c->anchoredPosition()[a] + offset[a], v,
                                         elasticity, dt);
                // Speeds under one unit per second become zero, or the exponential decay would
                // keep the content creeping.
                if (std::abs(v) < 1) v = 0;
                speed[a] = v;
            } else if (inertia) {
                // Raising the rate to dt makes the slowdown independent of the frame rate: at
                // 0.135, a speed of 1000 is 135 after one second, however many frames that took.
                speed[a] *= std::pow(decelerationRate, dt);
                if (std::abs(speed[a]) < 1) speed[a] = 0;
                position[a] += speed[a] * dt;
            } else {
                speed[a] = 0;
            }
        }
        // Coasting may have stepped past an end in this frame, so the step is cut back before it
        // shows.
        if (movementType == MovementType::Clamped)
            position += CalculateOffset(position - c->anchoredPosition());
        SetContentAnchoredPosition(position);
    }
    // Follows the drag's speed gradually, so one uneven frame does not decide the throw: at dt
    // 0.02 it moves a fifth of the way to the newest measure. A first frame has no earlier
    // position to compare with.
    if (dragging && inertia && dt > 0 && hasPrev) {
        Vector2 newVelocity = (c->anchoredPosition() - prevPosition) / dt;
        speed = speed + (newVelocity - speed) * std::min(1.0f, dt * 10.0f);
    }
    // Recorded when no drag is running too, so the first frame of a drag measures from the frame
    // before it.
    prevPosition = c->anchoredPosition();
    hasPrev = true;
}

float ScrollRect::horizontalNormalizedPosition() const {
    Rect cb = contentBounds(), vb = viewBounds();
    // Content that does not overflow has no range to divide by, so the answer is one end or the
    // other.
    if (cb.width <= vb.width + 0.001f) return vb.xMin() > cb.xMin() ? 1.0f : 0.0f;
    // For content 500 wide in a view of 200, with its left edge 150 left of the view's, this is
    // 150 / 300 = 0.5.
    return (vb.xMin() - cb.xMin()) / (cb.width - vb.width);
}

float ScrollRect::verticalNormalizedPosition() const {
    Rect cb = contentBounds(), vb = viewBounds();
    if (cb.height <= vb.height + 0.001f) return vb.yMin() > cb.yMin() ? 1.0f : 0.0f;
    return (vb.yMin() - cb.yMin()) / (cb.height - vb.height);
}

// The axes are set one after the other, so listeners may be called twice, the first time with the
// old y.
void ScrollRect::SetNormalizedPosition(Vector2 value) {
    SetNormalizedAxis(value.x, 0);
    SetNormalizedAxis(value.y, 1);
}

// The value is not limited to 0..1; one outside places the content past an end. The speed is left
// alone, so coasting content goes on from the new place.
void ScrollRect::SetNormalizedAxis(float value, int axis) {
    RectTransform* c = content.Get();
    if (!c) return;
    // Content changed earlier in this frame must have its new size before the hidden length is
    // measured.
    Canvas::ForceUpdateCanvases();
    Rect cb = contentBounds(), vb = viewBounds();
    float hidden = cb.size()[axis] - vb.size()[axis];
    // With 300 hidden and a value of 0.5, the content's low edge belongs 150 below the view's.
    float wantedMin = vb.min()[axis] - value * hidden;
    float delta = wantedMin - cb.min()[axis];
    if (std::abs(delta) < 0.01f) return;
    Vector2 p = c->anchoredPosition();
    p[axis] += delta;
    c->SetAnchoredPosition(p); // code moves the content on either axis, scrollable or not
    onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::VisitFields(FieldVisitor& v) {
    v("content", content);
    v("horizontal", horizontal);
    v("vertical", vertical);
    v("movementType", movementType);
    v("elasticity", elasticity);
    v("inertia", inertia);
    v("decelerationRate", decelerationRate);
    v("viewport", viewport);
}

} // namespace engine
