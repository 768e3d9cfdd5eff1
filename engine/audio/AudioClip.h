#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Mixer.h"
#include "engine/core/Object.h"

namespace engine {

// A sound, held as float samples at the mixer's rate so playback never converts
// rates on the fly; only pitch resamples. Sources refer to clips through Ref;
// the voices they start share the sample data, so a clip released while it is
// still sounding plays to its end.
class AudioClip : public Object {
public:
    ~AudioClip() override;

    // Decodes WAV bytes (see DecodeWav for the formats). A malformed file gives
    // nullptr and the error line "AudioClip: cannot read WAV \"<name>\": <reason>".
    static std::shared_ptr<AudioClip> LoadWav(const std::uint8_t* bytes, std::size_t size,
                                              const std::string& name = {});
    static std::shared_ptr<AudioClip> LoadWav(const std::vector<std::uint8_t>& bytes,
                                              const std::string& name = {});
    // A clip from interleaved samples at any rate, resampled to the mixer's rate.
    static std::shared_ptr<AudioClip> Create(const std::string& name, const std::vector<float>& interleaved,
                                             int channels, int frequency);
    // A sound resource by name: "Sounds/PopupOpen" or just "PopupOpen" (looked
    // for under Sounds/), from Sounds/<name>.wav in the resources folder.
    // Loaded clips are shared while anyone holds them. Missing or unreadable:
    // nullptr and a warning "AudioClip: no sound named <name>".
    static std::shared_ptr<AudioClip> Load(const std::string& name);
    // Lets fields that name a clip be filled by the resource loader. Runs by
    // itself at start-up when the resource module is built; calling it again is harmless.
    static void RegisterAssetLoader();

    // Seconds.
    float length() const;
    // Samples per second of the stored data (the mixer's rate).
    int frequency() const { return Mixer::kSampleRate; }
    // The rate the source file was written at.
    int sourceFrequency() const { return originalRate; }
    int channels() const { return data->channels; }
    // Frames (samples per channel).
    int samples() const { return data->frames; }
    const std::shared_ptr<const AudioSamples>& sampleData() const { return data; }

private:
    AudioClip() = default;
    std::shared_ptr<const AudioSamples> data;
    int originalRate = Mixer::kSampleRate;
};

} // namespace engine
