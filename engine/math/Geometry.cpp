/*
 * Answers containment, overlap, distance and ray queries for rectangles, boxes and planes. Boxes
 * are stored as center and extents, but merging and testing work on their min and max corners,
 * with SetMinMax converting back. Plane queries build on one signed distance, which is a true
 * distance only while the normal has unit length. Ray hits are likewise measured in units of the
 * ray's direction, which the Ray constructor normalises.
 */
#include "engine/math/Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/math/Mathf.h"
#include "engine/math/Quat.h"

namespace engine {

bool Rect::Contains(const Vector2& p) const {
    return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax();
}

bool Rect::Overlaps(const Rect& o) const {
    // A zero-size rectangle strictly inside another still overlaps it, although Contains accepts
    // no point in it.
    return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
}

Ray::Ray(const Vector3& origin_, const Vector3& direction_) : origin(origin_), direction(Normalized(direction_)) {}

Bounds Bounds::FromMinMax(const Vector3& min, const Vector3& max) {
    Bounds b;
    b.SetMinMax(min, max);
    return b;
}

void Bounds::SetMinMax(const Vector3& mn, const Vector3& mx) {
    // The corners are not sorted: if mn exceeds mx on some axis, that extent turns negative and
    // Contains rejects every point.
    extents = (mx - mn) * 0.5f;
    center = mn + extents;
}

// A default box is a point at the origin, so growing one to hold (5, 5, 5) spans 0 to 5. To bound
// a set of points, start from a box at the first of them.
void Bounds::Encapsulate(const Vector3& point) { SetMinMax(glm::min(min(), point), glm::max(max(), point)); }

void Bounds::Encapsulate(const Bounds& other) {
    SetMinMax(glm::min(min(), other.min()), glm::max(max(), other.max()));
}

// Extents are half the size, so Expand(2) moves each face out by 1.
void Bounds::Expand(float amount) { extents += Vector3(amount * 0.5f); }
void Bounds::Expand(const Vector3& amount) { extents += amount * 0.5f; }

bool Bounds::Contains(const Vector3& p) const {
    Vector3 mn = min(), mx = max();
    return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y && p.z >= mn.z && p.z <= mx.z;
}

bool Bounds::Intersects(const Bounds& o) const {
    Vector3 mn = min(), mx = max(), omn = o.min(), omx = o.max();
    return mn.x <= omx.x && mx.x >= omn.x && mn.y <= omx.y && mx.y >= omn.y && mn.z <= omx.z && mx.z >= omn.z;
}

Vector3 Bounds::ClosestPoint(const Vector3& point) const { return glm::clamp(point, min(), max()); }

float Bounds::SqrDistance(const Vector3& point) const { return SqrMagnitude(point - ClosestPoint(point)); }

bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
    // Slab test: the ray is inside the box where it is inside all three slabs at once.
    float tMin = 0.0f;
    float tMax = std::numeric_limits<float>::infinity();
    Vector3 mn = min(), mx = max();
    for (int axis = 0; axis < 3; ++axis) {
        float o = ray.origin[axis], d = ray.direction[axis];
        // A ray parallel to this slab never crosses its faces, and dividing by so small a
        // component could give infinities or NaN. It only has to start between the faces, and then
        // this axis sets no limit.
        if (std::abs(d) < 1e-12f) {
            if (o < mn[axis] || o > mx[axis]) {
                distance = 0.0f;
                return false;
            }
            continue;
        }
        float t1 = (mn[axis] - o) / d, t2 = (mx[axis] - o) / d;
        // A ray heading down the axis meets the max face first. For a slab from 1 to 3, origin 5
        // and direction -1, the crossings come out as 4 and 2 and are swapped.
        if (t1 > t2) std::swap(t1, t2);
        tMin = std::max(tMin, t1);
        tMax = std::min(tMax, t2);
        // The latest entry has passed the earliest exit, so no point lies in all the slabs. A box
        // wholly behind the origin also ends here, since its exit is negative while tMin starts at
        // 0.
        if (tMin > tMax) {
            distance = 0.0f;
            return false;
        }
    }
    distance = tMin;
    return true;
}

Plane::Plane(const Vector3& normal_, float distance_) : normal(Normalized(normal_)), distance(distance_) {}

// The distance uses the normalised member, which is ready because normal is declared before
// distance. Normal (0, 2, 0) through (0, 3, 0) gives (0, 1, 0) and distance -3.
Plane::Plane(const Vector3& normal_, const Vector3& point)
    : normal(Normalized(normal_)), distance(-Dot(normal, point)) {}

Plane::Plane(const Vector3& a, const Vector3& b, const Vector3& c)
    : normal(Normalized(Cross(b - a, c - a))), distance(-Dot(normal, a)) {}

float Plane::GetDistanceToPoint(const Vector3& point) const { return Dot(normal, point) + distance; }

bool Plane::GetSide(const Vector3& point) const { return GetDistanceToPoint(point) > 0.0f; }

bool Plane::SameSide(const Vector3& a, const Vector3& b) const { return GetSide(a) == GetSide(b); }

Vector3 Plane::ClosestPointOnPlane(const Vector3& point) const {
    return point - normal * GetDistanceToPoint(point);
}

bool Plane::Raycast(const Ray& ray, float& enter) const {
    float along = Dot(ray.direction, normal);
    if (Approximately(along, 0.0f)) {
        enter = 0.0f;
        return false;
    }
    // From height 4 straight down onto the plane y = 0, along is -1 and enter is 4. A ray starting
    // on the plane gets enter 0 and counts as a miss.
    enter = -GetDistanceToPoint(ray.origin) / along;
    return enter > 0.0f;
}

} // namespace engine
