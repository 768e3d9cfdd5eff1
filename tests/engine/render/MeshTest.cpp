// Meshes built at run time and the built-in primitives.
#include <cmath>

#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Primitive.h"
#include "engine/render/Renderer.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Compares by distance, not per component, and a distance of exactly eps no longer counts as near.
bool Near(const Vector3& a, const Vector3& b, float eps = 1e-5f) {
    return glm::length(a - b) < eps;
}

// A unit quad in x-y, clockwise seen from -z (so it faces -z).
std::shared_ptr<Mesh> FrontQuad() {
    auto m = std::make_shared<Mesh>("Quad");
    m->SetVertices({{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}});
    m->SetUVs({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    // The two triangles share the diagonal from vertex 0 to vertex 3. In the first, the edges (1,
    // 1, 0) and (1, 0, 0) have the cross product (0, 0, -1), the side the quad faces.
    m->SetTriangles({0, 3, 1, 3, 0, 2});
    return m;
}

TEST(MeshTest, RecalculatedNormalsFaceTheSideTheTrianglesWindClockwiseFrom) {
    auto quad = FrontQuad();
    quad->RecalculateNormals();
    ASSERT_EQ(quad->normals().size(), 4u);
    for (auto& n : quad->normals())
        EXPECT_TRUE(Near(n, {0, 0, -1})) << n.x << "," << n.y << "," << n.z;

    quad->SetTriangles({0, 1, 3, 3, 2, 0}); // the other winding
    quad->RecalculateNormals();
    for (auto& n : quad->normals())
        EXPECT_TRUE(Near(n, {0, 0, 1}));

    // The first winding and its normals are restored before the tangents are computed, because the
    // bitangent check below assumes a normal of (0, 0, -1).
    quad->SetTriangles({0, 3, 1, 3, 0, 2});
    quad->RecalculateNormals();
    quad->RecalculateTangents();
    ASSERT_EQ(quad->tangents().size(), 4u);
    // The u coordinate grows with x, so the tangent is (1, 0, 0). The cross product of the normal
    // with it is (0, -1, 0), and only w = -1 turns that into +v, which here is +y.
    for (auto& t : quad->tangents()) {
        EXPECT_TRUE(Near(Vector3(t), {1, 0, 0})) << "tangent follows +u";
        // The bitangent, cross(normal, tangent) * w, must follow +v.
        EXPECT_TRUE(Near(glm::cross(Vector3(0, 0, -1), Vector3(t)) * t.w, {0, 1, 0}));
    }
}

TEST(MeshTest, SharedVerticesAverageTheirFaces) {
    // Two faces folded along the y axis into a V that opens towards -z, sharing
    // the fold's vertices.
    Mesh m;
    m.SetVertices({{0, -1, 0}, {0, 1, 0}, {-1, 0, -1}, {1, 0, -1}});
    m.SetTriangles({0, 2, 1, 0, 1, 3});
    // The faces point along (1, 0, -1) and (-1, 0, -1). Vertices 0 and 1 belong to both, so the x
    // parts cancel and (0, 0, -1) remains, while vertices 2 and 3 keep the normal of their single
    // face.
    m.RecalculateNormals();
    EXPECT_TRUE(Near(m.normals()[0], glm::normalize(Vector3(0, 0, -1)), 1e-4f));
    EXPECT_TRUE(Near(m.normals()[2], glm::normalize(Vector3(1, 0, -1)), 1e-4f));
    EXPECT_TRUE(Near(m.normals()[3], glm::normalize(Vector3(-1, 0, -1)), 1e-4f));
}

TEST(MeshTest, BoundsFollowTheVerticesUntilSetByHand) {
    Mesh m;
    m.SetVertices({{1, 2, 3}, {-1, 0, 5}, {3, -2, 4}});
    m.SetTriangles({0, 1, 2}); // recomputes the bounds
    EXPECT_TRUE(Near(m.bounds().min(), {-1, -2, 3}));
    EXPECT_TRUE(Near(m.bounds().max(), {3, 2, 5}));

    // The box set by hand is far larger than the vertices need, so the next check can tell it from
    // a computed one.
    m.SetBounds(Bounds(m.bounds().center, Vector3(100, 100, 100)));
    EXPECT_TRUE(Near(m.bounds().size(), {100, 100, 100}));
    // Recalculating drops the box set by hand: x from -1 to 3, y from -2 to 2 and z from 3 to 5
    // give the size (4, 4, 2).
    m.RecalculateBounds();
    EXPECT_TRUE(Near(m.bounds().size(), {4, 4, 2}));

    // Clearing must also reset the bounds, or an empty mesh would keep the box of its old
    // vertices.
    m.Clear();
    EXPECT_EQ(m.vertexCount(), 0);
    EXPECT_EQ(m.triangleCount(), 0);
    EXPECT_TRUE(Near(m.bounds().size(), {0, 0, 0}));
}

TEST(MeshTest, InconsistentDataIsRejectedWithAnError) {
    testing_support::TestWorld tw;
    auto quad = FrontQuad();
    // One quad serves all the cases. That works only because every change is refused as a whole,
    // so each case starts from this same state.
    const std::vector<int> before = quad->GetTriangles(0);
    struct Case {
        const char* name;
        std::function<void(Mesh&)> change;
        const char* message;
    } cases[] = {
        {"index past the vertices",
         [](Mesh& m) {
             // The quad has vertices 0 to 3, so 4 is the first index that is out of range.
             m.SetTriangles({0, 1, 4});
         },
         "out of bounds vertices"},
        {"negative index",
         [](Mesh& m) {
             m.SetTriangles({0, -1, 2});
         },
         "out of bounds vertices"},
        {"not whole triangles",
         [](Mesh& m) {
             m.SetTriangles({0, 1});
         },
         "multiple of 3"},
        {"too few vertices for the triangles",
         [](Mesh& m) {
             // One vertex would leave the existing triangles, which use indices up to 3, pointing
             // past the end. Shrinking a mesh this way means clearing it first or replacing its
             // triangles.
             m.SetVertices({{0, 0, 0}});
         },
         "too small"},
        {"normals of another size",
         [](Mesh& m) {
             m.SetNormals({{0, 0, 1}});
         },
         "normals is out of bounds"},
        {"uvs of another size",
         [](Mesh& m) {
             m.SetUVs({{0, 0}, {1, 1}});
         },
         "uv is out of bounds"},
    };
    for (const Case& c : cases) {
        // Without this, the message of an earlier case could satisfy the check, as two cases
        // expect the same text.
        tw.log.Clear();
        // The version is compared as well as the data, so a refused change must not make the mesh
        // look changed.
        std::uint64_t version = quad->version();
        c.change(*quad);
        EXPECT_TRUE(tw.log.Contains(c.message)) << c.name << "\n" << tw.log.Dump();
        EXPECT_EQ(quad->version(), version) << c.name << ": nothing changed";
        EXPECT_EQ(quad->GetTriangles(0), before) << c.name;
        EXPECT_EQ(quad->vertexCount(), 4) << c.name;
    }
}

TEST(MeshTest, SubMeshesHoldTheirOwnTriangles) {
    auto m = FrontQuad();
    // Setting sub-mesh 2 on a mesh that has only sub-mesh 0 makes the list grow to three and
    // leaves number 1 empty.
    m->SetTriangles({0, 1, 2}, 2);
    EXPECT_EQ(m->subMeshCount(), 3);
    EXPECT_TRUE(m->GetTriangles(1).empty());
    EXPECT_EQ(m->GetTriangles(2), (std::vector<int>{0, 1, 2}));
    // An index past the last sub-mesh reads as an empty list.
    EXPECT_TRUE(m->GetTriangles(7).empty());
    EXPECT_EQ(m->triangles(), (std::vector<int>{0, 3, 1, 3, 0, 2, 0, 1, 2}));
    m->SetTriangles({0, 3, 1}); // the whole list: one sub-mesh again
    EXPECT_EQ(m->subMeshCount(), 1);
}

TEST(MeshTest, PrimitivesHaveTheirSizeAndFaceOutwards) {
    struct Case {
        PrimitiveType type;
        const char* name;
        Vector3 size;
        // The closed shapes are centred on the origin, so the direction from there to a triangle's
        // middle points outwards. A flat shape has no such inside, and its normal is given
        // instead.
        bool closed;
        Vector3 faceNormal; // for the open ones
    } cases[] = {
        {PrimitiveType::Cube, "cube", {1, 1, 1}, true, {}},
        {PrimitiveType::Sphere, "sphere", {1, 1, 1}, true, {}},
        {PrimitiveType::Cylinder, "cylinder", {1, 2, 1}, true, {}},
        {PrimitiveType::Capsule, "capsule", {1, 2, 1}, true, {}},
        {PrimitiveType::Plane, "plane", {10, 0, 10}, false, {0, 1, 0}},
        {PrimitiveType::Quad, "quad", {1, 1, 0}, false, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        auto m = Mesh::CreatePrimitive(c.type);
        EXPECT_TRUE(Near(m->bounds().size(), c.size, 1e-4f)) << c.name;
        EXPECT_TRUE(Near(m->bounds().center, {0, 0, 0}, 1e-4f)) << c.name;
        ASSERT_GT(m->triangleCount(), 0) << c.name;
        EXPECT_EQ(m->normals().size(), m->vertices().size()) << c.name;
        EXPECT_EQ(m->uv().size(), m->vertices().size()) << c.name;
        EXPECT_EQ(m->tangents().size(), m->vertices().size()) << c.name;
        const auto& p = m->vertices();
        const auto t = m->triangles();
        int inward = 0;
        for (size_t i = 0; i < t.size(); i += 3) {
            Vector3 a = p[t[i]], b = p[t[i + 1]], d = p[t[i + 2]];
            Vector3 face = glm::cross(b - a, d - a);
            Vector3 out = c.closed ? (a + b + d) / 3.0f : c.faceNormal;
            // The comparison adds 1 for each bad triangle. A triangle without area has a zero
            // cross product and counts as bad too, so this also rules out collapsed triangles.
            inward += glm::dot(face, out) <= 0.0f;
        }
        EXPECT_EQ(inward, 0) << c.name << ": triangles must wind clockwise seen from outside";
        for (auto& n : m->normals())
            EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f) << c.name;
        // The pointers are equal, so every user of a primitive holds the same mesh.
        EXPECT_EQ(Mesh::CreatePrimitive(c.type), m) << c.name << " is shared";
    }
}

TEST(MeshTest, FilterMakesItsOwnCopyOnceAndLeavesTheSharedMeshAlone) {
    testing_support::TestWorld tw;
    auto shared = FrontQuad();
    auto go = GameObject::Create("A");
    auto filter = go->AddComponent<MeshFilter>();
    filter->SetSharedMesh(shared);
    // The first call copies the shared mesh and puts the copy into the filter, so sharedMesh()
    // returns the copy afterwards too.
    auto own = filter->mesh();
    ASSERT_NE(own, shared);
    EXPECT_EQ(filter->mesh(), own);
    EXPECT_EQ(filter->sharedMesh(), own);
    // The new list keeps four vertices, because the copied triangles still use index 3. Moving
    // that corner to (5, 5, 5) must leave the shared mesh's corner at (0.5, 0.5, 0).
    own->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}});
    EXPECT_TRUE(Near(shared->vertices()[3], {0.5f, 0.5f, 0}));
    EXPECT_EQ(own->GetTriangles(0), shared->GetTriangles(0));
}

} // namespace
