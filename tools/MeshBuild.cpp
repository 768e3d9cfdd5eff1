/*
 * Builds a flat vertex grid for display and a separate four-corner quad for collision. Start fixes
 * the resolution and builds at once if autoInit is set; otherwise BuildMesh waits for a caller.
 * BuildMesh looks up the filter and collider each time, so either may be added between builds. The
 * grid is remembered in builtMesh so that OnDestroy can tell whether the filter still shows it.
 */
#include "engine/core/Application.h"
#include "tools/MeshBuild.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/serial/Field.h"
#include "engine/serial/TypeRegistry.h"
#include "tools/BezierUtil.h"

BREW_REGISTER_COMPONENT(MeshBuild)

using engine::Vector2;
using engine::Vector3;

// Replaces whatever counts the fields held, so the automatic build has 50 by 50 vertices, which
// makes 49 by 49 cells.
void MeshBuild::Start() {
    splitsX = 50;
    splitsY = 50;
    if (autoInit) BuildMesh();
}

void MeshBuild::OnDestroy() {
    // The filter is emptied only while it still shows this component's grid; a mesh assigned by
    // someone else stays.
    if (mf && builtMesh && mf->sharedMesh() == builtMesh) mf->SetSharedMesh(nullptr);
    builtMesh.reset();
}

void MeshBuild::BuildMesh() {
    mc = GetComponent<engine::MeshCollider>();
    mf = GetComponent<engine::MeshFilter>();
    // One row or column has no spacing between vertices.
    int columns = BezierUtil::AtLeastTwo(splitsX, "MeshBuild splitsX");
    int rows = BezierUtil::AtLeastTwo(splitsY, "MeshBuild splitsY");

    std::vector<Vector3> positions;
    std::vector<Vector2> uvs;
    std::vector<int> triangles;
    positions.reserve(static_cast<size_t>(columns * rows));
    uvs.reserve(positions.capacity());
    triangles.reserve(static_cast<size_t>((columns - 1) * (rows - 1) * 6));
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            // The split counts are vertices, not cells, hence the division by one less. Three
            // columns with scaleX 4 give u = 0, 0.5, 1 and x = -2, 0, 2.
            float u = static_cast<float>(j) / static_cast<float>(columns - 1);
            float v = static_cast<float>(i) / static_cast<float>(rows - 1);
            positions.emplace_back((u - 0.5f) * scaleX, 0.0f, (v - 0.5f) * scaleY);
            uvs.emplace_back(u, v);
            // The last row and column start no cell. Vertices run row by row, so k + columns is
            // the neighbour in the next row: with 3 columns the first cell is 1, 0, 3 and 1, 3, 4.
            // Both turn clockwise with x to the right and z upward.
            if (j < columns - 1 && i < rows - 1) {
                int k = i * columns + j;
                triangles.insert(triangles.end(),
                                 {k + 1, k, k + columns, k + 1, k + columns, k + columns + 1});
            }
        }
    }
    auto grid = std::make_shared<engine::Mesh>("MeshBuild");
    grid->SetVertices(std::move(positions));
    grid->SetUVs(std::move(uvs));
    grid->SetTriangles(std::move(triangles));
    grid->RecalculateNormals();
    grid->RecalculateTangents();
    // Must come before the fixed bounds, which take their centre from this result and would be
    // overwritten by it.
    grid->RecalculateBounds();
    // Whatever the grid's extent, a shader may displace it: keep it from being culled.
    grid->SetBounds(engine::Bounds(grid->bounds().center, Vector3(100.0f)));
    if (mf) {
        mf->SetSharedMesh(grid);
    } else {
        engine::Log::Warning("MeshBuild on \"" + gameObject()->name() +
                             "\" has no mesh filter to show its grid");
    }
    builtMesh = grid;

    // The surface is flat, so two triangles cover the same area for collision whatever the grid's
    // resolution. They wind the same way as the grid's.
    auto quad = std::make_shared<engine::Mesh>("MeshBuildCollider");
    float hx = scaleX / 2, hy = scaleY / 2;
    quad->SetVertices({{hx, 0, hy}, {-hx, 0, hy}, {hx, 0, -hy}, {-hx, 0, -hy}});
    quad->SetUVs({{1, 1}, {0, 1}, {1, 0}, {0, 0}});
    quad->SetTriangles({0, 2, 1, 2, 3, 1});
    quad->RecalculateNormals();
    quad->RecalculateBounds();
    if (mc) mc->SetSharedMesh(quad);

    // The flag works only in play mode; elsewhere the material is left as it is.
    if (setTextureSize && engine::Application::isPlaying())
        if (auto r = GetComponent<engine::Renderer>())
            r->material()->SetFloat("_TextureSize", static_cast<float>(textureSize));
}

void MeshBuild::VisitFields(engine::FieldVisitor& v) {
    v("splitsX", splitsX);
    v("splitsY", splitsY);
    v("setTextureSize", setTextureSize);
    v("textureSize", textureSize);
    v("scaleX", scaleX);
    v("scaleY", scaleY);
    v("autoInit", autoInit);
    v("mf", mf);
    v("mc", mc);
}
