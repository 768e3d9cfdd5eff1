#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>

#include "SliceTestKit.h"
#include "engine/core/Component.h"
#include "engine/math/Quat.h"
#include "tests/support/TestWorld.h"
#include "tools/SlicesMetadata.h"

using namespace engine;
using namespace slice_test;

namespace {

class PassHost : public Behaviour {};

std::shared_ptr<Mesh> OneTriangle(Vector3 a, Vector3 b, Vector3 c) {
    auto mesh = std::make_shared<Mesh>("Triangle");
    mesh->SetVertices({a, b, c});
    mesh->SetTriangles({0, 1, 2});
    mesh->SetNormals({Vector3(0, 0, -1), Vector3(0, 0, -1), Vector3(0, 0, -1)});
    mesh->SetUVs({Vector2(0, 0), Vector2(1, 0), Vector2(0, 1)});
    return mesh;
}

// A unit sphere with smooth normals: every split corner has a normal of its own.
std::shared_ptr<Mesh> Sphere() {
    return Mesh::BuildPrimitive(PrimitiveType::Sphere);
}

} // namespace

TEST(SlicesMetadata, FrameSpreadPassRunsOverFramesAndMatchesTheSinglePass) {
    testing_support::TestWorld tw;
    auto grid = Grid(10, 5); // 100 triangles
    const Plane plane(Normalized(Vector3(1, 0, 0.3f)), 0.2f);
    SlicesMetadata single(plane, grid, false, false, false, false);

    SlicesMetadata spread(plane, grid, false, false, false, false, SlicesMetadata::FrameSpread{});
    // Nothing has run yet: a pass of its own constructor would double every triangle.
    EXPECT_EQ(spread.PositiveSideMesh()->vertexCount(), 0);
    auto host = GameObject::Create("Host")->AddComponent<PassHost>();
    int done = 0;
    host->StartRoutine(spread.ComputeAsyncNewMeshes([&] { ++done; }));
    EXPECT_TRUE(tw.log.Contains("YieldSpace 20 / 100"));
    int frames = 0;
    while (!done && frames < 100) {
        tw.Step();
        ++frames;
    }
    EXPECT_EQ(done, 1);
    EXPECT_GE(frames, 10);
    EXPECT_LE(frames, 16);
    for (auto [a, b] : {std::pair{single.PositiveSideMesh(), spread.PositiveSideMesh()},
                        std::pair{single.NegativeSideMesh(), spread.NegativeSideMesh()}}) {
        EXPECT_GT(a->vertexCount(), 0);
        EXPECT_EQ(a->vertices(), b->vertices());
        EXPECT_EQ(a->triangles(), b->triangles());
        EXPECT_EQ(a->normals(), b->normals());
        EXPECT_EQ(a->uv(), b->uv());
    }
}

TEST(SlicesMetadata, CallbackPassReportsEmptyHalvesAndKeepsNormalsUnitLength) {
    struct Case {
        const char* label;
        Plane plane;
        bool failed;
    };
    for (const Case& c : {Case{"through", Plane(Normalized(Vector3(1, 1, 0)), 0.1f), false},
                          Case{"above", Plane(Vector3(0, 1, 0), -3.0f), true},
                          Case{"below", Plane(Vector3(0, 1, 0), 3.0f), true}}) {
        SCOPED_TRACE(c.label);
        int calls = 0;
        bool failed = false;
        SlicesMetadata m(c.plane, Sphere(), true, false, false, false, [&](bool f) {
            ++calls;
            failed = f;
        });
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(failed, c.failed);
        for (auto mesh : {m.PositiveSideMesh(), m.NegativeSideMesh()})
            for (const Vector3& n : mesh->normals())
                EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f);
    }
    // Split corners keep the smooth source normals: far from the cut they match the sphere's.
    SlicesMetadata m(Plane(Vector3(1, 0, 0), 0.0f), Sphere(), false, false, false, false, [](bool) {});
    auto pos = m.PositiveSideMesh();
    for (int i = 0; i < pos->vertexCount(); ++i)
        EXPECT_GT(glm::dot(pos->normals()[size_t(i)], Normalized(pos->vertices()[size_t(i)])), 0.95f);
}

// Smoothing a half recomputes its normals from its own faces: along the cut, where the
// other half's faces are gone, they are no longer the source's; away from it they stay close.
TEST(SlicesMetadata, SmoothingAHalfChangesTheNormalsAlongTheCut) {
    // Off the sphere's meridians, so the cut makes no zero-area slivers.
    const float cutX = 0.07f;
    const Plane cut(Vector3(1, 0, 0), Vector3(cutX, 0, 0));
    SlicesMetadata plain(cut, Sphere(), false, false, true, false, [](bool) {});
    SlicesMetadata smooth(cut, Sphere(), false, false, true, true, [](bool) {});
    for (auto [a, b] : {std::pair{plain.PositiveSideMesh(), smooth.PositiveSideMesh()},
                        std::pair{plain.NegativeSideMesh(), smooth.NegativeSideMesh()}}) {
        ASSERT_EQ(a->vertices(), b->vertices());
        float onCut = 0, away = 0;
        int cutCount = 0, awayCount = 0;
        for (size_t i = 0; i < b->vertices().size(); ++i) {
            const Vector3 p = b->vertices()[i];
            const Vector3 after = b->normals()[i];
            // Round the poles (the primitive has radius 0.5) the cut leaves zero-area slivers: no face to smooth from.
            if (std::fabs(p.y) > 0.47f) continue;
            const float change = glm::length(after - a->normals()[i]);
            EXPECT_NEAR(glm::length(after), 1.0f, 1e-4f) << "vertex " << i << " at " << p.x << ", " << p.y << ", " << p.z;
            EXPECT_GT(glm::dot(after, Normalized(p)), 0.9f) << "still a sphere's";
            if (std::fabs(p.x - cutX) < 1e-4f) {
                onCut += change;
                ++cutCount;
            } else {
                away += change;
                ++awayCount;
            }
        }
        ASSERT_GE(cutCount, 8);
        EXPECT_GT(onCut / cutCount, 0.02f) << "the cut's normals are the half's own";
        EXPECT_GT(onCut / cutCount, 2 * away / awayCount) << "they change most along the cut";
    }
}

