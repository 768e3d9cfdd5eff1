#pragma once
// Shape outlines and fill meshes of the 2D shapes, in the x-y plane. Fills face
// -z (clockwise seen from a camera in front), with one vertex colour per vertex.
#include <memory>
#include <vector>

#include "engine/math/MathTypes.h"
#include "engine/render/Mesh.h"
#include "tools/ShapeTool.h"

class MeshUtil {
public:
    // Fill the closed path by ear clipping. The advanced flag, area bound and
    // minimum angle are accepted for the designer's settings but change nothing.
    static void GetDelauneyTriangulatedMesh(engine::Mesh& mesh, const std::vector<engine::Vector2>& path);
    static void GetDelauneyTriangulatedMesh(engine::Mesh& mesh, const std::vector<engine::Vector2>& path,
                                            bool advanced);
    static void GetDelauneyTriangulatedMesh(engine::Mesh& mesh, const std::vector<engine::Vector2>& path,
                                            float maximumArea, float minimumAngle = 30.0f);

    // Corners from lower left, clockwise; each size component at least 0.1.
    static std::vector<engine::Vector2> GetBoxShape(engine::Vector2 boxSize, const engine::Vector2& pivot);
    // A quad fill and the outline around the box.
    static void GetBoxMeshes(engine::Mesh& mesh, engine::Vector2 boxSize, const engine::Vector2& pivot,
                             const engine::Color& fillColor, engine::Mesh& outlineMesh,
                             float outlineThickness, const engine::Color& outlineColor,
                             ShapeTool::MeshType meshType, bool lineOnlyOutline);
    // First point straight above the pivot, then clockwise; radius at least 0.5,
    // at least 3 segments.
    static std::vector<engine::Vector2> GetCircleShape(float circleRadius, int circleSegments,
                                                       const engine::Vector2& pivot);
    // A fan fill from the pivot and the outline around the circle.
    static void UpdateCircleMeshes(engine::Mesh& m, float circleRadius, int circleSegments,
                                   const engine::Vector2& pivot, const engine::Color& fillColor,
                                   engine::Mesh& outlineMesh, float outlineThickness,
                                   const engine::Color& outlineColor, ShapeTool::MeshType meshType,
                                   bool lineOnlyOutline);
    // One colour for every vertex the mesh has.
    static void AddColorToMesh(engine::Mesh& m, const engine::Color& color);

    // The outline of a closed shape: separate edge quads or the joined strip.
    static void OutlineShape(const std::vector<engine::Vector2>& shape, engine::Mesh& outlineMesh,
                             float thickness, const engine::Color& color, bool lineOnlyOutline);

private:
    // Triangles of a fill, turned so each one faces -z.
    static void SetFill(engine::Mesh& mesh, const std::vector<engine::Vector2>& points,
                        std::vector<int> triangles);
};
