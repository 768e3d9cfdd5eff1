#pragma once
// Splits a triangle mesh by a plane into a positive and a negative half mesh,
// each with positions, triangles, normals and one UV set; optionally closes the
// cut with a flat cap on both halves, makes open halves double-sided, or smooths
// the normals. The plane is in the mesh's own coordinates.
//
// A corner keeps the normal and UV of its own source vertex, and a half merges
// two corners into one vertex only when position, normal and UV are all exactly
// equal, so hard edges and UV seams survive the cut. Merging looks vertices up
// in a hash of those exact values.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/math/Geometry.h"
#include "engine/math/MathTypes.h"
#include "engine/render/Mesh.h"
#include "tools/MeshSide.h"

class SlicesMetadata {
public:
    // Selects the constructor that runs no pass: its owner runs the frame-spread
    // pass (ComputeAsyncNewMeshes) instead, so no triangle is added twice.
    struct FrameSpread {};

    // Runs the single pass.
    SlicesMetadata(const engine::Plane& plane, std::shared_ptr<engine::Mesh> mesh, bool isSolid,
                   bool createReverseTriangleWindings, bool shareVertices, bool smoothVertices);
    // Runs the callback pass; onDone(failed) is called before this returns,
    // failed when either half has no vertex.
    SlicesMetadata(const engine::Plane& plane, std::shared_ptr<engine::Mesh> mesh, bool isSolid,
                   bool createReverseTriangleWindings, bool shareVertices, bool smoothVertices,
                   std::function<void(bool)> onDone);
    // Runs nothing yet.
    SlicesMetadata(const engine::Plane& plane, std::shared_ptr<engine::Mesh> mesh, bool isSolid,
                   bool createReverseTriangleWindings, bool shareVertices, bool smoothVertices, FrameSpread);

    // The frame-spread pass as a routine for its owner to run (the owner keeps
    // this object alive until onDone). The lists are complete when onDone runs.
    engine::Routine ComputeAsyncNewMeshes(std::function<void()> onDone);

    // Made on the first read; every read writes the side's lists into it again.
    std::shared_ptr<engine::Mesh> PositiveSideMesh();
    std::shared_ptr<engine::Mesh> NegativeSideMesh();

    bool IsSolid() const { return _isSolid; }
    void SetIsSolid(bool value) { _isSolid = value; }

    const std::vector<engine::Vector3>& pointsAlongPlane() const { return _pointsAlongPlane; }

    // False (with the reason) for a mesh the passes cannot cut: missing, or
    // without a normal and a UV on every vertex.
    static bool CanSlice(const engine::Mesh* mesh, std::string* why = nullptr);

private:
    struct Corner {
        engine::Vector3 position{0.0f};
        engine::Vector3 normal{0.0f};
        bool hasNormal = false;
        engine::Vector2 uv{0.0f};
    };
    struct Side;
    // Open-addressed table of a side's vertex indices, keyed by the exact
    // position, normal and UV; only the first vertex with given values is kept.
    class VertexTable {
    public:
        // The first vertex with exactly these values, or -1 with `slot` naming
        // where such a vertex goes (valid until the next Place).
        int Find(const Side& s, const engine::Vector3& p, const engine::Vector3& n, const engine::Vector2& uv,
                 std::uint32_t& hash, size_t& slot);
        void Place(size_t slot, std::uint32_t hash, int index);
        void Reserve(size_t vertices);

    private:
        struct Slot {
            std::uint32_t hash = 0;
            int index = -1;
        };
        static std::uint32_t Hash(const engine::Vector3& p, const engine::Vector3& n,
                                  const engine::Vector2& uv);
        std::vector<Slot> slots;
        size_t used = 0;
    };
    struct Side {
        std::vector<engine::Vector3>* vertices;
        std::vector<int>* triangles;
        std::vector<engine::Vector2>* uvs;
        std::vector<engine::Vector3>* normals;
        VertexTable* lookup;
    };
    // The source arrays, copied so that a pass spread over frames is not
    // thrown off by a mesh edited meanwhile.
    struct Source {
        std::vector<engine::Vector3> vertices;
        std::vector<int> triangles;
        std::vector<engine::Vector3> normals;
        std::vector<engine::Vector2> uvs;
        // Each vertex's side of the plane, worked out once.
        std::vector<MeshSide> sides;
    };

