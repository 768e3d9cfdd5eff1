// The portrait studio drawn headless: a saved Brewling's picture is written
// where the data folder keeps portraits, shows the Brewling, is cached, and a
// damaged file or a Brewling with nothing to build gives no picture.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/serial/Json.h"
#include "engine/serial/Resources.h"
#include "engine/storage/DataFiles.h"
#include "engine/storage/KeyValueStore.h"
#include "framework/PlayerData.h"
#include "level/BrewlingImages.h"
#include "level/LevelTypes.h"
#include "level/PrizeBody.h"
#include "tests/engine/render/RenderTestSupport.h"

using namespace engine;

namespace render_test {
namespace {

class PortraitTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        Resources::Install();
        RegisterLevelTypes();
        PlayerData::ResetCachedRecords();
        BrewlingImages::ResetInstance();
        // The studio: far from everything, its camera looking at where the Brewling stands.
        auto go = GameObject::Create("BrewlingImages");
        go->transform()->SetPosition({0, -50, 0});
        auto camObject = GameObject::Create("StudioCamera");
        camObject->transform()->SetParent(go->transform(), false);
        camObject->transform()->SetLocalPosition({0, 0.6f, -2.6f});
        cam = camObject->AddComponent<Camera>();
        cam->SetFieldOfView(30);
        cam->SetClearFlags(CameraClearFlags::SolidColor);
        cam->SetBackgroundColor(Color(0, 0, 0, 0));
        studio = go->AddComponent<BrewlingImages>();
        studio->cam = cam;
        studio->imageSize = {64, 64};
        AddSun({30, 20, 0});
    }
    void TearDown() override {
        BrewlingImages::ResetInstance();
        PlayerData::ResetCachedRecords();
        SaveStore::Close();
        RenderTest::TearDown();
    }
    // Turns the camera and sets its view as the game scene's studio does: from
    // in front, round to the Brewling's left and a little from above.
    void TurnAsTheGameScenesStudio() {
        const auto text = Resources::LoadText("Scenes/Scene1");
        ASSERT_TRUE(text);
        const auto scene = ParseJson(*text, "Scene1");
        ASSERT_TRUE(scene);
        for (const auto& object : (*scene)["objects"])
            if (object.value("name", "") == "BrewlingImages")
                for (const auto& child : object["children"])
                    if (child.value("name", "") == "StudioCamera") {
                        const auto& r = child["rotation"];
                        cam->transform()->SetLocalEulerAngles({r[0].get<float>(), r[1].get<float>(), r[2].get<float>()});
                        cam->SetFieldOfView(child["components"][0]["fieldOfView"].get<float>());
                        return;
                    }
        FAIL() << "the game scene has no studio camera";
    }
    static int Save(const std::string& body) {
        PlayerData::SavedBrewling b;
        IngredientPrizeContribution c;
        c.contributionType = IngredientPrizeContribution::ContributionType::Body;
        c.bodyId.name = body;
        c.tribeName = "Toad";
        b.contributions = {c};
        b.ingredients = {"FrogEgg"};
        return PlayerData::SaveBrewling(b);
    }
    Ref<Camera> cam;
    Ref<BrewlingImages> studio;
};

TEST_F(PortraitTest, APortraitIsWrittenAsAPictureOfTheBrewlingAndCached) {
    const int id = Save("Body_Blob");
    EXPECT_EQ(BrewlingImages::GetPath(id), "brewling_icons/brewling_icon_" + std::to_string(id) + ".png");
    EXPECT_FALSE(studio->gameObject()->activeSelf()) << "the studio waits switched off";
    EXPECT_EQ(BrewlingImages::LoadSprite(id), nullptr) << "no picture before it is taken";

    auto sprite = BrewlingImages::Portray(id);
    ASSERT_NE(sprite, nullptr) << tw.log.Dump();
    EXPECT_TRUE(DataFiles::Exists(BrewlingImages::GetPath(id)));
    EXPECT_FALSE(studio->gameObject()->activeSelf());
    EXPECT_FALSE(studio->brewling) << "the studio Brewling is gone after the picture";

    // Not a flat picture: the Brewling covers the middle, the corners stay clear.
    auto bytes = DataFiles::ReadBytes(BrewlingImages::GetPath(id));
    ASSERT_TRUE(bytes);
    Texture2D png(2, 2);
    ASSERT_TRUE(png.LoadImage(*bytes));
    EXPECT_EQ(png.width(), 64);
    EXPECT_GT(png.GetPixel32(32, 28).a, 200) << "the body";
    EXPECT_EQ(png.GetPixel32(1, 62).a, 0) << "the clear corner";

    EXPECT_EQ(BrewlingImages::LoadSprite(id), sprite) << "answered from the cache";
    DataFiles::Delete(BrewlingImages::GetPath(id));
    EXPECT_EQ(BrewlingImages::LoadSprite(id), sprite) << "the cache, not the file";
}

