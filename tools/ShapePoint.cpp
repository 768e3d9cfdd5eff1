/*
 * Samples the curve from one control point to the next and answers position, rotation and angle
 * queries from those samples. SetPathPoints must run first, and again after a control point at
 * either end changes, because the queries read only the stored pathPoints. It takes the running
 * angle from its caller and returns the new one, so the segments of a path are sampled in order.
 * The queries by distance go through Bracket, which finds the two neighbouring samples, and those
 * by normalized time are turned into distances first.
 */
#include "tools/ShapePoint.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quat.h"
#include "engine/serial/Field.h"
#include "level/CurveManager.h"
#include "tools/BezierUtil.h"
#include "tools/LineTool.h"

using engine::Quaternion;
using engine::Vector3;

namespace {
const Vector3 kForward(0, 0, 1);
const Vector3 kUp(0, 1, 0);
const Vector3 kRight(1, 0, 0);
constexpr int kArcSamples = 50;

// u with its part along the unit vector d taken out, of unit length. When u
// runs along d (a step straight up the up axis) the fallback's perpendicular
// part is used, and failing that any perpendicular.
Vector3 Perpendicular(const Vector3& d, const Vector3& u, const Vector3& fallback) {
    for (const Vector3& candidate : {u, fallback, kRight, kForward}) {
        // Taking out the part along d this way is exact only when d has unit length.
        Vector3 m = candidate - d * engine::Dot(candidate, d);
        if (engine::Magnitude(m) > 1e-4f) return engine::Normalized(m);
    }
    // A unit d cannot run along both kRight and kForward, so for such a d the loop has already
    // returned.
    return kUp;
}
} // namespace

void ShapePoint::PathPoint::VisitFields(engine::FieldVisitor& v) {
    v("point", point);
    v("rotation", rotation);
    v("normal", normal);
    v("distance", distance);
    v("normalizedTime", normalizedTime);
    v("angle", angle);
}

std::vector<float>& ShapePoint::handleDistances() {
    // Any other size, such as an empty list, is reset as a whole, so callers can index 0 and 1
    // without checking.
    if (_handleDistances.size() != 2) _handleDistances = {1.0f, 1.0f};
    return _handleDistances;
}

std::vector<Vector3> ShapePoint::handles() {
    auto& h = handleDistances();
    // These are offsets from position, not points: with rot at identity and lengths 2 and 3 they
    // are (0, 0, -2) and (0, 0, 3).
    return {engine::Rotate(rot, -kForward) * h[0], engine::Rotate(rot, kForward) * h[1]};
}

float ShapePoint::shapeTotalDistance() const {
    // Sample distances start at 0 in each segment, so the last one is this segment's length. The
    // distance field is a different value, the one the caller passed in.
    return pathPoints.empty() ? 0.0f : pathPoints.back().distance;
}

void ShapePoint::NormalizeHandles() {
    for (float& h : handleDistances())
        h = engine::Clamp(h, kMinHandle, kMaxHandle);
}

// Copies the length of handle main to the other, then clamps both: with main = 1, lengths {2, 5}
// become {5, 5}. Any other index is pulled to 0 or 1.
void ShapePoint::MirrorHandleValidate(int main) {
    main = engine::Clamp(main, 0, 1);
    auto& h = handleDistances();
    h[static_cast<size_t>(1 - main)] = h[static_cast<size_t>(main)];
    NormalizeHandles();
}

void ShapePoint::LinearHandleValidate(int) {
    NormalizeHandles();
}

void ShapePoint::HandleValidate(int main) {
    if (pointType == PointType::MirrorBezier)
        MirrorHandleValidate(main);
    else
        LinearHandleValidate(main);
}

// Lengthens a short handle to kMinHandle and keeps its direction: (0.2, 0, 0) becomes (0.5, 0, 0).
// A zero vector has no direction, so the diagonal (1, 1, 1) stands in. Long handles pass
// unchanged, as kMaxHandle is not applied here.
Vector3 ShapePoint::NormalizeHandle(const Vector3& p) {
    float length = engine::Magnitude(p);
    Vector3 out = length <= 0.0f ? engine::Normalized(Vector3(1, 1, 1)) : p;
    if (length < kMinHandle) out = engine::Normalized(out) * kMinHandle;
    return out;
}

