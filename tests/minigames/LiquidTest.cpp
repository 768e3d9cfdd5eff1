// The cauldron liquid: its height easing towards the fill volume and the
// colour channels that the tray, the stir and the level write.
#include <gtest/gtest.h>

#include <memory>

#include "engine/math/Mathf.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "framework/ColorRYB.h"
#include "minigames/Liquid.h"
#include "minigames/MinigameTypes.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {

using Style = ColorStyles::IngredientTextures;

Style MakeStyle(Color diffuse, float smooth, float metal, bool glitter, Color glitterColor) {
    Style s;
    s.diffuse = diffuse;
    s.smoothness = smooth;
    s.metallic = metal;
    s.glitter = glitter;
    s.glitterColor = glitterColor;
    return s;
}

// Compares channel by channel, alpha included, within a tolerance that absorbs float rounding in
// the blends.
void ExpectColor(const Color& a, const Color& b, const char* what) {
    EXPECT_NEAR(a.r, b.r, 1e-5f) << what;
    EXPECT_NEAR(a.g, b.g, 1e-5f) << what;
    EXPECT_NEAR(a.b, b.b, 1e-5f) << what;
    EXPECT_NEAR(a.a, b.a, 1e-5f) << what;
}

// Holds one liquid at a time on a material the tests read back by property name. Calling Make
// again points the members at a new liquid but leaves the old object in the world, so tests that
// loop switch the old one off first.
class LiquidTest : public ::testing::Test {
protected:
    // Frames of 0.02 s, so 50 steps make one second.
    testing_support::TestWorld tw{0.02f};
    Ref<GameObject> go;
    Ref<Liquid> liquid;
    std::shared_ptr<Material> mat;

    void Make(float startVolume = 0) {
        RegisterMinigameTypes();
        go = GameObject::Create("Liquid");
        // Kept inactive while it is put together, so the renderer, the material and the start
        // volume are all in place when the liquid is switched on.
        go->SetActive(false);
        go->transform()->SetLocalPosition(Vector3(1, 0, 2));
        mat = std::make_shared<Material>("Brew/Liquid");
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(mat);
        liquid = go->AddComponent<Liquid>();
        // Must come before activation: the liquid then starts at this volume instead of easing up
        // to it from zero.
        liquid->wantedVolume = startVolume;
        go->SetActive(true);
    }
    float height() const { return go->transform()->localPosition().y; }
};

} // namespace

TEST_F(LiquidTest, CreationPlacesTheSurfaceAtItsStartVolume) {
    Make(0.5f);
    EXPECT_EQ(go->transform()->localScale(), Vector3(6, 1, 6));
    EXPECT_FLOAT_EQ(liquid->currentVolume, 0.5f);
    // The height runs linearly from 0.55 when empty to 6 when full, so half full is 0.55 + 5.45 *
    // 0.5 = 3.275.
    EXPECT_FLOAT_EQ(height(), 0.55f + (6 - 0.55f) * 0.5f);
    EXPECT_EQ(go->transform()->localPosition().x, 1.0f) << "x and z are kept";
    EXPECT_EQ(go->transform()->localPosition().z, 2.0f);
    EXPECT_EQ(liquid->mat, mat) << "the shared material, not a copy";
}

TEST_F(LiquidTest, HeightFollowsTheWantedVolume) {
    struct Row {
        const char* what;
        float start, add;
        float wantedAfter;
    };
    // The first row asks for 0.8 + 0.5 = 1.3 and is held at 1.
    const Row rows[] = {
        {"a pour past the brim stops at full", 0.8f, 0.5f, 1.0f},
        {"nothing added leaves the surface still", 0.3f, 0.0f, 0.3f},
        {"a small pour", 0.0f, 0.25f, 0.25f},
    };
    for (const auto& row : rows) {
        Make(row.start);
        const float before = height();
        liquid->AddVolume(row.add);
        EXPECT_FLOAT_EQ(liquid->wantedVolume, row.wantedAfter) << row.what;
        // Twelve seconds, long enough for the easing to settle within the tolerances below.
        tw.Step(600);
        EXPECT_NEAR(liquid->currentVolume, row.wantedAfter, 1e-4f) << row.what;
        EXPECT_NEAR(height(), liquid->HeightAt(row.wantedAfter), 1e-3f) << row.what;
        // Compared exactly, not within a tolerance: a surface already at its wanted volume must
        // not drift at all.
        if (row.add == 0) {
            EXPECT_EQ(height(), before) << row.what;
        }
        // Switches this row's liquid off before the next Make puts another into the same world.
        go->SetActive(false);
    }
}

