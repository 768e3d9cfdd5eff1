/*
 * Builds flat grid meshes and checks their counts, extent, UVs and bounds, the collider's quad,
 * the material's texture size and the cleanup on destruction. A build comes from the component's
 * start when autoInit is set, or from a direct BuildMesh call. The playing state matters to both
 * the split count and the material, so a test sets it before building.
 */
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "tests/support/TestWorld.h"
#include "tools/MeshBuild.h"

using namespace engine;

namespace {

// Members initialize in declaration order, so go must stay first; build comes last, after the
// components it works with. mesh() dereferences the filter's mesh and needs a finished build.
struct Grid {
    Ref<GameObject> go = GameObject::Create("Grid");
    Ref<MeshFilter> filter = go->AddComponent<MeshFilter>();
    Ref<MeshRenderer> renderer = go->AddComponent<MeshRenderer>();
    Ref<MeshCollider> collider = go->AddComponent<MeshCollider>();
    Ref<MeshBuild> build = go->AddComponent<MeshBuild>();
    Grid() { renderer->SetSharedMaterial(std::make_shared<Material>("Standard")); }
    const Mesh& mesh() const { return *filter->sharedMesh(); }
};

TEST(MeshBuild, StartBuildsFiftyByFiftyWhenAutoInit) {
    testing_support::TestWorld tw;
    Grid g;
    g.build->autoInit = true;
    g.build->scaleX = 6;
    g.build->scaleY = 3;
    tw.Step();
    ASSERT_TRUE(g.filter->sharedMesh());
    // A 50 by 50 grid has 2500 vertices and 49 * 49 * 2 = 4802 triangles. It is centered on the
    // origin, so scaleX 6 spans -3 to 3.
    EXPECT_EQ(g.mesh().vertexCount(), 2500);
    EXPECT_EQ(g.mesh().triangleCount(), 4802);
    EXPECT_EQ(g.mesh().vertices().front(), Vector3(-3, 0, -1.5f));
    EXPECT_EQ(g.mesh().vertices().back(), Vector3(3, 0, 1.5f));
    // The grid faces up.
    EXPECT_NEAR(g.mesh().normals()[1275].y, 1.0f, 1e-4f);
    // The collider takes a plain quad of the same extent.
    auto quad = g.collider->ReadMesh();
    EXPECT_EQ(quad.vertices.size(), 4u);
    EXPECT_EQ(quad.triangles, (std::vector<int>{0, 2, 1, 2, 3, 1}));
    EXPECT_EQ(quad.vertices[0], Vector3(3, 0, 1.5f));
}

TEST(MeshBuild, WithoutAutoInitStartBuildsNothing) {
    testing_support::TestWorld tw;
    Grid g;
    tw.Step();
    EXPECT_FALSE(g.filter->sharedMesh());
    EXPECT_EQ(g.build->splitsX, 50);
}

TEST(MeshBuild, DesignTimeBuildUsesHundredSplitsCornersUvsAndBounds) {
    testing_support::TestWorld tw;
    Application::SetPlaying(false);
    Grid g;
    g.build->scaleX = 4;
    g.build->scaleY = 2;
    g.build->setTextureSize = true;
    g.build->BuildMesh();
    const Mesh& m = g.mesh();
    EXPECT_EQ(m.vertexCount(), 100 * 100);
    EXPECT_EQ(m.vertices().front(), Vector3(-2, 0, -1));
    EXPECT_EQ(m.uv().front(), Vector2(0, 0));
    EXPECT_EQ(m.vertices().back(), Vector3(2, 0, 1));
    EXPECT_EQ(m.uv().back(), Vector2(1, 1));
    // The bounds are a fixed 100 on each axis, not the grid's own 4 by 0 by 2.
    EXPECT_EQ(m.bounds().size(), Vector3(100, 100, 100));
    // At design time the material is left alone whatever setTextureSize says.
    EXPECT_EQ(g.renderer->sharedMaterial()->GetFloat("_TextureSize"), 0.0f);
}

TEST(MeshBuild, TextureSizeGoesToTheRenderersOwnMaterialWhilePlaying) {
    testing_support::TestWorld tw;
    Grid g;
    // Taken before the build, so a write to the renderer's own material can be told from a write
    // to the shared one.
    auto shared = g.renderer->sharedMaterial();
    g.build->setTextureSize = true;
    g.build->textureSize = 64;
    g.build->BuildMesh();
    EXPECT_EQ(g.renderer->material()->GetFloat("_TextureSize"), 64.0f);
    EXPECT_EQ(shared->GetFloat("_TextureSize"), 0.0f);
}

TEST(MeshBuild, TooFewSplitsAreTakenAsTwo) {
    testing_support::TestWorld tw;
    Grid g;
    g.build->splitsX = 0;
    g.build->splitsY = 1;
    g.build->BuildMesh();
    // Both counts are raised to 2, which leaves four corners and one cell of two triangles.
    EXPECT_EQ(g.mesh().vertexCount(), 4);
    EXPECT_EQ(g.mesh().triangleCount(), 2);
    EXPECT_TRUE(tw.log.Contains("splitsX 0 is below 2"));
}

TEST(MeshBuild, DestroyingTheComponentTakesItsGridFromTheFilter) {
    testing_support::TestWorld tw;
    Grid g;
    g.build->BuildMesh();
    // A weak pointer does not keep the grid alive, so expired() shows that nothing else still
    // holds it.
    std::weak_ptr<Mesh> grid = g.filter->sharedMesh();
    DestroyImmediate(g.build);
    EXPECT_FALSE(g.filter->sharedMesh());
    EXPECT_TRUE(grid.expired());
}

} // namespace
