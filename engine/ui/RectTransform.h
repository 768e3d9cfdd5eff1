#pragma once
// A transform for the on-screen canvas: a rectangle placed by anchors (fractions
// of the parent's rectangle), a pivot (the point inside the rectangle that the
// position refers to) and a size delta (the size beyond the anchors' span).
// Positions live in the parent's local space, as for any transform; the
// anchored position is what stays fixed when the parent's rectangle changes.
#include <array>
#include <typeinfo>

#include "engine/core/Transform.h"
#include "engine/math/Geometry.h"

namespace engine {

class RectTransform : public Transform {
public:
    RectTransform();
    void VisitFields(FieldVisitor& visitor) override;

    // The transform as a rect transform, or nullptr; cheap for the common case.
    static RectTransform* Of(Transform* t) {
        if (!t) return nullptr;
        if (&typeid(*t) == &typeid(RectTransform)) return static_cast<RectTransform*>(t);
        return dynamic_cast<RectTransform*>(t);
    }
    static const RectTransform* Of(const Transform* t) { return Of(const_cast<Transform*>(t)); }

    const Vector2& anchorMin() const { return aMin; }
    const Vector2& anchorMax() const { return aMax; }
    const Vector2& pivot() const { return pivotPoint; }
    const Vector2& sizeDelta() const { return size; }
    Vector2 anchoredPosition() const;
    Vector3 anchoredPosition3D() const;
    // The lower-left and upper-right corners relative to the lower-left and
    // upper-right anchors.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;

    // Each setter keeps the anchored position (and, for the anchors and pivot,
    // the size delta), as editing one value in a designer tool does.
    void SetAnchorMin(const Vector2& v);
    void SetAnchorMax(const Vector2& v);
    void SetPivot(const Vector2& v);
    void SetSizeDelta(const Vector2& v);
    void SetAnchoredPosition(const Vector2& v);
    void SetAnchoredPosition3D(const Vector3& v);
    void SetOffsetMin(const Vector2& v);
    void SetOffsetMax(const Vector2& v);

    enum class Axis { Horizontal, Vertical };
    // Sets the size along one axis so the rectangle is that wide (or high),
    // whatever the anchors span.
    void SetSizeWithCurrentAnchors(Axis axis, float value);

    // The rectangle in local space: its origin is the pivot.
    Rect rect() const;
    // The parent's rectangle that the anchors refer to (the canvas for a root).
    Rect parentRect() const;
    // Corners in world space: bottom-left, top-left, top-right, bottom-right.
    std::array<Vector3, 4> GetWorldCorners() const;
    std::array<Vector3, 4> GetLocalCorners() const;

    // Puts the local position where the anchored position says, for the
    // parent's current rectangle. The canvas layout pass calls it each frame.
    void ApplyLayout();
    // Sets the rectangle of a root without a rect-transform parent (the canvas does).
    void SetRootRect(const Vector2& rootSize);
    // Back to a rectangle from its own size delta (a world-space canvas).
    void ClearRootRect();

    // Bumped whenever the rectangle's size or placement settings change.
    std::uint64_t layoutVersion() const { return version; }

protected:
    void OnParentChanged() override;

private:
    Vector2 AnchorReference(const Rect& parent) const;
    void Reapply(const Vector2& keepAnchored);

    Vector2 aMin{0.5f}, aMax{0.5f}, pivotPoint{0.5f}, size{100.0f};
    Rect solvedParent{0, 0, 0, 0};
    bool hasRootSize = false;
    Vector2 rootSize{0.0f};
    std::uint64_t version = 1;
    // Rectangles depend on every ancestor's settings; any size change anywhere
    // starts a new epoch and cached rectangles from older ones are recomputed.
    mutable Rect cachedRect;
    mutable std::uint64_t cachedEpoch = 0;
    void SizeChanged();
    // The field list hands out addresses that copies and templates may write
    // through after VisitFields has returned; the anchored position therefore
    // has a stored stand-in, taken up on the next read or layout.
    Vector2 anchoredField{0.0f}, anchoredSeen{0.0f};
    Vector2 seenMin{0.0f}, seenMax{0.0f}, seenPivot{0.0f}, seenSize{0.0f};
    bool fieldsVisited = false;
    void TakeVisitedFields() const;
};

} // namespace engine
