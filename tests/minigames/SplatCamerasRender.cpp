// The shipped level's splat cameras drawn headless: a splat particle on the
// "RT" layer, which the main view never draws, shows in the liquid exactly
// where it floats, because the liquid samples the picture of "CamRT".
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/Resources.h"
#include "framework/FrameworkTypes.h"
#include "level/LevelTypes.h"
#include "minigames/MinigameTypes.h"
#include "tests/engine/render/RenderTestSupport.h"

using namespace engine;

namespace render_test {
namespace {

class SplatCameras : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        Resources::Install();
        RegisterFrameworkTypes();
        RegisterLevelTypes();
        RegisterMinigameTypes();
    }
};

Ref<Transform> Find(const Ref<GameObject>& root, const std::string& path) {
    auto t = root ? root->transform()->Find(path) : Ref<Transform>();
    EXPECT_TRUE(t) << path;
    return t;
}

TEST_F(SplatCameras, ASplatParticleOnTheRTLayerColoursTheLiquidWhereItFloats) {
    auto level = Instantiate(TemplateRef<>("Levels/Level_01"));
    ASSERT_TRUE(level) << tw.log.Dump();
    auto camT = Find(level, "CauldronPivot/CamRT");
    auto liquidT = Find(level, "CauldronPivot/Liquid");
    ASSERT_TRUE(camT && liquidT);
    auto splatCam = camT->gameObject()->GetComponent<Camera>();
    auto liquid = liquidT->gameObject()->GetComponent<MeshRenderer>();
    ASSERT_TRUE(splatCam && liquid && liquid->sharedMaterial());
    ASSERT_TRUE(splatCam->targetTexture());
    EXPECT_EQ(liquid->sharedMaterial()->GetTexture("_Splat"),
              std::static_pointer_cast<Texture>(splatCam->targetTexture()))
        << "the liquid samples the splat camera's picture";
    // Splats paint the red channel's look: make it stand out from the brew.
    liquid->sharedMaterial()->SetColor("_ColorR", Color(1, 0, 0, 1));

    const int rt = LayerMask::NameToLayer("RT");
    ASSERT_GE(rt, 0);
    tw.Step(); // the level's first frame sets its cauldron up
    const Vector3 middle = liquidT->position();
    auto view = MakeCamera(middle + Vector3(0, 9, -4), middle, Color(0, 0, 0, 1));
    view->SetCullingMask(~(1 << rt));
    AddSun({60, 20, 0});

    // Two points of the surface, apart along both axes, so a picture mirrored
    // or framed wider than the liquid misses the one the splat is at.
    const Vector3 at = middle + Vector3(1.3f, 0, 0.9f), away = middle + Vector3(-1.3f, 0, -0.9f);
    auto pixelAt = [&](const Vector3& p) {
        const Vector3 s = view->WorldToScreenPoint(p);
        return ScreenPixel(static_cast<int>(s.x), static_cast<int>(s.y));
    };
    tw.Step();
    const Color32 atBefore = pixelAt(at), awayBefore = pixelAt(away);

    auto splat = GameObject::Create("Splat");
    splat->SetLayer(rt);
    splat->transform()->SetPosition(at + Vector3(0, 0.2f, 0));
    auto ps = splat->AddComponent<ParticleSystem>();
    ps->main.loop = true;
    ps->main.startLifetime = MinMaxFloat(10.0f);
    ps->main.startSpeed = MinMaxFloat(0.0f);
    ps->main.startSize = MinMaxFloat(0.7f);
    ps->main.startColor = MinMaxGradient(Color(1, 0, 0, 1));
    ps->emission.enabled = false;
    ps->shape.enabled = false;
    ps->Emit(1);
    tw.Step(2);

    const Color32 atAfter = pixelAt(at), awayAfter = pixelAt(away);
    EXPECT_GT(atAfter.r - atBefore.r, 60) << Describe(atBefore) << " -> " << Describe(atAfter);
    EXPECT_LT(atAfter.b, atBefore.b) << Describe(atBefore) << " -> " << Describe(atAfter);
    EXPECT_TRUE(ColorNear(awayAfter, Color(awayBefore.r / 255.0f, awayBefore.g / 255.0f, awayBefore.b / 255.0f, 1), 6))
        << "the far side keeps the brew: " << Describe(awayBefore) << " -> " << Describe(awayAfter);
}

} // namespace
} // namespace render_test
