#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

#include "engine/physics/Collider.h"

namespace engine {

class Mesh;

// Vertex positions and triangle indices (three per triangle) in local space.
struct CollisionMeshData {
    std::vector<Vector3> vertices;
    std::vector<int> triangles;
};

// A collider shaped by a mesh made at run time. Convex: the convex hull of the
// vertices (triangles are not needed). Not convex: the triangles themselves,
// for static colliders and kinematic bodies; on a dynamic body the hull is used.
// An empty or flat-to-a-point mesh makes no shape (a log line says so).
class MeshCollider : public Collider {
public:
    bool convex() const { return isConvex; }
    void SetConvex(bool value);

    // A copy of the data, fixed until set again.
    void SetMeshData(CollisionMeshData data);
    // Any mesh class with vertices() and triangles(), and optionally version(),
    // such as the renderer's meshes. The collider keeps the mesh alive and
    // rebuilds its shape whenever the mesh's version changes.
    template <typename M> void SetSharedMesh(std::shared_ptr<M> mesh);
    // The mesh given to SetSharedMesh, when it is of type M.
    template <typename M> std::shared_ptr<M> sharedMesh() const {
        return meshType && *meshType == typeid(M) ? std::static_pointer_cast<M>(meshHandle) : nullptr;
    }
    void ClearMesh();

    // The data the shape is built from (read from the shared mesh when there is one).
    CollisionMeshData ReadMesh() const;

    // The collider's fields, convex and sharedMesh (a mesh by name).
    void VisitFields(FieldVisitor& visitor) override;

private:
    void BuildShape(const Vector3& scale, detail::ShapeBuild& out) const override;
    Vector3 shapeCenter() const override { return Vector3(0.0f); }
    std::uint64_t meshVersion() const override;
    void SetSource(std::shared_ptr<void> handle, const std::type_info* type, std::function<CollisionMeshData()> read,
                   std::function<std::uint64_t()> version);

    bool isConvex = false;
    CollisionMeshData fixedData;
    std::shared_ptr<void> meshHandle;
    const std::type_info* meshType = nullptr;
    std::function<CollisionMeshData()> readSource;
    std::function<std::uint64_t()> versionSource;
    std::uint64_t dataVersion = 1;
    // The render mesh as a field: what a template or a copy writes here is
    // taken up as the shared mesh the next time the shape is looked at.
    std::shared_ptr<Mesh> fieldMesh;
    void TakeFieldMesh() const;
};

namespace detail {
template <typename M>
concept HasMeshVersion = requires(const M& m) {
    { m.version() } -> std::convertible_to<std::uint64_t>;
};
} // namespace detail

template <typename M> void MeshCollider::SetSharedMesh(std::shared_ptr<M> mesh) {
    if (!mesh) {
        ClearMesh();
        return;
    }
    M* raw = mesh.get();
    std::function<std::uint64_t()> version;
    if constexpr (detail::HasMeshVersion<M>) version = [raw] { return static_cast<std::uint64_t>(raw->version()); };
    SetSource(
        std::static_pointer_cast<void>(mesh), &typeid(M),
        [raw] {
            CollisionMeshData d;
            const auto& v = raw->vertices();
            d.vertices.assign(v.begin(), v.end());
            const auto& t = raw->triangles();
            d.triangles.assign(t.begin(), t.end());
            return d;
        },
        std::move(version));
}

} // namespace engine
