/*
 * Samples a path from its control points and answers queries about it by distance. OnValueChanged
 * does the sampling: it pins the ends to parent paths, has the control points sample their
 * segments while adding up the lengths, then has the road and collider makers and the paths below
 * this object rebuild. The queries only read what that pass left behind, so it has to run after a
 * change before they are asked. Point, rotation, normal, tangent and angle lookups find their
 * segment through SegmentAt and use EndOfPath beyond the last one. TransformPoint takes the stored
 * points to world space.
 */
#include "engine/core/Application.h"
#include "tools/LineTool.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Gizmos.h"
#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quat.h"
#include "engine/render/Primitive.h"
#include "engine/render/Renderer.h"
#include "engine/serial/Field.h"
#include "engine/serial/TypeRegistry.h"
#include "tools/ColliderMeshMaker.h"
#include "tools/DrawArrow.h"
#include "tools/RoadMeshMaker.h"

BREW_REGISTER_COMPONENT(LineTool)

using engine::Quaternion;
using engine::Vector3;

namespace {
const Vector3 kForward(0, 0, 1);
const Vector3 kUp(0, 1, 0);
// Also the key by which the marker is found again, so a child must keep this name to be reused and
// hidden.
constexpr const char* kStartMarker = "StartPoint";
constexpr int kSamplingIterations = 20;

// Looks at direct children only, so the marker of a path nested deeper is not mistaken for this
// one's. Returns the first match, or null.
engine::GameObject* DirectChild(const engine::Transform& t, const std::string& name) {
    for (int i = 0; i < t.childCount(); ++i)
        if (t.GetChildPtr(i)->owner()->name() == name) return t.GetChildPtr(i)->owner();
    return nullptr;
}
} // namespace

// The last control point's distance from the start is the length of the whole path. It is as fresh
// as the last sampling.
float LineTool::totalShapeDistance() const {
    return shapePoints.empty() ? 0.0f : shapePoints.back().distance;
}

float LineTool::StartPointNormalized() const {
    float total = totalShapeDistance();
    return total > 0.0f ? startPoint / total : 0.0f;
}

// Control point i - 1 owns the stretch up to point i. With points at 0, 10 and 25, d = 12 gives
// segment 1 and local 2, while d = 10 still belongs to segment 0 with local 10. A negative d lands
// in segment 0 with a negative local. When -1 is returned, local is left untouched.
int LineTool::SegmentAt(float d, float& local) const {
    for (size_t i = 1; i < shapePoints.size(); ++i) {
        if (d <= shapePoints[i].distance) {
            local = d - shapePoints[i - 1].distance;
            return static_cast<int>(i - 1);
        }
    }
    return -1;
}

// The last control point starts no segment, so the path's final sample is held by the one before
// it. Null when there is no segment or it has not been sampled.
const ShapePoint::PathPoint* LineTool::EndOfPath() const {
    if (shapePoints.size() < 2) return nullptr;
    const ShapePoint& last = shapePoints[shapePoints.size() - 2];
    return last.pathPoints.empty() ? nullptr : &last.pathPoints.back();
}

// The last valid segment is count - 2, so the index of the final control point maps to the segment
// that ends there. The inner max keeps the upper bound from falling below 0, which std::clamp does
// not allow. The result can index shapePoints only if that is not empty, so callers check first.
int LineTool::ClampSegment(int shapePointIdx) const {
    int count = static_cast<int>(shapePoints.size());
    return std::clamp(shapePointIdx, 0, std::max(0, count - 2));
}

Vector3 LineTool::GetPointAtDistance(float d) const {
    if (shapePoints.size() < 2) return Vector3(0.0f);
    float local = 0;
    int i = SegmentAt(d, local);
    if (i >= 0) return shapePoints[static_cast<size_t>(i)].GetPointAtDistance(local);
    const auto* end = EndOfPath();
    return end ? end->point : Vector3(0.0f);
}

Quaternion LineTool::GetRotationAtDistance(float d) const {
    float local = 0;
    int i = SegmentAt(d, local);
    if (i >= 0) return shapePoints[static_cast<size_t>(i)].GetRotationAtDistance(local);
    const auto* end = EndOfPath();
    // The quaternion takes w first, so this is the identity.
    return end ? end->rotation : Quaternion(1, 0, 0, 0);
}

Vector3 LineTool::GetNormalAtDistance(float d) const {
    float local = 0;
    int i = SegmentAt(d, local);
    if (i >= 0) return shapePoints[static_cast<size_t>(i)].GetNormalAtDistance(local);
    const auto* end = EndOfPath();
    return end ? end->normal : kUp;
}

