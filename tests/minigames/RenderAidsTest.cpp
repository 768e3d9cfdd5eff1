// The liquid's render aids that need no drawing: the baked wave texture and
// its PNG, and the components that give a camera its depth texture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Primitive.h"
#include "engine/render/Renderer.h"
#include "engine/serial/Resources.h"
#include "minigames/BuildWaveTexture.h"
#include "minigames/CameraDepthTexture.h"
#include "minigames/SetCamDepthTextureMode.h"
#include "tests/support/TestWorld.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Checks the baked wave from curve to pixels to PNG, then that cameras get the depth mode their
// components ask for. The fixture gives each WaveBake test a fresh project folder and a baker with
// a small, easily calculated wave. MakeTexture has to run first, because SaveTexture writes what
// it left in tex. The last two tests do without the fixture: one bakes a shipped template against
// the committed image, the other reads modes back from the camera.
class WaveBake : public ::testing::Test {
protected:
    void SetUp() override {
        assets = tw.dataPath() + "/Project";
        // Made beforehand because saving does not create a missing folder, as the last test of
        // this fixture shows.
        fs::create_directories(assets + "/Textures");
        // This is static state shared by all bakers, so it must be set for each test and cleared
        // again in TearDown.
        BuildWaveTexture::assetFolder = assets;
        baker = GameObject::Create("Wave")->AddComponent<BuildWaveTexture>();
        // 1 at the centre falling straight to -1 two radii out: positive inside
        // radialSize, negative beyond it.
        baker->curve = AnimationCurve::Linear(-1, -1, 1, 1);
        // Width and height differ so that swapped axes or a wrong row length show up in the
        // pixels.
        baker->size = {64, 32};
        baker->radialSize = 16;
        baker->path = "Textures";
        baker->fileName = "Wave";
    }
    void TearDown() override { BuildWaveTexture::assetFolder.clear(); }

    // Declared first and so destroyed last, after the reference to the baker it hosts.
    testing_support::TestWorld tw;
    std::string assets;
    Ref<BuildWaveTexture> baker;
};

TEST_F(WaveBake, PositiveCurveValuesPaintRedAndNegativeOnesGreenAroundTheCentre) {
    baker->MakeTexture();
    ASSERT_TRUE(baker->tex);
    EXPECT_EQ(baker->tex->width(), 64);
    EXPECT_EQ(baker->tex->height(), 32);
    EXPECT_EQ(baker->tex->format(), TextureFormat::RGB24);
    EXPECT_TRUE(baker->tex->mipChain());
    // The curve returns its own input, which is 1 minus distance over radialSize. At (40, 16) the
    // distance is 8, giving 1 - 8/16 = 0.5 and red 128. At (56, 16) it is 24, giving -0.5 and
    // green 128. The corner is about 35.8 away, giving about -1.24, which the curve holds at -1
    // for full green.
    struct Case {
        int x, y;
        Color32 expected;
    } cases[] = {
        {32, 16, {255, 0, 0, 255}},  // the centre: the curve at 1
        {40, 16, {128, 0, 0, 255}},  // half a radius out along x
        {32, 24, {128, 0, 0, 255}},  // and along y: rows are not columns
        {32 + 24, 16, {0, 128, 0, 255}}, // past the radius the input turns negative
        {0, 0, {0, 255, 0, 255}},    // the corner, where the curve holds its last value
    };
    for (const Case& c : cases) {
        const Color32 got = baker->tex->GetPixel32(c.x, c.y);
        // Half of 255 is 127.5, so one step of tolerance accepts either rounding. Blue and alpha
        // are never scaled and must match exactly.
        EXPECT_NEAR(got.r, c.expected.r, 1) << c.x << "," << c.y;
        EXPECT_NEAR(got.g, c.expected.g, 1) << c.x << "," << c.y;
        EXPECT_EQ(got.b, 0) << c.x << "," << c.y;
        EXPECT_EQ(got.a, 255) << c.x << "," << c.y;
    }
}

TEST_F(WaveBake, TheBakedTextureShowsOnTheFirstMeshRendererBelow) {
    auto child = CreatePrimitive(PrimitiveType::Quad);
    // Parented before the bake, since MakeTexture is what hands the texture to the renderer below.
    child->transform()->SetParent(baker->transform(), false);
    auto mat = std::make_shared<Material>("Unlit/Texture");
    // Set as the shared material so that the change can be read back through mat.
    child->GetComponent<MeshRenderer>()->SetSharedMaterial(mat);
    baker->MakeTexture();
    EXPECT_EQ(mat->mainTexture(), std::static_pointer_cast<Texture>(baker->tex));
}

