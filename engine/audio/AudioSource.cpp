/*
 * Plays sound through mixer voices: one main voice for the clip, where id 0 means none, plus a
 * list of overlapping one-shots. Volume, pitch and loop setters store the value and pass it to the
 * live voices it concerns. Voices end inside the mixer, so RefreshState must run regularly to drop
 * finished ids; until then isPlaying reports the last known state. Disabling the component stops
 * the main voice and the one-shots together.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include "engine/serial/Field.h"
#include "engine/serial/TypeRegistry.h"

namespace engine {
namespace {
Mixer& Mix() {
    return AudioSystem::Get().mixer();
}
float Clamp01(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}
} // namespace

AudioSource::AudioSource() {
    AudioSystem::Get().Register(this);
}

AudioSource::~AudioSource() {
    // At process exit the audio system can be torn down first, and then there is no mixer left to
    // call.
    if (AudioSystem::alive()) StopVoices();
}

float AudioSource::EffectiveVolume(float scale) const {
    // Muting silences a voice without stopping it, so its position keeps moving and unmuting comes
    // back in mid-clip.
    return muted ? 0.0f : sourceVolume * scale;
}

void AudioSource::SetClip(Ref<AudioClip> value) {
    // Setting the same clip again leaves playback and a pending start time alone.
    if (value == currentClip) return;
    if (voice) {
        Mix().Stop(voice);
        voice = 0;
        playing = paused = false;
    }
    currentClip = std::move(value);
    // A start time chosen for the old clip does not carry over. One-shots play on through a clip
    // change.
    startTime = 0.0f;
}

void AudioSource::SetVolume(float value) {
    sourceVolume = Clamp01(value);
    if (voice) Mix().SetVolume(voice, EffectiveVolume());
    // One-shots keep their own scale: source volume 0.5 with scale 0.5 gives 0.25.
    for (auto& o : oneShots)
        Mix().SetVolume(o.voice, EffectiveVolume(o.scale));
}

void AudioSource::SetPitch(float value) {
    // Zero is allowed and holds a voice in place; non-finite input means normal speed.
    sourcePitch = std::isfinite(value) ? std::max(value, 0.0f) : 1.0f;
    if (voice) Mix().SetPitch(voice, sourcePitch);
    for (auto& o : oneShots)
        Mix().SetPitch(o.voice, sourcePitch);
}

void AudioSource::SetLoop(bool value) {
    looping = value;
    if (voice) Mix().SetLoop(voice, looping);
}

void AudioSource::SetSpatialBlend(float value) {
    blend = Clamp01(value);
}

void AudioSource::SetMute(bool value) {
    muted = value;
    // Goes through SetVolume to send the new effective volume to the main voice and the one-shots.
    SetVolume(sourceVolume);
}

float AudioSource::time() const {
    if (voice) {
        double frames = Mix().Position(voice);
        // A negative position means the mixer no longer has the voice, so the stored start time
        // answers instead.
        if (frames >= 0) return static_cast<float>(frames / Mixer::kSampleRate);
    }
    return startTime;
}

void AudioSource::SetTime(float seconds) {
    float t = std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f;
    if (voice)
        Mix().SetPosition(voice, static_cast<double>(t) * Mixer::kSampleRate);
    else
        startTime = t;
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Log::Warning("Can not play a disabled audio source");
        return;
    }
    // Replaces the running main voice, so repeated calls restart the clip instead of layering it.
    if (voice) Mix().Stop(voice);
    voice = 0;
    paused = false;
    playing = false;
    AudioClip* c = currentClip.Get();
    if (!c) return;
    Mixer::VoiceParams p;
    p.samples = c->sampleData();
    p.volume = EffectiveVolume();
    p.pitch = sourcePitch;
    p.loop = looping;
    p.startFrame = static_cast<double>(startTime) * Mixer::kSampleRate;
    // The start time serves one Play; the next starts from the beginning unless SetTime is called
    // again.
    startTime = 0.0f;
    voice = Mix().Play(p);
    // The mixer may finish a voice at once, for example when the start lies past the end of a clip
    // that does not loop.
    playing = Mix().IsActive(voice);
}

// Leaves the playing and paused flags as they are; Stop resets them afterwards.
void AudioSource::StopVoices() {
    if (voice) Mix().Stop(voice);
    for (auto& o : oneShots)
        Mix().Stop(o.voice);
    voice = 0;
    oneShots.clear();
}

void AudioSource::Stop() {
    StopVoices();
    playing = paused = false;
    startTime = 0.0f;
}

void AudioSource::Pause() {
    // Acts on the main voice alone, so isPlaying can stay true while a one-shot sounds.
    if (!voice || paused) return;
    Mix().SetPaused(voice, true);
    paused = true;
    playing = false;
}

void AudioSource::UnPause() {
    if (!voice || !paused) return;
    Mix().SetPaused(voice, false);
    paused = false;
    // A paused voice can have ended meanwhile, as when SetTime moved it past the end.
    playing = Mix().IsActive(voice);
}

void AudioSource::PlayOneShot(const Ref<AudioClip>& oneShotClip, float volumeScale) {
    AudioClip* c = oneShotClip.Get();
    if (!c) {
        Log::Warning("PlayOneShot was called with a null AudioClip");
        return;
    }
    if (!isActiveAndEnabled()) {
        Log::Warning("Can not play a disabled audio source");
        return;
    }
    // Has no upper limit, so a one-shot may be louder than the source's own volume.
    float scale = std::isfinite(volumeScale) ? std::max(volumeScale, 0.0f) : 0.0f;
    Mixer::VoiceParams p;
    p.samples = c->sampleData();
    p.volume = EffectiveVolume(scale);
    p.pitch = sourcePitch;
    Mixer::VoiceId id = Mix().Play(p);
    if (Mix().IsActive(id)) oneShots.push_back({id, scale});
}

void AudioSource::OnEnable() {
    if (autoPlay && currentClip) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::VisitFields(FieldVisitor& v) {
    v("clip", currentClip);
    v("volume", sourceVolume);
    v("pitch", sourcePitch);
    v("loop", looping);
    v("playOnAwake", autoPlay);
    v("spatialBlend", blend);
    v("mute", muted);
}

void RegisterAudioTypes() {
    TypeRegistry::RegisterComponent<AudioSource>("AudioSource");
    TypeRegistry::RegisterComponent<AudioListener>("AudioListener");
    AudioClip::RegisterAssetLoader();
}

void AudioSource::RefreshState() {
    Mixer& m = Mix();
    // Forgetting the ended id makes later setters skip it and lets time() return the stored start
    // time.
    if (voice && !m.IsActive(voice)) {
        voice = 0;
        playing = paused = false;
    }
    std::erase_if(oneShots, [&](const OneShot& o) { return !m.IsActive(o.voice); });
}

} // namespace engine