TEST(SlicesMetadata, MergesOnlyExactlyEqualVertices) {
    // Two triangles of one quad, each with its own copy of the shared corners;
    // one copy says -0 where the other says +0. Within a half they merge.
    auto mesh = std::make_shared<Mesh>("Quad");
    const Vector3 up(0, 1, 0);
    mesh->SetVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {-0.0f, 0, 1}, {1, 0, 1}, {1, 0, -0.0f}});
    mesh->SetTriangles({0, 1, 2, 3, 4, 5});
    mesh->SetNormals({up, up, up, up, up, up});
    mesh->SetUVs({{0, 0}, {0, 1}, {1, 0}, {0, 1}, {1, 1}, {1, 0}});
    SlicesMetadata merged(Plane(up, 5.0f), mesh, false, false, false, false);
    EXPECT_EQ(merged.PositiveSideMesh()->vertexCount(), 4);
    EXPECT_EQ(merged.PositiveSideMesh()->triangles(), (std::vector<int>{0, 1, 2, 1, 3, 2}));

    // A UV seam: the same position with another UV stays a vertex of its own.
    auto seam = std::make_shared<Mesh>(*mesh);
    seam->SetUVs({{0, 0}, {0, 1}, {1, 0}, {0, 0.5f}, {1, 1}, {1, 0}});
    SlicesMetadata kept(Plane(up, 5.0f), seam, false, false, false, false);
    EXPECT_EQ(kept.PositiveSideMesh()->vertexCount(), 5);

    // The sphere repeats its seam and pole positions with other UVs: a half holding it
    // whole has exactly one vertex per distinct (position, normal, UV) its triangles use.
    auto sphere = Sphere();
    std::set<std::array<float, 8>> distinct;
    for (int i : sphere->triangles()) {
        const Vector3 p = sphere->vertices()[size_t(i)], n = sphere->normals()[size_t(i)];
        const Vector2 uv = sphere->uv()[size_t(i)];
        distinct.insert({p.x + 0.0f, p.y + 0.0f, p.z + 0.0f, n.x + 0.0f, n.y + 0.0f, n.z + 0.0f, uv.x + 0.0f,
                         uv.y + 0.0f});
    }
    SlicesMetadata whole(Plane(up, 5.0f), sphere, true, false, false, false);
    auto half = whole.PositiveSideMesh();
    EXPECT_EQ(size_t(half->vertexCount()), distinct.size());
    EXPECT_EQ(half->triangleCount(), sphere->triangleCount());
}

TEST(SlicesMetadata, ACornerOnThePlaneSplitsIntoSlivers) {
    // p1 on the plane x = 0 (so on the negative side), p2 and p3 on the positive side.
    auto tri = OneTriangle({0, 0, 0}, {1, 1, 0}, {1, -1, 0});
    SlicesMetadata m(Plane(Vector3(1, 0, 0), 0.0f), tri, false, false, false, false);
    EXPECT_EQ(m.PositiveSideMesh()->triangleCount(), 2);
    EXPECT_EQ(m.NegativeSideMesh()->triangleCount(), 1);
    ASSERT_EQ(m.pointsAlongPlane().size(), 2u);
    EXPECT_EQ(m.pointsAlongPlane()[0], Vector3(0.0f));
    EXPECT_EQ(m.pointsAlongPlane()[1], Vector3(0.0f));
    // A zero-area sliver has no face normal to give: it reads as zero, never NaN.
    for (const Vector3& n : m.NegativeSideMesh()->normals())
        EXPECT_EQ(n, Vector3(0.0f));
}

TEST(SlicesMetadata, RefusedMeshesGiveEmptyHalves) {
    EXPECT_TRUE(SlicesMetadata::CanSlice(Cube().get()));
    auto noUv = Cube();
    noUv->SetUVs({});
    std::string why;
    EXPECT_FALSE(SlicesMetadata::CanSlice(noUv.get(), &why));
    EXPECT_EQ(why, "its mesh lacks a UV on every vertex");
    bool failed = false;
    SlicesMetadata m(Plane(), noUv, true, false, false, false, [&](bool f) { failed = f; });
    EXPECT_TRUE(failed);
    EXPECT_EQ(m.PositiveSideMesh()->vertexCount(), 0);
    SlicesMetadata none(Plane(), nullptr, true, false, false, false);
    EXPECT_EQ(none.NegativeSideMesh()->vertexCount(), 0);
}
