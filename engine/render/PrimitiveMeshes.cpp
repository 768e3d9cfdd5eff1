// The built-in primitive meshes. Every triangle winds clockwise seen from outside.
#include <cmath>

#include "engine/render/Mesh.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;

// Collects vertices and indices for one mesh. Vertices go in through Add, triangles refer to the
// indices it returns, and Finish moves the arrays out, so a builder serves for one mesh only.
struct Builder {
    std::vector<Vector3> p, n;
    std::vector<Vector2> uv;
    std::vector<int> idx;

    int Add(const Vector3& pos, const Vector3& nrm, const Vector2& t) {
        p.push_back(pos);
        n.push_back(nrm);
        uv.push_back(t);
        return static_cast<int>(p.size()) - 1;
    }
    // Orients the triangle so that its face agrees with the vertex normals; that
    // keeps the winding rule in one place instead of in every loop below.
    void Tri(int a, int b, int c) {
        // The face normal must point the same way as the summed vertex normals; if the dot product
        // is negative, swapping two corners reverses the winding. Vertices therefore need their
        // final normals before a triangle uses them.
        Vector3 face = glm::cross(p[b] - p[a], p[c] - p[a]);
        if (glm::dot(face, n[a] + n[b] + n[c]) < 0.0f) std::swap(b, c);
        // The swap changes only the sign of the cross product, so the length computed before it
        // still holds.
        if (glm::length(face) < 1e-9f) return; // collapsed at a pole
        idx.insert(idx.end(), {a, b, c});
    }
    void Quad(int a, int b, int c, int d) { // a-b-c-d around the quad
        Tri(a, b, c);
        Tri(a, c, d);
    }
    std::shared_ptr<Mesh> Finish(const char* name) {
        auto m = std::make_shared<Mesh>(name);
        // Order matters: normals and uvs are checked against the vertex count, triangles against
        // the vertices, and the tangents are computed from all of them.
        m->SetVertices(std::move(p));
        m->SetNormals(std::move(n));
        m->SetUVs(std::move(uv));
        m->SetTriangles(std::move(idx));
        m->RecalculateTangents();
        return m;
    }
};

// Each face has four vertices of its own, 24 in all, because corners shared between faces would
// need one normal for three directions.
std::shared_ptr<Mesh> BuildCube() {
    Builder b;
    const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3& nrm : normals) {
        // Two axes across the face; which way round does not matter, Tri orients.
        Vector3 u = std::fabs(nrm.y) > 0.5f ? Vector3(1, 0, 0) : glm::cross(Vector3(0, 1, 0), nrm);
        Vector3 v = glm::cross(nrm, u);
        int base = b.Add(nrm * 0.5f - u * 0.5f - v * 0.5f, nrm, {0, 0});
        b.Add(nrm * 0.5f + u * 0.5f - v * 0.5f, nrm, {1, 0});
        b.Add(nrm * 0.5f + u * 0.5f + v * 0.5f, nrm, {1, 1});
        b.Add(nrm * 0.5f - u * 0.5f + v * 0.5f, nrm, {0, 1});
        b.Quad(base, base + 1, base + 2, base + 3);
    }
    return b.Finish("Cube");
}

// Rings from the top pole to the bottom pole; each ring gets its own y offset so
// the capsule can reuse the sphere's layout.
void AddRings(Builder& b, int segments, const std::vector<float>& theta, const std::vector<float>& yOffset,
              float radius, const std::vector<float>& vCoord) {
    // The three lists run in parallel, one entry per ring, and must have the same length.
    int rings = static_cast<int>(theta.size());
    int first = static_cast<int>(b.p.size());
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s <= segments; ++s) {
            // The last column repeats the first one's position with u at 1 instead of 0; sharing
            // those vertices would squeeze the whole texture backwards into the last segment.
            float phi = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
            Vector3 dir(std::sin(theta[r]) * std::cos(phi), std::cos(theta[r]),
                        std::sin(theta[r]) * std::sin(phi));
            b.Add(dir * radius + Vector3(0, yOffset[r], 0), dir,
                  {static_cast<float>(s) / static_cast<float>(segments), vCoord[r]});
        }
    for (int r = 0; r + 1 < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // A ring holds segments + 1 vertices. With 24 segments, ring 1 and step 2 give a = 27
            // when first is 0, and c = 52 directly below it on the next ring.
            int a = first + r * (segments + 1) + s;
            int c = a + segments + 1;
            b.Quad(a, a + 1, c + 1, c);
        }
}

std::shared_ptr<Mesh> BuildSphere() {
    Builder b;
    const int lat = 16, lon = 24;
    std::vector<float> theta, y, v;
    for (int r = 0; r <= lat; ++r) {
        // Seventeen rings from angle 0 at the top to pi at the bottom, while v falls from 1 to 0.
        theta.push_back(kPi * static_cast<float>(r) / lat);
        y.push_back(0.0f);
        v.push_back(1.0f - static_cast<float>(r) / lat);
    }
    AddRings(b, lon, theta, y, 0.5f, v);
    return b.Finish("Sphere");
}

