#pragma once
// A control point of a piecewise cubic Bezier path: a position with an in- and
// an out-handle, each kept as a direction and a length and coupled by the
// handle type.
#include <vector>

#include "engine/math/MathTypes.h"

namespace engine {
class FieldVisitor;
}

class BezierPoint {
public:
    enum class BezierHandleType { Mirror = 0, Linear = 1, Broken = 2 };

    BezierHandleType handleType = BezierHandleType::Mirror;
    engine::Vector3 position{0.0f};
    // All zero until set, so a new point's handles read as zero vectors.
    engine::Quaternion rotationIn{0.0f, 0.0f, 0.0f, 0.0f};
    float distanceIn = 0;
    engine::Quaternion rotationOut{0.0f, 0.0f, 0.0f, 0.0f};
    float distanceOut = 0;

    // Offsets from position.
    engine::Vector3 handleIn() const;
    void SetHandleIn(const engine::Vector3& v);
    engine::Vector3 handleOut() const;
    void SetHandleOut(const engine::Vector3& v);

    // The positions along the whole path; resolution samples per segment (two
    // or more), the segments' shared ends written once.
    static std::vector<engine::Vector3> GetCurve(const std::vector<BezierPoint>& points, bool loop,
                                                 int resolution);

    void VisitFields(engine::FieldVisitor& v);
};