Vector3 LineTool::GetTangentFromDistance(float d) const {
    float local = 0;
    int i = SegmentAt(d, local);
    if (i >= 0) return shapePoints[static_cast<size_t>(i)].GetTangentFromDistance(local);
    const auto* end = EndOfPath();
    // Past the end the direction comes from turning the z axis by the last sample's rotation.
    return end ? engine::Rotate(end->rotation, kForward) : kForward;
}

float LineTool::GetAngleAtDistance(float d) const {
    float local = 0;
    int i = SegmentAt(d, local);
    if (i >= 0) return shapePoints[static_cast<size_t>(i)].GetAngleAtDistance(local);
    const auto* end = EndOfPath();
    return end ? end->angle : 0.0f;
}

Vector3 LineTool::GetPointAtNormalizedDistance(float normalizedDist) const {
    return GetPointAtDistance(normalizedDist * totalShapeDistance());
}

Vector3 LineTool::GetNormalAtNormalizedDistance(float normalizedDist) const {
    return GetNormalAtDistance(normalizedDist * totalShapeDistance());
}

// Here the fraction runs over one segment, not over the whole path as in the overload without an
// index.
Vector3 LineTool::GetPointAtNormalizedDistance(int shapePointIdx, float normalizedDist) const {
    if (shapePoints.empty()) return Vector3(0.0f);
    return shapePoints[static_cast<size_t>(ClampSegment(shapePointIdx))].GetPointFromNormalizedTime(
        normalizedDist);
}

Vector3 LineTool::GetNormalAtNormalizedDistance(int shapePointIdx, float normalizedDist) const {
    if (shapePoints.empty()) return Vector3(0.0f);
    return shapePoints[static_cast<size_t>(ClampSegment(shapePointIdx))].GetNormalFromNormalizedTime(
        normalizedDist);
}

// The distance is still measured from the start of the path. Subtracting the control point's own
// distance makes it local: 12 on a segment starting at 10 becomes 2.
Vector3 LineTool::GetPointAtDistance(int shapePointIdx, float distance) const {
    if (shapePoints.empty()) return Vector3(0.0f);
    const ShapePoint& c = shapePoints[static_cast<size_t>(ClampSegment(shapePointIdx))];
    return c.GetPointAtDistance(distance - c.distance);
}

Vector3 LineTool::GetNormalAtDistance(int shapePointIdx, float distance) const {
    if (shapePoints.empty()) return kUp;
    const ShapePoint& c = shapePoints[static_cast<size_t>(ClampSegment(shapePointIdx))];
    return c.GetNormalAtDistance(distance - c.distance);
}

// Unlike SegmentAt, a distance exactly on a control point belongs to the segment that begins
// there: with points at 0, 10 and 25, 10 gives 1. Past the end it stays on the last segment, and
// with fewer than two points the result is negative.
int LineTool::GetShapePointIdxAtDistance(float dist) const {
    int count = static_cast<int>(shapePoints.size());
    for (int i = 0; i + 1 < count; ++i)
        if (dist < shapePoints[static_cast<size_t>(i + 1)].distance) return i;
    return count - 2;
}

// Not clamped: on a path of length 30, 15 gives 0.5 and 45 gives 1.5.
float LineTool::GetNormalizedTime(float distance) const {
    float total = totalShapeDistance();
    return total > 0.0f ? distance / total : 0.0f;
}

// An index out of range gives 0 here instead of being clamped. The distance counts from the start
// of the path: 15 on a segment that starts at 10 and is 20 long gives 0.25.
float LineTool::GetNormalizedTime(int shapePointIdx, float distance) const {
    if (shapePointIdx < 0 || shapePointIdx >= static_cast<int>(shapePoints.size())) return 0.0f;
    const ShapePoint& c = shapePoints[static_cast<size_t>(shapePointIdx)];
    float length = c.shapeTotalDistance();
    return length > 0.0f ? (distance - c.distance) / length : 0.0f;
}

// A distance on a control point is judged by the segment ending there, as SegmentAt decides. Past
// the end there is no gap.
bool LineTool::IsOverGap(float d) const {
    float local = 0;
    int i = SegmentAt(d, local);
    return i >= 0 && shapePoints[static_cast<size_t>(i)].isGap;
}

bool LineTool::IsOverGapNormalized(float d) const {
    return IsOverGap(totalShapeDistance() * d);
}

// Tries the control points at or after distance, each shifted by offset, and returns the first
// that is clear of a gap. With points at 0, 10, 20 and 30 and a gap from 10 to 20, distance 5 and
// offset 1 reject 11 and return 21. If none fits, the path's length is returned.
float LineTool::GetNextDistanceNotInGap(float distance, float offset) const {
    for (size_t i = 1; i < shapePoints.size(); ++i) {
        float e = shapePoints[i].distance;
        if (distance <= e && !IsOverGap(e + offset)) return e + offset;
    }
    return totalShapeDistance();
}

