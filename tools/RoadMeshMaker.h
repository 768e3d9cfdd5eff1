#pragma once
// Sweeps road cross-sections along a path's saved path points: one child mesh
// object per run of segments between gaps, both ends capped.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Quat.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "tools/ShapePoint.h"
#include "level/MeshObject.h"

class LineTool;

class RoadMeshMaker : public engine::Behaviour {
public:
    struct MeshData {
        engine::Vector3 point{0.0f}; // x across the path, y up, z along it
        engine::Vector2 uv{0.0f};
        void VisitFields(engine::FieldVisitor& v);
    };
    struct MeshDataList {
        std::vector<MeshData> list;
        void VisitFields(engine::FieldVisitor& v);
    };
    using Run = std::vector<ShapePoint::PathPoint>;

    engine::Ref<LineTool> lineTool;
    std::vector<engine::Ref<MeshObject>> meshObjects;
    static inline std::shared_ptr<engine::Material> meshMaterial;
    static inline std::vector<MeshDataList> meshDataList;
    static inline std::vector<MeshData> meshDataListGlobal;

    void SetMesh();
    // False, with a log line and m untouched, when the road profile is broken.
    // An empty run gives an empty mesh.
    static bool SetMesh(engine::Mesh& m, const Run& sp, bool isShortcut);
    void UpdateMaterial() {}

    // The path's path points cut at its gaps; nothing when the path has fewer
    // than two control points (the previous meshes then stay).
    static bool SplitIntoRuns(const LineTool* tool, std::vector<Run>& runs);
    // Faces the caps at both ends of a sweep: the start cap's four vertices are
    // the last four appended, wound to face back along the path, the end cap's
    // to face forward.
    static void AppendCap(std::vector<int>& triangles, int vertexCount, bool endCap);
    static bool RoadProfileValid();

    // The vertices, texture coordinates and faces of a sweep, shared by both makers.
    struct Sweep {
        std::vector<engine::Vector3> vertices;
        std::vector<engine::Vector2> uvs;
        std::vector<int> triangles;
        // Each strip's entries at every path point, faces between consecutive
        // entries and consecutive path points; strips are not joined.
        void AddStrips(const Run& sp, const std::vector<const std::vector<MeshData>*>& strips);
        // `entries` placed at path point c with texture coordinates uv(entry), then
        // the two cap faces on the last four vertices.
        template <typename Uv>
        void AddCap(const ShapePoint::PathPoint& c, const std::vector<MeshData>& entries, bool endCap,
                    Uv uv) {
            for (const MeshData& e : entries) {
                vertices.push_back(engine::Rotate(c.rotation, e.point) + c.point);
                uvs.push_back(uv(e));
            }
            AppendCap(triangles, static_cast<int>(vertices.size()), endCap);
        }
        void Into(engine::Mesh& m);
    };

    void Start() override;
    void OnValidate() override;
    void VisitFields(engine::FieldVisitor& v) override;
};
