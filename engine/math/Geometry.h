#pragma once
// Simple shapes for hit tests and culling: screen rectangles, axis-aligned boxes,
// rays and planes.
#include "engine/math/MathTypes.h"

namespace engine {

// An axis-aligned rectangle from (x, y) spanning width by height.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float width_, float height_) : x(x_), y(y_), width(width_), height(height_) {}
    Rect(const Vector2& position, const Vector2& size) : Rect(position.x, position.y, size.x, size.y) {}
    static Rect MinMaxRect(float xMin, float yMin, float xMax, float yMax) {
        return {xMin, yMin, xMax - xMin, yMax - yMin};
    }
    bool operator==(const Rect&) const = default;
    // Saved as a record {"x", "y", "width", "height"}; a template so maths needs no serial code.
    template <typename Visitor> void VisitFields(Visitor& v) {
        v("x", x);
        v("y", y);
        v("width", width);
        v("height", height);
    }

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 position() const { return {x, y}; }
    Vector2 size() const { return {width, height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vector2 min() const { return {xMin(), yMin()}; }
    Vector2 max() const { return {xMax(), yMax()}; }

    // The min edges are inside and the max edges are not, so rectangles tiling a
    // grid never both claim a point on their shared edge.
    bool Contains(const Vector2& point) const;
    // Rectangles that only touch along an edge do not overlap.
    bool Overlaps(const Rect& other) const;
};

// A half-line from origin. The direction is normalised on construction.
struct Ray {
    Vector3 origin{0.0f};
    Vector3 direction{0.0f, 0.0f, 1.0f};

    Ray() = default;
    Ray(const Vector3& origin_, const Vector3& direction_);
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// An axis-aligned box. Contains and Intersects count the faces as inside.
struct Bounds {
    Vector3 center{0.0f};
    Vector3 extents{0.0f}; // half the size

    Bounds() = default;
    // Note: takes the full size, not the extents.
    Bounds(const Vector3& center_, const Vector3& size) : center(center_), extents(size * 0.5f) {}
    static Bounds FromMinMax(const Vector3& min, const Vector3& max);
    bool operator==(const Bounds&) const = default;

    Vector3 size() const { return extents * 2.0f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }

    void SetMinMax(const Vector3& min, const Vector3& max);
    // Grows the box just enough to hold the point (or box).
    void Encapsulate(const Vector3& point);
    void Encapsulate(const Bounds& other);
    // Grows the size (not the extents) by amount on every axis.
    void Expand(float amount);
    void Expand(const Vector3& amount);

    bool Contains(const Vector3& point) const;
    bool Intersects(const Bounds& other) const;
    // The nearest point inside the box; the point itself when it is inside.
    Vector3 ClosestPoint(const Vector3& point) const;
    float SqrDistance(const Vector3& point) const;
    // Distance along the ray to where it enters the box (0 when it starts inside).
    bool IntersectRay(const Ray& ray, float& distance) const;
};

// The points p with Dot(normal, p) + distance == 0. normal is unit length.
struct Plane {
    Vector3 normal{0.0f, 1.0f, 0.0f};
    float distance = 0.0f;

    Plane() = default;
    Plane(const Vector3& normal_, float distance_);
    Plane(const Vector3& normal_, const Vector3& point);
    // The normal is Normalized(Cross(b - a, c - a)): the side from which a, b, c
    // run clockwise in our left-handed world.
    Plane(const Vector3& a, const Vector3& b, const Vector3& c);

    // Signed: positive on the side the normal points to.
    float GetDistanceToPoint(const Vector3& point) const;
    // True only strictly on the positive side; a point on the plane counts as negative.
    bool GetSide(const Vector3& point) const;
    bool SameSide(const Vector3& a, const Vector3& b) const;
    Vector3 ClosestPointOnPlane(const Vector3& point) const;
    Plane Flipped() const { return {-normal, -distance}; }

    // enter is the distance along the ray to the plane. Returns false when the ray
    // is parallel (enter = 0) or the plane is behind it (enter is then negative).
    bool Raycast(const Ray& ray, float& enter) const;
};

} // namespace engine
