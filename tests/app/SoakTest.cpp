// The soak run: an hour of the wall clock played in one process, the game as
// the executable runs it (headless drawing, the finger of the level runs),
// round after round of a level brewed from Play to the game-over popup, Next
// to the garden at work, and Back to the main panel. Memory is sampled at the
// same moment of every round (resident size, live scene objects, pooled
// objects) and must not grow once the first rounds have filled the caches and
// pools.
//
// Every frame runs the whole loop, but only one in kDrawInterval reaches the
// software rasterizer: drawing is nearly all of the run's time, and each
// screen the run passes through still lasts many drawn frames.
#include <algorithm>

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/core/WallClock.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Publisher.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/RectTransform.h"
#include "framework/GameState.h"
#include "framework/ObjectPool.h"
#include "framework/PlayerData.h"
#include "garden/GardenController.h"
#include "screens/BrewlingElement.h"
#include "screens/UI_Garden.h"
#include "tests/app/Roads.h"
#include "tests/level/LevelRun.h"
#include "tests/minigames/MinigameDrivers.h"
#include "tests/support/TestWorld.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

struct Sample {
    long residentKiB;
    size_t objects, pooled;
    size_t cards; // the garden's card bar, left out of `objects`
};

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

size_t ObjectsBelow(const engine::Transform& t) {
    size_t n = 1;
    for (int i = 0; i < t.childCount(); ++i)
        n += ObjectsBelow(*t.GetChildPtr(i));
    return n;
}

// Every win brings the player a Brewling, and until it is placed in the garden
// the garden's bar keeps a card for it: the player's collection growing, not
// memory left behind. Those cards are counted apart (that the bar holds no
// more than one per Brewling is checked while the garden shows).
Sample Take() {
    auto& world = engine::World::Get();
    size_t cards = 0, cardObjects = 0;
    if (auto garden = UI_Garden::panel())
        for (const auto& card : garden->brewlingElements)
            if (card) {
                ++cards;
                cardObjects += ObjectsBelow(*card->transform());
            }
    return {ResidentKiB(), world.objectCount() - cardObjects,
            world.FindObjectsOfType<PooledObject>(true).size(), cards};
}

// Every round brews the first level again, so the samples compare like with
// like: the level left loaded behind the main panel is the same each time.
constexpr int kSettle = 30;      // frames on the main panel after its fade, before the sample
constexpr int kDrawInterval = 4; // one frame in four is drawn (see the top)

} // namespace

