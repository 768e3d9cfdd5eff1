// The shipped drop-in ingredients and wands drawn headless: each shows the
// colour of what it stands for, and each wand its own tip colour. And the
// level's splat cameras: a splat particle on the "RT" layer, which the main
// view never draws, shows in the liquid exactly where it floats, because the
// liquid samples the picture of "CamRT".
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/GltfImport.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderTexture.h"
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

Ref<Transform> Find(const Ref<GameObject>& root, const std::string& path) {
    auto t = root ? root->transform()->Find(path) : Ref<Transform>();
    EXPECT_TRUE(t) << path;
    return t;
}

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
                if (std::string(shot.name) == "stirring") {
                    EXPECT_GT(shown, 1000) << what;
                }
            }
    }
}

TEST_F(MinigameModels, ASplatParticleOnTheRTLayerColoursTheLiquidWhereItFloats) {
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


}  // namespace render_test

namespace render_test {
namespace {

// One part of a shipped template drawn alone: its silhouette, how much of it is the largest
// connected piece, how full its bounding box is, and its rows' widths.
struct Silhouette {
    std::vector<bool> mask;
    int drawn = 0, matching = 0, largest = 0;
    int xMin = kW, xMax = -1, yMin = kH, yMax = -1;
    static constexpr int kW = RenderTest::kWidth, kH = RenderTest::kHeight;
    float Fill() const { return drawn ? drawn / float((xMax - xMin + 1) * (yMax - yMin + 1)) : 0; }
    int RowWidth(int y) const {
        int lo = kW, hi = -1;
        for (int x = 0; x < kW; ++x)
            if (mask[size_t(y * kW + x)]) lo = std::min(lo, x), hi = std::max(hi, x);
        return hi >= lo ? hi - lo + 1 : 0;
    }
};

class PartModels : public MinigameModels {
protected:
    template <typename Pred>
    Silhouette ShootPart(const std::string& path, const std::string& part, Vector3 camPos, Vector3 target, Pred&& hue) {
        FreshScene();
        MakeCamera(camPos, target, Color(0, 0, 0, 1));
        AddSun({40, 30, 0});
        auto go = Instantiate(TemplateRef<>(path));
        EXPECT_TRUE(go) << path;
        auto shown = go->transform()->Find(part);
        EXPECT_TRUE(shown) << path << "/" << part;
        if (shown) shown->gameObject()->SetActive(true);
        for (const auto& r : go->GetComponentsInChildren<Renderer>(true)) {
            bool under = false;
            for (Transform* t = r->transform().Get(); t && !under; t = t->parentPtr())
                under = shown && t == shown.Get();
            r->SetEnabled(under);
        }
        for (const auto& ps : go->GetComponentsInChildren<ParticleSystem>(true))
            ps->gameObject()->SetActive(false);
        tw.Step();
        Silhouette s;
        s.mask.assign(size_t(kWidth * kHeight), false);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const Color32 p = ScreenPixel(x, y);
                if (p.r + p.g + p.b < 30) continue;
                s.mask[size_t(y * kWidth + x)] = true;
                ++s.drawn;
                if (hue(p)) ++s.matching;
                s.xMin = std::min(s.xMin, x), s.xMax = std::max(s.xMax, x);
                s.yMin = std::min(s.yMin, y), s.yMax = std::max(s.yMax, y);
            }
        // The largest 4-connected piece.
        std::vector<bool> seen(s.mask.size(), false);
        for (size_t start = 0; start < s.mask.size(); ++start) {
            if (!s.mask[start] || seen[start]) continue;
            int size = 0;
            std::vector<size_t> stack{start};
            seen[start] = true;
            while (!stack.empty()) {
                const size_t i = stack.back();
                stack.pop_back();
                ++size;
                const int x = int(i % kWidth), y = int(i / kWidth);
                const int nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
                for (int k = 0; k < 4; ++k) {
                    if (nx[k] < 0 || ny[k] < 0 || nx[k] >= kWidth || ny[k] >= kHeight) continue;
                    const size_t j = size_t(ny[k] * kWidth + nx[k]);
                    if (s.mask[j] && !seen[j]) seen[j] = true, stack.push_back(j);
                }
            }
            s.largest = std::max(s.largest, size);
        }
        if (const char* dir = std::getenv("BREW_DUMP_DIR")) {
            auto bytes = ScreenCapture::CaptureScreenshotAsTexture()->EncodeToPNG();
            std::string name = path + "_" + part;
            for (auto& ch : name)
                if (ch == '/') ch = '_';
            if (FILE* f = std::fopen((std::string(dir) + "/" + name + ".png").c_str(), "wb")) {
                std::fwrite(bytes.data(), 1, bytes.size(), f);
                std::fclose(f);
            }
        }
        return s;
    }
};

bool Ivory(const Color32& p) { return p.r + 8 >= p.g && p.g + 8 >= p.b && p.r > 110; }
bool Any(const Color32&) { return true; }

} // namespace

// Each model reads as what it is named: one piece, in its ingredient's colour, with the shape
// that names it.
TEST_F(PartModels, TheHornTheLizardTheKnifeAndTheSpoonReadAsWhatTheyAre) {
    // The ram horn curls: its silhouette leaves much of its box empty, unlike an egg.
    const Silhouette horn = ShootPart("Ingredients/RamHorn", "Ingredient", {0, 0.7f, -3.2f}, {0, 0.7f, 0}, Ivory);
    EXPECT_GT(horn.drawn, 1500);
    EXPECT_GT(horn.largest * 100, horn.drawn * 97) << "one piece";
    EXPECT_LT(horn.Fill(), 0.62f) << "a curl, not a filled egg";
    EXPECT_GT(horn.matching * 10, horn.drawn * 6) << "horn coloured";

    // The lizard, seen from above on the board: its legs grow from its body.
    const Silhouette lizard = ShootPart("Ingredients/Lizard", "Ingredient", {0, 4.5f, -0.01f}, {0, 0, 0}, Greenish);
    EXPECT_GT(lizard.drawn, 1000);
    EXPECT_GT(lizard.largest * 100, lizard.drawn * 98) << "legs and eyes on the body, nothing beside it";
    EXPECT_GT(lizard.matching * 10, lizard.drawn * 7);

    // The knife, from above and in front as the cutting shot sees it: a blade, not a line.
    const Silhouette knife = ShootPart("Ingredients/MoonMushroom", "Knife", {0, 3.5f, -3.0f}, {0, 0, 1.2f}, Any);
    EXPECT_GT(knife.drawn, 900) << "a blade and a handle to see";
    EXPECT_GT(knife.largest * 100, knife.drawn * 97);

    // The spoon, from the side: a bowl well wider than its handle.
    const Silhouette spoon = ShootPart("Ingredients/EmeraldMoss", "Spoon", {0.3f, 2.7f, -3.4f}, {0.3f, 2.5f, 0}, Any);
    ASSERT_GT(spoon.drawn, 300);
    int bowl = 0, handle = 0;
    for (int y = spoon.yMin; y <= spoon.yMax; ++y) {
        const int w = spoon.RowWidth(y);
        if (y < spoon.yMin + (spoon.yMax - spoon.yMin) / 5) bowl = std::max(bowl, w);
        if (y > (spoon.yMin + spoon.yMax) / 2) handle = std::max(handle, w);
    }
    EXPECT_GE(bowl, handle * 4) << "bowl " << bowl << " handle " << handle;
}

} // namespace render_test