// Checks the path and not just the end: over six seconds no frame may rise above the one before or
// dip below the wanted 0.2. The asserts stop the loop at the first bad frame.
TEST_F(LiquidTest, TheSurfaceSinksTowardsALowerWantedVolumeWithoutOvershooting) {
    Make(1.0f);
    liquid->wantedVolume = 0.2f;
    float last = liquid->currentVolume;
    for (int i = 0; i < 300; ++i) {
        tw.Step();
        ASSERT_LE(liquid->currentVolume, last) << "frame " << i;
        ASSERT_GE(liquid->currentVolume, 0.2f) << "frame " << i;
        last = liquid->currentVolume;
    }
    EXPECT_NEAR(liquid->currentVolume, 0.2f, 1e-3f);
}

// A pour shows as a surface that rises over about half a second: neither a jump nor a crawl.
TEST_F(LiquidTest, ThePouredSurfaceRisesOverAboutHalfASecond) {
    Make(0.0f);
    liquid->AddVolume(0.5f);
    tw.Step(5); // a tenth of a second
    // The share of the pour already shown. A steady half-second rise would be at 0.2 here and fail
    // the lower bound, so the easing has to start fast and slow down later.
    const float early = liquid->currentVolume / 0.5f;
    EXPECT_GT(early, 0.3f) << "the surface crawls";
    EXPECT_LT(early, 0.5f) << "the surface jumps";
    tw.Step(45); // one second in all
    EXPECT_GT(liquid->currentVolume / 0.5f, 0.99f);
}

TEST_F(LiquidTest, NewHeightBoundsShowAtOnceAfterTheDirectUpdate) {
    Make(0.5f);
    liquid->waterLevelMin = 1;
    liquid->waterLevelMax = 3;
    // Calls the update directly, without stepping the world. The volume already sits at its wanted
    // 0.5, so only the bounds change the height: 1 + (3 - 1) * 0.5 = 2.
    liquid->Update();
    EXPECT_FLOAT_EQ(height(), 2.0f);
}

TEST_F(LiquidTest, StirProgressBlendsFromTheBaseToTheMixAndClampsOutsideTheRange) {
    Make();
    liquid->SetBaseColor(MakeStyle({0.2f, 0.4f, 0.8f, 1}, 0.8f, 0.0f, false, {1, 1, 1, 1}));
    liquid->SetFirstIngredient(MakeStyle({0.9f, 0.1f, 0.1f, 1}, 0.2f, 0.6f, true, {1, 0.8f, 0.2f, 1}));
    // Needs the base and the first ingredient set beforehand, as it combines the two into the G
    // channel that the stir blends towards.
    liquid->Mix2ndChannel();
    // Taken before the loop, so that a stir call which overwrote the committed base would show up
    // in the later comparison.
    const Color base = liquid->baseColor;
    const Color mix = mat->GetColor("_ColorG");
    struct Row {
        float t;
        float shownAt; // 0 = base, 1 = mix
    };
    // The order matters: 0.5 comes after 1.7 has shown the full mix, so a blend starting from the
    // shown colour instead of the base would miss the halfway value.
    const Row rows[] = {{0, 0}, {1, 1}, {-0.5f, 0}, {1.7f, 1}, {0.5f, 0.5f}};
    for (const auto& row : rows) {
        liquid->SetStirProgress(row.t);
        const std::string what = "t = " + std::to_string(row.t);
        ExpectColor(mat->GetColor("_Color"), ColorLerp(base, mix, row.shownAt), what.c_str());
        // The mix's smoothness is the mean of 0.8 and 0.2, which is 0.5, and its metallic the mean
        // of 0 and 0.6, which is 0.3.
        EXPECT_NEAR(mat->GetFloat("_Glossiness"), Lerp(0.8f, 0.5f, row.shownAt), 1e-5f) << what;
        EXPECT_NEAR(mat->GetFloat("_Metallic"), Lerp(0.0f, 0.3f, row.shownAt), 1e-5f) << what;
        // Glitter is a switch and isn't blended: it is on even at t = 0, although the base itself
        // has none.
        EXPECT_EQ(mat->GetFloat("_UseGlitterBase"), 1.0f) << "the mix has glitter, " << what;
    }
    ExpectColor(liquid->baseColor, base, "repeating the call leaves the committed base alone");

    // The last stir stopped at 0.5, so the full mix shown afterwards comes from this call and not
    // from the stir.
    liquid->MixBase();
    ExpectColor(liquid->baseColor, mix, "the mix becomes the base");
    EXPECT_TRUE(liquid->baseUseGlitter);
    ExpectColor(mat->GetColor("_Color"), mix, "and is shown");
    ExpectColor(liquid->GetCurrentColor(), mix, "the current colour is the mix channel");
}

