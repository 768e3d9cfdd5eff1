/*
 * Plays one sound entry on the AudioSource of its object and hands the player back when the sound
 * ends. PlaySound and PlayLooping both lead to Play, which copies the entry's settings and
 * switches the object on. Update then polls the source and calls StopSound, which switches the
 * object off.
 */
#include "framework/AudioSourceCtrl.h"

#include "engine/math/Mathf.h"
#include "engine/serial/TypeRegistry.h"

BREW_REGISTER_COMPONENT(AudioSourceCtrl)

engine::Ref<engine::AudioSource> AudioSourceCtrl::audioSource() {
    if (!_audioSource) _audioSource = GetComponent<engine::AudioSource>();
    return _audioSource;
}

void AudioSourceCtrl::Play(const SoundManager::AudioData& data, float volume, float pitch, bool loop) {
    auto source = audioSource();
    if (!source) return;
    source->SetClip(data.clip);
    maxVolume = data.volume;
    source->SetVolume(data.volume * volume);
    gameObject()->SetName(data.clipName);
    source->SetSpatialBlend(data.spatialBlend);
    // SetPitch maps onto these limits, so they must be in place before it runs.
    pitchLimits = data.pitchLimits;
    SetPitch(pitch);
    source->SetLoop(loop);
    gameObject()->SetActive(true);
    source->Play();
}

void AudioSourceCtrl::PlaySound(const SoundManager::AudioData& data, float volume, float pitch) {
    Play(data, volume, pitch, false);
}

void AudioSourceCtrl::PlayLooping(const SoundManager::AudioData& data, float volume, float pitch) {
    Play(data, volume, pitch, true);
}

void AudioSourceCtrl::SetVolume(float volume) {
    if (auto source = audioSource()) source->SetVolume(maxVolume * volume);
}

void AudioSourceCtrl::SetPitch(float normalizedPitch) {
    // With limits 0.8 and 1.2, a pitch of 0.5 gives 1.0; values outside 0 to 1 end at a limit.
    if (auto source = audioSource())
        source->SetPitch(pitchLimits.x + (pitchLimits.y - pitchLimits.x) * engine::Clamp01(normalizedPitch));
}

bool AudioSourceCtrl::IsDonePlaying() {
    auto source = audioSource();
    // A missing source counts as done, so Update does not leave such a player busy.
    return !source || !source->isPlaying();
}

void AudioSourceCtrl::StopSound() {
    if (auto source = audioSource()) source->Stop();
    gameObject()->SetActive(false);
}

void AudioSourceCtrl::Update() {
    if (IsDonePlaying()) StopSound();
}
