// Texture pixels, PNG in and out, and screenshots.
#include <filesystem>

#include "engine/core/Transform.h"
#include "engine/render/Graphics.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "engine/storage/Png.h"
#include "tests/engine/render/RenderTestSupport.h"

using namespace engine;

namespace render_test {

// Texture rows count from the bottom and PNG rows from the top, so the test looks at the encoded
// bytes first and only then loads them back. A row flip missing from both encoding and loading
// would cancel out in the round trip alone.
TEST_F(RenderTest, PngRoundTripKeepsPixelsAndTheirPlace) {
    Texture2D t(3, 2, TextureFormat::RGBA32, false);
    t.SetPixel(0, 0, Color(1, 0, 0, 1));     // bottom-left
    t.SetPixel(2, 1, Color(0, 0, 1, 0.5f));  // top-right
    t.SetPixel(1, 1, Color(2, -1, 0.5f, 1)); // clamped when stored
    std::vector<std::uint8_t> png = t.EncodeToPNG();
    ASSERT_FALSE(png.empty());

    // The file itself runs top row first, as PNGs do.
    auto img = DecodePng(png.data(), png.size());
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, 3);
    EXPECT_EQ(img->height, 2);
    // Row 1 is the last of two rows in the file, so the texture's (0, 0) starts at byte (1 * 3 +
    // 0) * 4 = 12.
    const std::uint8_t* bottomLeft = &img->pixels[(1 * 3 + 0) * 4];
    EXPECT_EQ(bottomLeft[0], 255);
    const std::uint8_t* topRight = &img->pixels[(0 * 3 + 2) * 4];
    EXPECT_EQ(topRight[2], 255);
    // Half alpha is 0.5 * 255 = 127.5 and is stored rounded up as 128, not cut to 127.
    EXPECT_EQ(topRight[3], 128);

