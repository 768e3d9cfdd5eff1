// Floating in the liquid, the splash emitters that follow floating pieces, and
// the recolouring of effects by splat channel and liquid look.
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "engine/core/Layers.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/serial/Instantiate.h"
#include "level/ColorStyles.h"
#include "level/LevelAssets.h"
#include "minigames/MinigameTypes.h"
#include "minigames/SetPSColors.h"
#include "minigames/VertexMeshAtPositions.h"
#include "minigames/WaterBouancy.h"
#include "minigames/WaterPfx.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {

class FloatingTest : public ::testing::Test {
protected:
    // As a member, the world is built anew for each test and already stands when SetUp registers
    // the component types.
    testing_support::TestWorld tw{0.02f};
    void SetUp() override { RegisterMinigameTypes(); }

    // The liquid's collider: a wide flat box with its top at y, on the layer the floating ray looks at.
    void Surface(float y) {
        // The box is 1 high and centred half a unit under y, so Surface(0) puts its centre at -0.5
        // and its top at 0.
        auto go = GameObject::Create("Surface");
        go->SetLayer(LayerMask::NameToLayer("NoCollision"));
        go->transform()->SetPosition({0, y - 0.5f, 0});
        go->transform()->SetLocalScale({20, 1, 20});
        go->AddComponent<BoxCollider>();
    }
    Ref<WaterBouancy> Body(Vector3 at, bool gravity = true) {
        auto go = GameObject::Create("Piece");
        go->transform()->SetPosition(at);
        auto body = go->AddComponent<Rigidbody>();
        // Tests that must hold a body at a chosen height pass gravity false; otherwise it would
        // fall away from the depth being checked.
        body->SetUseGravity(gravity);
        // A starting drag that no test expects to read back, so a drag of 0 or waterDrag seen
        // later must have been written by WaterBouancy.
        body->SetDrag(0.7f);
        // The splash child is attached and switched off before WaterBouancy joins the piece, so a
        // test can watch the first contact switch it on.
        auto fx = GameObject::Create("Splash");
        fx->transform()->SetParent(go->transform(), false);
        fx->AddComponent<ParticleSystem>();
        fx->SetActive(false);
        auto b = go->AddComponent<WaterBouancy>();
        b->bounceHeight = 0; // a still surface: depth is height above the line
        return b;
    }
};

} // namespace

TEST_F(FloatingTest, ABodyWithoutASurfaceBelowStaysDry) {
    auto b = Body({0, 5, 0}, false);
    // No Surface was made, so there is nothing under the body to find, and without gravity it
    // stays at height 5 throughout.
    tw.Step(20);
    EXPECT_FALSE(b->isInWater);
    // The lowest float stands for "no surface found yet": every real surface height lies above it.
    EXPECT_EQ(b->lastY, std::numeric_limits<float>::lowest());
    EXPECT_EQ(b->rb->drag(), 0.0f);
    EXPECT_EQ(b->rb->angularDrag(), 0.05f);
}

TEST_F(FloatingTest, OnItsFloatingLineABodyIsNotYetInTheLiquid) {
    // The line is the surface height minus floatOffset. With the surface passed as 1.0, depth 0 at
    // 1.35 means an offset of -0.35; passing 1.1 moves the line to 1.45 and leaves the body 0.1
    // under it.
    auto b = Body({0, 1.35f, 0}, false);
    tw.Step();
    // A downward speed is given by hand so that both push and damping would show in it; the
    // surface height is also passed straight to CalcVelocity, without a collider.
    b->rb->SetVelocity({0, -1, 0});
    b->CalcVelocity(1.0f);
    EXPECT_FALSE(b->isInWater);
    EXPECT_EQ(b->rb->velocity(), Vector3(0, -1, 0)) << "no buoyancy at depth 0";
    b->CalcVelocity(1.1f);
    EXPECT_TRUE(b->isInWater);
    // Damping alone would leave exactly -1 times yMultiplier, so a greater value proves an upward
    // push as well.
    EXPECT_GT(b->rb->velocity().y, -1.0f * b->yMultiplier) << "pushed up and damped";
}

TEST_F(FloatingTest, AFallingBodyHitsTheLiquidOnceAndFloats) {
    Surface(0);
    auto b = Body({0, 4, 0});
    int hits = 0;
    b->onHitWater.AddListener([&] { ++hits; });
    auto splash = b->transform()->GetChildPtr(0)->owner();
    EXPECT_FALSE(splash->activeSelf());
    tw.Step(400);
    EXPECT_EQ(hits, 1);
    EXPECT_TRUE(b->isInWater);
    EXPECT_TRUE(splash->activeSelf()) << "effects start at the first contact";
    // The remembered height is the top of the box, not its centre at -0.5.
    EXPECT_EQ(b->lastY, 0.0f);
    EXPECT_EQ(b->rb->drag(), b->waterDrag);
    // The tolerance leaves room for the body still bobbing a little about its line after 400
    // steps.
    EXPECT_NEAR(b->rb->position().y, -b->floatOffset, 0.3f) << "floats near its line";
    // Out of the liquid and back in again: still one contact.
    b->rb->SetPosition({0, 3, 0});
    // Whatever speed the bobbing left is cleared, so the second drop starts from rest at height 3.
    b->rb->SetVelocity(Vector3(0.0f));
    tw.Step(200);
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(b->rb->drag(), b->waterDrag) << "in the liquid for good";
}

