/*
 * Turns a path's sampled points into road meshes, one child object per stretch between gaps. The
 * instance SetMesh cuts the path into runs, checks the profile, matches the children to the runs
 * and fills a fresh mesh for each through the static SetMesh, which sweeps the strips and adds two
 * caps. The cross-sections and the material are static, so the makers share them, and RoadProfiles
 * fills them while they are empty. Both early checks come before any child is touched, so a bad
 * path or profile leaves the old meshes standing.
 */
#include "engine/core/Application.h"
#include "tools/RoadMeshMaker.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/math/Quat.h"
#include "engine/render/MeshFilter.h"
#include "engine/serial/Field.h"
#include "engine/serial/TypeRegistry.h"
#include "tools/LineTool.h"
#include "tools/RoadProfiles.h"
#include "tools/RunChildren.h"

BREW_REGISTER_COMPONENT(RoadMeshMaker)

using engine::Vector2;
using engine::Vector3;

void RoadMeshMaker::MeshData::VisitFields(engine::FieldVisitor& v) {
    v("point", point);
    v("uv", uv);
}

void RoadMeshMaker::MeshDataList::VisitFields(engine::FieldVisitor& v) {
    v("list", list);
}

// ---------------------------------------------------------------- sweeping

void RoadMeshMaker::Sweep::AddStrips(const Run& sp, const std::vector<const std::vector<MeshData>*>& strips) {
    int ringSize = 0;
    for (const auto* strip : strips)
        ringSize += static_cast<int>(strip->size());
    // Vertices lie ring after ring: with strips of 2 and 3 entries the ring size is 5, and entry 3
    // of path point 2 is vertex 2 * 5 + 3 = 13.
    auto V = [ringSize](int c, int k) { return c * ringSize + k; };
    for (int c = 0; c < static_cast<int>(sp.size()); ++c) {
        const ShapePoint::PathPoint& pp = sp[static_cast<size_t>(c)];
        int offset = 0;
        for (const auto* strip : strips) {
            const int m = static_cast<int>(strip->size());
            for (const MeshData& e : *strip) {
                vertices.push_back(engine::Rotate(pp.rotation, e.point) + pp.point);
                // The first texture coordinate grows with the path point's index, not with
                // distance: an entry with uv.x 0.1 gets 0.5 at point 5.
                uvs.emplace_back(static_cast<float>(c) * e.uv.x, e.uv.y);
            }
            // Faces reach back to the previous ring, so the first ring adds none. Each entry is
            // paired with the one before it, so a strip of m entries gives m - 1 quads of two
            // triangles.
            if (c >= 1) {
                for (int j = m - 1; j >= 1; --j) {
                    int k = offset + j;
                    triangles.insert(triangles.end(), {V(c, k), V(c - 1, k - 1), V(c - 1, k), V(c, k),
                                                       V(c, k - 1), V(c - 1, k - 1)});
                }
            }
            offset += m;
        }
    }
}

// With n = 14 the cap uses vertices 10 to 13: the end cap is 10, 11, 12 and 10, 12, 13, and the
// start cap swaps the last two corners of each triangle. n must be at least 4.
void RoadMeshMaker::AppendCap(std::vector<int>& triangles, int n, bool endCap) {
    if (endCap)
        triangles.insert(triangles.end(), {n - 4, n - 3, n - 2, n - 4, n - 2, n - 1});
    else
        triangles.insert(triangles.end(), {n - 4, n - 2, n - 3, n - 4, n - 1, n - 2});
}

// The arrays are moved out, so a sweep is good for filling one mesh only.
void RoadMeshMaker::Sweep::Into(engine::Mesh& m) {
    m.Clear();
    m.SetVertices(std::move(vertices));
    m.SetUVs(std::move(uvs));
    m.SetTriangles(std::move(triangles));
    m.RecalculateNormals();
    m.RecalculateBounds();
}