    // Starts at 1 by 1, so the size checks below prove that LoadImage takes the size from the
    // file.
    Texture2D back(1, 1);
    ASSERT_TRUE(back.LoadImage(png));
    ASSERT_EQ(back.width(), 3);
    ASSERT_EQ(back.height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(back.GetPixel32(x, y), t.GetPixel32(x, y)) << x << "," << y;
    // The clamped pixel: red 2 becomes 1 and then 255, green -1 becomes 0, blue 0.5 becomes 128.
    EXPECT_EQ(back.GetPixel32(1, 1), (Color32{255, 0, 128, 255}));
}

TEST_F(RenderTest, LoadImageRejectsWhatIsNotAPng) {
    Texture2D t(2, 2);
    t.SetPixel(0, 0, Color(0, 1, 0, 1));
    std::vector<std::uint8_t> junk = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_FALSE(t.LoadImage(junk));
    EXPECT_TRUE(tw.log.Contains("not a PNG"));
    // A refused load leaves the old size and pixels as they were; the green pixel set above must
    // still be there.
    EXPECT_EQ(t.width(), 2);
    EXPECT_EQ(t.GetPixel32(0, 0), (Color32{0, 255, 0, 255}));
}

TEST_F(RenderTest, PixelLookupsOutsideTheTextureFollowTheWrapMode) {
    Texture2D t(4, 1, TextureFormat::RGBA32, false);
    // Reds of 0, 85, 170 and 255: four different values, so a matching red tells which pixel was
    // read.
    for (int x = 0; x < 4; ++x)
        t.SetPixel(x, 0, Color(x / 3.0f, 0, 0, 1));
    // Repeat wraps by the width of 4: 5 lands on 1 and -1 on 3. Mirror reads backwards past the
    // edge and shows the edge pixel twice: 4 lands on 3, 5 on 2, 6 on 1.
    struct Case {
        TextureWrapMode wrap;
        int x;
        int expected;
    } cases[] = {{TextureWrapMode::Clamp, -2, 0}, {TextureWrapMode::Clamp, 9, 3},
                 {TextureWrapMode::Repeat, 5, 1}, {TextureWrapMode::Repeat, -1, 3},
                 {TextureWrapMode::Mirror, 4, 3}, {TextureWrapMode::Mirror, 6, 1}};
    for (const Case& c : cases) {
        t.SetWrapMode(c.wrap);
        EXPECT_EQ(t.GetPixel32(c.x, 0).r, t.GetPixel32(c.expected, 0).r)
            << static_cast<int>(c.wrap) << " x=" << c.x;
    }
    t.SetPixel(10, 0, Color(1, 1, 1, 1)); // outside: ignored
    EXPECT_EQ(t.GetPixels32().size(), 4u);
    // Three colours for four pixels: the count has to match exactly, and a mismatch is logged.
    std::vector<Color> wrongSize(3);
    t.SetPixels(wrongSize);
    EXPECT_TRUE(tw.log.Contains("width * height"));
}

TEST_F(RenderTest, ScreenshotIsAPngOfTheScreenAtEveryRenderScale) {
    for (int level : {0, 3}) {
        FreshScene();
        QualitySettings::SetQualityLevel(level);
        Screen::SetResolution(90, 160);
        auto cam = MakeCamera({0, 0, -5}, {0, 0, 0}, Color(0, 0, 1));
        cam->SetOrthographic(true);
        // The quad below is one unit wide and centred on x = -0.5, so it reaches from -1 to 0 and
        // its right edge falls on the middle of the view.
        cam->SetOrthographicSize(1);
        // Covers the left half of the view.
        MakeShape(PrimitiveType::Quad, {-0.5f, 0, 0}, Unlit(Color(1, 0, 0)))
            ->transform()
            ->SetLocalScale(Vector3(1, 4, 1));
        tw.Step();
        std::string path = tw.dataPath() + "/shot.png";
        ASSERT_TRUE(ScreenCapture::CaptureScreenshot(path)) << "level " << level;
        auto img = ReadPng(path);
        ASSERT_TRUE(img) << "level " << level;
        EXPECT_EQ(img->width, 90);
        EXPECT_EQ(img->height, 160);
        // Rows count from the top here, as in the file. The row length of 90 is written in, so the
        // width check above has to hold: px(10, 80) starts at byte (80 * 90 + 10) * 4 = 28840.
        auto px = [&](int x, int yFromTop) {
            return &img->pixels[(static_cast<size_t>(yFromTop) * 90 + x) * 4];
        };
        // Columns 10 and 80 both lie 35 pixels from the red edge at column 45, well clear of any
        // blending when a scaled picture is stretched to the screen.
        EXPECT_EQ(px(10, 80)[0], 255) << "left is red at level " << level;
        EXPECT_EQ(px(80, 80)[2], 255) << "right is the clear colour at level " << level;
        EXPECT_EQ(px(80, 80)[3], 255) << "screenshots are opaque";
    }
    // The resolution is shared state and outlives the test, so it goes back to the size the
    // fixture's constants give.
    Screen::SetResolution(kWidth, kHeight);
}

TEST_F(RenderTest, PortraitStudioFlowRendersOnceAndReadsTheTextureBack) {
    // A camera rendering on demand into a render texture, read into a texture
    // and saved, as the portrait studio does.
    auto rt = std::make_shared<RenderTexture>(32, 32, 16);
    ASSERT_TRUE(rt->Create());
    auto cam = MakeCamera({0, 0, -3}, {0, 0, 0}, Color(0, 0, 0, 0));
    cam->SetTargetTexture(rt);
    cam->SetEnabled(false); // only renders when asked
    MakeShape(PrimitiveType::Sphere, {0, 0, 0}, Unlit(Color(0, 1, 0)));

    // The active target is shared by everything that reads pixels, so the earlier one is kept and
    // put back afterwards.
    RenderTexture* previous = RenderTexture::active();
    RenderTexture::SetActive(rt);
    cam->Render();
    Texture2D picture(32, 32, TextureFormat::RGBA32, false);
    // ReadPixels reads the active target, so this has to come after Render and before the earlier
    // target is restored.
    picture.ReadPixels(Rect(0, 0, 32, 32), 0, 0);
    picture.Apply();
    RenderTexture::SetActive(previous);
    // Released before the pixels are checked: the picture holds its own copy and must not depend
    // on the target any more.
    rt->Release();
    EXPECT_FALSE(rt->IsCreated());

    EXPECT_EQ(picture.GetPixel32(16, 16), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(picture.GetPixel32(0, 0).a, 0) << "the background stays transparent";
    Texture2D loaded(1, 1);
    ASSERT_TRUE(loaded.LoadImage(picture.EncodeToPNG()));
    EXPECT_EQ(loaded.width(), 32);
    EXPECT_EQ(loaded.GetPixel32(16, 16), picture.GetPixel32(16, 16));
}

} // namespace render_test