TEST_F(FloatingTest, SplatParticlesMoveTheirBrightnessIntoOneChannel) {
    struct Row {
        int channel;
        Color expected;
    };
    // The input's channels add up to 0.2 + 0.3 + 0.1 = 0.6, which goes whole into the chosen
    // channel. Channel 5 names none of the three, so the colour is black, still opaque.
    const Row rows[] = {{0, {0.6f, 0, 0, 1}}, {1, {0, 0.6f, 0, 1}}, {2, {0, 0, 0.6f, 1}}, {5, {0, 0, 0, 1}}};
    for (const auto& row : rows) {
        const Color got = SetPSColors::SplatColor({0.2f, 0.3f, 0.1f, 0.5f}, row.channel);
        EXPECT_NEAR(got.r, row.expected.r, 1e-6f) << row.channel;
        EXPECT_NEAR(got.g, row.expected.g, 1e-6f) << row.channel;
        EXPECT_NEAR(got.b, row.expected.b, 1e-6f) << row.channel;
        // Alpha is set to 1 whatever the input had, here 0.5, so it can be compared exactly, while
        // the summed channels need a tolerance.
        EXPECT_EQ(got.a, 1.0f) << row.channel;
    }
}

TEST_F(FloatingTest, SetPSRecoloursEachRendererByTheNamedLook) {
    auto go = GameObject::Create("Ingredient");
    auto colours = go->AddComponent<SetPSColors>();
    auto splat = GameObject::Create("Splat")->AddComponent<ParticleSystem>();
    splat->main.startColor = MinMaxGradient(Color(0.2f, 0.3f, 0.1f, 0.5f));
    auto glow = GameObject::Create("Glow")->AddComponent<ParticleSystem>();
    auto sharedParticleMat = std::make_shared<Material>("Particles/Unlit");
    // Glitter starts switched off, so the 1 read after the recolouring must come from SetPS, and a
    // 0 here afterwards shows the shared material was not written.
    sharedParticleMat->SetFloat("_UseGlitterBase", 0);
    glow->renderer.material = sharedParticleMat;
    auto skin = GameObject::Create("Skin")->AddComponent<MeshRenderer>();
    auto solid = GameObject::Create("Solid")->AddComponent<MeshRenderer>();
    auto sharedMat = std::make_shared<Material>("Standard");
    // Both renderers share one material on purpose: a recolouring that wrote through to it would
    // be caught by the last check on sharedMat.
    skin->SetSharedMaterial(sharedMat);
    solid->SetSharedMaterial(sharedMat);
    colours->splatmapPs = {splat};
    colours->colorPs = {glow};
    colours->colorMr = {skin};
    colours->colorSolidMr = {solid};

    colours->SetPS(1, "");
    EXPECT_EQ(splat->main.startColor.color(), Color(0, 0.6f, 0, 1));
    EXPECT_EQ(glow->main.startColor.color(), Color::white()) << "no look named: only the splat particles";

    const auto look = ColorStyles::GetIngredientTexture("DragonScale");
    // Stops early if the catalogue's entry has no glitter, since the glitter checks below would
    // then fail because of the data and not the code.
    ASSERT_TRUE(look.glitter) << "the test wants a look with glitter";
    colours->SetPS(0, "DragonScale");
    EXPECT_EQ(glow->main.startColor.color(), look.diffuse);
    EXPECT_EQ(glow->renderer.material->GetFloat("_UseGlitterBase"), 1.0f);
    EXPECT_EQ(sharedParticleMat->GetFloat("_UseGlitterBase"), 0.0f) << "the system got a material of its own";
    EXPECT_EQ(skin->material()->color(), look.diffuse);
    EXPECT_EQ(skin->material()->GetColor("_GlitterColorBase"), look.glitterColor);
    EXPECT_EQ(solid->material()->color().a, 1.0f);
    EXPECT_NE(sharedMat->color(), look.diffuse) << "the shared material is left alone";

    colours->SetPS(0, "NoSuchLook");
    // The expected colour is asked of the catalogue itself, so the test doesn't depend on which
    // look serves as the fallback.
    EXPECT_EQ(glow->main.startColor.color(), ColorStyles::GetIngredientTexture("NoSuchLook").diffuse)
        << "an unknown name takes the catalogue's fallback look";
}