// Colours are averaged through ColorRYB, smoothness and metallic as plain means, and glitter is on
// if either side has it. The expected colours use the same averaging function, so this checks
// which inputs go in, not the colour maths.
TEST_F(LiquidTest, TheMixChannelCombinesTheShownSetAndTheIngredient) {
    struct Row {
        const char* what;
        bool baseGlitter, ingredientGlitter;
        float useGlitter;
    };
    const Row rows[] = {
        {"neither glitters", false, false, 0},
        {"only the ingredient", false, true, 1},
        {"only the base", true, false, 1},
        {"both", true, true, 1},
    };
    const Color baseGlitterColor{0.2f, 0.9f, 0.3f, 1}, ingredientGlitterColor{0.9f, 0.2f, 0.6f, 1};
    for (const auto& row : rows) {
        Make();
        liquid->SetBaseColor(MakeStyle({0.1f, 0.3f, 0.9f, 1}, 0.9f, 0.1f, row.baseGlitter, baseGlitterColor));
        liquid->SetFirstIngredient(
            MakeStyle({0.9f, 0.8f, 0.1f, 1}, 0.3f, 0.5f, row.ingredientGlitter, ingredientGlitterColor));
        liquid->Mix2ndChannel();
        ExpectColor(mat->GetColor("_ColorG"),
                    ColorRYB::GetAverageSqrt({Color(0.1f, 0.3f, 0.9f, 1), Color(0.9f, 0.8f, 0.1f, 1)}), row.what);
        // (0.9 + 0.3) / 2 = 0.6, and for metallic (0.1 + 0.5) / 2 = 0.3.
        EXPECT_NEAR(mat->GetFloat("_GlossinessG"), 0.6f, 1e-5f) << row.what;
        EXPECT_NEAR(mat->GetFloat("_MetallicG"), 0.3f, 1e-5f) << row.what;
        EXPECT_EQ(mat->GetFloat("_UseGlitterG"), row.useGlitter) << row.what;
        // A side without glitter counts as black in the glitter average even though its style
        // carries a glitter colour, so the row with only the ingredient averages black with (0.9,
        // 0.2, 0.6).
        const Color black{0, 0, 0, 1};
        ExpectColor(mat->GetColor("_GlitterColorG"),
                    ColorRYB::GetAverageSqrt({row.baseGlitter ? baseGlitterColor : black,
                                              row.ingredientGlitter ? ingredientGlitterColor : black}),
                    row.what);
        go->SetActive(false);
    }
}

TEST_F(LiquidTest, ChannelSuffixes) {
    Make();
    const Style s = MakeStyle({0.3f, 0.6f, 0.9f, 1}, 0.25f, 0.75f, true, {0.5f, 0.5f, 0.5f, 1});
    struct Row {
        int channel;
        const char* suffix;
    };
    // Channels 0, 1 and 2 map to R, G and B; numbers outside that range, here 7 and -1, fall back
    // to R.
    for (const Row row : {Row{0, "R"}, Row{1, "G"}, Row{2, "B"}, Row{7, "R"}, Row{-1, "R"}}) {
        // A new material for each row, since the style is the same throughout: on a shared one,
        // values left by channel 0 would let 7 and -1 pass without writing anything. It also
        // requires the write to reach the material the renderer holds now, not the one it had at
        // creation.
        auto fresh = std::make_shared<Material>("Brew/Liquid");
        go->GetComponent<MeshRenderer>()->SetSharedMaterial(fresh);
        liquid->SetIngredientChannel(row.channel, s);
        const std::string x = row.suffix;
        ExpectColor(fresh->GetColor("_Color" + x), s.diffuse, row.suffix);
        EXPECT_EQ(fresh->GetFloat("_Glossiness" + x), 0.25f) << row.channel;
        EXPECT_EQ(fresh->GetFloat("_Metallic" + x), 0.75f) << row.channel;
        EXPECT_EQ(fresh->GetFloat("_UseGlitter" + x), 1.0f) << row.channel;
    }
}