TEST_F(WaveBake, SavingWritesAPngThatDecodesToTheBakeAndReturnsItsPath) {
    baker->MakeTexture();
    const std::string saved = baker->SaveTexture();
    // The returned path starts at the asset folder's own name, not at the root of the disk.
    EXPECT_EQ(saved, "Project/Textures/Wave.png");
    std::ifstream in(assets + "/Textures/Wave.png", std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The 1 by 1 size is only a placeholder; LoadImage resizes the texture to the PNG, as the next
    // checks confirm.
    Texture2D decoded(1, 1);
    ASSERT_TRUE(decoded.LoadImage(bytes));
    ASSERT_EQ(decoded.width(), 64);
    ASSERT_EQ(decoded.height(), 32);
    // PNG is lossless, so every pixel must come back unchanged, with no tolerance.
    EXPECT_EQ(decoded.GetPixels32(), baker->tex->GetPixels32());
    EXPECT_NE(decoded.GetPixel32(32, 16), decoded.GetPixel32(0, 0)); // not one flat colour
}

TEST_F(WaveBake, SavingIntoAMissingFolderOrWithNothingBakedWritesNothing) {
    EXPECT_EQ(baker->SaveTexture(), ""); // nothing baked yet
    baker->MakeTexture();
    baker->path = "NoSuchFolder";
    EXPECT_EQ(baker->SaveTexture(), "");
    EXPECT_FALSE(fs::exists(assets + "/NoSuchFolder"));
    // Neither refused save may leave a file behind, not even in the folder that does exist.
    EXPECT_TRUE(fs::is_empty(assets + "/Textures"));
}

TEST(WaveTexture, TheCommittedLiquidWaveIsWhatItsTemplateBakes) {
    testing_support::TestWorld tw;
    auto obj = Resources::LoadTemplate("Tools/LiquidWave");
    ASSERT_TRUE(obj);
    auto baker = obj->GetComponent<BuildWaveTexture>();
    ASSERT_TRUE(baker);
    // Baked with the template's own settings, so changing those without regenerating the image
    // fails the comparison below.
    baker->MakeTexture();
    auto bytes = Resources::LoadBytes("Textures/LiquidWave.png");
    ASSERT_TRUE(bytes) << "run tools_gen/wave (brew_make_wave) and commit its output";
    Texture2D committed(1, 1);
    ASSERT_TRUE(committed.LoadImage(*bytes));
    EXPECT_EQ(committed.GetPixels32(), baker->tex->GetPixels32())
        << "Textures/LiquidWave.png is stale: run tools_gen/wave (brew_make_wave) again";
}

TEST(CameraDepth, TheCameraRendersTheDepthItsComponentsAskFor) {
    testing_support::TestWorld tw;
    // Set before creation, as a template would.
    auto obj = GameObject::Create("CamRT");
    // Kept inactive while the components are added, so the mode is already in place when
    // activation wakes them.
    obj->SetActive(false);
    auto cam = obj->AddComponent<Camera>();
    auto depth = obj->AddComponent<CameraDepthTexture>();
    depth->depthTextureMode = DepthTextureMode::Depth | DepthTextureMode::DepthNormals;
    obj->SetActive(true);
    EXPECT_EQ(cam->depthTextureMode(), DepthTextureMode::Depth | DepthTextureMode::DepthNormals);
    // A designer's edit.
    depth->depthTextureMode = DepthTextureMode::None;
    // Called by hand in place of the editor. The camera is read straight afterwards, so the new
    // mode must arrive without a frame passing, and None must clear both earlier flags.
    depth->OnValidate();
    EXPECT_EQ(cam->depthTextureMode(), DepthTextureMode::None);

    auto other = GameObject::Create("CamRTFluid");
    auto fluidCam = other->AddComponent<Camera>();
    other->AddComponent<SetCamDepthTextureMode>();
    // This component is given no mode; within one frame it must have asked for plain Depth by
    // itself.
    tw.Step();
    EXPECT_EQ(fluidCam->depthTextureMode(), DepthTextureMode::Depth);
}

} // namespace
