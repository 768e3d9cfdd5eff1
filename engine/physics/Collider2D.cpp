/*
 * Reduces 2D collider outlines to pieces Box2D accepts: circles, and convex polygons within its
 * corner limit. Setters store a value and flag the change; BuildShapes fills its output with
 * scaled pieces or an error text. Boxes and convex paths go straight to AddConvex, other paths
 * through Triangulate first. Queries read the state that the physics world keeps for each
 * collider.
 */
#include "engine/physics/Collider2D.h"
#include "engine/serial/Field.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/internal/Physics2DWorld.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

using detail::Physics2DWorld;
using detail::Shape2DBuild;

namespace {

bool Finite2(const Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
// Twice the signed area of triangle o, a, b: positive for a left turn, negative for a right turn,
// zero when the points are in line.
float Cross(const Vector2& o, const Vector2& a, const Vector2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Convex hull (counter-clockwise) of the points, with near-duplicates merged
// the way Box2D merges them.
std::vector<Vector2> Hull(std::vector<Vector2> pts) {
    // The chain building below depends on this order, by x and then by y.
    std::sort(pts.begin(), pts.end(), [](const Vector2& a, const Vector2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<Vector2> unique;
    for (const Vector2& p : pts)
        if (std::none_of(unique.begin(), unique.end(), [&](const Vector2& q) { return glm::length(p - q) < 0.005f; }))
            unique.push_back(p);
    // An empty result tells AddConvex that there is no polygon to add.
    if (unique.size() < 3) return {};
    std::vector<Vector2> hull(2 * unique.size());
    size_t k = 0;
    // Builds the lower chain from left to right. Points that would make a right turn or lie on a
    // straight edge are popped, so only true corners stay.
    for (size_t i = 0; i < unique.size(); ++i) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], unique[i]) <= 0) --k;
        hull[k++] = unique[i];
    }
    // Builds the upper chain from right to left. t keeps the popping from eating into the finished
    // lower chain.
    for (size_t i = unique.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && Cross(hull[k - 2], hull[k - 1], unique[i - 1]) <= 0) --k;
        hull[k++] = unique[i - 1];
    }
    // The upper chain ends on the starting point again, so that repeat is dropped.
    hull.resize(k - 1);
    return hull;
}

// Shoelace formula: positive for counter-clockwise outlines, negative for clockwise ones.
// Triangulate relies on the sign.
float Area(const std::vector<Vector2>& poly) {
    float a = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Vector2& p = poly[i];
        const Vector2& q = poly[(i + 1) % poly.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a * 0.5f;
}

// Adds the piece when Box2D can take it: at least a sliver of area, at most
// eight corners (larger convex outlines are fanned into several pieces).
void AddConvex(const std::vector<Vector2>& pts, Shape2DBuild& out) {
    std::vector<Vector2> hull = Hull(pts);
    // Hull returns counter-clockwise points, so the area needs no absolute value here.
    if (hull.size() < 3 || Area(hull) < 1e-5f) return;
    if (hull.size() <= static_cast<size_t>(b2_maxPolygonVertices)) {
        out.pieces.push_back({false, Vector2(0.0f), 0.0f, hull});
        return;
    }
    // Each fan starts at hull[0] and repeats the last corner of the one before, so neighbours
    // share an edge. With a limit of eight, twelve corners give 0, 1 to 7 and then 0, 7 to 11.
    for (size_t start = 1; start + 1 < hull.size(); start += b2_maxPolygonVertices - 2) {
        std::vector<Vector2> fan{hull[0]};
        for (size_t i = start; i < hull.size() && fan.size() < static_cast<size_t>(b2_maxPolygonVertices); ++i)
            fan.push_back(hull[i]);
        if (fan.size() >= 3 && Area(fan) >= 1e-5f) out.pieces.push_back({false, Vector2(0.0f), 0.0f, fan});
    }
}

// Checks that the outline turns one way throughout, in either winding. Corners that are nearly
// straight have no say, so an outline with no turns at all passes and AddConvex drops it for lack
// of area.
bool IsConvex(const std::vector<Vector2>& poly) {
    float sign = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        float c = Cross(poly[i], poly[(i + 1) % poly.size()], poly[(i + 2) % poly.size()]);
        if (std::fabs(c) < 1e-9f) continue;
        if (sign == 0) sign = c;
        else if ((c > 0) != (sign > 0)) return false;
    }
    return true;
}

