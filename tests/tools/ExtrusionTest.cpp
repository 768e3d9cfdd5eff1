/*
 * Turns paths with gap flags into road and collider geometry and checks the result. A path is
 * split at its gaps into runs, and each run gets a road child and a collider child whose mesh
 * sweeps a cross-section along the run's points and closes it with two caps. The path tests go
 * through PathWithGaps, whose rebuild drives both makers, and then read the meshes back from the
 * children. The cross-sections are static and shared, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include "engine/core/Gizmos.h"
#include "engine/math/Mathf.h"
#include "engine/render/MeshFilter.h"
#include "framework/DesignerTools.h"
#include "tests/support/TestWorld.h"
#include "tests/tools/PathTestKit.h"
#include "tools/DrawArrow.h"

using namespace engine;
using path_test::MakePath;
using path_test::Straight;

namespace {

class Extrusion : public ::testing::Test {
protected:
    void SetUp() override { path_test::UseShippedProfiles(); }
    // Some tests shorten or replace the static profiles; without this reset a later suite could
    // build from the leftovers.
    void TearDown() override { path_test::UseShippedProfiles(); }
    testing_support::TestWorld tw;

    // The path of `segments` straight segments with gaps on the given ones, rebuilt.
    Ref<LineTool> PathWithGaps(int segments, std::initializer_list<int> gaps) {
        // Segment i starts at control point i, so n segments need n + 1 points and a flag on point
        // g cuts segment g.
        auto tool = MakePath(Straight(segments + 1));
        for (int g : gaps)
            tool->shapePoints[static_cast<size_t>(g)].isGap = true;
        // MakePath has already built the path without gaps; this second rebuild carries the flags
        // into runs and children.
        tool->OnValueChanged();
        return tool;
    }
    static std::shared_ptr<Mesh> RoadMesh(const Ref<RoadMeshMaker>& maker, size_t i) {
        return maker->meshObjects[i]->GetComponent<MeshFilter>()->sharedMesh();
    }
};

// Joined segments share an end point, so k of them in a row give 10k - (k - 1) points: 5 give 46,
// 4 give 37, 2 give 19. In these rows a gap closes the current run and opens the next, and both
// makers keep a child for an empty run, so child i belongs to run i.
TEST_F(Extrusion, GapsCutThePathIntoRuns) {
    struct Row {
        std::initializer_list<int> gaps;
        std::vector<size_t> runSizes;
    };
    // Five segments of ten path points; a run repeats no shared end.
    const Row rows[] = {
        {{}, {46}},
        {{1, 3}, {10, 10, 10}},
        {{0}, {0, 37}},        // a first-segment gap leaves the first run empty
        {{1, 2}, {10, 0, 19}}, // two gaps in a row leave an empty run between them
        {{5}, {46}},           // the last control point owns no segment
    };
    for (const Row& r : rows) {
        auto tool = PathWithGaps(5, r.gaps);
        std::vector<RoadMeshMaker::Run> runs;
        ASSERT_TRUE(RoadMeshMaker::SplitIntoRuns(tool.Get(), runs));
        std::vector<size_t> sizes;
        for (const auto& run : runs)
            sizes.push_back(run.size());
        EXPECT_EQ(sizes, r.runSizes);
        EXPECT_EQ(tool->GetComponent<RoadMeshMaker>()->meshObjects.size(), r.runSizes.size());
        EXPECT_EQ(tool->GetComponent<ColliderMeshMaker>()->colliders.size(), r.runSizes.size());
        DestroyImmediate(tool->gameObject());
    }
}

// Run 0 has no points, yet it keeps its slot with a mesh of zero vertices instead of a null one,
// so meshes can still be indexed by run.
TEST_F(Extrusion, AnEmptyRunGetsAnEmptyMesh) {
    auto tool = PathWithGaps(3, {0});
    auto road = tool->GetComponent<RoadMeshMaker>();
    ASSERT_EQ(road->meshObjects.size(), 2u);
    EXPECT_EQ(RoadMesh(road, 0)->vertexCount(), 0);
    EXPECT_GT(RoadMesh(road, 1)->vertexCount(), 0);
    auto collider = tool->GetComponent<ColliderMeshMaker>();
    EXPECT_TRUE(collider->colliders[0]->ReadMesh().vertices.empty());
}

TEST_F(Extrusion, RoadVertexCountIsRingTimesPointsPlusTwoCaps) {
    auto tool = PathWithGaps(2, {});
    auto road = tool->GetComponent<RoadMeshMaker>();
    size_t ring = 0;
    for (const auto& strip : RoadMeshMaker::meshDataList)
        ring += strip.list.size();
    ASSERT_EQ(ring, 7u);
    const size_t points = 19; // two segments of ten, sharing one
    auto mesh = RoadMesh(road, 0);
    // 19 rings of 7 vertices and two caps of 4 make 141. The 7 entries form strips of 2, 3 and 2,
    // which gives 4 edges per ring: 18 steps * 4 edges * 2 triangles, plus 2 per cap, make 148
    // triangles.
    EXPECT_EQ(static_cast<size_t>(mesh->vertexCount()), points * ring + 8);
    // Faces between consecutive entries of each strip, none across strips; two per cap.
    EXPECT_EQ(mesh->triangleCount(), static_cast<int>((points - 1) * (1 + 2 + 1) * 2 + 4));
    // The ring's u grows by the entry's u per path point.
    EXPECT_NEAR(mesh->uv()[ring * 4].x, 4 * RoadMeshMaker::meshDataList[0].list[0].uv.x, 1e-6f);
    // The driving surface faces up.
    EXPECT_GT(mesh->normals()[ring * 5 + 3].y, 0.99f);
    EXPECT_EQ(road->meshObjects[0]->GetMr()->sharedMaterial(), RoadMeshMaker::meshMaterial);
}

TEST_F(Extrusion, BothCapsFaceOutOfTheRoadAndTheCollider) {
    auto tool = PathWithGaps(1, {});
    auto road = RoadMesh(tool->GetComponent<RoadMeshMaker>(), 0);
    const auto& n = road->normals();
    const int v = road->vertexCount();
    // The caps follow the rings, start cap first, with four vertices each. These are not shared
    // with the rings, so their normals stay along the path instead of blending with the sides.
    for (int i = v - 8; i < v - 4; ++i)
        EXPECT_LT(n[static_cast<size_t>(i)].z, -0.99f) << "start cap faces back";
    for (int i = v - 4; i < v; ++i)
        EXPECT_GT(n[static_cast<size_t>(i)].z, 0.99f) << "end cap faces forward";

    auto collider = tool->GetComponent<ColliderMeshMaker>()->colliders[0];
    auto data = collider->ReadMesh();
    // The normals are worked out here from the collider's triangles, so their direction shows the
    // winding of the caps.
    Mesh check;
    check.SetVertices(data.vertices);
    check.SetTriangles(data.triangles);
    check.RecalculateNormals();
    const int m = static_cast<int>(ColliderMeshMaker::meshData.size());
    const int cv = check.vertexCount();
    // Ten rings of m vertices come first, then m for the start cap and m for the end cap. So cv -
    // m - 1 is the start cap's last vertex and cv - 1 the end cap's.
    EXPECT_EQ(cv, 10 * m + 2 * m);
    EXPECT_LT(check.normals()[static_cast<size_t>(cv - m - 1)].z, -0.99f);
    EXPECT_GT(check.normals()[static_cast<size_t>(cv - 1)].z, 0.99f);
    EXPECT_FALSE(collider->convex());
}

TEST_F(Extrusion, ChildrenAreTaggedMarkedAndNotSaved) {
    auto tool = PathWithGaps(2, {});
    auto road = tool->GetComponent<RoadMeshMaker>()->meshObjects[0]->gameObject();
    EXPECT_EQ(road->name(), "RoadMeshObject");
    EXPECT_EQ(road->tag(), "LineTool");
    EXPECT_TRUE(road->GetComponent<Unselect>());
    EXPECT_TRUE(road->HasHideFlag(HideFlags::Hidden));
    EXPECT_TRUE(road->HasHideFlag(HideFlags::NotSaved));
    auto col = tool->GetComponent<ColliderMeshMaker>()->colliders[0]->gameObject();
    EXPECT_EQ(col->name(), "RoadColliderObject");
    EXPECT_FALSE(col->HasHideFlag(HideFlags::Hidden));
    EXPECT_EQ(col->transform()->parentPtr(), tool->transform().Get());
}

// Going from three runs to two drops the child at index 0. The old children 1 and 2 move down to 0
// and 1, so the former last one is found at index 1.
TEST_F(Extrusion, SurplusChildrenGoFromTheFrontAndTheRestKeepTheirOrder) {
    auto tool = PathWithGaps(5, {1, 3});
    auto road = tool->GetComponent<RoadMeshMaker>();
    ASSERT_EQ(road->meshObjects.size(), 3u);
    auto first = road->meshObjects[0], last = road->meshObjects[2];
    for (auto& p : tool->shapePoints)
        p.isGap = false;
    tool->shapePoints[1].isGap = true; // two runs now
    tool->OnValueChanged();
    ASSERT_EQ(road->meshObjects.size(), 2u);
    EXPECT_EQ(road->meshObjects[1], last);
    // The list has shrunk already, but the dropped child lives until this step. Of 3 road and 3
    // collider children 2 and 2 remain, hence the child count of 4.
    tw.Step(); // while playing, destroys land at the end of the frame
    EXPECT_FALSE(first);
    EXPECT_EQ(tool->transform()->childCount(), 4);

    // A child destroyed by hand is replaced on the next rebuild.
    DestroyImmediate(road->meshObjects[0]->gameObject());
    road->SetMesh();
    EXPECT_EQ(road->meshObjects.size(), 2u);
    EXPECT_TRUE(road->meshObjects[0]);
}

// A failed build must leave the children as they were, shown by comparing the mesh pointer or the
// vertex count. The profiles are restored between the cases so that each one fails for its own
// reason.
TEST_F(Extrusion, BadInputLogsAndLeavesThePreviousMeshes) {
    auto tool = PathWithGaps(2, {});
    auto road = tool->GetComponent<RoadMeshMaker>();
    auto before = RoadMesh(road, 0);

    RoadMeshMaker::meshDataListGlobal.pop_back(); // three cap entries
    tool->OnValueChanged();
    EXPECT_TRUE(tw.log.Contains("exactly four cap entries"));
    EXPECT_EQ(RoadMesh(road, 0), before);
    Mesh untouched;
    EXPECT_FALSE(RoadMeshMaker::SetMesh(untouched, tool->shapePoints[0].pathPoints, false));

    path_test::UseShippedProfiles();
    ColliderMeshMaker::meshData.resize(3);
    auto collider = tool->GetComponent<ColliderMeshMaker>();
    auto colliderData = collider->colliders[0]->ReadMesh();
    collider->SetMesh();
    EXPECT_TRUE(tw.log.Contains("four or more entries"));
    EXPECT_EQ(collider->colliders[0]->ReadMesh().vertices.size(), colliderData.vertices.size());

    path_test::UseShippedProfiles();
    // SetMesh is called alone, with no path rebuild in between that could add points to the
    // shortened list.
    tool->shapePoints.resize(1);
    road->SetMesh();
    EXPECT_TRUE(tw.log.Contains("two or more control points"));
    EXPECT_EQ(RoadMesh(road, 0), before);
}

TEST_F(Extrusion, AOneEntryStripAddsVerticesButNoFaces) {
    RoadMeshMaker::MeshData e;
    // Set before the path is built, because the makers read these lists during the rebuild. Strips
    // of 1 and 2 entries give a ring of 3 vertices but a single edge: 10 * 3 + 8 = 38 vertices and
    // 9 * 1 * 2 + 4 = 22 triangles.
    RoadMeshMaker::meshDataList = {{{e}}, {{e, e}}};
    RoadMeshMaker::meshDataListGlobal = {e, e, e, e};
    auto tool = PathWithGaps(1, {});
    auto road = tool->GetComponent<RoadMeshMaker>();
    ASSERT_EQ(road->meshObjects.size(), 1u);
    auto mesh = RoadMesh(road, 0);
    EXPECT_EQ(mesh->vertexCount(), 10 * 3 + 8);
    EXPECT_EQ(mesh->triangleCount(), 9 * 2 + 4);

    // Without any strip of two there is no road.
    RoadMeshMaker::meshDataList = {{{e}}};
    tool->OnValueChanged();
    EXPECT_TRUE(tw.log.Contains("a strip of two or more entries"));
    EXPECT_EQ(RoadMesh(road, 0), mesh);
}

TEST_F(Extrusion, MakersRebuildAtStartWhilePlaying) {
    auto tool = PathWithGaps(2, {});
    auto go = GameObject::Create("Copy");
    auto copy = go->AddComponent<LineTool>();
    // The sampled path points are copied along with the control points, so the makers can extrude
    // them although the copy never gets an OnValueChanged call.
    copy->shapePoints = tool->shapePoints; // saved points, never resampled
    auto road = go->AddComponent<RoadMeshMaker>();
    auto collider = go->AddComponent<ColliderMeshMaker>();
    tw.Step();
    ASSERT_EQ(road->meshObjects.size(), 1u);
    EXPECT_EQ(RoadMesh(road, 0)->vertexCount(), 19 * 7 + 8);
    EXPECT_EQ(collider->colliders.size(), 1u);
    EXPECT_EQ(road->lineTool, copy);
}

TEST_F(Extrusion, ArrowsDrawAShaftAndTheirHeads) {
    OverlayRecorder::Clear();
    DrawArrow::ForGizmo(Vector3(0), Vector3(0, 0, 4), Color::red(), 1.0f, 20.0f);
    DrawArrow::ForDebug(Vector3(0), Vector3(0, 0, 4), Color::blue());
    const auto& items = OverlayRecorder::Items();
    // The gizmo arrow is a shaft and four heads, items 0 to 4; the debug arrow is a shaft and two
    // heads, items 5 to 7. The gizmo color is still red after the blue debug arrow.
    ASSERT_EQ(items.size(), 5u + 3u);
    EXPECT_EQ(Gizmos::color(), Color::red());
    EXPECT_EQ(items[0].to, Vector3(0, 0, 4));
    for (size_t i = 1; i < 5; ++i) {
        EXPECT_EQ(items[i].source, OverlaySource::Gizmo);
        EXPECT_EQ(items[i].from, Vector3(0, 0, 4));
        Vector3 head = items[i].to - items[i].from;
        EXPECT_NEAR(Magnitude(head), 1.0f, 1e-4f);
        if (i <= 2) {
            // The heads turned about y point back along the shaft, 20 degrees off it.
            EXPECT_NEAR(Angle(head, Vector3(0, 0, -1)), 20.0f, 0.01f);
            EXPECT_NEAR(head.y, 0.0f, 1e-5f);
        } else {
            // Those turned about x by 270 +- 20 degrees stand 20 degrees off the up axis.
            EXPECT_NEAR(Angle(head, Vector3(0, 1, 0)), 20.0f, 0.01f);
            EXPECT_NEAR(head.x, 0.0f, 1e-5f);
        }
    }
    for (size_t i = 5; i < 8; ++i) {
        EXPECT_EQ(items[i].source, OverlaySource::Debug);
        EXPECT_EQ(items[i].color, Color::blue());
    }
    // Item 6 is the debug arrow's first head. No head length was passed, so 0.25 is the default.
    EXPECT_NEAR(Magnitude(items[6].to - items[6].from), 0.25f, 1e-4f);
}

} // namespace
