/*
 * Checks the mixer alone: small sample buffers are played as voices and the output is pulled by
 * explicit Render calls, so neither a device nor a clock takes part. Playback moves only when
 * Render is called, which lets a test place a voice on an exact sample. Output is interleaved
 * stereo, so frame i has its left side at 2 * i and its right side at 2 * i + 1. Tests build their
 * own Mixer and share no state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/Mixer.h"

namespace {

using engine::AudioSamples;
using engine::Mixer;

std::shared_ptr<const AudioSamples> Mono(std::vector<float> data) {
    auto s = std::make_shared<AudioSamples>();
    s->channels = 1;
    // Has to come before the move below, which takes the contents and with them the size.
    s->frames = static_cast<int>(data.size());
    s->data = std::move(data);
    return s;
}

// Sample i holds i / n: every output sample tells exactly where the voice read.
std::shared_ptr<const AudioSamples> Ramp(int n) {
    std::vector<float> d(n);
    for (int i = 0; i < n; ++i)
        d[i] = static_cast<float>(i) / n;
    return Mono(std::move(d));
}

// The buffer starts at -9, a level no test expects, so a sample that Render fails to write shows
// up. Silence must be written as zeros too.
std::vector<float> Render(Mixer& m, int frames) {
    std::vector<float> out(static_cast<std::size_t>(frames) * Mixer::kChannels, -9.0f);
    m.Render(out.data(), frames);
    return out;
}

TEST(Mixer, PitchResamplesAndShortensPlayback) {
    const int n = 1000;
    struct Case {
        float pitch;
        int framesToEnd;
    };
    const Case cases[] = {{1.0f, 1000}, {2.0f, 500}, {4.0f, 250}, {0.5f, 2000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pitch);
        Mixer m;
        auto ramp = Ramp(n);
        Mixer::VoiceId v = m.Play({ramp, 1.0f, c.pitch});
        // Stops one frame short of the end. At pitch 4 the 249 frames read positions 0 to 992, and
        // the 250th, rendered further down, reads 996 and moves the voice to 1000, where it is
        // over.
        auto out = Render(m, c.framesToEnd - 1);
        EXPECT_TRUE(m.IsActive(v)) << "ended a frame early";
        for (int i = 0; i < c.framesToEnd - 1; ++i) {
            // At pitch 0.5 every other position falls between two samples: frame 1 reads 0.5 and
            // expects 0.0005, the blend of samples 0 and 1.
            double pos = i * static_cast<double>(c.pitch);
            ASSERT_NEAR(out[2 * i], pos / n, 1e-5) << "frame " << i;
            ASSERT_EQ(out[2 * i], out[2 * i + 1]) << "mono goes to both sides";
        }
        Render(m, 1);
        EXPECT_FALSE(m.IsActive(v)) << "still playing past its end";
        auto after = Render(m, 16);
        for (float s : after)
            EXPECT_EQ(s, 0.0f);
    }
}

TEST(Mixer, VolumeScalesSamplesAndVoicesAdd) {
    Mixer m;
    auto flat = Mono(std::vector<float>(64, 0.5f));
    Mixer::VoiceId a = m.Play({flat, 0.4f});
    auto out = Render(m, 8);
    for (float s : out)
        EXPECT_FLOAT_EQ(s, 0.2f);

    // The running voice now gives 0.5 and the new one 0.5 * 0.2 = 0.1, together 0.6. The four
    // renders use 32 of the 64 samples, so no voice runs out on the way.
    m.SetVolume(a, 1.0f);
    m.Play({flat, 0.2f});
    out = Render(m, 8);
    for (float s : out)
        EXPECT_FLOAT_EQ(s, 0.6f);

    m.SetMasterVolume(0.5f);
    out = Render(m, 8);
    for (float s : out)
        EXPECT_FLOAT_EQ(s, 0.3f);

    // A sum past full scale is clipped, never wrapped.
    m.SetMasterVolume(1.0f);
    // Adds at least 0.5 to the 0.6 already playing, which takes the sum past 1.
    m.Play({flat, 2.0f});
    out = Render(m, 8);
    for (float s : out)
        EXPECT_FLOAT_EQ(s, 1.0f);
}

TEST(Mixer, StereoKeepsItsSides) {
    Mixer m;
    auto s = std::make_shared<AudioSamples>();
    s->channels = 2;
    s->frames = 4;
    // Samples alternate left and right. The two sides differ in sign and size, so a swap or a mix
    // of them would be noticed.
    s->data = {0.3f, -0.6f, 0.3f, -0.6f, 0.3f, -0.6f, 0.3f, -0.6f};
    m.Play({s, 0.5f});
    auto out = Render(m, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(out[2 * i], 0.15f);
        EXPECT_FLOAT_EQ(out[2 * i + 1], -0.3f);
    }
}

TEST(Mixer, LoopingVoiceKeepsPlayingAndWrapsSeamlessly) {
    Mixer m;
    const int n = 100;
    Mixer::VoiceId v = m.Play({Ramp(n), 1.0f, 1.0f, true});
    auto out = Render(m, 1050);
    EXPECT_TRUE(m.IsActive(v));
    for (int i = 0; i < 1050; ++i)
        ASSERT_NEAR(out[2 * i], static_cast<float>(i % n) / n, 1e-6) << i;
    // 1050 frames are ten passes of 100 and half of another, and the position is counted within
    // the pass.
    EXPECT_NEAR(m.Position(v), 50.0, 1e-9);

    // Turning the loop off lets the current pass finish, then the voice ends.
    m.SetLoop(v, false);
    Render(m, 49);
    EXPECT_TRUE(m.IsActive(v));
    Render(m, 1);
    EXPECT_FALSE(m.IsActive(v));
}

TEST(Mixer, LoopingAtFractionalPitchReadsAcrossTheSeam) {
    Mixer m;
    // At position 1.5 the blend needs a sample after the last one. Holding the last sample there
    // would give 1.0 in place of 0.5.
    auto s = Mono({0.0f, 1.0f});
    m.Play({s, 1.0f, 0.5f, true});
    auto out = Render(m, 6);
    // Positions 0, 0.5, 1, 1.5 (between the last frame and the first), 0, 0.5.
    const float expected[] = {0.0f, 0.5f, 1.0f, 0.5f, 0.0f, 0.5f};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(out[2 * i], expected[i], 1e-6) << i;
}

TEST(Mixer, PausedVoiceIsSilentAndHoldsItsPlace) {
    Mixer m;
    Mixer::VoiceId v = m.Play({Ramp(100)});
    Render(m, 10);
    m.SetPaused(v, true);
    auto out = Render(m, 20);
    for (float s : out)
        EXPECT_EQ(s, 0.0f);
    EXPECT_TRUE(m.IsActive(v));
    EXPECT_TRUE(m.IsPaused(v));
    m.SetPaused(v, false);
    out = Render(m, 1);
    // Ten frames were played before the pause, so sample 10 is next; had the pause used up frames,
    // this would read 0.30.
    EXPECT_NEAR(out[0], 0.10f, 1e-6);
}

TEST(Mixer, StoppedAndCollectedVoicesAreGone) {
    Mixer m;
    Mixer::VoiceId a = m.Play({Ramp(100)});
    Mixer::VoiceId b = m.Play({Ramp(100), 1.0f, 1.0f, true});
    EXPECT_EQ(m.activeVoiceCount(), 2);
    m.Stop(a);
    EXPECT_FALSE(m.IsActive(a));
    EXPECT_TRUE(m.IsActive(b));
    m.StopAll();
    m.Collect();
    EXPECT_EQ(m.activeVoiceCount(), 0);
    // The id of a voice that is gone may still be passed in, and -1 is the answer for it.
    EXPECT_EQ(m.Position(b), -1.0);
    for (float s : Render(m, 8))
        EXPECT_EQ(s, 0.0f);
    // Empty clips and starts past the end never sound.
    EXPECT_FALSE(m.IsActive(m.Play({Mono({})})));
    // The last value is the start position in samples. Ten is already past the end here, since the
    // last sample has index 9.
    EXPECT_FALSE(m.IsActive(m.Play({Ramp(10), 1.0f, 1.0f, false, false, 10.0})));
    EXPECT_FALSE(m.IsActive(m.Play({nullptr})));
}

TEST(Mixer, StartAndSeekPositions) {
    Mixer m;
    Mixer::VoiceId v = m.Play({Ramp(100), 1.0f, 1.0f, false, false, 40.0});
    auto out = Render(m, 1);
    EXPECT_NEAR(out[0], 0.40f, 1e-6);
    m.SetPosition(v, 90.0);
    out = Render(m, 1);
    EXPECT_NEAR(out[0], 0.90f, 1e-6);
    // No render is needed for this to take effect: the voice is inactive as soon as the seek
    // returns.
    m.SetPosition(v, 500.0); // past the end of a one-shot: it is over
    EXPECT_FALSE(m.IsActive(v));
}

} // namespace
