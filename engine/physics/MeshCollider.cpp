/*
 * Turns mesh data into Bullet collision shapes. The data is either a fixed copy or read on demand
 * from a shared mesh, and setting one source drops the other, raises dataVersion and reports a
 * shape change. VisitFields can write fieldMesh without going through the setters, so ReadMesh and
 * meshVersion first call TakeFieldMesh to bring the source in line. BuildShape then scales and
 * checks the vertices and hands back a hull, a triangle mesh or an error text.
 */
#include "engine/physics/MeshCollider.h"

#include <BulletCollision/CollisionShapes/btShapeHull.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/physics/internal/PhysicsWorld.h"
#include "engine/render/Mesh.h"
#include "engine/serial/Field.h"

namespace engine {

namespace {
// Hulls with more points than this are simplified; the solver slows down with
// every hull point and a pebble does not need a thousand.
constexpr int kMaxHullPoints = 64;
} // namespace

void MeshCollider::SetConvex(bool value) {
    isConvex = value;
    ShapeChanged();
}

void MeshCollider::SetMeshData(CollisionMeshData data) {
    meshHandle.reset();
    meshType = nullptr;
    readSource = nullptr;
    versionSource = nullptr;
    fixedData = std::move(data);
    fieldMesh.reset();
    ++dataVersion;
    ShapeChanged();
}

void MeshCollider::ClearMesh() { SetMeshData({}); }

void MeshCollider::SetSource(std::shared_ptr<void> handle, const std::type_info* type,
                             std::function<CollisionMeshData()> read, std::function<std::uint64_t()> version) {
    fixedData = {};
    meshHandle = std::move(handle);
    meshType = type;
    // Null for a mesh of another type, which TakeFieldMesh takes as agreement, so such a source is
    // left alone.
    fieldMesh = type && *type == typeid(Mesh) ? std::static_pointer_cast<Mesh>(meshHandle) : nullptr;
    readSource = std::move(read);
    versionSource = std::move(version);
    ++dataVersion;
    ShapeChanged();
}

void MeshCollider::TakeFieldMesh() const {
    // The two differ only after the field was written directly. Both setters below make them equal
    // again, so the next check ends here.
    if (fieldMesh.get() == (meshType && *meshType == typeid(Mesh) ? meshHandle.get() : nullptr)) return;
    auto* self = const_cast<MeshCollider*>(this);
    if (fieldMesh)
        self->SetSharedMesh(fieldMesh);
    else
        self->ClearMesh();
}

CollisionMeshData MeshCollider::ReadMesh() const {
    TakeFieldMesh();
    return readSource ? readSource() : fixedData;
}

void MeshCollider::VisitFields(FieldVisitor& v) {
    Collider::VisitFields(v);
    v("convex", isConvex);
    v("sharedMesh", fieldMesh);
}

std::uint64_t MeshCollider::meshVersion() const {
    TakeFieldMesh();
    // Mixed with our own counter so assigning another mesh always rebuilds.
    std::uint64_t v = versionSource ? versionSource() : 0;
    // With dataVersion 2 and mesh version 5 this gives 2^41 + 5. Another mesh also at version 5
    // gets a new dataVersion and so a different result.
    return (dataVersion << 40) ^ v;
}

void MeshCollider::BuildShape(const Vector3& scale, detail::ShapeBuild& out) const {
    CollisionMeshData data = ReadMesh();
    // When not convex, the outcome depends on out.convexOnly, so the same collider can need a
    // different shape on another body.
    out.convexSensitive = !isConvex;
    if (data.vertices.empty()) {
        out.error = "has an empty mesh";
        return;
    }
    std::vector<Vector3> points;
    points.reserve(data.vertices.size());
    Vector3 mn(std::numeric_limits<float>::max()), mx(-std::numeric_limits<float>::max());
    for (const Vector3& v : data.vertices) {
        Vector3 p = v * scale;
        // Checked after scaling, so a finite vertex that overflows through the scale is caught
        // too.
        if (!detail::Finite(p)) {
            out.error = "has a mesh with vertices that are not finite";
            return;
        }
        points.push_back(p);
        mn = glm::min(mn, p);
        mx = glm::max(mx, p);
    }
    Vector3 extent = mx - mn;
    if (std::max({extent.x, extent.y, extent.z}) < 1e-6f) {
        out.error = "has a mesh without extent";
        return;
    }
    out.centroid = (mn + mx) * 0.5f;
    // Padding keeps a flat mesh from having zero volume: 2 by 3 by 0 counts as 0.006. The volume
    // is that of the bounding box, not of the mesh.
    Vector3 padded = glm::max(extent, Vector3(1e-3f));
    out.volume = padded.x * padded.y * padded.z;

    if (isConvex || out.convexOnly) {
        auto* hull = new btConvexHullShape();
        for (const Vector3& p : points) hull->addPoint(detail::ToBt(p), false);
        hull->recalcLocalAabb();
        if (hull->getNumPoints() > kMaxHullPoints) {
            btShapeHull simplify(hull);
            simplify.buildHull(hull->getMargin());
            // Fewer than four points cannot enclose a volume, so the full hull is kept then. The
            // smaller hull copies its points, so the old one can be deleted.
            if (simplify.numVertices() >= 4) {
                auto* smaller = new btConvexHullShape(&simplify.getVertexPointer()->getX(), simplify.numVertices());
                delete hull;
                hull = smaller;
            }
        }
        hull->setMargin(0.01f);
        hull->recalcLocalAabb();
        out.shape = hull;
        return;
    }

    auto* mesh = new btTriangleMesh();
    int n = static_cast<int>(points.size());
    // One or two leftover indices are ignored: seven indices make two triangles.
    for (size_t i = 0; i + 2 < data.triangles.size(); i += 3) {
        int a = data.triangles[i], b = data.triangles[i + 1], c = data.triangles[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
        const Vector3 &pa = points[static_cast<size_t>(a)], &pb = points[static_cast<size_t>(b)],
                      &pc = points[static_cast<size_t>(c)];
        if (glm::length(glm::cross(pb - pa, pc - pa)) < 1e-12f) continue;
        mesh->addTriangle(detail::ToBt(pa), detail::ToBt(pb), detail::ToBt(pc), false);
    }
    if (mesh->getNumTriangles() == 0) {
        delete mesh;
        out.error = "has a mesh without usable triangles";
        return;
    }
    auto* shape = new btBvhTriangleMeshShape(mesh, true);
    shape->setMargin(0.01f);
    out.shape = shape;
    // Bullet's shape points into this mesh without owning it, so the mesh is handed out too and
    // must outlive the shape.
    out.triangles = mesh;
    out.concave = true;
}

} // namespace engine