// At one part per unit a length of 7.4 gives 7 samples, and 0.3 rounds to 0 and is raised to 2.
// SetPathPoints divides by the count minus one, so it must not fall below two.
int ShapePoint::SampleCount(float length, float partsPerUnit) {
    return std::max(2, engine::RoundToInt(length * partsPerUnit));
}

float ShapePoint::SetPathPoints(ShapePoint* nextPoint, float currentDistance, float currentAngle,
                                int iterations) {
    startingAngle = currentAngle;
    if (!nextPoint) {
        distance = currentDistance;
        rawPathPoints.clear();
        pathPoints.clear();
        return currentAngle;
    }
    // The step below divides by iterations - 1, so a value of 1 would divide by zero.
    iterations = BezierUtil::AtLeastTwo(iterations, "Path sampling iterations");

    const Vector3 p1 = position;
    const Vector3 h1 = handles()[1];
    const Vector3 p2 = nextPoint->position;
    const Vector3 h2 = nextPoint->handles()[0];
    auto bezier = [&](float t) { return LineTool::GetBezierPoint(p1, h1, p2, h2, t); };

    // Arc length against the Bezier parameter, so samples can be spaced evenly along the path.
    pathPoints.clear();
    reparameterizationCurve = engine::AnimationCurve();
    const float step = 1.0f / static_cast<float>(iterations - 1);
    float lengths[kArcSamples];
    Vector3 previous = bezier(0.0f);
    lengths[0] = 0.0f;
    for (int j = 1; j < kArcSamples; ++j) {
        Vector3 sample = bezier(static_cast<float>(j) * step);
        lengths[j] = lengths[j - 1] + engine::Distance(previous, sample);
        previous = sample;
    }
    const float length = lengths[kArcSamples - 1];
    if (length > 0.0f) {
        for (int j = 0; j < kArcSamples; ++j)
            reparameterizationCurve.AddKey(lengths[j] / length, static_cast<float>(j) * step);
        for (size_t k = 0; k < reparameterizationCurve.length(); ++k)
            reparameterizationCurve.SmoothTangents(k, 1.0f);
    } else {
        // Both ends and handles at one spot: nothing to measure, sample by parameter.
        reparameterizationCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    }

    const int n = SampleCount(length, LineTool::partsPrUnit);
    const engine::AnimationCurve ease = CurveManager::GetCurve("EaseInOut");
    float angle = currentAngle;
    float runningDistance = 0;
    pathPoints.reserve(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        float s = static_cast<float>(k) / static_cast<float>(n - 1);
        // s is the share of the segment's length and v the Bezier parameter looked up for it.
        // Position and twist use v, while the blend of rotations uses s.
        float v = reparameterizationCurve.Evaluate(s);
        PathPoint pp;
        pp.point = bezier(v);
        pp.rotation = engine::QuatLerp(rot, nextPoint->rot, s);
        // Distances add up the straight chords between samples, which matches the straight
        // interpolation in GetPointAtDistance.
        if (k > 0) runningDistance += engine::Distance(pp.point, pathPoints.back().point);
        pp.distance = runningDistance;
        pp.normalizedTime = s;
        // The first sample has no step behind it, so it faces along the control rotation. Its
        // normal is filled in by the next pass, which exists because there are at least two
        // samples.
        if (k == 0) {
            pp.rotation = engine::LookRotation(engine::Rotate(rot, kForward), engine::Rotate(rot, kUp));
            pp.angle = currentAngle;
            pathPoints.push_back(pp);
            continue;
        }
        PathPoint& before = pathPoints.back();
        Vector3 d = engine::Normalized(pp.point - before.point);
        // Two samples at one spot give no direction, so the previous one is carried on.
        if (d == Vector3(0.0f)) d = engine::Rotate(before.rotation, kForward);
        // The blended rotation serves only for its up axis here; the sample's final rotation is
        // built below from the step direction.
        Vector3 u = engine::Rotate(pp.rotation, kUp);
        Vector3 m = Perpendicular(d, u, engine::Rotate(before.rotation, kUp));
        // With twists = 1 and an eased value of 0.5 the frame is turned by 180 degrees about the
        // step.
        float twist = static_cast<float>(twists) * 360.0f * ease.Evaluate(v);
        before.normal = engine::Rotate(engine::AngleAxis(twist, d), m);
        pp.rotation = engine::LookRotation(d, before.normal);
        // Adds the angle between successive forward directions, signed about the previous sample's
        // right axis. Nothing wraps the sum, so bends of 5 and then -2 degrees leave it 3 above
        // currentAngle.
        angle += engine::SignedAngle(engine::Rotate(before.rotation, kForward),
                                     engine::Rotate(pp.rotation, kForward),
                                     engine::Rotate(before.rotation, kRight));
        pp.angle = angle;
        // A normal belongs to the step that leaves its sample. The last sample has none, so it
        // repeats its neighbour's.
        if (k == n - 1) pp.normal = before.normal;
        pathPoints.push_back(pp);
    }

    distance = currentDistance;
    rawPathPoints.clear();
    rawPathNormals.clear();
    rawPathRotations.clear();
    for (const PathPoint& pp : pathPoints) {
        rawPathPoints.push_back(pp.point);
        rawPathNormals.push_back(pp.normal);
        rawPathRotations.push_back(pp.rotation);
    }
    return angle;
}