// One round: Play, the level brewed by the finger to the game-over popup, Next
// to the garden, the wall clock moved on while the Brewlings work there, the
// garden's Back to the main panel, and the sample once the panel has settled.
TEST(Soak, AnHourOfLevelsAndTheGardenGrowsNoMemory) {
    // Fewer, longer rounds under the sanitizers keep the run inside CI's limit;
    // the wall clock still covers the hour.
    const int rounds = kSanitized ? 5 : 8;
    const int clockPerRound = 3600 / rounds;

    app_run::Road road("soak");
    ASSERT_NO_FATAL_FAILURE(app_run::SeedWorkers(road,
                                                 {{1, "Body_Blob", 3, 1, 100.0f},
                                                  {2, "Body_Bunny", 1, 3, 100.0f},
                                                  {3, "Body_Drake", 5, 3, 100.0f}},
                                                 "2026-12-18 12:00:00"));

    const auto began = std::chrono::steady_clock::now();
    testing_support::TestWorld world;
    engine::Application::SetPersistentDataPath(road.data);
    const auto start = *engine::DateTime::Parse("2026-12-18 12:10:00");
    world.SetWallClock(start);
    level_run::LevelRun run(world);
    minigame_drivers::AddAll(run);
    engine::GraphicsOptions options;
    options.backend = engine::GraphicsBackend::Headless;
    ASSERT_TRUE(engine::Graphics::Initialize(options));
    engine::RenderSystem::Get().SetDrawInterval(kDrawInterval);
    PlayerData::SetSelectedLevelIdx(0);
    ASSERT_TRUE(run.BootToMain()) << world.log.Dump();
    const auto firstDrawn = engine::RenderSystem::Get().renderedFrames();

    std::vector<Sample> samples;
    const auto firstFrame = engine::Time::frameCount();
    auto step = [&](int n) { world.Step(n); };
    auto until = [&](const char* what, int r, int budget, auto&& done) {
        for (int i = 0; i < budget; ++i) {
            // The end-of-level advert, closed as a player would.
            if (engine::Publisher::Get().isShowingAd()) engine::Publisher::Get().RequestCloseAd();
            if (done()) return true;
            step(1);
        }
        ADD_FAILURE() << "soak, round " << r << ": " << what << "\n" << run.Where();
        return false;
    };
    auto settled = [] { return CanvasController::AnimationCount() == 0; };
    for (int r = 1; r <= rounds; ++r) {
        GameState::didWinLevel = false;
        run.seen = {};
        run.TapPlay();
        const bool won = run.PlayToWin();
        ASSERT_TRUE(won) << "soak, round " << r << ": the level was not brewed\n" << run.Where();
        // The win moved the selection on; the next level loads behind the popup at Next.
        PlayerData::SetSelectedLevelIdx(0);
        auto popup = level_run::LevelRun::Popup("GameOver");
        ASSERT_TRUE(popup);
        auto next = popup->transform()->Find("WinPivot/Next")->gameObject();
        ASSERT_TRUE(until("the game-over popup", r, 600, [&] { return next->activeInHierarchy() && settled(); }));
        // The finger that waved the wand lifts before it taps.
        if (engine::Input::GetMouseButton(0)) {
            engine::Input::QueueMouseButton(0, false, engine::Input::mousePosition());
            step(1);
        }
        run.TapUi(next);
        auto gardenPanel = level_run::LevelRun::Panel("Garden");
        ASSERT_TRUE(gardenPanel);
        ASSERT_TRUE(until("Next to the garden", r, 900, [&] {
            auto garden = GardenController::Current();
            return gardenPanel->activeInHierarchy() && !popup->activeInHierarchy() && garden &&
                   garden->gameObject()->activeInHierarchy() && settled();
        }));
        world.AdvanceWallClock(engine::TimeSpan::FromSeconds(clockPerRound));
        step(60); // the garden catches its Brewlings' work up
        {
            auto bar = UI_Garden::panel();
            ASSERT_TRUE(bar);
            size_t cards = 0;
            for (const auto& card : bar->brewlingElements) cards += card ? 1 : 0;
            const size_t unplaced = bar->UnplacedBrewlings().size();
            EXPECT_EQ(bar->StripBrewlings().size(), unplaced)
                << "soak, round " << r << ": the garden's strip has a place for every Brewling not placed";
            // The cards: those the strip shows, and a few either side.
            auto* view = engine::RectTransform::Of(bar->scrollRect->transform().Get());
            const auto most = static_cast<size_t>(view->rect().width / bar->CardPitch()) + 2 + 2 * UI_Garden::kCardsKept;
            EXPECT_EQ(cards > 0, unplaced > 0) << "soak, round " << r << ": cards exactly while Brewlings wait";
            EXPECT_LE(cards, std::min(unplaced, most))
                << "soak, round " << r << ": the garden's strip holds cards only round its view";
        }
        run.TapUi(gardenPanel->transform()->Find("Back")->gameObject());
        auto main = level_run::LevelRun::Panel("Main");
        ASSERT_TRUE(until("the garden's Back to the main panel", r, 600,
                          [&] { return main->activeInHierarchy() && !gardenPanel->activeInHierarchy() && settled(); }));
        step(kSettle);
        samples.push_back(Take());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const auto frames = static_cast<long>(engine::Time::frameCount() - firstFrame);
    const auto drawn =
        static_cast<long>(engine::RenderSystem::Get().renderedFrames() / kDrawInterval - firstDrawn / kDrawInterval);
    const auto wallClockMoved = (engine::DateTime::Now() - start).TotalSeconds();
    engine::Graphics::Shutdown();

    std::ostringstream figures;
    for (size_t i = 0; i < samples.size(); ++i)
        figures << "round " << i + 1 << ": " << samples[i].residentKiB / 1024 << " MiB resident, "
                << samples[i].objects << " objects (and " << samples[i].cards << " Brewling cards), "
                << samples[i].pooled << " pooled\n";
    std::printf("soak: %d rounds, each a level brewed and the garden, the wall clock %.0f s on, %ld frames "
                "(%ld drawn) in %.1f s\n%s",
                rounds, wallClockMoved, frames, drawn, seconds, figures.str().c_str());

    ASSERT_EQ(samples.size(), static_cast<size_t>(rounds)) << "soak: the rounds ended early";
    EXPECT_GE(wallClockMoved, 3600.0) << "soak: an hour of the wall clock";
    // The second round is the baseline: the first fills the caches and pools.
    // The garden changes as it is worked (sites cleared, a chest or a rising
    // reward text more or less at the moment of the sample), so the live
    // objects may wander by a few; a level or a world left behind is hundreds.
    const Sample& base = samples[1];
    const size_t objectSlack = base.objects / 100;
    // Each Brewling won keeps its portrait (a fraction of a MiB). The
    // sanitizers hold freed memory back in a quarantine of bounded size, whose
    // fill wanders by tens of MiB from one sample to the next.
    const long residentSlackKiB = (kSanitized ? 96 : 16) * 1024;
    for (size_t i = 2; i < samples.size(); ++i) {
        EXPECT_LE(samples[i].objects, base.objects + objectSlack)
            << "soak, round " << i + 1 << ": live objects grew\n" << figures.str();
        EXPECT_LE(samples[i].pooled, base.pooled) << "soak, round " << i + 1 << ": pooled objects grew\n" << figures.str();
        EXPECT_LE(samples[i].residentKiB, base.residentKiB + residentSlackKiB)
            << "soak, round " << i + 1 << ": resident size grew\n" << figures.str();
    }
}
