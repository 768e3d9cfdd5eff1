#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

class ParticleRender : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Graphics::Initialize({GraphicsBackend::Headless, 64, 64, "fx"}); }
    // Left running until the program ends: shutting down unloads the GL driver,
    // and the leak checker can then no longer tell the driver's own allocations apart.
    void SetUp() override {
        ASSERT_EQ(Graphics::backend(), GraphicsBackend::Headless);
        Screen::SetResolution(64, 64);
    }
    Ref<Camera> MakeCamera(const Vector3& at) {
        auto go = GameObject::Create("Camera");
        go->transform()->SetPosition(at);
        go->transform()->LookAt(Vector3(0, 0, 0));
        auto cam = go->AddComponent<Camera>();
        cam->SetClearFlags(CameraClearFlags::SolidColor);
        cam->SetBackgroundColor(Color::black());
        return cam;
    }
    static Color32 Pixel(int x, int y) {
        return ScreenCapture::CaptureScreenshotAsTexture()->GetPixel32(x, y);
    }

    TestWorld tw{0.02f};
};

// One big still red particle at the origin.
Ref<ParticleSystem> OneDot(bool canvas = false) {
    auto ps = GameObject::Create("Dot")->AddComponent<ParticleSystem>();
    ps->emission.rateOverTime = 0.0f;
    ps->shape.enabled = false;
    ps->main.startSpeed = 0.0f;
    ps->main.startSize = 2.0f;
    ps->main.startColor = Color::red();
    ps->canvasSpace = canvas;
    ps->Emit(1);
    return ps;
}

TEST_F(ParticleRender, ParticlesFaceWhicheverCameraDrawsThem) {
    OneDot();
    // Seen from the front and from the side, the dot is a disc at the centre.
    for (Vector3 at : {Vector3(0, 0, -5), Vector3(5, 0, 0)}) {
        auto cam = MakeCamera(at);
        tw.Step();
        Color32 centre = Pixel(32, 32), corner = Pixel(1, 1);
        EXPECT_GT(centre.r, 200) << at.x;
        EXPECT_LT(centre.g, 40);
        EXPECT_EQ(corner.r, 0) << "the quad's corners fade out";
        DestroyImmediate(cam->gameObject());
    }
}

TEST_F(ParticleRender, CanvasParticlesAreLeftToTheCanvas) {
    OneDot(true);
    MakeCamera(Vector3(0, 0, -5));
    tw.Step();
    EXPECT_EQ(Pixel(32, 32).r, 0);
}

} // namespace
