/*
 * Holds the game's named sounds to limits on length, loudness and behaviour at their ends, and
 * checks how a name becomes a clip. The first tests call AudioClip::Load directly and need no
 * world. Those under BREW_TEST_ASSETS go through the asset loader and the templates, which find
 * clips only once a TestWorld has installed the clip loader.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/AudioClip.h"
#include "tests/support/TestWorld.h"
#ifdef BREW_TEST_ASSETS
#include "engine/audio/AudioSource.h"
#include "engine/serial/Assets.h"
#include "engine/serial/Template.h"
#endif

namespace {

// Every sound the game asks for by name, with the longest it may run.
struct NamedSound {
    const char* name;
    float maxSeconds;
    // Selects the check on the clip's ends: a loop has to join up with itself, a one-shot has to
    // begin and finish near zero.
    bool loops;
};
const NamedSound kSounds[] = {
    {"MenuClick", 2, false}, {"PopupOpen", 2, false},   {"PopupClose", 2, false},  {"Death", 2, false},
    {"Confetti", 2, false},  {"Bounce", 2, false},      {"CollectStar", 2, false}, {"Booster", 2, false},
    {"Stirring", 2, true},   {"MainTrack", 4.5f, true},
};

TEST(SoundResources, EveryNamedSoundLoadsSmallAudibleAndClean) {
    for (const auto& s : kSounds) {
        SCOPED_TRACE(s.name);
        auto clip = engine::AudioClip::Load(s.name);
        // Everything below uses the clip, so a missing sound ends the test here and the entries
        // after it go unchecked.
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->name(), s.name);
        EXPECT_EQ(clip->channels(), 1);
        // This is the rate of the sound as stored; the samples examined below are at the mixer's
        // rate.
        EXPECT_EQ(clip->sourceFrequency(), 22050);
        EXPECT_GT(clip->length(), 0.03f);
        EXPECT_LE(clip->length(), s.maxSeconds);
        const auto& d = clip->sampleData()->data;
        float peak = 0;
        for (float x : d)
            peak = std::max(peak, std::fabs(x));
        EXPECT_GT(peak, 0.1f) << "silent";
        EXPECT_LT(peak, 0.95f) << "too hot: it would clip once mixed with anything";
        if (s.loops) {
            // The last sample leads into the first without a click.
            EXPECT_LT(std::fabs(d.back() - d.front()), 0.08f);
        } else {
            // One-shots start and end at rest.
            EXPECT_LT(std::fabs(d.front()), 0.01f);
            EXPECT_LT(std::fabs(d.back()), 0.01f);
        }
    }
}

TEST(SoundResources, LoadsByPathAndSharesLoadedClips) {
    auto a = engine::AudioClip::Load("PopupOpen");
    auto b = engine::AudioClip::Load("PopupOpen");
    auto c = engine::AudioClip::Load("Sounds/PopupOpen");
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    ASSERT_TRUE(c);
    // Only the lengths are compared, so the longer spelling of the name may give a separate clip
    // object.
    EXPECT_EQ(c->samples(), a->samples());
}

TEST(SoundResources, MissingOrEscapingNamesGiveNothingAndAWarning) {
    testing_support::LogCapture log;
    for (const char* name : {"NoSuchSound", "../CMakeLists", "/etc/passwd", ""}) {
        SCOPED_TRACE(name);
        // Without this, a warning left from the name before could satisfy the check.
        log.Clear();
        EXPECT_EQ(engine::AudioClip::Load(name), nullptr);
        EXPECT_TRUE(log.Contains(std::string("AudioClip: no sound named ") + name)) << log.Dump();
    }
}

#ifdef BREW_TEST_ASSETS
TEST(SoundResources, FieldsNamingAClipResolveThroughTheAssetLoader) {
    testing_support::TestWorld tw; // installs the engine, and with it the clip loader
    engine::Ref<engine::AudioClip> clip = engine::Assets::Load<engine::AudioClip>("Sounds/MenuClick");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "MenuClick");
    // Compares addresses: a second load has to hand out the same object, not an equal copy.
    EXPECT_EQ(engine::Assets::Load<engine::AudioClip>("Sounds/MenuClick").Get(), clip.Get());
}

TEST(SoundResources, TemplatesBuildAudioSourcesWithTheirFields) {
    testing_support::TestWorld tw;
    // The clip and playOnAwake come in one description, so the source must have its clip before it
    // wakes, or there would be nothing to start.
    auto description = engine::Json::parse(R"({"name": "Player", "components": [
        {"class": "AudioSource", "clip": "Sounds/Stirring", "volume": 0.5, "pitch": 1.25, "loop": true,
         "playOnAwake": true, "spatialBlend": 1.0, "mute": false}]})");
    auto go = engine::Templates::Build(description, "test speaker");
    ASSERT_TRUE(go) << tw.log.Dump();
    auto src = go->GetComponent<engine::AudioSource>();
    ASSERT_TRUE(src);
    ASSERT_TRUE(src->clip());
    EXPECT_EQ(src->clip()->name(), "Stirring");
    EXPECT_FLOAT_EQ(src->volume(), 0.5f);
    EXPECT_FLOAT_EQ(src->pitch(), 1.25f);
    EXPECT_TRUE(src->loop());
    EXPECT_FLOAT_EQ(src->spatialBlend(), 1.0f);
    EXPECT_TRUE(src->isPlaying()) << "play on awake, once the object came alive with its clip";
}
#endif

} // namespace
