// The soak run: an hour of the wall clock played in one process, the game as
// the executable runs it (headless drawing, a scripted finger), round after
// round of a level begun and left and the garden at work. Memory is sampled
// at the same moment of every round (resident size, live scene objects,
// pooled objects) and must not grow once the first rounds have filled the
// caches and pools.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/WallClock.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/PlatformOptions.h"
#include "engine/render/Graphics.h"
#include "engine/serial/Resources.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/AdOverlay.h"
#include "framework/ObjectPool.h"
#include "tests/app/Roads.h"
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
};

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

Sample Take() {
    auto& world = engine::World::Get();
    return {ResidentKiB(), world.objectCount(), world.FindObjectsOfType<PooledObject>(true).size()};
}

// One round: Play, the level's tray comes in, Back to the main panel; the
// garden, its wall clock moved on while the Brewlings work, Back again.
// Positions are for the 540 x 960 screen, y up.
constexpr int kFirstRound = 220; // the main panel is up after the preloader
constexpr int kRoundFrames = 360;
constexpr int kSampleAt = 350;    // within a round: the main panel again, its fade done

std::string Script(int rounds, int clockSecondsPerRound) {
    std::ostringstream s;
    for (int r = 0; r < rounds; ++r) {
        const int f = kFirstRound + r * kRoundFrames;
        s << "frame " << f << " tap 270 405\n"            // Play
          << "frame " << f + 110 << " tap 480 885\n"      // the level's Back, top right
          << "frame " << f + 160 << " tap 185 230\n"      // the main panel's garden button
          << "frame " << f + 240 << " clock +" << clockSecondsPerRound << "\n"
          << "frame " << f + 300 << " tap 270 238\n";     // the garden's Back
    }
    s << "frame " << kFirstRound + rounds * kRoundFrames << " move 10 10\n";
    return s.str();
}

} // namespace

TEST(Soak, AnHourOfLevelsAndTheGardenGrowsNoMemory) {
    // Fewer, longer rounds under the sanitizers keep the run inside CI's limit;
    // the wall clock still covers the hour.
    const int rounds = kSanitized ? 3 : 5;
    const int clockPerRound = 3600 / rounds;

    app_run::Road road("soak");
    ASSERT_NO_FATAL_FAILURE(app_run::SeedWorkers(road,
                                                 {{1, "Body_Blob", 3, 1, 100.0f},
                                                  {2, "Body_Bunny", 1, 3, 100.0f},
                                                  {3, "Body_Drake", 5, 3, 100.0f}},
                                                 "2026-12-18 12:00:00"));

    const auto began = std::chrono::steady_clock::now();
    testing_support::InstallForTests();
    engine::Resources::RegisterSceneTemplates();
    engine::CanvasAdPresenter::Install();
    std::string platformError;
    engine::ApplyPlatformOptions(std::vector<std::string>{"--ad-seconds", "0"}, &platformError);
    ASSERT_EQ(platformError, "");
    engine::Application::SetPlaying(true);
    engine::Application::SetPersistentDataPath(road.data);
    engine::WallClock::Set(*engine::DateTime::Parse("2026-12-18 12:10:00"));
    ASSERT_TRUE(engine::Input::LoadScriptText(Script(rounds, clockPerRound), "soak"));
    engine::GraphicsOptions options;
    options.backend = engine::GraphicsBackend::Headless;
    ASSERT_TRUE(engine::Graphics::Initialize(options));

    auto& world = engine::World::Get();
    world.SetFixedFrameDelta(1.0f / 60.0f);
    engine::SceneManager::LoadSceneImmediate(0);
    std::vector<Sample> samples;
    const int frames = kFirstRound + rounds * kRoundFrames;
    for (int f = 0; f < frames + 1 && !engine::Input::scriptFinished(); ++f) {
        world.Step();
        engine::Input::TakeScriptScreenshots();
        engine::WallClock::AdvanceSeconds(engine::Time::unscaledDeltaTime());
        if (f >= kFirstRound && (f - kFirstRound) % kRoundFrames == kSampleAt) samples.push_back(Take());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const auto wallClockMoved = (engine::DateTime::Now() - *engine::DateTime::Parse("2026-12-18 12:10:00")).TotalSeconds();

    world.SendApplicationQuit();
    world.Reset();
    engine::SaveStore::Close();
    engine::Graphics::Shutdown();

    std::ostringstream figures;
    for (size_t i = 0; i < samples.size(); ++i)
        figures << "round " << i + 1 << ": " << samples[i].residentKiB / 1024 << " MiB resident, "
                << samples[i].objects << " objects, " << samples[i].pooled << " pooled\n";
    std::printf("soak: %d rounds, the wall clock %.0f s on, in %.1f s\n%s", rounds, wallClockMoved, seconds,
                figures.str().c_str());

    ASSERT_EQ(samples.size(), static_cast<size_t>(rounds)) << "soak: the script ended early";
    EXPECT_GE(wallClockMoved, 3600.0) << "soak: an hour of the wall clock";
    // The second round is the baseline: the first fills the caches and pools.
    // The garden changes as it is worked (sites cleared, a chest or a rising
    // reward text more or less at the moment of the sample), so the live
    // objects may wander by a few; a level or a world left behind is hundreds.
    const Sample& base = samples[1];
    const size_t objectSlack = base.objects / 50;
    for (size_t i = 2; i < samples.size(); ++i) {
        EXPECT_LE(samples[i].objects, base.objects + objectSlack)
            << "soak, round " << i + 1 << ": live objects grew\n" << figures.str();
        EXPECT_LE(samples[i].pooled, base.pooled) << "soak, round " << i + 1 << ": pooled objects grew\n" << figures.str();
        // The sanitizers hold freed memory back in quarantine, so their resident size climbs regardless.
        if (!kSanitized) {
            EXPECT_LE(samples[i].residentKiB, base.residentKiB + 16 * 1024)
                << "soak, round " << i + 1 << ": resident size grew\n" << figures.str();
        }
    }
}
