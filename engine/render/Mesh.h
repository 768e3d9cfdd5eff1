#pragma once
// A triangle mesh built at run time or made as a primitive. Meshes are shared
// between filters (and colliders) through std::shared_ptr; code that only looks
// at one keeps a Ref<Mesh>.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Geometry.h"
#include "engine/math/MathTypes.h"
#include "engine/render/GpuResource.h"
#include "engine/render/RenderTypes.h"

namespace engine {

class Mesh : public Object {
public:
    Mesh();
    explicit Mesh(const std::string& name);
    // A copy of the data under a new identity (a filter's own mesh).
    Mesh(const Mesh& other);
    ~Mesh() override;

    // The shared primitive of that type (one instance per process). Cube, sphere,
    // cylinder and capsule are 1 unit across (cylinder and capsule 2 high), the
    // plane is 10 by 10 in x-z facing +y, the quad 1 by 1 in x-y facing -z.
    static std::shared_ptr<Mesh> CreatePrimitive(PrimitiveType type);
    // A fresh, unshared primitive mesh.
    static std::shared_ptr<Mesh> BuildPrimitive(PrimitiveType type);

    int vertexCount() const { return static_cast<int>(positions.size()); }
    const std::vector<Vector3>& vertices() const { return positions; }
    // Rejected with an error when the triangles reference vertices past the new count.
    void SetVertices(std::vector<Vector3> values);

    // Per-vertex attributes: empty, or one value per vertex (else rejected with an error).
    const std::vector<Vector3>& normals() const { return vertexNormals; }
    void SetNormals(std::vector<Vector3> values);
    const std::vector<Vector4>& tangents() const { return vertexTangents; }
    void SetTangents(std::vector<Vector4> values);
    const std::vector<Vector2>& uv() const { return vertexUvs; }
    void SetUVs(std::vector<Vector2> values);
    const std::vector<Color>& colors() const { return vertexColors; }
    void SetColors(std::vector<Color> values);
    std::vector<Color32> colors32() const;
    void SetColors32(const std::vector<Color32>& values);

    int subMeshCount() const { return static_cast<int>(subMeshes.size()); }
    // Growing adds empty sub-meshes; shrinking drops the last ones.
    void SetSubMeshCount(int count);
    // Three indices per triangle. An unknown sub-mesh gives an empty list.
    const std::vector<int>& GetTriangles(int submesh) const;
    // All sub-meshes, one after the other.
    std::vector<int> triangles() const;
    // Replaces everything with one sub-mesh.
    void SetTriangles(std::vector<int> indices);
    // Indices must be a multiple of three and within the vertices; else an error
    // is logged and nothing changes. Grows the sub-mesh count when needed.
    void SetTriangles(std::vector<int> indices, int submesh, bool calculateBounds = true);
    int triangleCount() const;

    // Area-weighted average of the faces that share each vertex index. Faces
    // wind clockwise seen from the side their normal points to.
    void RecalculateNormals();
    // From positions, normals and uvs; w holds the bitangent's handedness (+1/-1).
    void RecalculateTangents();
    void RecalculateBounds();
    const Bounds& bounds() const { return localBounds; }
    void SetBounds(const Bounds& b);

    // Drops all vertex data and triangles (and bounds).
    void Clear(bool keepVertexLayout = true);
    // No effect here; kept so tool code reads the same on every platform.
    void MarkDynamic() {}

    // Bumped by every change; the backend re-uploads when it differs.
    std::uint64_t version() const { return changeVersion; }
    GpuSlot& gpu() const { return gpuSlot; }

private:
    void Touch();
    bool CheckAttributeSize(size_t size, const char* what) const;
    int MaxIndex() const;
    bool ValidIndices(const std::vector<int>& indices) const;

    std::vector<Vector3> positions;
    std::vector<Vector3> vertexNormals;
    std::vector<Vector4> vertexTangents;
    std::vector<Vector2> vertexUvs;
    std::vector<Color> vertexColors;
    std::vector<std::vector<int>> subMeshes = std::vector<std::vector<int>>(1);
    Bounds localBounds;
    std::uint64_t changeVersion = 1;
    mutable GpuSlot gpuSlot;
};

} // namespace engine
