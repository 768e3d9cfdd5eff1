// The shipped drop-in ingredients and wands drawn headless: each shows the
// colour of what it stands for, and each wand its own tip colour.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/render/GltfImport.h"
#include "engine/render/Graphics.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/Resources.h"
#include "framework/FrameworkTypes.h"
#include "level/Cauldron.h"
#include "level/LevelTypes.h"
#include "level/WandMagic.h"
#include "minigames/Liquid.h"
#include "minigames/MinigameTypes.h"
#include "tests/engine/render/RenderTestSupport.h"

using namespace engine;

namespace render_test {
namespace {

struct Counts {
    int drawn = 0, matching = 0;
};

class MinigameModels : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        Resources::Install();
        RegisterFrameworkTypes();
        RegisterLevelTypes();
        RegisterMinigameTypes();
    }
    // Draws the template alone and counts the pixels whose hue passes the test.
    template <typename Pred>
    Counts Shoot(const std::string& path, Vector3 camPos, Vector3 target, Pred&& hue) {
        FreshScene();
        MakeCamera(camPos, target, Color(0, 0, 0, 1));
        AddSun({40, 30, 0});
        auto go = Instantiate(TemplateRef<>(path));
        EXPECT_TRUE(go) << path << tw.log.Dump();
        tw.Step();
        Counts c;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const Color32 p = ScreenPixel(x, y);
                if (p.r + p.g + p.b < 30) continue;
                ++c.drawn;
                if (hue(p)) ++c.matching;
            }
        if (const char* dir = std::getenv("BREW_DUMP_DIR")) {
            auto bytes = ScreenCapture::CaptureScreenshotAsTexture()->EncodeToPNG();
            std::string name = path;
            for (auto& ch : name)
                if (ch == '/') ch = '_';
            if (FILE* f = std::fopen((std::string(dir) + "/" + name + ".png").c_str(), "wb")) {
                std::fwrite(bytes.data(), 1, bytes.size(), f);
                std::fclose(f);
            }
        }
        return c;
    }
};

bool Greenish(const Color32& p) { return p.g > p.r && p.g > p.b; }
bool Orange(const Color32& p) { return p.r > p.g && p.g > p.b && p.r > 2 * p.b; }
bool Lilac(const Color32& p) { return p.b > p.g && p.r > p.g; }
bool Bluish(const Color32& p) { return p.b > p.r && p.b > p.g; }
bool Purple(const Color32& p) { return p.r > p.g && p.b > p.g + 20; }

} // namespace

TEST_F(MinigameModels, DropInsShowTheColourOfTheirIngredient) {
    struct Row {
        const char* path;
        bool (*hue)(const Color32&);
    };
    for (const Row row : {Row{"Ingredients/FrogEgg", Greenish}, Row{"Ingredients/FoxTuft", Orange},
                          Row{"Ingredients/TestBrewlingIngredient", Lilac}}) {
        const Counts c = Shoot(row.path, {0, 1.2f, -2.2f}, {0, 0, 0}, row.hue);
        EXPECT_GT(c.drawn, 400) << row.path;
        EXPECT_GT(c.matching * 2, c.drawn) << row.path << ": most of it in its colour";
    }
}

TEST_F(MinigameModels, WandsShowTheirTipsAndCarryTheirMagic) {
    struct Row {
        int level;
        bool (*tip)(const Color32&);
    };
    for (const Row row : {Row{0, Greenish}, Row{1, Bluish}, Row{2, Purple}}) {
        const std::string path = "Models/Wands/Wand_" + std::to_string(row.level);
        const Counts c = Shoot(path, {0.01f, 9.0f, 1.6f}, {0, 0, 1.6f}, row.tip);
        EXPECT_GT(c.matching, 100) << path << " tip";
        auto wand = Instantiate(TemplateRef<>(path));
        EXPECT_TRUE(wand->GetComponentInChildren<WandMagic>(true)) << path;
    }
}

// The brew's surface is a disc of one size at every height: each shipped cauldron holds it, at
// every fill, inside its walls (from the level's start, table and stirring shots), and the
// stirring shot sees it over the rim even when the pot holds the least.
TEST_F(MinigameModels, EachCauldronHoldsItsBrewInsideItsWallsAtEveryFill) {
    const Color magenta(1, 0, 1, 1);
    auto isBrew = [](const Color32& p) { return p.r > 200 && p.b > 200 && p.g < 60; };
    struct Shot {
        const char* name;
        Vector3 position, target;
    };
    const Shot shots[] = {{"start", {0, 16, -27}, {0, 3, 0.6f}},
                          {"table", {0, 9, -15.5f}, {0, 2, 0.6f}},
                          {"low side", {0, 0.2f, -14}, {0, 2, 0.6f}},
                          {"stirring", {0, 15, -8}, {0, 4, 0.6f}}};
    for (int level = 0; level < 3; ++level) {
        const std::string path = "Models/Cauldrons/Cauldron_" + std::to_string(level);
        for (const float volume : {0.0f, 0.5f, 1.0f})
            for (const Shot& shot : shots) {
                const std::string what = path + " at volume " + std::to_string(volume) + ", " + shot.name;
                // The pot alone marks where its walls cover the screen.
                FreshScene();
                MakeCamera(shot.position, shot.target, Color(0, 1, 0, 1));
                AddSun({40, 30, 0});
                auto pot = Instantiate(TemplateRef<>(path));
                ASSERT_TRUE(pot) << what << tw.log.Dump();
                auto cauldron = pot->GetComponent<Cauldron>();
                ASSERT_TRUE(cauldron) << what;
                tw.Step();
                std::vector<bool> covered(static_cast<size_t>(kWidth * kHeight));
                for (int y = 0; y < kHeight; ++y)
                    for (int x = 0; x < kWidth; ++x) {
                        const Color32 p = ScreenPixel(x, y);
                        covered[static_cast<size_t>(y * kWidth + x)] = !(p.g > 250 && p.r < 5 && p.b < 5);
                    }

                auto surface = GameObject::Create("Liquid");
                surface->AddComponent<MeshFilter>()->SetSharedMesh(LoadMeshResource("Meshes/Cauldrons/LiquidSurface"));
                surface->AddComponent<MeshRenderer>()->SetSharedMaterial(Unlit(magenta));
                auto liquid = surface->AddComponent<Liquid>();
                liquid->waterLevelMin = cauldron->waterMin;
                liquid->waterLevelMax = cauldron->waterMax;
                liquid->wantedVolume = liquid->currentVolume = volume;
                liquid->Update();
                tw.Step();
                int shown = 0, outside = 0;
                for (int y = 0; y < kHeight; ++y)
                    for (int x = 0; x < kWidth; ++x) {
                        if (!isBrew(ScreenPixel(x, y))) continue;
                        ++shown;
                        if (!covered[static_cast<size_t>(y * kWidth + x)]) ++outside;
                    }
                EXPECT_EQ(outside, 0) << what << ": the brew shows outside the pot";
                if (std::string(shot.name) == "stirring") EXPECT_GT(shown, 1000) << what;
            }
    }
}

}  // namespace render_test