TEST_F(FloatingTest, SplashesEmitFromThePiecesWorldPositions) {
    auto a = GameObject::Create("A");
    a->transform()->SetPosition({1, 2, 3});
    auto b = GameObject::Create("B");
    b->transform()->SetPosition({-1, 0, 4});
    auto gone = GameObject::Create("Gone");

    auto fx = GameObject::Create("WaterPfxMultiPos");
    // The parent stands at (5, 5, 5) and the emitter 1 further on each axis, so finding the
    // emitter at the origin proves Init moved it in world space. The mesh holds world positions,
    // which any other place would shift.
    fx->transform()->SetPosition({5, 5, 5});
    fx->AddComponent<VertexMeshAtPositions>();
    auto emitter = GameObject::Create("Emitter");
    emitter->transform()->SetParent(fx->transform(), false);
    emitter->transform()->SetLocalPosition({1, 1, 1});
    emitter->SetActive(false);
    auto ps = emitter->AddComponent<ParticleSystem>();
    auto multi = fx->AddComponent<WaterPfxMultiPos>();
    multi->pfx = {ps};
    // The piece to be destroyed sits in the middle, so the later checks also show that the
    // survivors close up and keep their order.
    multi->Init(0, {a->transform(), gone->transform(), b->transform()});
    ASSERT_TRUE(multi->vertexMesh);
    EXPECT_TRUE(emitter->activeSelf());
    EXPECT_EQ(emitter->transform()->position(), Vector3(0.0f)) << "emitters sit at the world origin";
    EXPECT_EQ(ps->shape.mesh, multi->vertexMesh->m);
    // The mesh is already filled when Init returns, with one vertex for each piece, before any
    // frame has run.
    EXPECT_EQ(multi->vertexMesh->m->vertexCount(), 3);

    // Destroyed at once and not at the end of a frame, so the next step already meets a dead entry
    // in the list.
    DestroyImmediate(gone.Get());
    a->transform()->SetPosition({2, 2, 2});
    // One step rebuilds the mesh from where the pieces stand now: A's move shows and the destroyed
    // piece drops out.
    tw.Step();
    const auto& v = multi->vertexMesh->m->vertices();
    ASSERT_EQ(v.size(), 2u) << "a piece already destroyed gives no vertex";
    EXPECT_EQ(v[0], Vector3(2, 2, 2));
    EXPECT_EQ(v[1], Vector3(-1, 0, 4));
    EXPECT_TRUE(multi->vertexMesh->m->GetTriangles(0).empty());

    // An emptied list must empty the mesh too, or splashes would go on at the last known places.
    multi->vertexMesh->positions.clear();
    tw.Step();
    EXPECT_EQ(multi->vertexMesh->m->vertexCount(), 0);
}

TEST_F(FloatingTest, TheCataloguesSplashTemplatesPaintTheirChannelWhereThePiecesAre) {
    auto* assets = LevelAssets::Instance();
    ASSERT_TRUE(assets->waterPfx && assets->waterPfxSingle && assets->waterPfxMultiPos);
    // Pointers to the two templates let one loop check both without copying the references.
    for (const auto* tpl : {&assets->waterPfx, &assets->waterPfxSingle}) {
        auto go = Instantiate(*tpl);
        auto pfx = go->GetComponent<WaterPfx>();
        ASSERT_TRUE(pfx);
        pfx->Init(0);
        // Without this an empty list would skip the loop below and the test would pass having
        // checked nothing.
        ASSERT_FALSE(pfx->pfx.empty());
        for (auto& ps : pfx->pfx) {
            EXPECT_TRUE(ps->gameObject()->activeSelf());
            EXPECT_EQ(ps->gameObject()->layer(), LayerMask::NameToLayer("RT"));
            const Color c = ps->main.startColor.color();
            EXPECT_GT(c.r, 0.0f);
            // Colour channels aren't negative here, so a sum of 0 means that green and blue are
            // both 0.
            EXPECT_EQ(c.g + c.b, 0.0f) << "an ingredient's splashes paint the red channel";
        }
    }
    auto piece = GameObject::Create("Piece");
    piece->transform()->SetPosition({1, 0, 1});
    auto multi = Instantiate(assets->waterPfxMultiPos)->GetComponent<WaterPfxMultiPos>();
    ASSERT_TRUE(multi);
    // One piece in the list must give one vertex, and the template's single system must emit from
    // that same mesh.
    multi->Init(0, {piece->transform()});
    ASSERT_EQ(multi->pfx.size(), 1u);
    EXPECT_EQ(multi->pfx[0]->shape.mesh, multi->vertexMesh->m);
    EXPECT_EQ(multi->vertexMesh->m->vertexCount(), 1);
}
