#pragma once
#include <vector>

#include "engine/physics/Collider2D.h"

namespace engine {

// A closed outline; concave outlines are split into triangles.
class PolygonCollider2D : public Collider2D {
public:
    int pathCount() const { return static_cast<int>(paths.size()); }
    void SetPathCount(int count);
    const std::vector<Vector2>& GetPath(int index) const;
    void SetPath(int index, std::vector<Vector2> points);
    // Replaces all paths with this one.
    void SetPoints(std::vector<Vector2> points);
    const std::vector<Vector2>& points() const { return GetPath(0); }

    // The collider's fields and paths (lists of points).
    void VisitFields(FieldVisitor& visitor) override;

private:
    void BuildShapes(const Vector2& scale, detail::Shape2DBuild& out) const override;
    std::vector<std::vector<Vector2>> paths = {{Vector2(-0.5f, -0.5f), Vector2(0.5f, -0.5f), Vector2(0.5f, 0.5f),
                                                Vector2(-0.5f, 0.5f)}};
};

} // namespace engine
