/*
 * Renders a sample scene of 2D shapes without a window and checks single pixels for fill, outline
 * and background colours. The same expectations are applied to two ways of getting there: shapes
 * set up at design time, and the saved sample loaded in play, where the meshes have to be built at
 * start. A last test compares the saved sample with what the design-time runner writes. Type
 * registration and graphics are prepared once for the suite, the camera anew for each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "Tools2DTestKit.h"
#include "engine/core/GameObject.h"
#include "engine/core/TemplateSource.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "engine/serial/Resources.h"
#include "framework/FrameworkTypes.h"
#include "screens/ScreensTypes.h"
#include "tests/support/TestWorld.h"
#include "tools/PathTemplateRebuild.h"
#include "tools/Shape2DSetup.h"
#include "tools/ToolsTypes.h"

using namespace engine;

namespace {

// The visible area is 8 by 6 units, so both directions have 40 pixels to the unit and shapes are
// not stretched.
constexpr int kWidth = 320, kHeight = 240;

class Shape2DRender : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Graphics::Initialize({GraphicsBackend::Headless, kWidth, kHeight, "shapes"});
        RegisterFrameworkTypes();
        RegisterScreensTypes();
        RegisterToolsTypes();
        Resources::Install();
    }
    // Left running until the program ends: shutting down unloads the GL driver,
    // and the leak checker can then no longer tell the driver's own allocations apart.
    void SetUp() override {
        // The pixel checks need the headless renderer, so a failed start is caught here and not as
        // a wrong colour later.
        ASSERT_EQ(Graphics::backend(), GraphicsBackend::Headless);
        Screen::SetResolution(kWidth, kHeight);
        auto go = GameObject::Create("Camera");
        go->transform()->SetPosition(Vector3(0, 0, -10));
        auto cam = go->AddComponent<Camera>();
        cam->SetOrthographic(true);
        // The size is half the visible height, so y reaches 3 either way, and the 4 to 3 picture
        // makes that 4 in x.
        cam->SetOrthographicSize(3);
        cam->SetClearFlags(CameraClearFlags::SolidColor);
        cam->SetBackgroundColor(Color::blue());
    }
    // The camera shows x in [-4, 4] and y in [-3, 3].
    static Color32 At(const std::shared_ptr<Texture2D>& shot, float x, float y) {
        // Shifts the coordinate to start at 0 and scales it to the picture: x -2.5 becomes 1.5 / 8
        // * 320 = 60. A value of 4 would give column 320, one past the last, so positions have to
        // stay below the upper limits.
        int px = static_cast<int>((x + 4.0f) / 8.0f * kWidth);
        int py = static_cast<int>((y + 3.0f) / 6.0f * kHeight);
        return shot->GetPixel32(px, py);
    }
    static void Keep(const std::shared_ptr<Texture2D>& shot, const char* name) {
        // Left for a person to look at when asked for.
        if (const char* dir = std::getenv("BREW_SHOT_DIR")) {
            auto png = shot->EncodeToPNG();
            std::ofstream(std::string(dir) + "/" + name + ".png", std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        }
    }
    static void ExpectShapes(const std::shared_ptr<Texture2D>& shot) {
        // Limits instead of exact values leave room for small differences in shading and rounding.
        auto isWhite = [](Color32 c) { return c.r > 230 && c.g > 230 && c.b > 230; };
        auto isBlack = [](Color32 c) { return c.r < 30 && c.g < 30 && c.b < 30; };
        auto isRed = [](Color32 c) { return c.r > 200 && c.g < 40 && c.b < 40; };
        EXPECT_TRUE(isWhite(At(shot, -2.5f, -1.0f))) << "the platform's fill";
        EXPECT_TRUE(isBlack(At(shot, -2.5f, -0.5f))) << "the platform's outline on its top edge";
        EXPECT_TRUE(isBlack(At(shot, -1.0f, -1.0f))) << "the platform's outline on its right edge";
        EXPECT_TRUE(isRed(At(shot, 0.5f, 1.0f))) << "the obstacle's fill";
        EXPECT_TRUE(isBlack(At(shot, 0.5f, 1.97f))) << "the obstacle's outline";
        EXPECT_TRUE(isWhite(At(shot, 3.0f, -0.9f))) << "the trigger's fill";
        Color32 hill = At(shot, -2.5f, 2.0f);
        EXPECT_TRUE(hill.g > 150 && hill.r < 100) << "the curved shape's own fill colour";
        EXPECT_TRUE(isBlack(At(shot, -2.5f, 1.4f))) << "the curved shape's outline along its base";
        Color32 back = At(shot, 0.0f, -2.8f);
        // A point with no shape has to stay blue, which a fill spreading over the whole picture
        // would not pass.
        EXPECT_TRUE(back.b > 200 && back.r < 30) << "background between the shapes";
    }

    testing_support::TestWorld tw{0.02f};
};

} // namespace

TEST_F(Shape2DRender, SampleSetUpAtDesignTimeShowsFilledShapesWithOutlines) {
    Ref<GameObject> root;
    {
        // Design time lasts only for this block: the shapes are set up while the game counts as
        // stopped, and the step and the picture come after it has ended.
        tools2d_test::DesignTime design;
        root = TemplateSource::Instantiate("Tools/Sample2D");
        ASSERT_TRUE(root) << tw.log.Dump();
        Shape2DSetup::Run(*root);
    }
    tw.Step();
    auto shot = ScreenCapture::CaptureScreenshotAsTexture();
    Keep(shot, "sample2d_setup");
    ExpectShapes(shot);
}

TEST_F(Shape2DRender, SampleBuiltInPlayBuildsItsMeshesAtStart) {
    // The committed sample is what the design-time runner wrote: themes and
    // colliders are saved, meshes and the outline children are not.
    auto text = Resources::LoadText("Tools/Sample2D");
    ASSERT_TRUE(text);
    // The quotes are part of the search, so only a string that is exactly Outline counts, such as
    // the name of a child object.
    EXPECT_EQ(text->find("\"Outline\""), std::string::npos) << "generated outlines stay out of the file";
    auto root = TemplateSource::Instantiate("Tools/Sample2D");
    ASSERT_TRUE(root) << tw.log.Dump();
    // The meshes are not in the file, so this step has to start the components and let them build
    // before the picture is taken.
    tw.Step();
    auto shot = ScreenCapture::CaptureScreenshotAsTexture();
    Keep(shot, "sample2d_play");
    ExpectShapes(shot);
}

// Compares the text of both trees, so even the last digit of a number has to match.
TEST_F(Shape2DRender, TheCommittedSampleIsWhatTheDesignTimeRunnerWrites) {
    auto text = Resources::LoadText("Tools/Sample2D");
    auto saved = text ? ParseJson(*text, "Tools/Sample2D") : std::nullopt;
    ASSERT_TRUE(saved);
    auto rebuilt = PathTemplateRebuild::Run(*saved, "Tools/Sample2D");
    ASSERT_TRUE(rebuilt) << tw.log.Dump();
    // Indenting by two puts the values on lines of their own, so a failure shows which ones
    // differ.
    EXPECT_EQ(DumpJson(*rebuilt, 2), DumpJson(*saved, 2)) << "run tools_gen/paths (brew_make_paths) again";
}