std::shared_ptr<Mesh> BuildCapsule() {
    Builder b;
    const int half = 8, lon = 24;
    std::vector<float> theta, y, v;
    // Upper cap down to its equator, then the lower cap from its equator: the
    // band between the two equator rings is the straight part.
    for (int r = 0; r <= half; ++r) {
        theta.push_back(0.5f * kPi * static_cast<float>(r) / half);
        // The cap centres sit at y 0.5 and -0.5; with a radius of 0.5 the poles reach 1 and -1, a
        // total height of 2.
        y.push_back(0.5f);
    }
    for (int r = 0; r <= half; ++r) {
        theta.push_back(0.5f * kPi + 0.5f * kPi * static_cast<float>(r) / half);
        y.push_back(-0.5f);
    }
    for (size_t i = 0; i < theta.size(); ++i) {
        // Texture v follows the real height rather than the ring number, so the straight part is
        // not squeezed. The upper equator at y 0.5 gets 0.75, the lower one 0.25.
        float py = std::cos(theta[i]) * 0.5f + y[i];
        v.push_back((py + 1.0f) * 0.5f);
    }
    AddRings(b, lon, theta, y, 0.5f, v);
    return b.Finish("Capsule");
}

std::shared_ptr<Mesh> BuildCylinder() {
    Builder b;
    const int seg = 24;
    const float r = 0.5f;
    // Neighbouring side quads repeat their common edge, but with equal normals, so the side still
    // shades smoothly.
    for (int s = 0; s < seg; ++s) {
        float a0 = 2.0f * kPi * s / seg, a1 = 2.0f * kPi * (s + 1) / seg;
        Vector3 d0(std::cos(a0), 0, std::sin(a0)), d1(std::cos(a1), 0, std::sin(a1));
        float u0 = static_cast<float>(s) / seg, u1 = static_cast<float>(s + 1) / seg;
        int i0 = b.Add(d0 * r + Vector3(0, -1, 0), d0, {u0, 0});
        int i1 = b.Add(d1 * r + Vector3(0, -1, 0), d1, {u1, 0});
        int i2 = b.Add(d1 * r + Vector3(0, 1, 0), d1, {u1, 1});
        int i3 = b.Add(d0 * r + Vector3(0, 1, 0), d0, {u0, 1});
        b.Quad(i0, i1, i2, i3);
    }
    // The caps get separate rim vertices because their normals point along y, while those of the
    // side point outwards; sharing them would round off the edge.
    for (float side : {1.0f, -1.0f}) {
        Vector3 nrm(0, side, 0);
        int centre = b.Add(Vector3(0, side, 0), nrm, {0.5f, 0.5f});
        int first = static_cast<int>(b.p.size());
        for (int s = 0; s <= seg; ++s) {
            float a = 2.0f * kPi * s / seg;
            // The texture is a disc cut from the middle of the image: cosine and sine from -1 to 1
            // map to uvs from 0 to 1.
            b.Add(Vector3(std::cos(a) * r, side, std::sin(a) * r), nrm,
                  {0.5f + std::cos(a) * 0.5f, 0.5f + std::sin(a) * 0.5f});
        }
        for (int s = 0; s < seg; ++s)
            b.Tri(centre, first + s, first + s + 1);
    }
    return b.Finish("Cylinder");
}

// An 11 by 11 grid of vertices makes 100 cells. Positions run from +5 down to -5 while the uvs
// rise from 0 to 1.
std::shared_ptr<Mesh> BuildPlane() {
    Builder b;
    const int cells = 10;
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
            b.Add(Vector3(5.0f - x, 0.0f, 5.0f - z), Vector3(0, 1, 0),
                  {static_cast<float>(x) / cells, static_cast<float>(z) / cells});
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            // Row length is cells + 1, so cell x 2, z 1 starts at 13 and uses corners 13, 14, 25
            // and 24.
            int a = z * (cells + 1) + x;
            b.Quad(a, a + 1, a + cells + 2, a + cells + 1);
        }
    return b.Finish("Plane");
}

std::shared_ptr<Mesh> BuildQuad() {
    Builder b;
    Vector3 nrm(0, 0, -1);
    int a = b.Add({-0.5f, -0.5f, 0}, nrm, {0, 0});
    b.Add({0.5f, -0.5f, 0}, nrm, {1, 0});
    b.Add({-0.5f, 0.5f, 0}, nrm, {0, 1});
    b.Add({0.5f, 0.5f, 0}, nrm, {1, 1});
    // Both triangles share the diagonal from a to a + 3; the vertices are stored row by row, not
    // around the edge, so Quad's corner order would not fit.
    b.Tri(a, a + 3, a + 1);
    b.Tri(a + 3, a, a + 2);
    return b.Finish("Quad");
}

} // namespace

std::shared_ptr<Mesh> Mesh::BuildPrimitive(PrimitiveType type) {
    switch (type) {
    case PrimitiveType::Sphere:
        return BuildSphere();
    case PrimitiveType::Capsule:
        return BuildCapsule();
    case PrimitiveType::Cylinder:
        return BuildCylinder();
    case PrimitiveType::Cube:
        return BuildCube();
    case PrimitiveType::Plane:
        return BuildPlane();
    case PrimitiveType::Quad:
        return BuildQuad();
    }
    // Reached only by a value outside the enumerators above, which then yields a cube.
    return BuildCube();
}

std::shared_ptr<Mesh> Mesh::CreatePrimitive(PrimitiveType type) {
    // Filled on first request and indexed by the enum's value, which must stay within 0 to 5. The
    // cache holds a reference of its own, so a primitive outlives the objects that use it.
    static std::shared_ptr<Mesh> cache[6];
    auto& slot = cache[static_cast<int>(type)];
    if (!slot) slot = BuildPrimitive(type);
    return slot;
}

} // namespace engine