// Ear clipping of a simple outline into triangles.
void Triangulate(std::vector<Vector2> poly, Shape2DBuild& out) {
    // The ear tests below take a positive cross product as a convex corner, which holds only for
    // counter-clockwise order.
    if (Area(poly) < 0) std::reverse(poly.begin(), poly.end());
    std::vector<size_t> idx(poly.size());
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
    size_t guard = 0;
    // Each pass clips one corner or ends the loop. An outline of six corners gives at most four
    // triangles.
    while (idx.size() > 3 && guard++ < poly.size() * poly.size()) {
        bool clipped = false;
        for (size_t i = 0; i < idx.size(); ++i) {
            const Vector2& a = poly[idx[(i + idx.size() - 1) % idx.size()]];
            const Vector2& b = poly[idx[i]];
            const Vector2& c = poly[idx[(i + 1) % idx.size()]];
            // A reflex or straight corner cannot be an ear.
            if (Cross(a, b, c) <= 0) continue;
            bool inside = false;
            for (size_t j : idx) {
                const Vector2& p = poly[j];
                // Compared by address, so another corner at the same coordinates is still tested.
                if (&p == &a || &p == &b || &p == &c) continue;
                // Points on an edge count as inside and block the ear.
                if (Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0) {
                    inside = true;
                    break;
                }
            }
            if (inside) continue;
            // AddConvex may drop a sliver, but its corner is removed all the same so that clipping
            // goes on.
            AddConvex({a, b, c}, out);
            idx.erase(idx.begin() + static_cast<long>(i));
            clipped = true;
            // The indices have shifted after the erase, so the search starts over.
            break;
        }
        if (!clipped) break; // not a simple outline; keep what was clipped
    }
    if (idx.size() == 3) AddConvex({poly[idx[0]], poly[idx[1]], poly[idx[2]]}, out);
}

} // namespace

Collider2D::Collider2D() { Physics2DWorld::Get().Register(*this); }
Collider2D::~Collider2D() { Physics2DWorld::Get().Unregister(*this); }

void Collider2D::ShapeChanged() {
    if (state) state->dirty = true;
    Physics2DWorld::Get().MarkDirty();
}
// Only the world is marked; the collider's own dirty flag is for changes that go through
// ShapeChanged.
void Collider2D::SetEnabled(bool value) {
    isEnabled = value;
    Physics2DWorld::Get().MarkDirty();
}
void Collider2D::SetIsTrigger(bool value) {
    trigger = value;
    ShapeChanged();
}
void Collider2D::SetOffset(const Vector2& value) {
    shapeOffset = value;
    ShapeChanged();
}
// Negative, infinite or NaN densities are ignored and the old value stays; zero is accepted.
void Collider2D::SetDensity(float value) {
    if (!std::isfinite(value) || value < 0) return;
    shapeDensity = value;
    ShapeChanged();
}
void Collider2D::SetSharedMaterial(std::shared_ptr<PhysicsMaterial2D> value) {
    material = std::move(value);
    ShapeChanged();
}

// Uses the body in the physics state if there is one, else searches the object and its ancestors.
Ref<Rigidbody2D> Collider2D::attachedRigidbody() const {
    if (state && state->body) return Ref<Rigidbody2D>(state->body->component);
    return owner() ? owner()->GetComponentInParent<Rigidbody2D>() : Ref<Rigidbody2D>();
}

bool Collider2D::OverlapPoint(const Vector2& point) const {
    // Runs before the fixtures are read, so that the test sees current shapes.
    Physics2DWorld::Get().Sync();
    if (!state) return false;
    // One collider may own several fixtures, one hit being enough.
    for (b2Fixture* f : state->fixtures)
        if (f->TestPoint(b2Vec2(point.x, point.y))) return true;
    return false;
}

void BoxCollider2D::SetSize(const Vector2& value) {
    boxSize = value;
    ShapeChanged();
}

