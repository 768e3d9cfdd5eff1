/*
 * Plays constant-level clips through audio sources in a stepped test world and compares what a
 * source reports with what the mixer puts out. Stepping the world moves sound on by whole frames,
 * which settles questions of length and position; rendering one mixer frame by hand reads the
 * summed level instead. The mixer is the shared one behind AudioSystem, so a voice count takes in
 * all sources of the test and their one-shots.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "tests/support/TestWorld.h"

namespace {

using engine::AudioClip;
using engine::AudioSource;
using engine::Mixer;

// 1/50 s frames: 960 mixer frames each, so clip lengths map to whole frames.
constexpr float kFrame = 0.02f;

// The level is constant, so an output reading does not depend on where in the clip it falls. At
// the mixer's rate 0.1 s comes to 4800 samples.
std::shared_ptr<AudioClip> MakeTone(float seconds, float level) {
    return AudioClip::Create(
        "Tone", std::vector<float>(static_cast<std::size_t>(seconds * Mixer::kSampleRate), level), 1,
        Mixer::kSampleRate);
}

Mixer& Mix() {
    return engine::AudioSystem::Get().mixer();
}

// What the mixer would send out next, left channel of the first frame.
float NextOutput() {
    float out[2];
    // Rendering also moves playing voices on by one mixer frame. That is far too little to upset
    // the step counts in these tests.
    Mix().Render(out, 1);
    return out[0];
}

// Members are built top to bottom and destroyed in reverse, so the world exists before the object
// and its source and outlives them.
struct AudioSourceTest : ::testing::Test {
    testing_support::TestWorld tw{kFrame};
    engine::Ref<engine::GameObject> go = engine::GameObject::Create("Speaker");
    engine::Ref<AudioSource> src = go->AddComponent<AudioSource>();
    std::vector<std::shared_ptr<AudioClip>> kept; // clips live as long as the test, as loaded assets do

    // The returned Ref does not keep a clip alive, so the owning pointer has to go into kept
    // first.
    engine::Ref<AudioClip> Tone(float seconds, float level = 0.5f) {
        kept.push_back(MakeTone(seconds, level));
        return kept.back().get();
    }
};

TEST_F(AudioSourceTest, OneShotClipEndsAfterItsLengthInFrames) {
    src->SetClip(Tone(0.1f)); // five frames of sound
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    // 4 * 960 = 3840 of the clip's 4800 samples are used up, so one step's worth is left.
    tw.Step(4);
    EXPECT_TRUE(src->isPlaying());
    tw.Step(1); // the fifth frame's start sees the clip over, before game code runs
    EXPECT_FALSE(src->isPlaying());
    tw.Step(1);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(Mix().activeVoiceCount(), 0);
}

TEST_F(AudioSourceTest, PitchTwoEndsInHalfTheTime) {
    src->SetClip(Tone(0.2f));
    src->SetPitch(2.0f);
    src->Play();
    // At pitch 2 a step uses 1920 samples: four steps take 7680 of 9600, the fifth takes the rest.
    tw.Step(4);
    EXPECT_TRUE(src->isPlaying());
    tw.Step(1);
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioSourceTest, LoopingSourceKeepsPlaying) {
    src->SetClip(Tone(0.1f));
    src->SetLoop(true);
    src->Play();
    tw.Step(100); // two seconds: twenty passes of the clip
    EXPECT_TRUE(src->isPlaying());
    EXPECT_GE(src->time(), 0.0f);
    EXPECT_LT(src->time(), 0.1f);
    src->SetLoop(false);
    // The hundred steps end on a pass boundary, so up to a full pass of five steps may remain; the
    // sixth is spare.
    tw.Step(6);
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioSourceTest, SoundRunsOnRealTimeWhileTheGameIsPaused) {
    src->SetClip(Tone(0.1f));
    src->Play();
    // A time scale of zero stops game time only; the five steps still use up all 4800 samples.
    engine::Time::SetTimeScale(0.0f);
    tw.Step(5);
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioSourceTest, VolumeMuteAndListenerVolumeReachTheMixer) {
    src->SetClip(Tone(1.0f, 0.8f));
    src->SetVolume(0.5f);
    src->Play();
    // Gains multiply: 0.8 * 0.5 = 0.4 here, and further down 0.8 * 0.25 * 0.5 = 0.1 with the
    // listener's volume.
    EXPECT_NEAR(NextOutput(), 0.4f, 1e-6);
    src->SetVolume(0.25f); // while playing
    EXPECT_NEAR(NextOutput(), 0.2f, 1e-6);
    src->SetMute(true);
    EXPECT_EQ(NextOutput(), 0.0f);
    EXPECT_FLOAT_EQ(src->volume(), 0.25f) << "mute keeps the volume";
    src->SetMute(false);
    EXPECT_NEAR(NextOutput(), 0.2f, 1e-6);
    engine::AudioListener::SetVolume(0.5f);
    EXPECT_NEAR(NextOutput(), 0.1f, 1e-6);
    // The listener's volume is set through a static call and belongs to no source, so it goes back
    // to 1 before the range check on the source's own volume.
    engine::AudioListener::SetVolume(1.0f);
    src->SetVolume(7.0f);
    EXPECT_FLOAT_EQ(src->volume(), 1.0f);
}

TEST_F(AudioSourceTest, PauseHoldsAndStopRewinds) {
    src->SetClip(Tone(1.0f));
    src->Play();
    tw.Step(10);
    float at = src->time();
    // The tolerance is just over one 0.02 s step, so the reported time may be off by a step.
    EXPECT_NEAR(at, 0.2f, 0.021f);
    src->Pause();
    EXPECT_FALSE(src->isPlaying());
    tw.Step(10);
    EXPECT_FLOAT_EQ(src->time(), at);
    src->UnPause();
    EXPECT_TRUE(src->isPlaying());
    src->Stop();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(src->time(), 0.0f);
}

TEST_F(AudioSourceTest, TimeSetBeforePlayIsWherePlaybackStarts) {
    src->SetClip(Tone(1.0f));
    src->SetTime(0.5f);
    src->Play();
    EXPECT_NEAR(src->time(), 0.5f, 1e-4);
    // Half of the one-second clip is left, which is 24000 samples or 25 steps; after 24 the source
    // must still sound.
    tw.Step(24);
    EXPECT_TRUE(src->isPlaying());
    tw.Step(1);
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioSourceTest, OneShotsPlayOverTheClipAndStopEndsThem) {
    auto shot = Tone(0.1f, 0.5f);
    src->PlayOneShot(shot, 0.5f);
    EXPECT_TRUE(src->isPlaying()) << "a one-shot counts as playing";
    EXPECT_NEAR(NextOutput(), 0.25f, 1e-6);
    src->SetClip(Tone(1.0f, 0.1f));
    src->Play();
    // The one-shot's 0.5 * 0.5 = 0.25 and the clip's 0.1 add up, so starting the clip did not cut
    // the one-shot off.
    EXPECT_NEAR(NextOutput(), 0.35f, 1e-6);
    src->Stop();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(NextOutput(), 0.0f);

    testing_support::LogCapture log;
    src->PlayOneShot(nullptr);
    EXPECT_TRUE(log.Contains("PlayOneShot was called with a null AudioClip"));
}

TEST_F(AudioSourceTest, SwitchingOffStopsAndPlayOnAwakeRestarts) {
    src->SetClip(Tone(1.0f));
    src->Play();
    go->SetActive(false);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(Mix().activeVoiceCount(), 0);

    // Cleared so that the message can only come from the Play call below.
    tw.log.Clear();
    src->Play();
    EXPECT_TRUE(tw.log.Contains("Can not play a disabled audio source"));
    EXPECT_FALSE(src->isPlaying());

    go->SetActive(true); // playOnAwake is on by default
    EXPECT_TRUE(src->isPlaying());
    src->SetPlayOnAwake(false);
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioSourceTest, ChangingTheClipStopsTheOldOne) {
    src->SetClip(Tone(1.0f));
    src->Play();
    src->SetClip(Tone(1.0f));
    EXPECT_FALSE(src->isPlaying());
    // Checked without a step in between: the old voice has to go within SetClip itself.
    EXPECT_EQ(Mix().activeVoiceCount(), 0);
}

TEST_F(AudioSourceTest, ClipReleasedWhilePlayingPlaysOnAndDestroyedSourceFallsSilent) {
    {
        // This block holds the only owning pointer. When it closes, the source's reference turns
        // empty, but the voice still has its samples to play.
        auto clip = MakeTone(1.0f, 0.3f);
        src->SetClip(clip.get());
        src->SetClip(src->clip()); // same clip: nothing changes
        src->Play();
    }
    EXPECT_FALSE(src->clip());
    tw.Step(1);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(NextOutput(), 0.3f, 1e-6);
    engine::Destroy(go);
    tw.Step(1);
    EXPECT_FALSE(src);
    EXPECT_EQ(Mix().activeVoiceCount(), 0);
    EXPECT_EQ(NextOutput(), 0.0f);
}

TEST_F(AudioSourceTest, SourcesAddedAtRunTimeAndManyAtOnce) {
    std::vector<engine::Ref<AudioSource>> more;
    for (int i = 0; i < 11; ++i) {
        auto s = engine::GameObject::Create("Extra")->AddComponent<AudioSource>();
        s->SetClip(Tone(0.04f * (i + 1), 0.01f));
        s->Play();
        more.push_back(s);
    }
    tw.Step(3); // 0.06 s: the first clip (0.04 s) is over, the second (0.08 s) is not
    EXPECT_FALSE(more[0]->isPlaying());
    EXPECT_TRUE(more[1]->isPlaying());
    EXPECT_TRUE(more[10]->isPlaying());
    // Eleven voices minus the finished one; the fixture's own source never played and adds none.
    EXPECT_EQ(Mix().activeVoiceCount(), 10);
}

} // namespace