TEST_F(PortraitTest, NothingToPictureOrADamagedFileGivesNoSpriteAndALogLine) {
    struct Case {
        const char* what;
        std::string body;
    };
    for (const Case& c : {Case{"no body in the catalogue", "Body_Missing"}, Case{"no body at all", ""}}) {
        const int id = c.body.empty() ? [] {
            PlayerData::SavedBrewling b;
            return PlayerData::SaveBrewling(b);
        }()
                                      : Save(c.body);
        tw.log.Clear();
        EXPECT_EQ(BrewlingImages::Portray(id), nullptr) << c.what;
        EXPECT_FALSE(DataFiles::Exists(BrewlingImages::GetPath(id))) << c.what;
        EXPECT_TRUE(tw.log.Contains("nothing is built")) << c.what << tw.log.Dump();
        EXPECT_FALSE(studio->gameObject()->activeSelf()) << c.what;
    }
    const int damaged = Save("Body_Blob");
    const std::string junk = "\x89PNG not really";
    ASSERT_TRUE(DataFiles::WriteBytes(BrewlingImages::GetPath(damaged), junk.data(), junk.size()));
    tw.log.Clear();
    EXPECT_EQ(BrewlingImages::LoadSprite(damaged), nullptr);
    EXPECT_TRUE(tw.log.Contains("does not decode")) << tw.log.Dump();
}

// A file whose header claims a picture far past a portrait's size is never
// decoded (it would take gigabytes); the portrait is made again in its place.
TEST_F(PortraitTest, APortraitClaimingAHugeSizeIsRefusedAndMadeAgain) {
    const int id = Save("Body_Blob");
    ASSERT_NE(BrewlingImages::Portray(id), nullptr) << tw.log.Dump();
    auto bytes = DataFiles::ReadBytes(BrewlingImages::GetPath(id));
    ASSERT_TRUE(bytes && bytes->size() > 24);
    for (int at : {16, 20}) {
        (*bytes)[at] = 0;
        (*bytes)[at + 1] = 0;
        (*bytes)[at + 2] = 0x40; // 16384 wide and high
        (*bytes)[at + 3] = 0;
    }
    ASSERT_TRUE(DataFiles::WriteBytes(BrewlingImages::GetPath(id), bytes->data(), bytes->size()));
    studio->loadedSprites.clear();
    tw.log.Clear();
    EXPECT_EQ(BrewlingImages::LoadSprite(id), nullptr);
    EXPECT_EQ(tw.log.CountContaining("claims 16384 x 16384 pixels, past 1024; refused"), 1) << tw.log.Dump();

    // As a card does when it finds no picture.
    auto remade = BrewlingImages::Portray(id);
    ASSERT_NE(remade, nullptr) << tw.log.Dump();
    EXPECT_EQ(remade->texture()->width(), 64);
}

