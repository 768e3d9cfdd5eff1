// A small template scene drawn headless, checked pixel by pixel: every
// drawing path a screen of the game leans on shows where it should.
#include <gtest/gtest.h>

#include "engine/fx/ParticleSystem.h"
#include "engine/physics/PhysicsTypesRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderTypesRegistry.h"
#include "engine/render/Texture.h"
#include "engine/serial/Assets.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/Resources.h"
#include "engine/ui/UiTypesRegistry.h"
#include "tests/engine/ui/UiFixture.h"

namespace ui_test {
namespace {

constexpr int kW = 270, kH = 480; // the headless screen of this program

struct ContentProbeTest : UiFixture {
    void SetUp() override {
        ASSERT_EQ(Graphics::backend(), GraphicsBackend::Headless);
        UiFixture::SetUp();
        Screen::SetResolution(kW, kH);
        Resources::Install();
        RegisterRenderTypes();
        RegisterPhysicsTypes();
        RegisterUiTypes();
        std::make_unique<ParticleSystem>().reset(); // links the particle registration in
        Assets::Clear();
    }
    void TearDown() override {
        Assets::Clear();
        UiFixture::TearDown();
    }
    static bool Near(const Color32& p, int r, int g, int b) {
        return std::abs(p.r - r) < 40 && std::abs(p.g - g) < 40 && std::abs(p.b - b) < 40;
    }
};

TEST_F(ContentProbeTest, TheProbeSceneShowsEveryDrawingPath) {
    Ref<GameObject> scene = Resources::LoadTemplate("Tests/Content/ProbeScene");
    ASSERT_TRUE(scene) << tw.log.Dump();
    Ref<GameObject> live = Instantiate(*scene.Get());
    ASSERT_TRUE(live);
    tw.Step(3);
    auto shot = ScreenCapture::CaptureScreenshotAsTexture();
    ASSERT_TRUE(shot);
    Camera* cam = Camera::main().Get();
    ASSERT_NE(cam, nullptr);
    auto at = [&](Vector3 world) {
        Vector3 s = cam->WorldToScreenPoint(world);
        return shot->GetPixel32(static_cast<int>(s.x), static_cast<int>(s.y));
    };
    auto dump = [&] {
        std::string path = tw.dataPath() + "/probe.png";
        auto bytes = shot->EncodeToPNG();
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return path + "\n" + tw.log.Dump();
    };
    // The glTF crate with its two-coloured picture: red on its left, blue on its right.
    EXPECT_TRUE(Near(at({-0.6f, -2.5f, -1}), 255, 0, 0)) << dump();
    EXPECT_TRUE(Near(at({0.6f, -2.5f, -1}), 0, 0, 255)) << dump();
    // The world-space sign: green where nothing is in front, the cube (red
    // and blue like the crate) where it is.
    EXPECT_TRUE(Near(at({-1.0f, 2, 0}), 0, 255, 0)) << dump();
    Color32 hidden = at({1.0f, 2, 0});
    EXPECT_TRUE(Near(hidden, 255, 0, 0) || Near(hidden, 0, 0, 255)) << dump();
    // The canvas-space spark, top left (40, 440).
    EXPECT_TRUE(Near(shot->GetPixel32(40, kH - 40), 255, 0, 255)) << dump();
    // The inline crystal of the default sheet, top right.
    int crystal = 0;
    for (int y = kH - 70; y < kH - 10; ++y)
        for (int x = kW - 130; x < kW - 10; ++x) {
            Color32 p = shot->GetPixel32(x, y);
            crystal += p.r < 140 && p.g > 140 && p.b > 180;
        }
    EXPECT_GT(crystal, 300) << dump();
    // The cube in the scroll view, 120 pixels wide: drawn inside the 80-pixel
    // mask round (210, 50), absent outside it where the cube still reaches.
    EXPECT_TRUE(Near(shot->GetPixel32(210, 50), 255, 204, 0)) << dump();
    EXPECT_TRUE(Near(shot->GetPixel32(245, 50), 255, 204, 0)) << dump();
    for (auto [x, y] : {std::pair{260, 50}, std::pair{160, 50}, std::pair{210, 100}, std::pair{210, 3}})
        EXPECT_FALSE(Near(shot->GetPixel32(x, y), 255, 204, 0)) << x << "," << y << " " << dump();
    EXPECT_EQ(tw.log.Count(LogLevel::Error), 0) << tw.log.Dump();
}

} // namespace
} // namespace ui_test