void BoxCollider2D::BuildShapes(const Vector2& scale, Shape2DBuild& out) const {
    Vector2 half = glm::abs(boxSize * scale) * 0.5f;
    Vector2 c = offset() * scale;
    if (!Finite2(half) || !Finite2(c)) {
        out.error = "has a size or offset that is not finite";
        return;
    }
    // half is already absolute, so a negative size shows only in boxSize. The limit on half
    // refuses boxes thinner than 0.01 after scaling.
    if (boxSize.x <= 0 || boxSize.y <= 0 || half.x < 0.005f || half.y < 0.005f) {
        out.error = "has no size";
        return;
    }
    AddConvex({c + Vector2(-half.x, -half.y), c + Vector2(half.x, -half.y), c + Vector2(half.x, half.y),
               c + Vector2(-half.x, half.y)},
              out);
}

void CircleCollider2D::SetRadius(float value) {
    circleRadius = value;
    ShapeChanged();
}

void CircleCollider2D::BuildShapes(const Vector2& scale, Shape2DBuild& out) const {
    // The circle stays round under uneven scale by taking the larger factor: radius 0.5 at scale
    // (2, -3) gives 1.5.
    float r = circleRadius * std::max(std::fabs(scale.x), std::fabs(scale.y));
    Vector2 c = offset() * scale;
    if (!std::isfinite(r) || !Finite2(c)) {
        out.error = "has a radius or offset that is not finite";
        return;
    }
    if (r < 0.005f) {
        out.error = "has no radius";
        return;
    }
    // A round piece carries a centre and radius and leaves the corner list empty.
    out.pieces.push_back({true, c, r, {}});
}

// A negative count acts as zero. Added paths are empty, and BuildShapes skips them until they have
// points.
void PolygonCollider2D::SetPathCount(int count) {
    paths.resize(static_cast<size_t>(std::max(0, count)));
    ShapeChanged();
}

const std::vector<Vector2>& PolygonCollider2D::GetPath(int index) const {
    // Gives an out-of-range index something to refer to. References into paths, by contrast, do
    // not survive a resize.
    static const std::vector<Vector2> none;
    if (index < 0 || index >= pathCount()) return none;
    return paths[static_cast<size_t>(index)];
}

void PolygonCollider2D::SetPath(int index, std::vector<Vector2> points) {
    if (index < 0) return;
    // Setting path 3 when there is one path leaves 1 and 2 empty.
    if (index >= pathCount()) paths.resize(static_cast<size_t>(index) + 1);
    paths[static_cast<size_t>(index)] = std::move(points);
    ShapeChanged();
}

// Replaces all paths with this single one.
void PolygonCollider2D::SetPoints(std::vector<Vector2> points) {
    paths.assign(1, std::move(points));
    ShapeChanged();
}

// Each path adds its own solid pieces, so a path inside another cuts no hole.
void PolygonCollider2D::BuildShapes(const Vector2& scale, Shape2DBuild& out) const {
    for (const auto& path : paths) {
        std::vector<Vector2> pts;
        for (const Vector2& p : path) {
            Vector2 q = (p + offset()) * scale;
            if (!Finite2(q)) {
                out.error = "has a path point that is not finite";
                // One bad point rejects the whole collider, including pieces from earlier paths.
                out.pieces.clear();
                return;
            }
            pts.push_back(q);
        }
        if (pts.size() < 3) continue;
        if (IsConvex(pts))
            AddConvex(pts, out);
        else
            Triangulate(pts, out);
    }
    // Also reached when paths had points but their pieces were too thin to keep.
    if (out.pieces.empty() && out.error.empty()) out.error = "has no path with area";
}

void Collider2D::VisitFields(FieldVisitor& v) {
    v("enabled", isEnabled);
    v("isTrigger", trigger);
    v("offset", shapeOffset);
    v("density", shapeDensity);
    v("sharedMaterial", material);
}

void BoxCollider2D::VisitFields(FieldVisitor& v) {
    Collider2D::VisitFields(v);
    v("size", boxSize);
}

void CircleCollider2D::VisitFields(FieldVisitor& v) {
    Collider2D::VisitFields(v);
    v("radius", circleRadius);
}

void PolygonCollider2D::VisitFields(FieldVisitor& v) {
    Collider2D::VisitFields(v);
    v("paths", paths);
}

} // namespace engine
