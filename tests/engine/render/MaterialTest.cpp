// Material values, copies, and the per-renderer copies renderers make.
#include "engine/core/Transform.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "tests/engine/render/RenderTestSupport.h"

using namespace engine;

namespace render_test {

// A value is looked up in three places: first the material's own values, then the defaults the
// shader declares, and last zero. The checks go through these in turn.
TEST_F(RenderTest, MaterialValuesRoundTripAndFallBackToTheShaderDefaults) {
    Material m("Standard");
    m.SetFloat("_Glossiness", 0.25f);
    m.SetInt("_Stencil", 99);
    m.SetColor("_EmissionColor", Color(4, 2, 0.5f, 1)); // HDR values stay
    m.SetVector("_Custom", Vector4(1, 2, 3, 4));        // not in the shader: stored all the same
    auto tex = std::make_shared<Texture2D>(2, 2);
    m.SetTexture("_MainTex", tex);

    EXPECT_FLOAT_EQ(m.GetFloat("_Glossiness"), 0.25f);
    EXPECT_EQ(m.GetInt("_Stencil"), 99);
    EXPECT_EQ(m.GetColor("_EmissionColor"), Color(4, 2, 0.5f, 1));
    EXPECT_EQ(m.GetVector("_Custom"), Vector4(1, 2, 3, 4));
    // Textures are compared by pointer, so the material must hand back the very object it was
    // given and not a copy.
    EXPECT_EQ(m.GetTexture("_MainTex"), tex);
    EXPECT_EQ(m.mainTexture(), tex);

    EXPECT_EQ(m.color(), Color(1, 1, 1, 1)) << "unset: the shader's default";
    EXPECT_FLOAT_EQ(m.GetFloat("_Metallic"), 0.0f);
    EXPECT_FLOAT_EQ(m.GetFloat("_Unknown"), 0.0f) << "neither set nor declared";

    EXPECT_TRUE(m.HasProperty("_Metallic")) << "declared by the shader";
    EXPECT_TRUE(m.HasProperty("_Custom")) << "set on the material";
    EXPECT_FALSE(m.HasProperty("_Unknown"));

    EXPECT_EQ(m.renderQueue(), 2000);
    // A queue set on the material replaces the shader's 2000.
    m.SetRenderQueue(3100);
    EXPECT_EQ(m.renderQueue(), 3100);
    // -1 is not stored as a queue. It drops the material's own setting, and the shader's 2000
    // shows again.
    m.SetRenderQueue(-1);
    EXPECT_EQ(m.renderQueue(), 2000);

    // A copy takes over the values, even those unknown to the shader, but then keeps its own set:
    // 0.9 in the copy leaves 0.25 in the original. The shader is shared between both, while the
    // instance ID is new.
    Material copy(m);
    copy.SetFloat("_Glossiness", 0.9f);
    EXPECT_FLOAT_EQ(m.GetFloat("_Glossiness"), 0.25f);
    EXPECT_EQ(copy.GetVector("_Custom"), Vector4(1, 2, 3, 4));
    EXPECT_EQ(copy.shader(), m.shader());
    EXPECT_NE(copy.GetInstanceID(), m.GetInstanceID());
}

TEST_F(RenderTest, RendererCopiesItsMaterialOnceAndLeavesTheSharedOneUntouched) {
    auto shared = Unlit(Color(0, 0, 1));
    auto cam = MakeCamera({0, 0, -5}, {0, 0, 0}, Color(0, 0, 0));
    // The quads are one unit wide and centred at -0.6 and 0.6, so they leave a gap and neither
    // covers the other's centre, where the pixels are read.
    auto a = MakeShape(PrimitiveType::Quad, {-0.6f, 0, 0}, shared);
    auto b = MakeShape(PrimitiveType::Quad, {0.6f, 0, 0}, shared);
    auto ra = a->GetComponent<MeshRenderer>();

    // The first call of material() makes the copy and puts it into the renderer's slot. That is
    // why sharedMaterial() returns the copy as well from then on.
    std::shared_ptr<Material> own = ra->material();
    ASSERT_NE(own, shared);
    EXPECT_EQ(ra->material(), own) << "made once";
    EXPECT_EQ(ra->sharedMaterial(), own) << "the renderer now uses its copy";
    own->SetColor(Color(1, 0, 0));
    EXPECT_EQ(shared->color(), Color(0, 0, 1, 1));
    EXPECT_EQ(b->GetComponent<MeshRenderer>()->sharedMaterial(), shared);

    tw.Step();
    // The camera itself says where each quad's centre lands, so the test does not depend on the
    // screen size or the field of view.
    Vector3 pa = cam->WorldToScreenPoint({-0.6f, 0, 0}), pb = cam->WorldToScreenPoint({0.6f, 0, 0});
    EXPECT_TRUE(ColorNear(ScreenPixel(int(pa.x), int(pa.y)), Color(1, 0, 0), 2));
    EXPECT_TRUE(ColorNear(ScreenPixel(int(pb.x), int(pb.y)), Color(0, 0, 1), 2));

    // materials() copies every slot not yet copied; a material given with
    // SetMaterial is taken as the renderer's own.
    auto rb = b->GetComponent<MeshRenderer>();
    auto second = Unlit(Color(0, 1, 0));
    // Both slots now hold shared materials, one of them still in use by nobody else, and
    // materials() must copy both all the same.
    rb->SetSharedMaterials({shared, second});
    auto copies = rb->materials();
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_NE(copies[0], shared);
    EXPECT_NE(copies[1], second);
    // Comparing the lists compares pointers, so a second call may not make new copies.
    EXPECT_EQ(rb->materials(), copies);
    auto given = Unlit(Color(1, 1, 0));
    rb->SetMaterial(given);
    EXPECT_EQ(rb->material(), given);
}

TEST_F(RenderTest, RenderersOfInactiveChildrenAreListedWhenAsked) {
    auto root = MakeShape(PrimitiveType::Cube, {0, 0, 0}, Unlit(Color(1, 1, 1)));
    auto child = MakeShape(PrimitiveType::Sphere, {0, 1, 0}, Unlit(Color(1, 1, 1)));
    child->transform()->SetParent(root->transform());
    auto skinned = GameObject::Create("Skinned");
    skinned->AddComponent<SkinnedMeshRenderer>()->SetSharedMesh(
        Mesh::CreatePrimitive(PrimitiveType::Capsule));
    skinned->transform()->SetParent(child->transform());
    // The skinned object hangs below this child and so becomes inactive with it, though it was
    // never switched off itself. Without inactive objects only the root counts, which gives 1;
    // with them all three do.
    child->SetActive(false);
    EXPECT_EQ(root->GetComponentsInChildren<Renderer>(false).size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<Renderer>(true).size(), 3u);
    // Comparing addresses works because each built-in primitive is one shared mesh that is handed
    // out again on every request.
    EXPECT_EQ(skinned->GetComponent<Renderer>()->renderMesh(),
              Mesh::CreatePrimitive(PrimitiveType::Capsule).get());
    // World bounds follow the transform.
    root->transform()->SetPosition({3, 0, 0});
    root->transform()->SetLocalScale({2, 2, 2});
    // The cube is one unit wide, so a scale of 2 makes it 2 high, and the centre moves with the
    // position to x = 3.
    Bounds wb = root->GetComponent<Renderer>()->bounds();
    EXPECT_NEAR(wb.center.x, 3.0f, 1e-5f);
    EXPECT_NEAR(wb.size().y, 2.0f, 1e-5f);
}

} // namespace render_test