bool ShapePoint::Bracket(float d, const PathPoint*& a, const PathPoint*& b, float& f) const {
    if (pathPoints.empty()) return false;
    for (size_t k = 1; k < pathPoints.size(); ++k) {
        // The first sample beyond d closes the bracket, which relies on distances never falling.
        // With samples at 0, 1 and 2, d = 1.5 gives the last two and f = 0.5, and d = 1 gives the
        // same pair with f = 0. A negative d is clamped to the first sample.
        if (d < pathPoints[k].distance) {
            a = &pathPoints[k - 1];
            b = &pathPoints[k];
            float span = b->distance - a->distance;
            f = span > 0.0f ? engine::Clamp01((d - a->distance) / span) : 0.0f;
            return true;
        }
    }
    // At or past the last sample the answer is the segment's end, however short
    // the segment: going back to its start would make the path jump.
    a = b = &pathPoints.back();
    f = 0.0f;
    return true;
}

Vector3 ShapePoint::GetPointAtDistance(float d) const {
    const PathPoint *a, *b;
    float f;
    if (!Bracket(d, a, b, f)) return Vector3(0.0f);
    return a->point + (b->point - a->point) * f;
}

Quaternion ShapePoint::GetRotationAtDistance(float d) const {
    const PathPoint *a, *b;
    float f;
    if (!Bracket(d, a, b, f)) return Quaternion(1, 0, 0, 0);
    return engine::QuatLerp(a->rotation, b->rotation, f);
}

Vector3 ShapePoint::GetNormalAtDistance(float d) const {
    // Uses the up axis of the interpolated rotation, not the stored normal, which goes with the
    // following step.
    return engine::Rotate(GetRotationAtDistance(d), kUp);
}

Vector3 ShapePoint::GetTangentFromDistance(float d) const {
    return engine::Rotate(GetRotationAtDistance(d), kForward);
}

float ShapePoint::GetAngleAtDistance(float d) const {
    const PathPoint *a, *b;
    float f;
    // Without samples, as on a path's last point, the angle handed to SetPathPoints is still
    // known.
    if (!Bracket(d, a, b, f)) return startingAngle;
    return engine::Lerp(a->angle, b->angle, f);
}

Vector3 ShapePoint::GetPointFromNormalizedTime(float t) const {
    if (pathPoints.empty()) return Vector3(0.0f);
    return GetPointAtDistance(shapeTotalDistance() * t);
}

Vector3 ShapePoint::GetNormalFromNormalizedTime(float t) const {
    // Without samples this gives a zero vector, whereas GetNormalAtDistance would give straight up
    // from the identity rotation.
    if (pathPoints.empty()) return Vector3(0.0f);
    return GetNormalAtDistance(shapeTotalDistance() * t);
}

void ShapePoint::VisitFields(engine::FieldVisitor& v) {
    v("position", position);
    v("pointType", pointType);
    v("rotation", rotation);
    v("rot", rot);
    v("twists", twists);
    v("isGap", isGap);
    v("startingAngle", startingAngle);
    v("pathPoints", pathPoints);
    v("distance", distance);
    v("normalizedTime", normalizedTime);
    v("rawPathPoints", rawPathPoints);
    v("rawPathNormals", rawPathNormals);
    v("rawPathRotations", rawPathRotations);
    v("reparameterizationCurve", reparameterizationCurve);
    // Visited as stored, so the list may be empty here; handleDistances() fills it at its next
    // use.
    v("_handleDistances", _handleDistances);
}
