/*
 * Tests how sounds, music and vibration answer to the player's switches and to the entries they
 * are looked up in. SoundManager plays effects through a pool of players, where an active object
 * means a busy player, and plays music through one source of its own. A play call checks its
 * switch, finds the entry by name, takes a free player and sets pitch and volume from that entry.
 * The vibration test reads back the history of haptic events instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/platform/Haptics.h"
#include "engine/serial/Resources.h"
#include "engine/storage/KeyValueStore.h"
#include "framework/AudioSourceCtrl.h"
#include "framework/FrameworkTypes.h"
#include "framework/HapticFeedback.h"
#include "framework/PlayerData.h"
#include "framework/SoundManager.h"
#include "tests/support/TestWorld.h"

using engine::Ref;

namespace {

class SoundManagerTest : public ::testing::Test {
protected:
    // Every sound test fetches the manager from its template, so types and resources have to be in
    // place before the test body starts.
    void SetUp() override {
        RegisterFrameworkTypes();
        engine::Resources::Install();
    }
    // The switches are written through PlayerData; closing the store keeps them out of the next
    // test.
    void TearDown() override { engine::SaveStore::Close(); }

    static int ActivePlayers(SoundManager& m) {
        int n = 0;
        // The condition adds 1 for an active player and 0 for an inactive or missing one.
        for (auto& p : m.audioSources)
            n += p && p->gameObject()->activeSelf();
        return n;
    }
    // An effect entry of the manager with the given limits and volume.
    static SoundManager::AudioData Entry(SoundManager& m, const std::string& name,
                                         engine::Vector2 pitchLimits, float volume) {
        SoundManager::AudioData data;
        data.clipName = name;
        // Borrows the clip of an existing entry, so a made-up name with its own limits and volume
        // can really play.
        data.clip = m.GetClipData(SoundNames::PopupOpen).clip;
        data.pitchLimits = pitchLimits;
        data.volume = volume;
        return data;
    }

    testing_support::TestWorld tw;
};

TEST_F(SoundManagerTest, ComesFromItsTemplateWithTenIdlePlayersAndSilentMusic) {
    auto manager = SoundManager::Instance();
    ASSERT_TRUE(manager) << tw.log.Dump();
    EXPECT_EQ(manager->gameObject()->name(), "SoundManager");
    EXPECT_EQ(manager->audioSources.size(), 10u);
    EXPECT_EQ(ActivePlayers(*manager), 0);
    ASSERT_TRUE(manager->musicSource);
    EXPECT_TRUE(manager->musicSource->loop());
    tw.Step(2);
    EXPECT_FALSE(manager->musicSource->isPlaying()) << "nothing starts the music at start-up";
    // The list of ids may hold empty names, which stand for no sound and are skipped.
    for (const std::string& name : SoundNames::allIds)
        if (!name.empty()) {
            EXPECT_TRUE(manager->GetClipData(name).clip) << name;
        }
    EXPECT_TRUE(manager->GetClipData("Stirring").clip);
    EXPECT_TRUE(manager->GetMusicData(MusicNames::MainTrack).clip);
}

TEST_F(SoundManagerTest, SwitchesOffSilenceEveryCall) {
    auto manager = SoundManager::Instance();
    ASSERT_TRUE(manager);
    PlayerData::SetSoundEnabled(false);
    PlayerData::SetMusicEnabled(false);
    SoundManager::PlaySound(SoundNames::PopupOpen);
    // PlayLooping hands back the player it took, so an empty result shows that none was taken.
    EXPECT_FALSE(SoundManager::PlayLooping("Stirring"));
    SoundManager::PlayMusic(MusicNames::MainTrack);
    EXPECT_EQ(ActivePlayers(*manager), 0);
    EXPECT_FALSE(manager->musicSource->isPlaying());

    PlayerData::SetSoundEnabled(true);
    PlayerData::SetMusicEnabled(true);
    SoundManager::PlaySound(SoundNames::PopupOpen);
    auto loop = SoundManager::PlayLooping("Stirring");
    SoundManager::PlayMusic(MusicNames::MainTrack);
    // The one-shot and the loop take a player each. Music is not in this count, as it has its own
    // source.
    EXPECT_EQ(ActivePlayers(*manager), 2);
    ASSERT_TRUE(loop);
    EXPECT_TRUE(loop->audioSource()->loop());
    EXPECT_TRUE(manager->musicSource->isPlaying());

    // Switching off later does not cut what already plays; the music stops when told.
    PlayerData::SetSoundEnabled(false);
    EXPECT_TRUE(loop->audioSource()->isPlaying());
    SoundManager::StopMusic();
    EXPECT_FALSE(manager->musicSource->isPlaying());
    // Stopping a loop deactivates its object, which is what puts the player back among the free
    // ones.
    loop->StopSound();
    EXPECT_FALSE(loop->gameObject()->activeSelf());
}

TEST_F(SoundManagerTest, PoolGrowsWhenEveryPlayerIsBusy) {
    auto manager = SoundManager::Instance();
    ASSERT_TRUE(manager);
    // No step runs between the calls, so no sound can end and free its player. Ten calls fill the
    // pool and the eleventh adds a player to it.
    for (int i = 0; i < 11; ++i)
        SoundManager::PlaySound("menuclick"); // found whatever the case
    EXPECT_EQ(manager->audioSources.size(), 11u);
    EXPECT_EQ(ActivePlayers(*manager), 11);
    // The object is named after the entry found, not after the lower-case name it was asked for
    // by.
    EXPECT_EQ(manager->audioSources.front()->gameObject()->name(), "MenuClick");
}

TEST_F(SoundManagerTest, OneShotFreesItsPlayerAndKeepsTheClipName) {
    auto manager = SoundManager::Instance();
    ASSERT_TRUE(manager);
    SoundManager::PlaySound(SoundNames::PopupClose, engine::Vector3(1, 2, 3));
    auto player = manager->audioSources.front();
    EXPECT_TRUE(player->gameObject()->activeSelf());
    EXPECT_EQ(player->transform()->position(), engine::Vector3(1, 2, 3));
    // Steps until the clip has run out, with a limit of 600 steps so that a player that is not
    // freed fails the test.
    ASSERT_TRUE(tw.StepUntil([&] { return !player->gameObject()->activeSelf(); }, 600));
    EXPECT_EQ(player->gameObject()->name(), "PopupClose");
    EXPECT_EQ(manager->GetSrc().Get(), player.Get()) << "the freed player is the first taken again";
}

TEST_F(SoundManagerTest, PitchAndVolumeFollowTheEntry) {
    auto manager = SoundManager::Instance();
    ASSERT_TRUE(manager);
    manager->clipData.push_back(Entry(*manager, "Wobble", {0.9f, 1.1f}, 0.8f));
    struct Case {
        float pitch;
        float expected;
    };
    // The pitch argument runs from 0 to 1 between the entry's limits and is clamped: 0.5 gives 0.9
    // + 0.5 * 0.2 = 1.0, while 2 gives the upper limit 1.1 and -1 the lower limit 0.9.
    for (const Case& c : std::vector<Case>{{0, 0.9f}, {1, 1.1f}, {2, 1.1f}, {-1, 0.9f}, {0.5f, 1.0f}}) {
        auto player = SoundManager::PlayLooping("Wobble", 1, c.pitch);
        ASSERT_TRUE(player);
        EXPECT_FLOAT_EQ(player->audioSource()->pitch(), c.expected) << c.pitch;
        player->StopSound();
    }
    auto player = SoundManager::PlayLooping("Wobble", 0.25f);
    // The entry's volume times the start volume: 0.8 * 0.25 = 0.2. SetVolume(0.5) then gives 0.8 *
    // 0.5 = 0.4; scaling from the start volume would give 0.1.
    EXPECT_FLOAT_EQ(player->audioSource()->volume(), 0.2f);
    player->SetVolume(0.5f);
    EXPECT_FLOAT_EQ(player->audioSource()->volume(), 0.4f)
        << "scaled from the entry's volume, not the start volume";
}

TEST_F(SoundManagerTest, MissingNamesAreLoggedAndPlayNothing) {
    auto manager = SoundManager::Instance();
    ASSERT_TRUE(manager);
    SoundManager::PlaySound("Nope");
    EXPECT_TRUE(tw.log.Contains("No clipData with name Nope"));
    EXPECT_FALSE(SoundManager::PlayLooping("Nope"));
    SoundManager::PlayMusic("NoTrack");
    EXPECT_TRUE(tw.log.Contains("No musicData with name NoTrack"));
    EXPECT_TRUE(tw.log.Contains("No audioclip in musicData: "));
    // This entry is found by name but has no clip, so it must not take a player either.
    manager->clipData.push_back({"Silent", {}, 1, 0, {1, 1}});
    EXPECT_FALSE(SoundManager::PlayLooping("Silent"));
    EXPECT_EQ(ActivePlayers(*manager), 0);
    EXPECT_FALSE(manager->musicSource->isPlaying());
}

TEST_F(SoundManagerTest, HapticsObeyTheVibrationSwitch) {
    engine::Haptics::ClearHistory();
    // Five different routes to the device are tried while the switch is off, and none may leave an
    // event.
    PlayerData::SetVibrateEnabled(false);
    HapticFeedback::Success();
    HapticFeedback::Selection();
    GameVibration::SetVibrator(1);
    GameVibration::GetPermission();
    WubVibrator::Vibrate({10, 20}, -1);
    EXPECT_TRUE(engine::Haptics::history().empty());

    PlayerData::SetVibrateEnabled(true);
    HapticFeedback::MediumImpact();
    ASSERT_EQ(engine::Haptics::history().size(), 1u);
    EXPECT_EQ(engine::Haptics::history().back().tap, engine::HapticType::MediumImpact);
    EXPECT_FALSE(engine::Haptics::history().back().force);

    struct Case {
        int i;
        long long ms;
    };
    // Strengths 0, 1 and 2 have lengths of their own; a number outside them, above or below, gives
    // 100 ms.
    for (const Case& c : std::vector<Case>{{0, 25}, {1, 75}, {2, 150}, {3, 100}, {-1, 100}}) {
        GameVibration::SetVibrator(c.i);
        ASSERT_EQ(engine::Haptics::history().back().kind, engine::HapticEvent::Kind::Vibrate);
        EXPECT_EQ(engine::Haptics::history().back().milliseconds, c.ms) << c.i;
    }
}

} // namespace