// Adds the starting distances up the chain of start parents: 5 here, 10 on the parent and 3 on its
// parent give 18.
float LineTool::GetTotalStartingDistance() const {
    float total = startingDistance;
    // A chain of start parents that loops back would never end.
    int guard = 0;
    // The test against this ends a loop that comes back here; the guard ends one that circles
    // among the parents without reaching this path.
    for (const LineTool* p = startParentLineTool.Get(); p && p != this && guard < 1024;
         p = p->startParentLineTool.Get(), ++guard)
        total += p->startingDistance;
    return total;
}

Vector3 LineTool::LimitPointOnAxis(const Vector3& p) const {
    Vector3 out = p;
    switch (lineMode) {
    case LineMode::_3D:
        break;
    case LineMode::_2DXY:
        out.z = 0;
        break;
    case LineMode::_2DXZ:
        out.y = 0;
        break;
    case LineMode::_2DYZ:
        out.x = 0;
        break;
    }
    return out;
}

// The axis is dropped after the transform, so in a flat mode it is the world coordinate that
// becomes 0. InverseTransformPoint flattens in local space instead.
Vector3 LineTool::TransformPoint(const Vector3& p) const {
    return LimitPointOnAxis(transform()->TransformPoint(p));
}
Vector3 LineTool::TransformDirection(const Vector3& p) const {
    return LimitPointOnAxis(transform()->TransformDirection(p));
}
Vector3 LineTool::InverseTransformPoint(const Vector3& p) const {
    return LimitPointOnAxis(transform()->InverseTransformPoint(p));
}

Vector3 LineTool::GetBezierPoint(const Vector3& p1, const Vector3& h1, const Vector3& p2, const Vector3& h2,
                                 float t) {
    // Outside 0 to 1 the curve stays at its end points.
    t = engine::Clamp01(t);
    Vector3 c1 = p1 + 2.0f * h1;
    Vector3 c2 = p2 + 2.0f * h2;
    auto lerp = [t](const Vector3& a, const Vector3& b) { return a + (b - a) * t; };
    // Repeated interpolation (de Casteljau) narrows four points to three, two and one. In one
    // dimension, p1 = 0, h1 = 1, p2 = 10, h2 = -1 put the inner points at 2 and 8; at t = 0.5 the
    // steps give 1, 5, 9, then 3, 7, then 5.
    Vector3 a = lerp(p1, c1), b = lerp(c1, c2), c = lerp(c2, p2);
    Vector3 d = lerp(a, b), e = lerp(b, c);
    return lerp(d, e);
}

// Reuses the marker child if there is one, so repeated rebuilds do not pile up spheres, and moves
// it to startPoint along the path.
void LineTool::PlaceStartMarker() {
    engine::GameObject* marker = DirectChild(*transform(), kStartMarker);
    if (!marker) {
        auto made = engine::CreatePrimitive(engine::PrimitiveType::Sphere, kStartMarker);
        marker = made.Get();
        marker->transform()->SetParent(transform());
        // Shown while editing only; the path rebuild makes it again.
        marker->SetHideFlags(static_cast<int>(engine::HideFlags::NotSaved));
        if (auto r = marker->GetComponent<engine::Renderer>()) {
            // Its own material: the primitives share one, and only the marker turns red.
            auto red = std::make_shared<engine::Material>(*engine::DefaultMaterial());
            red->SetColor(engine::Color::red());
            r->SetSharedMaterial(red);
        }
    }
    marker->transform()->SetPosition(TransformPoint(GetPointAtDistance(startPoint)));
}

// Clamps parentDistance in place, so the caller's field itself changes: 40 on a parent of length
// 30 is stored as 30. The height is measured along the parent's rotated up axis, so a banked
// parent shifts the point sideways too.
void LineTool::AttachToParent(const LineTool& parent, float& parentDistance, float height,
                              ShapePoint& point) {
    parentDistance = engine::Clamp(parentDistance, 0.0f, parent.totalShapeDistance());
    point.rot = parent.GetRotationAtDistance(parentDistance);
    point.position = parent.GetPointAtDistance(parentDistance) + engine::Rotate(point.rot, kUp) * height;
}

