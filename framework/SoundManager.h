#pragma once
// Named sound effects and one music track. Designers list the clips on the
// template "Singletons/SoundManager"; game code asks for them by name. Effects
// play on a pool of players that only grows; music has its own looping source.
// The player's sound and music switches are read at every call.
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/math/MathTypes.h"
#include "engine/serial/Field.h"
#include "framework/Singletons.h"

class AudioSourceCtrl;

class SoundManager : public SingletonLoad<SoundManager> {
public:
    struct AudioData {
        // Asked for without regard to case.
        std::string clipName;
        engine::Ref<engine::AudioClip> clip;
        float volume = 1;
        float spatialBlend = 0;
        // A normalised pitch of 0 plays at x, 1 at y.
        engine::Vector2 pitchLimits{1, 1};

        void VisitFields(engine::FieldVisitor& v) {
            v("clipName", clipName);
            v("clip", clip);
            v("volume", volume);
            v("spatialBlend", spatialBlend);
            v("pitchLimits", pitchLimits);
        }
    };

    static constexpr int initialPlayers = 10;

    engine::Ref<AudioSourceCtrl> audioSourcePrefab;
    std::vector<AudioData> musicData;
    std::vector<AudioData> clipData;
    std::vector<engine::Ref<AudioSourceCtrl>> audioSources;
    engine::Ref<engine::AudioSource> musicSource;

    void VisitFields(engine::FieldVisitor& v) override;

    // The manager's own start-up replaces the singleton's creation hook: it
    // neither checks for duplicates nor survives a scene load.
    void Awake() override;
    void Init() override {}
    void Initialize();
    engine::Ref<AudioSourceCtrl> AddSrc();
    // The first idle player, or a new one when all are busy.
    engine::Ref<AudioSourceCtrl> GetSrc();
    // The entry of that name, or (with a warning) a fresh entry without a clip.
    AudioData GetClipData(const std::string& clipName) const;
    AudioData GetMusicData(const std::string& clipName) const;

    static void PlayMusic(const std::string& clipName);
    static void StopMusic();
    static void PlaySound(const std::string& clipName, const engine::Vector3& pos = engine::Vector3(0),
                          float volume = 1, float pitch = 0);
    // The player holding the looping sound (end it with StopSound), or empty
    // when sound is off or there is no such clip.
    static engine::Ref<AudioSourceCtrl> PlayLooping(const std::string& clipName, float volume = 1,
                                                    float pitch = 0);
};

// The names of the effects, for callers that want a constant.
struct SoundNames {
    static constexpr const char* MenuClick = "MenuClick";
    static constexpr const char* PopupOpen = "PopupOpen";
    static constexpr const char* PopupClose = "PopupClose";
    static constexpr const char* Death = "Death";
    static constexpr const char* Confetti = "Confetti";
    static constexpr const char* Bounce = "Bounce";
    static constexpr const char* CollectStar = "CollectStar";
    static constexpr const char* Booster = "Booster";
    inline static const std::vector<std::string> allIds = {
        "", MenuClick, PopupOpen, PopupClose, Death, Confetti, Bounce, CollectStar, Booster};
};

struct MusicNames {
    static constexpr const char* MainTrack = "MainTrack";
    inline static const std::vector<std::string> allIds = {"", MainTrack};
};