// A good portrait padded far past any picture's size is refused before it is
// read (it was read whole, gigabytes of it, at every visit), and one that a
// linked folder would take outside the data folder is neither read nor written.
TEST_F(PortraitTest, AnOutsizedOrLinkedAwayPortraitIsRefusedUnread) {
    const int id = Save("Body_Blob");
    ASSERT_NE(BrewlingImages::Portray(id), nullptr) << tw.log.Dump();
    const std::string file = tw.dataPath() + "/" + BrewlingImages::GetPath(id);
    std::filesystem::resize_file(file, 64u << 20); // sparse: no disk taken
    studio->loadedSprites.clear();
    tw.log.Clear();
    EXPECT_EQ(BrewlingImages::LoadSprite(id), nullptr);
    EXPECT_EQ(tw.log.lines().size(), 1u) << tw.log.Dump();
    EXPECT_TRUE(tw.log.Contains("67108864 bytes, past the 8388608")) << tw.log.Dump();

    const std::string folder = std::filesystem::path(file).parent_path().string();
    const std::string away = tw.dataPath() + "-away";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(away);
    std::filesystem::create_directory_symlink(away, folder);
    const int second = Save("Body_Blob");
    tw.log.Clear();
    BrewlingImages::Portray(second);
    EXPECT_TRUE(std::filesystem::is_empty(away)) << "a portrait was written through the link";
    EXPECT_TRUE(tw.log.Contains("a link on the way leads outside the data folder")) << tw.log.Dump();
    std::filesystem::remove_all(away);
}

// Every body, bare and with each feature it can wear (the tallest: horns and
// cap; the widest: wings and tails) and with all of them at once, seen from
// where the game's studio camera looks: the Brewling fills most of its
// portrait, so cards of different Brewlings tell apart at card size, and no
// part of it runs off the picture's edge.
TEST_F(PortraitTest, EveryBodyWithItsTallestAndWidestFeaturesFillsItsPortraitUncut) {
    ASSERT_NO_FATAL_FAILURE(TurnAsTheGameScenesStudio());
    using Loc = PrizeFeatureLocation;
    using Theme = PrizeFeatureTheme;
    struct Feature {
        const char* name;
        Loc location;
        Theme theme;
    };
    const std::vector<Feature> all{{"ram horns", Loc::Horns, Theme::RamHorns},
                                   {"mushroom cap", Loc::Head, Theme::MushroomCap},
                                   {"lizard tail", Loc::Tail, Theme::LizardTail},
                                   {"fox tail", Loc::Tail, Theme::Foxtail},
                                   {"bat wings", Loc::Wings, Theme::DragonWings},
                                   {"butterfly wings", Loc::Wings, Theme::ButterflyWings}};
    std::vector<std::vector<Feature>> wearing{{}};
    for (const Feature& f : all) wearing.push_back({f});
    wearing.push_back({all[0], all[1], all[2], all[4]}); // one of each place: horns, cap, tail and wings
    const int side = studio->imageSize.x;
    for (const char* body : {"Body_Blob", "Body_Bunny", "Body_Drake", "Body_Sprout"})
        for (const auto& features : wearing) {
            std::string what = body;
            PlayerData::SavedBrewling b;
            IngredientPrizeContribution c;
            c.bodyId.name = body;
            b.contributions = {c};
            for (const Feature& f : features) {
                IngredientPrizeContribution fc;
                fc.contributionType = IngredientPrizeContribution::ContributionType::Feature;
                fc.featureId = {f.location, f.theme};
                b.contributions.push_back(fc);
                what += std::string(" + ") + f.name;
            }
            const int id = PlayerData::SaveBrewling(b);
            ASSERT_NE(BrewlingImages::Portray(id), nullptr) << what << tw.log.Dump();
            auto bytes = DataFiles::ReadBytes(BrewlingImages::GetPath(id));
            ASSERT_TRUE(bytes) << what;
            Texture2D png(2, 2);
            ASSERT_TRUE(png.LoadImage(*bytes)) << what;
            int x0 = side, y0 = side, x1 = -1, y1 = -1;
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    if (png.GetPixel32(x, y).a > 32)
                        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            ASSERT_GE(x1, 0) << what << ": an empty portrait";
            const int extent = std::max(x1 - x0 + 1, y1 - y0 + 1);
            EXPECT_GE(extent, side * 0.6) << what << ": the Brewling takes " << extent << " of the portrait's "
                                          << side << " pixels across its wider side";
            EXPECT_TRUE(x0 > 0 && y0 > 0 && x1 < side - 1 && y1 < side - 1)
                << what << ": the Brewling runs off the portrait, pixels " << x0 << ".." << x1 << " by " << y0
                << ".." << y1;
        }
}