void LineTool::OnValueChanged() {
    if (!engine::Application::isPlaying()) PlaceStartMarker();
    speedMultiplier = std::max(1.0f, speedMultiplier);
    // A path needs two control points to have one segment; the code below also relies on front and
    // back existing.
    while (shapePoints.size() < 2)
        shapePoints.emplace_back();

    // A path named as its own parent is ignored, since its end would otherwise be placed from its
    // own old samples. Attaching comes before sampling so that the curve starts and ends at the
    // pinned points.
    if (startParentLineTool && startParentLineTool.Get() != this)
        AttachToParent(*startParentLineTool, startingDistance, startingHeight, shapePoints.front());
    if (endParentLineTool && endParentLineTool.Get() != this)
        AttachToParent(*endParentLineTool, endingDistance, endingHeight, shapePoints.back());

    for (ShapePoint& p : shapePoints)
        p.NormalizeHandles();

    // Both values carry over from one control point to the next. Segments 10 and 15 long make
    // runningDistance go 0, 10, 25.
    float runningDistance = 0;
    float runningAngle = 0;
    for (size_t i = 0; i < shapePoints.size(); ++i) {
        ShapePoint& p = shapePoints[i];
        // The last control point has no successor and adds no length, but is still handed the
        // final distance and angle.
        if (i + 1 == shapePoints.size()) {
            runningAngle = p.SetPathPoints(nullptr, runningDistance, runningAngle, kSamplingIterations);
        } else {
            runningAngle =
                p.SetPathPoints(&shapePoints[i + 1], runningDistance, runningAngle, kSamplingIterations);
            // The last sample's distance is local to its segment, so it is that segment's length.
            // Sampling must leave at least one path point here.
            runningDistance += p.pathPoints.back().distance;
        }
    }
    // Needs a second pass because the full length is known only now: a point at 10 on a path of 25
    // gets 0.4.
    for (ShapePoint& p : shapePoints)
        p.normalizedTime = runningDistance > 0.0f ? p.distance / runningDistance : 0.0f;

    // A path rebuild brings its meshes along; a maker added here builds at once.
    auto road = GetComponent<RoadMeshMaker>();
    if (!road) road = gameObject()->AddComponent<RoadMeshMaker>();
    road->SetMesh();
    auto collider = GetComponent<ColliderMeshMaker>();
    if (!collider) collider = gameObject()->AddComponent<ColliderMeshMaker>();
    collider->SetMesh();

    // Gathered before any is rebuilt, because a rebuild can add components and a marker object to
    // the hierarchy. Each reference is tested again before use, in case an earlier rebuild removed
    // its tool.
    std::vector<engine::Ref<LineTool>> below;
    for (auto& tool : GetComponentsInChildren<LineTool>())
        if (tool.Get() != this && tool->isActiveAndEnabled()) below.push_back(tool);
    for (auto& tool : below)
        if (tool) tool->OnValueChanged();
}

void LineTool::OnDrawGizmos() {
    for (const ShapePoint& p : shapePoints) {
        for (size_t k = 0; k + 1 < p.rawPathPoints.size(); ++k) {
            Vector3 a = TransformPoint(p.rawPathPoints[k]);
            Vector3 b = TransformPoint(p.rawPathPoints[k + 1]);
            engine::Gizmos::DrawLine(a, b);
            // Normals belong to the stretches between samples, so each is drawn from the middle of
            // its stretch. The check covers a list shorter than the points.
            if (k < p.rawPathNormals.size())
                engine::Gizmos::DrawRay((a + b) * 0.5f, TransformDirection(p.rawPathNormals[k]));
        }
        engine::Gizmos::DrawSphere(TransformPoint(p.position), 0.5f);
    }
    // The arrows below read the first and last control points.
    if (shapePoints.empty()) return;
    if (startParentLineTool) {
        Vector3 a = startParentLineTool->GetPointAtDistance(startingDistance);
        Vector3 v = shapePoints.front().position - a;
        // The arrow stops one unit short of the control point: a gap of 5 gives an arrow of 4.
        DrawArrow::ForGizmo(a, engine::Normalized(v) * (engine::Magnitude(v) - 1.0f), engine::Color::green(),
                            2.0f, 20.0f);
    }
    if (endParentLineTool) {
        Vector3 b = endParentLineTool->GetPointAtDistance(endingDistance);
        Vector3 v = b - shapePoints.back().position;
        // Shortened by one unit as well, but drawn from b - w so that the tip touches the parent
        // and the space is left at the control point.
        Vector3 w = engine::Normalized(v) * (engine::Magnitude(v) - 1.0f);
        DrawArrow::ForGizmo(b - w, w, engine::Color::red(), 2.0f, 20.0f);
    }
}

// The marker is hidden, not destroyed, so PlaceStartMarker can still find it by name.
void LineTool::OnEnable() {
    if (engine::GameObject* marker = DirectChild(*transform(), kStartMarker)) marker->SetActive(false);
}

void LineTool::VisitFields(engine::FieldVisitor& v) {
    v("startParentLineTool", startParentLineTool);
    v("endParentLineTool", endParentLineTool);
    v("lineMode", lineMode);
    v("startPoint", startPoint);
    v("startingDistance", startingDistance);
    v("startingHeight", startingHeight);
    v("endingDistance", endingDistance);
    v("endingHeight", endingHeight);
    v("speedMultiplier", speedMultiplier);
    v("shapePoints", shapePoints);
    v("isMainRoad", isMainRoad);
}
