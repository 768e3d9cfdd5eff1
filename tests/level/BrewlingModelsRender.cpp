// The shipped Brewling bodies drawn headless: every body and its second-tier
// variant shows its four palette colours, every feature object draws inside
// the body's picture, and the second tier stands taller than the first.
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/Resources.h"
#include "level/LevelTypes.h"
#include "level/PrizeBody.h"
#include "tests/engine/render/RenderTestSupport.h"

using namespace engine;

namespace render_test {
namespace {

// Each name is a template under Models/Bodies and needs a partner ending in _Level2. A body left
// out of this list is not tested.
const char* const kBodies[] = {"Body_Blob", "Body_Bunny", "Body_Drake", "Body_Sprout"};

// Four colours far apart, one per region.
MeshAssets::PrizeColorList Probe() {
    MeshAssets::PrizeColorList p{"Probe", {}};
    // Each channel is either full or a tenth, so a region can be told by which channels are
    // strong, even when shading darkens it.
    const Color cs[4] = {{1, 0.1f, 0.1f, 1}, {0.1f, 1, 0.1f, 1}, {0.1f, 0.1f, 1, 1}, {1, 1, 0.1f, 1}};
    for (int i = 0; i < 4; ++i)
        p.colors.push_back({static_cast<PrizeColorLocation>(i), cs[i]});
    return p;
}

struct Shot {
    std::map<int, int> regionPixels; // region -> pixels closest to its colour
    // Stays at -1 when nothing is drawn, below any real row.
    int top = -1;                    // highest row drawn
    int drawn = 0;
};

// The pixel source is passed in as a callable taking x and y, so the counting does not depend on
// where the picture comes from.
Shot Analyse(const RenderTest& t, int w, int h, auto pixel) {
    (void)t;
    Shot s;
    const Color32 probes[4] = {{255, 26, 26, 255}, {26, 255, 26, 255}, {26, 26, 255, 255}, {255, 255, 26, 255}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Color32 p = pixel(x, y);
            // The sum of the three channels decides: (9, 9, 9) adds up to 27 and is skipped, while
            // (10, 10, 10) counts as drawn.
            if (p.r + p.g + p.b < 30) continue; // the black background
            ++s.drawn;
            s.top = std::max(s.top, y);
            // Lit colours vary in brightness: compare hues by the strongest channels.
            const bool r = p.r > 90, g = p.g > 90, b = p.b > 90;
            // A pixel of (200, 30, 25) is region 0 and (200, 190, 30) is region 3. One with all
            // three channels above 90, or none, still counts as drawn but belongs to no region.
            int region = -1;
            if (r && !g && !b) region = 0;
            if (!r && g && !b) region = 1;
            if (!r && !g && b) region = 2;
            if (r && g && !b) region = 3;
            (void)probes;
            if (region >= 0) ++s.regionPixels[region];
        }
    return s;
}

TEST_F(RenderTest, EveryShippedBodyShowsItsFourRegionsAndTheSecondTierStandsTaller) {
    Resources::Install();
    RegisterLevelTypes();
    const auto palette = Probe();
    AddSun({30, 20, 0});
    for (const char* name : kBodies) {
        std::map<bool, Shot> tiers;
        for (bool level2 : {false, true}) {
            // The previous body must not show in this picture, so the scene is emptied and the
            // camera and sun are made again. Both tiers get the same view, which makes their top
            // rows comparable.
            FreshScene();
            auto cam = MakeCamera({0, 3, -14}, {0, 3, 0}, Color(0, 0, 0, 1));
            AddSun({30, 20, 0});
            const std::string templ = std::string("Models/Bodies/") + name + (level2 ? "_Level2" : "");
            auto body = Instantiate(TemplateRef<PrizeBody>(templ));
            ASSERT_TRUE(body) << templ << tw.log.Dump();
            EXPECT_GE(body->smr.size(), 8u) << templ;
            for (const auto& r : body->smr) {
                ASSERT_TRUE(r) << templ;
                auto mf = r->GetComponent<MeshFilter>();
                ASSERT_TRUE(mf && mf->sharedMesh()) << templ << " " << r->gameObject()->name();
                EXPECT_GT(mf->sharedMesh()->vertexCount(), 0) << templ << " " << r->gameObject()->name();
            }
            // The palette is handed over directly, so no catalogue entry is needed, unlike
            // colouring by a contribution's name.
            body->SetColor(palette);
            tw.Step();
            tiers[level2] = Analyse(*this, kWidth, kHeight, [&](int x, int y) { return ScreenPixel(x, y); });
            Shot& s = tiers[level2];
            // A region that was never seen is missing from the map and reads as 0, so it fails the
            // check like one too small.
            for (int region = 0; region < 4; ++region)
                EXPECT_GT(s.regionPixels[region], 20) << templ << " region " << region;
            // With this variable set, each picture is also written out for a person to look at. It
            // plays no part in the checks.
            if (const char* dir = std::getenv("BREW_DUMP_DIR")) {
                auto shot = ScreenCapture::CaptureScreenshotAsTexture();
                auto bytes = shot->EncodeToPNG();
                // The first 14 characters are "Models/Bodies/", so the second tier of Body_Blob is
                // written as Body_Blob_Level2.png.
                const std::string path = std::string(dir) + "/" + templ.substr(14) + ".png";
                // A file that cannot be opened is passed over without failing the test.
                if (FILE* f = std::fopen(path.c_str(), "wb")) {
                    std::fwrite(bytes.data(), 1, bytes.size(), f);
                    std::fclose(f);
                }
            }
        }
        EXPECT_GT(tiers[true].top, tiers[false].top) << name;
    }
}

TEST_F(RenderTest, EveryFeatureOfEveryBodyDrawsWhenShown) {
    Resources::Install();
    RegisterLevelTypes();
    for (const char* name : kBodies) {
        FreshScene();
        MakeCamera({0, 3, 14}, {0, 3, 0}, Color(0, 0, 0, 1)); // from behind, where tails and wings are
        AddSun({30, 200, 0});
        auto body = Instantiate(TemplateRef<PrizeBody>(std::string("Models/Bodies/") + name));
        ASSERT_TRUE(body);
        body->SetColor(Probe());
        tw.Step();
        // The picture with no feature switched on, stored row by row, so that pixel (x, y) is at y
        // * kWidth + x when compared below.
        std::vector<Color32> plain;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                plain.push_back(ScreenPixel(x, y));
        for (const auto& f : body->featureLocations) {
            // Features are shown one at a time against the same plain picture. One that was
            // already visible at the start would change nothing and fail.
            f.transform->gameObject()->SetActive(true);
            tw.Step();
            int changed = 0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    const Color32 a = ScreenPixel(x, y), b = plain[y * kWidth + x];
                    // The comparison adds 1 for each pixel whose channel differences sum to more
                    // than 40: changes of 20, 15 and 10 count, three changes of 10 do not.
                    changed += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 40;
                }
            EXPECT_GT(changed, 60) << name << " " << f.transform->gameObject()->name();
            // Hidden again so that it does not count towards the next feature. The step at the
            // start of the next round draws both changes together.
            f.transform->gameObject()->SetActive(false);
        }
    }
    EXPECT_EQ(tw.log.Count(LogLevel::Error), 0) << tw.log.Dump();
}

} // namespace
} // namespace render_test
