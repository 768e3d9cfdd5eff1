#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

// Sample data ready for the mixer: interleaved floats at the mixer's rate.
struct AudioSamples {
    int channels = 1;
    int frames = 0;
    std::vector<float> data;
};

// Our software mixer. Voices read shared sample data, so a clip can be released
// by the game while it is still sounding. Every call takes one lock; the device
// callback renders under the same lock, which keeps it simple and is cheap at
// the handful of voices a casual game plays at once.
class Mixer {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2; // output is interleaved stereo

    using VoiceId = std::uint32_t; // 0 is never a voice

    struct VoiceParams {
        std::shared_ptr<const AudioSamples> samples;
        float volume = 1.0f;
        float pitch = 1.0f;
        bool loop = false;
        bool paused = false;
        double startFrame = 0.0;
    };

    VoiceId Play(const VoiceParams& params);
    void Stop(VoiceId id);
    void StopAll();
    void SetVolume(VoiceId id, float volume);
    void SetPitch(VoiceId id, float pitch);
    void SetLoop(VoiceId id, bool loop);
    void SetPaused(VoiceId id, bool paused);
    void SetPosition(VoiceId id, double frame);

    // True while the voice exists and has not reached its end (paused counts).
    bool IsActive(VoiceId id) const;
    bool IsPaused(VoiceId id) const;
    // Read position in frames of the voice's samples, or -1 for no such voice.
    double Position(VoiceId id) const;
    int activeVoiceCount() const;

    void SetMasterVolume(float volume);
    float masterVolume() const;

    // Mixes `frames` frames of interleaved stereo into out (overwritten). The
    // device callback calls it; tests and the no-device clock call it directly.
    void Render(float* out, int frames);
    // Drops voices that have ended, so their sample data is released on the
    // caller's thread rather than inside the device callback.
    void Collect();

private:
    enum class State { Playing, Paused, Finished };
    struct Voice {
        VoiceId id = 0;
        std::shared_ptr<const AudioSamples> samples;
        float volume = 1.0f;
        float pitch = 1.0f;
        bool loop = false;
        State state = State::Playing;
        double position = 0.0;
    };
    Voice* Find(VoiceId id);
    const Voice* Find(VoiceId id) const;
    static void MixVoice(Voice& v, float gain, float* out, int frames);

    mutable std::mutex mutex;
    std::vector<Voice> voices;
    VoiceId nextId = 1;
    float master = 1.0f;
};

} // namespace engine
