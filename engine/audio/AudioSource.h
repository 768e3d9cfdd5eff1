#pragma once
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Component.h"

namespace engine {

// Plays a clip on a scene object. Settings changed while playing take effect at
// once. Switching the component or its object off stops it; switching it on
// again starts the clip when playOnAwake is set.
class AudioSource : public Behaviour {
public:
    AudioSource();
    ~AudioSource() override;

    const Ref<AudioClip>& clip() const { return currentClip; }
    // A different clip stops what is playing.
    void SetClip(Ref<AudioClip> value);
    float volume() const { return sourceVolume; }
    void SetVolume(float value); // clamped to [0, 1]
    float pitch() const { return sourcePitch; }
    void SetPitch(float value); // 1 is the recorded speed; 2 plays twice as fast, an octave up
    bool loop() const { return looping; }
    void SetLoop(bool value);
    // 0 plain, 1 fully positioned in the world. Stored for the game; the mixer plays every
    // source plainly (the game's sounds all use 0).
    float spatialBlend() const { return blend; }
    void SetSpatialBlend(float value);
    bool playOnAwake() const { return autoPlay; }
    void SetPlayOnAwake(bool value) { autoPlay = value; }
    bool mute() const { return muted; }
    void SetMute(bool value);
    // Playback position of the clip in seconds; set while stopped, it is where the next Play starts.
    float time() const;
    void SetTime(float seconds);

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    // Plays another clip over whatever is playing, at volume × volumeScale; Stop ends it too.
    void PlayOneShot(const Ref<AudioClip>& clip, float volumeScale = 1.0f);
    // Playing and not paused, the clip or a one-shot, as of the start of this frame
    // (or of the last call that started or stopped something).
    bool isPlaying() const { return playing || !oneShots.empty(); }

    void OnEnable() override;
    void OnDisable() override;
    // clip, volume, pitch, loop, playOnAwake, spatialBlend, mute: what a template sets.
    void VisitFields(FieldVisitor& visitor) override;

    // The audio system's once-a-frame look at which voices have ended.
    void RefreshState();

private:
    struct OneShot {
        Mixer::VoiceId voice;
        float scale;
    };
    float EffectiveVolume(float scale = 1.0f) const;
    void StopVoices();

    Ref<AudioClip> currentClip;
    float sourceVolume = 1.0f;
    float sourcePitch = 1.0f;
    bool looping = false;
    float blend = 0.0f;
    bool autoPlay = true;
    bool muted = false;
    float startTime = 0.0f;

    Mixer::VoiceId voice = 0;
    bool playing = false;
    bool paused = false;
    std::vector<OneShot> oneShots;
};

// Makes AudioSource and AudioListener known by name to templates and clips
// loadable by name. engine::Install runs it; calling it again is harmless.
void RegisterAudioTypes();

} // namespace engine
