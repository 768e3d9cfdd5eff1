#pragma once
// One control point of a spline path with the samples of the segment that
// starts at it: points at even steps of arc length, each with a frame that
// follows the path, banks with the control rotations and twists over the
// segment.
#include <vector>

#include "engine/math/AnimationCurve.h"
#include "engine/math/MathTypes.h"

namespace engine {
class FieldVisitor;
}

class ShapePoint {
public:
    enum class PointType { LinearBezier = 0, MirrorBezier = 1 };

    struct PathPoint {
        engine::Vector3 point{0.0f};
        engine::Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
        engine::Vector3 normal{0.0f};
        float distance = 0;
        float normalizedTime = 0;
        float angle = 0;
        void VisitFields(engine::FieldVisitor& v);
    };

    static constexpr float kMinHandle = 0.5f;
    static constexpr float kMaxHandle = 1000.0f;

    engine::Vector3 position{0.0f};
    PointType pointType = PointType::LinearBezier;
    float rotation = 0;
    engine::Quaternion rot{1.0f, 0.0f, 0.0f, 0.0f};
    int twists = 0;
    bool isGap = false;
    float startingAngle = 0;
    std::vector<PathPoint> pathPoints;
    float distance = 0;
    float normalizedTime = 0;
    std::vector<engine::Vector3> rawPathPoints;
    std::vector<engine::Vector3> rawPathNormals;
    std::vector<engine::Quaternion> rawPathRotations;
    engine::AnimationCurve reparameterizationCurve;
    std::vector<float> _handleDistances;

    // [0] the back handle's length, [1] the forward one's; {1, 1} until set.
    std::vector<float>& handleDistances();
    // [0] backwards along rot's forward axis, [1] forwards.
    std::vector<engine::Vector3> handles();
    // The segment's sampled length.
    float shapeTotalDistance() const;

    void NormalizeHandles();
    void MirrorHandleValidate(int main);
    void LinearHandleValidate(int main);
    void HandleValidate(int main);
    static engine::Vector3 NormalizeHandle(const engine::Vector3& p);

    // Samples the segment to nextPoint (none for the path's last point) and
    // returns the running bank angle at its end.
    float SetPathPoints(ShapePoint* nextPoint, float currentDistance, float currentAngle,
                        int iterations = 20);

    engine::Vector3 GetPointAtDistance(float d) const;
    engine::Quaternion GetRotationAtDistance(float d) const;
    engine::Vector3 GetNormalAtDistance(float d) const;
    engine::Vector3 GetTangentFromDistance(float d) const;
    float GetAngleAtDistance(float d) const;
    engine::Vector3 GetPointFromNormalizedTime(float t) const;
    engine::Vector3 GetNormalFromNormalizedTime(float t) const;

    // The sample count of a segment of that length: one per unit, at least two,
    // halves going to the even neighbour.
    static int SampleCount(float length, float partsPerUnit);

    void VisitFields(engine::FieldVisitor& v);

private:
    // The two samples around d and how far d lies between them; false without samples.
    bool Bracket(float d, const PathPoint*& a, const PathPoint*& b, float& f) const;
};
