// The road of a level, played in the shipped game scene by pointer input and
// drawn headless as the executable draws it: Play, the tray, the brew to the
// win, the game-over popup with the new Brewling, and Next on to the garden.
// Pictures of each step are checked; the saved Brewling, its portrait and the
// crystals are checked in the save data.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/Application.h"
#include "engine/input/Input.h"
#include "engine/platform/Publisher.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/storage/Png.h"
#include "framework/PlayerData.h"
#include "garden/GardenController.h"
#include "level/BrewlingImages.h"
#include "tests/app/AppRun.h"
#include "tests/level/LevelRun.h"
#include "tests/support/ScreenCheck.h"

namespace {

constexpr std::array<int, 3> kOrange{224, 138, 46};
constexpr std::array<int, 3> kGreen{63, 158, 90};
constexpr std::array<int, 3> kMeadow{124, 199, 96};

struct Pictures {
    std::string folder = app_run::TempPath("level-road");
    Pictures() {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    ~Pictures() {
        app_run::KeepPictures(folder, "level-road");
        std::filesystem::remove_all(folder);
    }
    // The frame just drawn, checked region by region.
    engine::ImageRGBA Take(const std::string& name) {
        engine::RenderSystem::Get().DrawNow();
        const std::string path = folder + "/" + name;
        EXPECT_TRUE(engine::ScreenCapture::CaptureScreenshot(path)) << "level road: no picture " << name;
        testing_support::ExpectScreenReadable("level road, " + name);
        auto img = engine::ReadPng(path);
        return img ? *img : engine::ImageRGBA{};
    }
    static void Expect(const engine::ImageRGBA& img, const std::string& step, const app_run::Region& r) {
        if (img.pixels.empty()) return;
        EXPECT_EQ(app_run::CheckRegion(img, r), "") << "level road, " << step;
    }
};

} // namespace

TEST(LevelRoad, TheFirstLevelBrewsABrewlingWithItsPortraitAndCrystalsThenNextShowsTheGarden) {
    testing_support::TestWorld world;
    level_run::LevelRun run(world);
    engine::GraphicsOptions options;
    options.backend = engine::GraphicsBackend::Headless;
    ASSERT_TRUE(engine::Graphics::Initialize(options));
    // As the replays run the executable: only the frames pictured are drawn.
    engine::RenderSystem::Get().SetDrawInterval(1 << 30);
    Pictures pictures;

    ASSERT_TRUE(run.BootToMain()) << world.log.Dump();
    const int crystals = PlayerData::ManaCrystals();
    const size_t brewlings = PlayerData::GetSavedBrewlings().brewlings.size();
    run.TapPlay();
    world.Step(120);
    auto tray = pictures.Take("level.png");
    pictures.Expect(tray, "the tray in: the level's Back", {440, 55, 520, 62, std::array<int, 3>{140, 132, 150}});

    ASSERT_TRUE(run.PlayToWin()) << run.Where();
    auto popup = level_run::LevelRun::Popup("GameOver");
    ASSERT_TRUE(popup);
    ASSERT_TRUE(world.StepUntil([&] { return popup->activeInHierarchy() && CanvasController::AnimationCount() == 0; },
                                600))
        << "level road: the game-over popup did not open";
    world.Step(90); // its reveal
    auto over = pictures.Take("game-over.png");
    pictures.Expect(over, "game over: Next", {290, 665, 480, 700, kGreen});

    const auto& saved = PlayerData::GetSavedBrewlings().brewlings;
    ASSERT_EQ(saved.size(), brewlings + 1) << "level road: the Brewling saved";
    const int id = saved.back().brewlingId;
    EXPECT_FALSE(saved.back().firstName.empty()) << "level road: the Brewling has a first name";
    EXPECT_TRUE(std::filesystem::exists(engine::Application::persistentDataPath() + "/brewling_icons/brewling_icon_" +
                                        std::to_string(id) + ".png"))
        << "level road: the portrait written";
    EXPECT_EQ(PlayerData::ManaCrystals(), crystals + 10) << "level road: +10 crystals";

    // Next: the crystals fly in, the screen fades, and the garden shows. The
    // finger that waved the wand lifts first.
    if (engine::Input::GetMouseButton(0)) {
        engine::Input::QueueMouseButton(0, false, engine::Input::mousePosition());
        world.Step();
    }
    run.TapUi(popup->transform()->Find("WinPivot/Next")->gameObject());
    auto gardenPanel = level_run::LevelRun::Panel("Garden");
    ASSERT_TRUE(gardenPanel);
    const bool shown = world.StepUntil(
        [&] {
            // The end-of-level advert, closed as a player would.
            if (engine::Publisher::Get().isShowingAd()) engine::Publisher::Get().RequestCloseAd();
            auto garden = GardenController::Current();
            return gardenPanel->activeInHierarchy() && !popup->activeInHierarchy() && garden &&
                   garden->gameObject()->activeInHierarchy() && CanvasController::AnimationCount() == 0;
        },
        900);
    EXPECT_TRUE(shown) << "level road: Next did not show the garden";
    if (shown) {
        world.Step(90);
        auto garden = pictures.Take("garden.png");
        pictures.Expect(garden, "the garden after Next: the meadow", {420, 330, 510, 500, kMeadow});
    }
    engine::Graphics::Shutdown();
}