    void ComputeNewMeshes();
    void ComputeAsyncNewMeshes2(const std::function<void(bool)>& onDone);
    // Empty when the mesh cannot be cut (nothing is added then).
    Source ReadSource() const;
    // One source triangle starting at index position i; sourceNormals hands the
    // corners' own normals and interpolated cut-point normals to the split triangles.
    void SliceTriangle(const Source& source, size_t i, bool sourceNormals);
    // A corner of a whole source triangle: the side's vertex already made for
    // that source vertex, else the one merge finds or a new one.
    int AddSourceCorner(MeshSide side, const Source& source, size_t vertex);
    void Finish();
    // Room for about as many vertices on each side as the source has.
    void Reserve(size_t sourceVertices);

    Side SideOf(MeshSide side);
    void AddTrianglesNormalAndUvs(MeshSide side, const std::array<Corner, 3>& corners, bool shareVertices);
    void AddTrianglesNormalsAndUvs(Side s, const std::array<Corner, 3>& corners, bool shareVertices);
    static int AddVertNormalUv(Side s, const engine::Vector3& position, const engine::Vector3& normal,
                               const engine::Vector2& uv);
    // Appends a vertex (merging it into an equal one when share) and returns its index.
    static int AddCorner(Side s, const engine::Vector3& position, const engine::Vector3& normal,
                         const engine::Vector2& uv, bool share);
    static engine::Vector3 ComputeNormal(const engine::Vector3& a, const engine::Vector3& b,
                                         const engine::Vector3& c);

    // Cut point on the edge from a toward b and the fraction along it (0..1).
    engine::Vector3 GetDistanceRelativeToPlane(const engine::Vector3& a, const engine::Vector3& b,
                                               float& fraction) const;
    Corner GetRayPlaneIntersectionPointAndUv(const Corner& a, const Corner& b,
                                             float* fraction = nullptr) const;
    Corner GetRayPlaneIntersectionPointUvAndNormal(const Corner& a, const Corner& b) const;
    static engine::Vector2 InterpolateUvs(const engine::Vector2& a, const engine::Vector2& b, float fraction);

    void JoinPointsAlongPlane();
    engine::Vector3 GetHalfwayPoint() const;
    void AddReverseTriangleWinding();
    static void AddReverseTriangleWinding(Side s);
    static std::vector<engine::Vector3> FlipNormals(const std::vector<engine::Vector3>& normals);
    void SmoothVertices();
    static void DoSmoothing(Side s);
    void SetMeshData(MeshSide side);

    std::shared_ptr<engine::Mesh> _positiveSideMesh;
    std::vector<engine::Vector3> _positiveSideVertices;
    std::vector<int> _positiveSideTriangles;
    std::vector<engine::Vector2> _positiveSideUvs;
    std::vector<engine::Vector3> _positiveSideNormals;
    std::shared_ptr<engine::Mesh> _negativeSideMesh;
    std::vector<engine::Vector3> _negativeSideVertices;
    std::vector<int> _negativeSideTriangles;
    std::vector<engine::Vector2> _negativeSideUvs;
    std::vector<engine::Vector3> _negativeSideNormals;
    std::vector<engine::Vector3> _pointsAlongPlane;
    engine::Plane _plane;
    std::shared_ptr<engine::Mesh> _mesh;
    bool _isSolid = true;
    bool _useSharedVertices = false;
    bool _smoothVertices = false;
    bool _createReverseTriangleWindings = false;

    VertexTable positiveLookup;
    VertexTable negativeLookup;
    // Source vertex index -> its vertex on each side (-1: not there yet).
    std::vector<int> positiveRemap;
    std::vector<int> negativeRemap;
};
