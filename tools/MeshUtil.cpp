/*
 * Turns 2D outlines into fill meshes and matching outline meshes. Boxes and circles start from a
 * list of corner points, which feeds both SetFill and OutlineShape, so fill and border agree on
 * the shape. Free paths get their triangles from EarClipper, while boxes and circles supply their
 * own; either way SetFill evens out the winding and replaces the mesh's contents. Colour is added
 * after the fill, because it needs the final vertex count.
 */
#include "tools/MeshUtil.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "tools/EarClipper.h"
#include "tools/OutlinerTool.h"

using engine::Color;
using engine::Mesh;
using engine::Vector2;
using engine::Vector3;

// Each index in triangles must lie within points; this is not checked. The list is taken by value
// because it is reordered here and then moved into the mesh.
void MeshUtil::SetFill(Mesh& mesh, const std::vector<Vector2>& points, std::vector<int> triangles) {
    std::vector<Vector3> verts;
    verts.reserve(points.size());
    for (const auto& p : points)
        verts.emplace_back(p.x, p.y, 0.0f);
    // Adding 2 to i, rather than subtracting from the size, keeps an empty list from wrapping
    // around.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const Vector2& a = points[static_cast<size_t>(triangles[i])];
        const Vector2& b = points[static_cast<size_t>(triangles[i + 1])];
        const Vector2& c = points[static_cast<size_t>(triangles[i + 2])];
        // Twice the signed area, positive for a counter-clockwise turn. (0,0), (1,0), (0,1) gives
        // 1, so its last two corners are swapped. Testing each triangle makes the winding of the
        // source path irrelevant.
        float turn = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        if (turn > 0.0f) std::swap(triangles[i + 1], triangles[i + 2]);
    }
    mesh.Clear();
    mesh.SetVertices(std::move(verts));
    mesh.SetTriangles(std::move(triangles));
    mesh.RecalculateBounds();
}

void MeshUtil::GetDelauneyTriangulatedMesh(Mesh& mesh, const std::vector<Vector2>& path) {
    if (path.size() < 3) {
        engine::Log::Warning("Shape fill: " + std::to_string(path.size()) +
                             " points, at least 3 needed; the mesh is left as it was");
        return;
    }
    // One entry per path point in the same order, so the returned indices apply to path directly.
    std::vector<Vector2z> flat;
    flat.reserve(path.size());
    for (const auto& p : path)
        flat.emplace_back(p);
    SetFill(mesh, path, EarClipper::Triangulate(flat));
}

void MeshUtil::GetDelauneyTriangulatedMesh(Mesh& mesh, const std::vector<Vector2>& path, bool) {
    GetDelauneyTriangulatedMesh(mesh, path);
}

void MeshUtil::GetDelauneyTriangulatedMesh(Mesh& mesh, const std::vector<Vector2>& path, float, float) {
    GetDelauneyTriangulatedMesh(mesh, path);
}

std::vector<Vector2> MeshUtil::GetBoxShape(Vector2 boxSize, const Vector2& pivot) {
    // Each component is raised on its own. A size of (2, 1) about the origin then yields (-1,
    // -0.5), (-1, 0.5), (1, 0.5), (1, -0.5); the pivot is the box's centre.
    boxSize = glm::max(boxSize, Vector2(0.1f));
    const float w = boxSize.x * 0.5f, h = boxSize.y * 0.5f;
    return {{pivot.x - w, pivot.y - h},
            {pivot.x - w, pivot.y + h},
            {pivot.x + w, pivot.y + h},
            {pivot.x + w, pivot.y - h}};
}

void MeshUtil::GetBoxMeshes(Mesh& mesh, Vector2 boxSize, const Vector2& pivot, const Color& fillColor,
                            Mesh& outlineMesh, float outlineThickness, const Color& outlineColor,
                            ShapeTool::MeshType, bool lineOnlyOutline) {
    auto shape = GetBoxShape(boxSize, pivot);
    // Both triangles share the diagonal from lower left to upper right and are already clockwise.
    SetFill(mesh, shape, {0, 1, 2, 0, 2, 3});
    AddColorToMesh(mesh, fillColor);
    OutlineShape(shape, outlineMesh, outlineThickness, outlineColor, lineOnlyOutline);
}

std::vector<Vector2> MeshUtil::GetCircleShape(float circleRadius, int circleSegments, const Vector2& pivot) {
    const float r = std::max(circleRadius, 0.5f);
    const int segments = std::max(circleSegments, 3);
    std::vector<Vector2> out;
    out.reserve(static_cast<size_t>(segments));
    for (int i = 0; i < segments; ++i) {
        // Sine for x and cosine for y start the circle at the top and run it clockwise: four
        // segments of radius 1 give (0,1), (1,0), (0,-1), (-1,0). The first point is not repeated
        // at the end.
        float a = glm::radians(360.0f / static_cast<float>(segments) * static_cast<float>(i));
        out.push_back(pivot + r * Vector2(std::sin(a), std::cos(a)));
    }
    return out;
}

void MeshUtil::UpdateCircleMeshes(Mesh& m, float circleRadius, int circleSegments, const Vector2& pivot,
                                  const Color& fillColor, Mesh& outlineMesh, float outlineThickness,
                                  const Color& outlineColor, ShapeTool::MeshType, bool lineOnlyOutline) {
    auto shape = GetCircleShape(circleRadius, circleSegments, pivot);
    // A fan from the centre, which sits after the rim points.
    std::vector<Vector2> points = shape;
    // Added to a copy, so that the outline below follows the rim alone.
    points.push_back(pivot);
    const int n = static_cast<int>(shape.size());
    std::vector<int> tris;
    tris.reserve(static_cast<size_t>(3 * n));
    // The centre has index n. With n = 4 the fan is 4,0,1 then 4,1,2 then 4,2,3 then 4,3,0; the
    // wrap back to 0 closes it, as a plain i + 1 would name the centre on the last step.
    for (int i = 0; i < n; ++i)
        tris.insert(tris.end(), {n, i, OutlinerTool::LoopIdx(i + 1, n)});
    SetFill(m, points, std::move(tris));
    AddColorToMesh(m, fillColor);
    OutlineShape(shape, outlineMesh, outlineThickness, outlineColor, lineOnlyOutline);
}

void MeshUtil::OutlineShape(const std::vector<Vector2>& shape, Mesh& outlineMesh, float thickness,
                            const Color& color, bool lineOnlyOutline) {
    if (lineOnlyOutline) {
        OutlinerTool::GetSplitOutlineMesh(shape, thickness, outlineMesh, color, 1.0f);
        return;
    }
    // The strip refills the mesh it is given; hand it this one without taking ownership.
    std::shared_ptr<Mesh> view(&outlineMesh, [](Mesh*) {});
    // The empty deleter leaves ownership with the caller, so the pointer is valid only as long as
    // outlineMesh lives.
    OutlinerTool::GetOutlineMesh(shape, thickness, view, color, false, true);
}

// Reads the vertex count at the time of the call, so it has to follow every refill.
void MeshUtil::AddColorToMesh(Mesh& m, const Color& color) {
    m.SetColors(std::vector<Color>(static_cast<size_t>(m.vertexCount()), color));
}
