#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "tests/support/TestWorld.h"

namespace {

// A machine without sound hardware must still get a running output: with a
// driver that cannot open, the system falls back to SDL's dummy driver, whose
// callback pulls from the mixer in real time.
TEST(AudioDevice, FallsBackToTheDummyDriverAndPlaysInRealTime) {
    testing_support::TestWorld tw;
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    auto& audio = engine::AudioSystem::Get();
    ASSERT_TRUE(audio.OpenDevice()) << tw.log.Dump();
    EXPECT_TRUE(audio.deviceOpen());
    EXPECT_EQ(audio.driverName(), "dummy");
    EXPECT_TRUE(tw.log.Contains("using the dummy driver")) << tw.log.Dump();

    auto clip =
        engine::AudioClip::Create("Blip", std::vector<float>(2400, 0.1f), 1, engine::Mixer::kSampleRate);
    auto voice = audio.mixer().Play({clip->sampleData()});
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (audio.mixer().IsActive(voice) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(audio.mixer().IsActive(voice)) << "the device callback never consumed the clip";

    audio.CloseDevice();
    EXPECT_FALSE(audio.deviceOpen());
    EXPECT_EQ(audio.driverName(), "");
    unsetenv("SDL_AUDIODRIVER");
}

} // namespace
