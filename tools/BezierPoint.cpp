/*
 * Converts each handle between an offset vector and its stored rotation and length, and samples a
 * whole path of such points. Under one handle type the setters and getters undo each other, so
 * handleOut and SetHandleOut must branch alike. GetCurve adds the handle offsets to the positions
 * and passes each neighbouring pair of points to BezierUtil.
 */
#include "tools/BezierPoint.h"

#include "engine/math/Mathf.h"
#include "engine/math/Quat.h"
#include "engine/serial/Field.h"
#include "tools/BezierUtil.h"

using engine::Quaternion;
using engine::Vector3;

namespace {
const Vector3 kForward(0, 0, 1);
const Vector3 kUp(0, 1, 0);

// The rotation whose forward axis points along v, its up axis kept close to the
// rotation's old up axis.
Quaternion Look(const Vector3& v, const Quaternion& old) {
    return engine::LookRotation(v, engine::Rotate(old, kUp));
}
} // namespace

Vector3 BezierPoint::handleIn() const {
    return engine::Rotate(rotationIn, kForward) * distanceIn;
}

void BezierPoint::SetHandleIn(const Vector3& v) {
    rotationIn = Look(v, rotationIn);
    distanceIn = engine::Magnitude(v);
}

Vector3 BezierPoint::handleOut() const {
    switch (handleType) {
    case BezierHandleType::Mirror:
        return engine::Rotate(rotationIn, -kForward) * distanceIn;
    case BezierHandleType::Linear:
        return engine::Rotate(rotationIn, -kForward) * distanceOut;
    case BezierHandleType::Broken:
        return engine::Rotate(rotationOut, kForward) * distanceOut;
    }
    // Reached only when handleType holds a value outside the enum.
    return Vector3(0.0f);
}

void BezierPoint::SetHandleOut(const Vector3& v) {
    switch (handleType) {
    // Mirror and Linear keep no out-direction: -v is stored as the in-direction and handleOut
    // negates it again. Setting v = (0, 0, 2) turns rotationIn to face -z, so the in-handle moves
    // too; Mirror also makes its length 2.
    case BezierHandleType::Mirror:
        rotationIn = Look(-v, rotationIn);
        distanceIn = engine::Magnitude(v);
        break;
    case BezierHandleType::Linear:
        rotationIn = Look(-v, rotationIn);
        distanceOut = engine::Magnitude(v);
        break;
    case BezierHandleType::Broken:
        rotationOut = Look(v, rotationOut);
        distanceOut = engine::Magnitude(v);
        break;
    }
}

std::vector<Vector3> BezierPoint::GetCurve(const std::vector<BezierPoint>& points, bool loop,
                                           int resolution) {
    std::vector<Vector3> out;
    if (points.empty()) return out;
    resolution = BezierUtil::AtLeastTwo(resolution, "Curve resolution");
    // Three open points make 2 segments, a loop of them 3. A single open point makes none, so the
    // result is empty.
    size_t segments = loop ? points.size() : points.size() - 1;
    for (size_t i = 0; i < segments; ++i) {
        const BezierPoint& start = points[i];
        const BezierPoint& end = points[(i + 1) % points.size()];
        std::vector<Vector3> samples =
            BezierUtil::GetBezier(start.position, end.position, start.position + start.handleOut(),
                                  end.position + end.handleIn(), resolution);
        // A segment's end is the next one's start, so all but the last drop it. Three open points
        // at resolution 5 give 4 + 5 = 9 positions.
        if (i + 1 < segments) samples.pop_back();
        out.insert(out.end(), samples.begin(), samples.end());
    }
    return out;
}

void BezierPoint::VisitFields(engine::FieldVisitor& v) {
    v("handleType", handleType);
    v("position", position);
    v("rotationIn", rotationIn);
    v("distanceIn", distanceIn);
    v("rotationOut", rotationOut);
    v("distanceOut", distanceOut);
}
