#pragma once
// Flat outline meshes around 2D point lists in the x-y plane: a joined strip with
// mitred corners, a joined strip whose sharp corners are bevelled, and separate
// quads per edge. Vertices lie at z = 0; meshes get recomputed bounds and no normals.
#include <memory>
#include <vector>

#include "engine/math/MathTypes.h"
#include "engine/render/Mesh.h"

class OutlinerTool {
public:
    // i wrapped into [0, count); i itself when count <= 0.
    static int LoopIdx(int i, int count);

    // Fewer than two points (three when closed) log a line and leave the mesh as it
    // is. A missing mesh is made. Uvs repeat a whole number of times around the loop.
    static std::shared_ptr<engine::Mesh> GetOutlineMesh(const std::vector<engine::Vector2>& shape,
                                                        float thickness, std::shared_ptr<engine::Mesh> mesh,
                                                        bool addUvs = false, bool closeEnd = true);
    static std::shared_ptr<engine::Mesh> GetOutlineMesh(const std::vector<engine::Vector2>& shape,
                                                        float thickness, std::shared_ptr<engine::Mesh> mesh,
                                                        const engine::Color& color, bool addUvs = false,
                                                        bool closeEnd = true);
    // Always closed; corners whose mitre would reach past the thickness get three
    // vertex pairs instead of one.
    static void NewOulineMeshAlgo(const std::vector<engine::Vector2>& shape, float thickness,
                                  engine::Mesh& mesh, const engine::Color& color);
    // One quad per edge of the closed polygon; the texture repeats along each edge.
    static void GetSplitOutlineMesh(const std::vector<engine::Vector2>& shape, float thickness,
                                    engine::Mesh& mesh, const engine::Color& color, float unitsPrLoop = 1.0f);
    // Appends p1 and p2 and the two triangles joining them to the next pair (the
    // list's first pair when isLast).
    static void AddQuad(const engine::Vector3& p1, const engine::Vector3& p2,
                        std::vector<engine::Vector3>& verts, std::vector<int>& tris, bool isLast);

    // Degrees from a to b, negative when b lies clockwise of a.
    static float SignedAngle(const engine::Vector2& a, const engine::Vector2& b);
    // (-y, x).
    static engine::Vector2 Perpendicular(const engine::Vector2& d) { return {-d.y, d.x}; }
    // Unit length, or zero for a zero vector.
    static engine::Vector2 SafeNormalize(const engine::Vector2& v);

private:
    static bool CheckShape(const std::vector<engine::Vector2>& shape, size_t minimum, const char* what);
};
