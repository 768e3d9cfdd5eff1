#pragma once
// A path a designer lays through a scene: control points joined by cubic Bezier
// segments, sampled into path points that the road and collider makers extrude.
// Rebuilt at design time when its values change; at run time only read.
#include <vector>

#include "engine/math/MathTypes.h"
#include "framework/Singletons.h"
#include "tools/ShapePoint.h"

class LineTool : public CustomBehaviour {
public:
    enum class LineMode { _3D = 0, _2DXY = 1, _2DXZ = 2, _2DYZ = 3 };

    engine::Ref<LineTool> startParentLineTool;
    engine::Ref<LineTool> endParentLineTool;
    LineMode lineMode = LineMode::_3D;
    float startPoint = 0;
    float startingDistance = 0;
    float startingHeight = 0;
    float endingDistance = 0;
    float endingHeight = 0;
    float speedMultiplier = 1;
    static inline float partsPrUnit = 1;
    std::vector<ShapePoint> shapePoints;
    bool isMainRoad = false;

    float totalShapeDistance() const;
    const engine::Ref<LineTool>& StartParentLineTool() const { return startParentLineTool; }
    const engine::Ref<LineTool>& EndParentLineTool() const { return endParentLineTool; }
    float StartPoint() const { return startPoint; }
    // 0 for a path of no length.
    float StartPointNormalized() const;
    bool IsMainRoad() const { return isMainRoad; }
    void SetIsMainRoad(bool value) { isMainRoad = value; }

    engine::Vector3 GetPointAtDistance(float d) const;
    engine::Quaternion GetRotationAtDistance(float d) const;
    engine::Vector3 GetNormalAtDistance(float d) const;
    engine::Vector3 GetTangentFromDistance(float d) const;
    float GetAngleAtDistance(float d) const;
    engine::Vector3 GetPointAtNormalizedDistance(float normalizedDist) const;
    engine::Vector3 GetNormalAtNormalizedDistance(float normalizedDist) const;
    engine::Vector3 GetPointAtNormalizedDistance(int shapePointIdx, float normalizedDist) const;
    engine::Vector3 GetNormalAtNormalizedDistance(int shapePointIdx, float normalizedDist) const;
    engine::Vector3 GetPointAtDistance(int shapePointIdx, float distance) const;
    engine::Vector3 GetNormalAtDistance(int shapePointIdx, float distance) const;
    int GetShapePointIdxAtDistance(float dist) const;
    // 0 for a path (or segment) of no length.
    float GetNormalizedTime(float distance) const;
    float GetNormalizedTime(int shapePointIdx, float distance) const;
    bool IsOverGap(float d) const;
    bool IsOverGapNormalized(float d) const;
    float GetNextDistanceNotInGap(float distance, float offset) const;
    float GetTotalStartingDistance() const;

    engine::Vector3 TransformPoint(const engine::Vector3& p) const;
    engine::Vector3 TransformDirection(const engine::Vector3& p) const;
    engine::Vector3 InverseTransformPoint(const engine::Vector3& p) const;
    engine::Vector3 LimitPointOnAxis(const engine::Vector3& p) const;

    // Handles are offsets from their end points and count twice.
    static engine::Vector3 GetBezierPoint(const engine::Vector3& p1, const engine::Vector3& h1,
                                          const engine::Vector3& p2, const engine::Vector3& h2, float t);

    void OnValueChanged() override;
    // The designer's overlay: the sampled segments with their normals, the
    // control points and arrows to the parents.
    void OnDrawGizmos();

    void OnEnable() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    // The control point whose segment holds d, with d made local to it; -1 past the end.
    int SegmentAt(float d, float& local) const;
    const ShapePoint::PathPoint* EndOfPath() const;
    int ClampSegment(int shapePointIdx) const;
    void PlaceStartMarker();
    void AttachToParent(const LineTool& parent, float& parentDistance, float height, ShapePoint& point);
};
