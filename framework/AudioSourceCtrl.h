#pragma once
// One pooled effect player. It is busy while its object is active and hands
// itself back to the pool (switches its object off) once its sound has ended.
#include "engine/audio/AudioSource.h"
#include "engine/math/MathTypes.h"
#include "engine/serial/Field.h"
#include "framework/SoundManager.h"

class AudioSourceCtrl : public engine::Behaviour {
public:
    engine::Ref<engine::AudioSource> _audioSource;
    engine::Vector2 pitchLimits{1, 1};
    // The entry's volume, the reference SetVolume scales.
    float maxVolume = 1;

    void VisitFields(engine::FieldVisitor& v) override {
        v("_audioSource", _audioSource);
        v("pitchLimits", pitchLimits);
        v("maxVolume", maxVolume);
    }

    // The audio source on this object, looked up once.
    engine::Ref<engine::AudioSource> audioSource();

    void PlaySound(const SoundManager::AudioData& data, float volume, float pitch);
    void PlayLooping(const SoundManager::AudioData& data, float volume, float pitch);
    void SetVolume(float volume);
    void SetPitch(float normalizedPitch);
    bool IsDonePlaying();
    // Stops the sound and returns the player to the pool.
    void StopSound();

    void Update() override;

private:
    void Play(const SoundManager::AudioData& data, float volume, float pitch, bool loop);
};