// Bat wings on a ruby Brewling read at card size: pictured at about a card's
// size, with the wings and then with them hidden (the camera unmoved), the
// pixels the wings change are many, and most of them stand plainly apart in
// colour from the body's own.
TEST_F(PortraitTest, RubyBatWingsStandOutFromTheBodyAtCardSize) {
    ASSERT_NO_FATAL_FAILURE(TurnAsTheGameScenesStudio());
    studio->imageSize = {96, 96};
    for (const char* what : {"Body_Blob", "Body_Bunny", "Body_Drake", "Body_Sprout"}) {
        PlayerData::SavedBrewling b;
        IngredientPrizeContribution c, colour, wings;
        c.bodyId.name = what;
        colour.contributionType = IngredientPrizeContribution::ContributionType::Color;
        colour.colorId.name = "Ruby";
        wings.contributionType = IngredientPrizeContribution::ContributionType::Feature;
        wings.featureId = {PrizeFeatureLocation::Wings, PrizeFeatureTheme::DragonWings};
        b.contributions = {c, colour, wings};
        const int id = PlayerData::SaveBrewling(b);
        studio->gameObject()->SetActive(true);
        studio->PrepBrewling(id);
        ASSERT_TRUE(studio->brewling) << what << tw.log.Dump();
        studio->FrameBrewling();
        auto picture = [&] {
            studio->PrepTextures();
            studio->GetTexture();
            studio->DisposeRT();
            auto pixels = studio->texture->GetPixels32();
            studio->texture.reset();
            return pixels;
        };
        const auto withWings = picture();
        auto shown = studio->brewling->transform()->Find("Features/DragonWings");
        ASSERT_TRUE(shown && shown->gameObject()->activeSelf()) << what;
        shown->gameObject()->SetActive(false);
        const auto without = picture();
        studio->TakePicture(id); // clears the studio
        // The body's own shade: the mean brightness of its pixels without the wings.
        const auto bright = [](const Color32& c) { return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b; };
        double body = 0.0;
        int bodyPixels = 0;
        for (const auto& p : without)
            if (p.a > 200) body += bright(p), ++bodyPixels;
        ASSERT_GT(bodyPixels, 0) << what;
        body /= bodyPixels;
        // Each pixel the wings change, and how many of those are plainly lighter than the body.
        int changed = 0, lighter = 0;
        for (size_t i = 0; i < withWings.size(); ++i) {
            const auto& w = withWings[i];
            const auto& o = without[i];
            if (std::abs(w.r - o.r) + std::abs(w.g - o.g) + std::abs(w.b - o.b) + std::abs(w.a - o.a) < 40) continue;
            ++changed;
            lighter += w.a > 200 && bright(w) > body + 25;
        }
        EXPECT_GE(changed, static_cast<int>(withWings.size() / 25))
            << what << ": the wings take only " << changed << " of the " << withWings.size() << " pixels";
        EXPECT_GE(lighter, changed / 2) << what << ": of the " << changed << " pixels the wings take only "
                                        << lighter << " are lighter than the body";
    }
}

// A collection of thousands keeps only the portraits used last.
TEST_F(PortraitTest, TheSpriteCacheKeepsThoseUsedLast) {
    const int first = Save("Body_Blob");
    ASSERT_NE(BrewlingImages::Portray(first), nullptr) << tw.log.Dump();
    const auto bytes = DataFiles::ReadBytes(BrewlingImages::GetPath(first));
    ASSERT_TRUE(bytes);
    const int count = static_cast<int>(BrewlingImages::kCachedSprites) + 20;
    for (int id = 1000; id < 1000 + count; ++id) {
        ASSERT_TRUE(DataFiles::WriteBytes(BrewlingImages::GetPath(id), bytes->data(), bytes->size()));
        ASSERT_TRUE(BrewlingImages::LoadSprite(id));
        ASSERT_TRUE(BrewlingImages::LoadSprite(1000)) << "the first, used again each time, stays";
    }
    EXPECT_EQ(studio->loadedSprites.size(), BrewlingImages::kCachedSprites);
    EXPECT_TRUE(studio->loadedSprites.count(1000));
    EXPECT_FALSE(studio->loadedSprites.count(1001)) << "used longest ago";
    EXPECT_TRUE(studio->loadedSprites.count(999 + count));
}

} // namespace
} // namespace render_test
