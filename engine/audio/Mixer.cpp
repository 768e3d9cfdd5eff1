/*
 * Mixes voices into an interleaved stereo buffer and controls them by id. The public calls share
 * one mutex, so an output thread can run Render while the game changes voices. A voice that ends
 * or is stopped is just marked Finished and stays in the list until Collect removes it. Calls with
 * an unknown or removed id change nothing, and queries report such a voice as inactive.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
// Far beyond any musical use; keeps a runaway value from skipping whole clips per frame.
constexpr float kMaxPitch = 16.0f;
// NaN and infinity fall back to normal speed, so they cannot reach a voice's position.
float ClampPitch(float p) {
    return std::isfinite(p) ? std::clamp(p, 0.0f, kMaxPitch) : 1.0f;
}
float ClampVolume(float v) {
    return std::isfinite(v) ? std::max(v, 0.0f) : 0.0f;
}
} // namespace

// Call with the mutex held and drop the pointer before releasing it: Play can reallocate the list
// and Collect reorders it.
Mixer::Voice* Mixer::Find(VoiceId id) {
    for (auto& v : voices)
        if (v.id == id) return &v;
    return nullptr;
}

const Mixer::Voice* Mixer::Find(VoiceId id) const {
    for (auto& v : voices)
        if (v.id == id) return &v;
    return nullptr;
}

Mixer::VoiceId Mixer::Play(const VoiceParams& params) {
    std::lock_guard lock(mutex);
    Voice v;
    v.id = nextId++;
    // Skips 0 when the counter wraps, because AudioSource uses 0 for having no voice.
    if (nextId == 0) nextId = 1;
    v.samples = params.samples;
    v.volume = ClampVolume(params.volume);
    v.pitch = ClampPitch(params.pitch);
    v.loop = params.loop;
    v.state = params.paused ? State::Paused : State::Playing;
    v.position = std::max(0.0, params.startFrame);
    // A voice with nothing to play still gets an id but is finished from the start. Testing this
    // first also keeps fmod below from dividing by zero frames: a looping 100-frame clip started
    // at 250 begins at 50.
    if (!v.samples || v.samples->frames == 0 || (!v.loop && v.position >= v.samples->frames))
        v.state = State::Finished;
    else if (v.loop)
        v.position = std::fmod(v.position, v.samples->frames);
    voices.push_back(std::move(v));
    return voices.back().id;
}

void Mixer::Stop(VoiceId id) {
    std::lock_guard lock(mutex);
    // Marking instead of erasing leaves the sample data to be released in Collect.
    if (Voice* v = Find(id)) v->state = State::Finished;
}

void Mixer::StopAll() {
    std::lock_guard lock(mutex);
    for (auto& v : voices)
        v.state = State::Finished;
}

void Mixer::SetVolume(VoiceId id, float volume) {
    std::lock_guard lock(mutex);
    if (Voice* v = Find(id)) v->volume = ClampVolume(volume);
}

void Mixer::SetPitch(VoiceId id, float pitch) {
    std::lock_guard lock(mutex);
    if (Voice* v = Find(id)) v->pitch = ClampPitch(pitch);
}

void Mixer::SetLoop(VoiceId id, bool loop) {
    std::lock_guard lock(mutex);
    if (Voice* v = Find(id)) v->loop = loop;
}

void Mixer::SetPaused(VoiceId id, bool paused) {
    std::lock_guard lock(mutex);
    Voice* v = Find(id);
    // Finished is final, so unpausing cannot revive an ended voice.
    if (!v || v->state == State::Finished) return;
    v->state = paused ? State::Paused : State::Playing;
}

void Mixer::SetPosition(VoiceId id, double frame) {
    std::lock_guard lock(mutex);
    Voice* v = Find(id);
    // Play finishes voices that have no samples, so passing this check also means the sample
    // pointer below is set.
    if (!v || v->state == State::Finished) return;
    double n = v->samples->frames;
    frame = std::isfinite(frame) ? std::max(0.0, frame) : 0.0;
    if (v->loop)
        v->position = std::fmod(frame, n);
    else if (frame >= n)
        v->state = State::Finished;
    else
        v->position = frame;
}

bool Mixer::IsActive(VoiceId id) const {
    std::lock_guard lock(mutex);
    const Voice* v = Find(id);
    // A paused voice counts as active, which lets its owner keep the id and resume it.
    return v && v->state != State::Finished;
}

bool Mixer::IsPaused(VoiceId id) const {
    std::lock_guard lock(mutex);
    const Voice* v = Find(id);
    return v && v->state == State::Paused;
}

double Mixer::Position(VoiceId id) const {
    std::lock_guard lock(mutex);
    const Voice* v = Find(id);
    // Real positions are not negative, so -1 can stand for an unknown id. A finished voice still
    // reports its last position until collected.
    return v ? v->position : -1.0;
}

int Mixer::activeVoiceCount() const {
    std::lock_guard lock(mutex);
    return static_cast<int>(std::count_if(voices.begin(), voices.end(),
                                          [](const Voice& v) { return v.state != State::Finished; }));
}

void Mixer::SetMasterVolume(float volume) {
    std::lock_guard lock(mutex);
    master = ClampVolume(volume);
}

float Mixer::masterVolume() const {
    std::lock_guard lock(mutex);
    return master;
}

// Adds to the buffer, so the caller must clear it first and hold the mutex. The position counts
// source frames and keeps its fraction between calls, which makes consecutive buffers join
// smoothly.
void Mixer::MixVoice(Voice& v, float gain, float* out, int frames) {
    const AudioSamples& s = *v.samples;
    const int n = s.frames;
    const float* d = s.data.data();
    for (int i = 0; i < frames; ++i) {
        // Wrapping keeps the fraction: with 100 frames and pitch 1.5, position 99 steps to 100.5
        // and continues at 0.5, so loops do not drift.
        if (v.position >= n) {
            if (!v.loop) {
                v.state = State::Finished;
                return;
            }
            v.position = std::fmod(v.position, n);
        }
        // Linear interpolation between neighbouring frames is the pitch resampler;
        // at the end a loop reads on into its start and a one-shot holds its last frame.
        int i0 = static_cast<int>(v.position);
        // With four frames and position 3.25, a loop blends a quarter of frame 0 into frame 3,
        // while a one-shot blends frame 3 with itself.
        int i1 = i0 + 1 < n ? i0 + 1 : (v.loop ? 0 : n - 1);
        float t = static_cast<float>(v.position - i0);
        if (s.channels == 1) {
            float x = (d[i0] + (d[i1] - d[i0]) * t) * gain;
            // Mono goes to both sides at full gain.
            out[2 * i] += x;
            out[2 * i + 1] += x;
        } else {
            const float* a = d + 2 * i0;
            const float* b = d + 2 * i1;
            out[2 * i] += (a[0] + (b[0] - a[0]) * t) * gain;
            out[2 * i + 1] += (a[1] + (b[1] - a[1]) * t) * gain;
        }
        // Pitch is source frames per output frame: 2 skips alternate frames, and 0 stays on one
        // frame without ending.
        v.position += v.pitch;
    }
    // A one-shot whose last frame was just played ends now, not one call later.
    if (!v.loop && v.position >= n) v.state = State::Finished;
}

void Mixer::Render(float* out, int frames) {
    if (frames <= 0) return;
    // Clearing needs no voice data, so it happens before the lock is taken. With no voices
    // playing, the result is silence.
    std::fill(out, out + static_cast<std::size_t>(frames) * kChannels, 0.0f);
    std::lock_guard lock(mutex);
    for (auto& v : voices) {
        if (v.state != State::Playing) continue;
        MixVoice(v, v.volume * master, out, frames);
    }
    // Limits the sum, not single voices: two at 0.8 add up to 1.6 and come out as 1.0.
    for (int i = 0; i < frames * kChannels; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void Mixer::Collect() {
    std::vector<Voice> released; // freed after the lock is dropped
    {
        std::lock_guard lock(mutex);
        // The stable form keeps the remaining voices in the order they were started.
        auto mid = std::stable_partition(voices.begin(), voices.end(),
                                         [](const Voice& v) { return v.state != State::Finished; });
        // Moving hands over the sample references, so if one is the last, its buffer is freed
        // without making Render wait.
        released.assign(std::make_move_iterator(mid), std::make_move_iterator(voices.end()));
        voices.erase(mid, voices.end());
    }
}

} // namespace engine