bool RoadMeshMaker::RoadProfileValid() {
    RoadProfiles::ApplyDefaults();
    // A one-entry strip only adds vertices, but without any strip of two there is no surface.
    bool surface = false;
    for (const MeshDataList& strip : meshDataList)
        surface = surface || strip.list.size() >= 2;
    // AppendCap indexes exactly the last four vertices, so more entries would leave some without
    // faces and fewer would reach into the strips.
    bool ok = surface && meshDataListGlobal.size() == 4;
    if (!ok)
        engine::Log::Warning("RoadMeshMaker: the road profile needs a strip of two or more entries and "
                             "exactly four cap entries (has " +
                             std::to_string(meshDataList.size()) + " strips, " +
                             std::to_string(meshDataListGlobal.size()) + " cap entries); no road is built");
    return ok;
}

bool RoadMeshMaker::SetMesh(engine::Mesh& m, const Run& sp, bool) {
    if (!RoadProfileValid()) return false;
    Sweep sweep;
    // front() and back() need at least one point. An empty run skips them, and Into still clears
    // the mesh.
    if (!sp.empty()) {
        std::vector<const std::vector<MeshData>*> strips;
        for (const MeshDataList& strip : meshDataList)
            strips.push_back(&strip.list);
        sweep.AddStrips(sp, strips);
        auto capUv = [](const MeshData& e) { return Vector2(e.uv.x * 10.0f, e.uv.y); };
        sweep.AddCap(sp.front(), meshDataListGlobal, false, capUv);
        sweep.AddCap(sp.back(), meshDataListGlobal, true, capUv);
    }
    sweep.Into(m);
    return true;
}

// ---------------------------------------------------------------- runs and children

bool RoadMeshMaker::SplitIntoRuns(const LineTool* tool, std::vector<Run>& runs) {
    runs.assign(1, Run());
    if (!tool || tool->shapePoints.size() < 2) {
        engine::Log::Warning(
            "Road and collider makers need a path of two or more control points; the meshes stay "
            "as they are");
        return false;
    }
    const auto& points = tool->shapePoints;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const ShapePoint& p = points[i];
        // A gap drops its own segment and opens a new run: with five points and a gap on the
        // third, the first two segments form one run and the fourth another. A gap on the first
        // point, or two in a row, leaves an empty run.
        if (p.isGap) {
            runs.emplace_back();
            continue;
        }
        Run& current = runs.back();
        if (p.pathPoints.empty()) continue;
        // The first sample repeats the end of the previous segment.
        auto from = current.empty() ? p.pathPoints.begin() : p.pathPoints.begin() + 1;
        current.insert(current.end(), from, p.pathPoints.end());
    }
    return true;
}

void RoadMeshMaker::SetMesh() {
    if (!lineTool) lineTool = GetComponent<LineTool>();
    std::vector<Run> runs;
    if (!SplitIntoRuns(lineTool.Get(), runs)) return;
    if (!RoadProfileValid()) return;

    RunChildren::Match(
        meshObjects, *transform(), runs.size(), "RoadMeshObject",
        [](engine::GameObject& go) { return go.AddComponent<MeshObject>(); },
        [](MeshObject& shown) {
            if (auto filter = shown.GetMf()) filter->SetSharedMesh(nullptr);
        });
    for (size_t i = 0; i < runs.size(); ++i) {
        engine::GameObject& go = *meshObjects[i]->gameObject();
        // Hidden from the hierarchy view, and rebuilt from the path rather than saved.
        RunChildren::Mark(go, static_cast<int>(engine::HideFlags::Hidden) |
                                  static_cast<int>(engine::HideFlags::NotSaved));
        auto mesh = std::make_shared<engine::Mesh>("RoadMesh");
        meshObjects[i]->SetMesh(mesh);
        SetMesh(*mesh, runs[i], false);
        meshObjects[i]->SetMaterial(meshMaterial);
    }
}

// Start builds only while playing and OnValidate only while stopped, so the two never both act in
// the same state.
void RoadMeshMaker::Start() {
    if (engine::Application::isPlaying()) SetMesh();
}

void RoadMeshMaker::OnValidate() {
    if (!engine::Application::isPlaying()) SetMesh();
}

void RoadMeshMaker::VisitFields(engine::FieldVisitor& v) {
    v("lineTool", lineTool);
    v("meshObjects", meshObjects);
}
