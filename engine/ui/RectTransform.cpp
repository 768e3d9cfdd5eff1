/*
 * Converts anchors, pivot and size delta into a local position and a cached rectangle. The
 * anchored position is not stored as such: it is the local position measured from a reference
 * point inside solvedParent, the parent rectangle last used for placing. A change therefore reads
 * the anchored position first, alters its field, calls SizeChanged to outdate cached rectangles,
 * then lets Reapply move the transform. Values written through the addresses VisitFields hands out
 * are noticed by comparison with the seen copies, on the next read or layout.
 */
#include "engine/ui/RectTransform.h"
#include "engine/serial/Field.h"

namespace engine {

namespace {
// Starts above the initial cachedEpoch of 0, so a new transform computes its rectangle on first
// use.
std::uint64_t gEpoch = 1;
} // namespace

RectTransform::RectTransform() = default;

void RectTransform::SizeChanged() {
    ++version;
    ++gEpoch;
}

void RectTransform::OnParentChanged() {
    SizeChanged();
}

// Without a rect-transform parent the result is empty, so the anchors add nothing and the size
// delta alone gives the size.
Rect RectTransform::parentRect() const {
    if (auto* p = RectTransform::Of(parentPtr())) return p->rect();
    return Rect(0, 0, 0, 0);
}

// The pivot picks a point between the two anchors. For a parent from -100 to 100 with anchors 0
// and 1 and pivot 0.5, lo is -100, hi is 100 and the reference is 0; with both anchors at 1 it is
// 100.
Vector2 RectTransform::AnchorReference(const Rect& parent) const {
    Vector2 lo = parent.min() + parent.size() * aMin;
    Vector2 hi = parent.min() + parent.size() * aMax;
    return lo + (hi - lo) * pivotPoint;
}

void RectTransform::TakeVisitedFields() const {
    if (!fieldsVisited) return;
    auto* self = const_cast<RectTransform*>(this);
    // With the flag down, Reapply leaves the seen copies and anchoredField alone.
    self->fieldsVisited = false; // while the changes are taken up
    bool placement = aMin != seenMin || aMax != seenMax || pivotPoint != seenPivot || size != seenSize;
    if (placement) {
        self->seenMin = aMin;
        self->seenMax = aMax;
        self->seenPivot = pivotPoint;
        self->seenSize = size;
        self->SizeChanged();
    }
    if (placement || anchoredField != anchoredSeen) {
        // An anchored position nobody wrote through the list is the one the
        // transform has now: a move made since the visit must not be undone.
        const Vector2 keep = anchoredField != anchoredSeen
                                 ? anchoredField
                                 : Vector2(localPosition()) - AnchorReference(solvedParent);
        // Marks the written value as taken up; otherwise the next read would apply it again over a
        // later move.
        self->anchoredSeen = anchoredField;
        self->Reapply(keep);
    }
    self->fieldsVisited = true; // writes may still follow until the next layout pass
}

Rect RectTransform::rect() const {
    // Must precede the cache test, since a written size advances the epoch.
    TakeVisitedFields();
    if (cachedEpoch == gEpoch) return cachedRect;
    Vector2 s;
    if (hasRootSize) {
        s = rootSize;
    } else {
        Rect p = parentRect();
        // A parent 200 wide, anchors 0 and 1 and a size delta of -20 give a width of 180; with
        // pivot 0.5 the rectangle starts at -90.
        s = p.size() * (aMax - aMin) + size;
    }
    cachedRect = Rect(-pivotPoint * s, s);
    // Read after parentRect(), which may itself advance the epoch by taking up a parent's written
    // fields.
    cachedEpoch = gEpoch;
    return cachedRect;
}

Vector2 RectTransform::anchoredPosition() const {
    TakeVisitedFields();
    // Measured from solvedParent, not the parent's current rectangle, so a resized parent leaves
    // the answer unchanged until the layout moves this transform.
    return Vector2(localPosition()) - AnchorReference(solvedParent);
}
Vector3 RectTransform::anchoredPosition3D() const {
    Vector2 a = anchoredPosition();
    return {a.x, a.y, localPosition().z};
}

Vector2 RectTransform::offsetMin() const {
    return anchoredPosition() - size * pivotPoint;
}
Vector2 RectTransform::offsetMax() const {
    return anchoredPosition() + size * (Vector2(1.0f) - pivotPoint);
}

// Adopts the parent's current rectangle and places the transform in it, keeping z. A root with a
// set size uses an empty rectangle, which makes its anchored and local positions equal.
void RectTransform::Reapply(const Vector2& keepAnchored) {
    solvedParent = hasRootSize ? Rect(0, 0, 0, 0) : parentRect();
    Vector2 p = AnchorReference(solvedParent) + keepAnchored;
    Vector3 lp = localPosition();
    ++version;
    if (lp.x != p.x || lp.y != p.y) SetLocalPosition({p.x, p.y, lp.z});
    if (fieldsVisited) {
        // A setter has the last word over values a copy wrote through the field
        // list earlier: those were taken up before it ran.
        seenMin = aMin;
        seenMax = aMax;
        seenPivot = pivotPoint;
        seenSize = size;
        anchoredField = anchoredSeen = keepAnchored;
    }
}

void RectTransform::SetAnchorMin(const Vector2& v) {
    // Read before the anchor changes, because the reference point depends on it; the other setters
    // keep the same order.
    Vector2 a = anchoredPosition();
    aMin = v;
    SizeChanged();
    Reapply(a);
}
void RectTransform::SetAnchorMax(const Vector2& v) {
    Vector2 a = anchoredPosition();
    aMax = v;
    SizeChanged();
    Reapply(a);
}
void RectTransform::SetPivot(const Vector2& v) {
    Vector2 a = anchoredPosition();
    pivotPoint = v;
    SizeChanged();
    Reapply(a);
}
void RectTransform::SetSizeDelta(const Vector2& v) {
    Vector2 a = anchoredPosition();
    size = v;
    SizeChanged();
    Reapply(a);
}
void RectTransform::SetAnchoredPosition(const Vector2& v) {
    // Reapply records the current fields as seen, so a written size not taken up first would never
    // reach SizeChanged.
    TakeVisitedFields();
    Reapply(v);
}
void RectTransform::SetAnchoredPosition3D(const Vector3& v) {
    TakeVisitedFields();
    Reapply({v.x, v.y});
    Vector3 lp = localPosition();
    if (lp.z != v.z) SetLocalPosition({lp.x, lp.y, v.z});
}

// Keeps the upper-right corner in place. With offsets -40 and 60 and pivot 0.5, setting -20 gives
// size 80 and anchored position 20, and the upper offset is still 60.
void RectTransform::SetOffsetMin(const Vector2& v) {
    Vector2 max = offsetMax();
    size = max - v;
    SizeChanged();
    Reapply(v + size * pivotPoint);
}
void RectTransform::SetOffsetMax(const Vector2& v) {
    Vector2 min = offsetMin();
    size = v - min;
    SizeChanged();
    Reapply(min + size * pivotPoint);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float value) {
    Rect p = parentRect();
    Vector2 s = size;
    int i = axis == Axis::Horizontal ? 0 : 1;
    // Subtracts the anchors' span: for a parent 200 wide, anchors 0.25 and 0.75 and a value of
    // 150, the size delta becomes 50.
    s[i] = value - p.size()[i] * (aMax[i] - aMin[i]);
    SetSizeDelta(s);
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
    Rect r = rect();
    return {Vector3(r.xMin(), r.yMin(), 0), Vector3(r.xMin(), r.yMax(), 0), Vector3(r.xMax(), r.yMax(), 0),
            Vector3(r.xMax(), r.yMin(), 0)};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    auto c = GetLocalCorners();
    const Matrix4x4& m = localToWorldMatrix();
    for (auto& v : c)
        v = Vector3(m * Vector4(v, 1.0f));
    return c;
}

void RectTransform::ApplyLayout() {
    if (fieldsVisited) {
        TakeVisitedFields();
        // Ends the visit: later writes through the old addresses are no longer looked for.
        fieldsVisited = false;
    }
    if (hasRootSize) return;
    Rect now = parentRect();
    if (now == solvedParent) return;
    // The argument is worked out against the old solvedParent before Reapply replaces it. A child
    // anchored at 1 with anchored position -10 sits at 90 in a parent reaching to 100, and moves
    // to 140 when that edge goes to 150.
    Reapply(anchoredPosition());
}

void RectTransform::ClearRootRect() {
    if (!hasRootSize) return;
    hasRootSize = false;
    SizeChanged();
}

void RectTransform::SetRootRect(const Vector2& s) {
    // An unchanged size must return here, or repeated calls would outdate the cached rectangles of
    // all transforms.
    if (hasRootSize && rootSize == s) return;
    hasRootSize = true;
    rootSize = s;
    SizeChanged();
}

void RectTransform::VisitFields(FieldVisitor& v) {
    // The anchored position lives in the local position; the visitor gets a
    // stored copy, and what it writes there is taken up afterwards.
    if (fieldsVisited) {
        // Takes up writes from an earlier visit before the copies below overwrite the evidence of
        // them.
        TakeVisitedFields();
        fieldsVisited = false;
    }
    anchoredField = anchoredSeen = anchoredPosition();
    seenMin = aMin;
    seenMax = aMax;
    seenPivot = pivotPoint;
    seenSize = size;
    fieldsVisited = true;
    v("anchorMin", aMin);
    v("anchorMax", aMax);
    v("anchoredPosition", anchoredField);
    v("sizeDelta", size);
    v("pivot", pivotPoint);
    TakeVisitedFields();
}

} // namespace engine
