/*
 * Turns WAV bytes or interleaved samples into clips already converted to the mixer's rate. Load
 * finds the resource and passes its bytes to LoadWav, which decodes them and hands the samples to
 * Create for checking, trimming and resampling. A failure at any of these stages is logged and
 * returned as nullptr. Load also remembers clips by name through weak pointers, so the cache does
 * not keep a clip alive.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "engine/audio/Wav.h"
#include "engine/core/Log.h"
#include "engine/serial/Assets.h"
#include "engine/serial/Resources.h"

namespace engine {
namespace {

// Linear interpolation is plenty for the short effects this game plays, and it
// keeps loading instant.
std::vector<float> Resample(const std::vector<float>& in, int channels, int fromRate, int toRate) {
    // Leaving early on empty input also keeps inFrames - 1 from becoming a negative index below.
    // Other input must hold whole frames.
    if (fromRate == toRate || in.empty()) return in;
    const std::int64_t inFrames = static_cast<std::int64_t>(in.size() / channels);
    // Half of fromRate is added to round to nearest: 100 frames from 44100 to 48000 Hz come to
    // 108.84, giving 109 instead of 108. The minimum of 1 keeps a very short sound from vanishing.
    const std::int64_t outFrames = std::max<std::int64_t>(1, (inFrames * toRate + fromRate / 2) / fromRate);
    std::vector<float> out(static_cast<std::size_t>(outFrames * channels));
    // Source frames per output frame: 22050 to 44100 Hz gives 0.5, so output frame 3 reads at 1.5,
    // midway between source frames 1 and 2.
    const double step = static_cast<double>(fromRate) / toRate;
    for (std::int64_t i = 0; i < outFrames; ++i) {
        double pos = i * step;
        std::int64_t i0 = std::min<std::int64_t>(static_cast<std::int64_t>(pos), inFrames - 1);
        // Past the last source frame both indices stay on it, so the tail holds that value instead
        // of reading beyond the buffer.
        std::int64_t i1 = std::min<std::int64_t>(i0 + 1, inFrames - 1);
        float t = static_cast<float>(pos - static_cast<double>(i0));
        for (int c = 0; c < channels; ++c) {
            float a = in[i0 * channels + c], b = in[i1 * channels + c];
            out[i * channels + c] = a + (b - a) * t;
        }
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> ReadResourceBytes(const std::string& path) {
    return Resources::LoadBytes(path, {".wav"});
}

std::map<std::string, std::weak_ptr<AudioClip>>& ClipCache() {
    static std::map<std::string, std::weak_ptr<AudioClip>> cache;
    return cache;
}

} // namespace

AudioClip::~AudioClip() = default;

void AudioClip::RegisterAssetLoader() {
    Assets::RegisterLoader<AudioClip>([](const std::string& name) { return Load(name); });
}

std::shared_ptr<AudioClip> AudioClip::Create(const std::string& name, const std::vector<float>& interleaved,
                                             int channels, int frequency) {
    // Must come before the divisions by channels and frequency further on.
    if (channels < 1 || channels > 2 || frequency <= 0) {
        Log::Error("AudioClip: cannot create \"" + name +
                   "\": needs one or two channels and a positive rate");
        return nullptr;
    }
    auto samples = std::make_shared<AudioSamples>();
    samples->channels = channels;
    // Drops an incomplete last frame: five stereo samples keep four.
    std::vector<float> whole(interleaved.begin(),
                             interleaved.begin() +
                                 static_cast<std::ptrdiff_t>(interleaved.size() / channels * channels));
    samples->data = Resample(whole, channels, frequency, Mixer::kSampleRate);
    samples->frames = static_cast<int>(samples->data.size() / channels);
    // The constructor is private, so make_shared cannot be used here.
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->SetName(name);
    clip->data = std::move(samples);
    clip->originalRate = frequency;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::uint8_t* bytes, std::size_t size,
                                              const std::string& name) {
    std::string why;
    auto wav = DecodeWav(bytes, size, &why);
    if (!wav) {
        Log::Error("AudioClip: cannot read WAV \"" + name + "\": " + why);
        return nullptr;
    }
    return Create(name, wav->samples, wav->channels, wav->sampleRate);
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::vector<std::uint8_t>& bytes,
                                              const std::string& name) {
    return LoadWav(bytes.data(), bytes.size(), name);
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& name) {
    auto& cache = ClipCache();
    // An expired entry falls through to a fresh load, which overwrites it.
    if (auto it = cache.find(name); it != cache.end())
        if (auto clip = it->second.lock()) return clip;

    // rfind from position 0 matches at the very start of the name or not at all.
    std::string path = name.rfind("Sounds/", 0) == 0 ? name : "Sounds/" + name;
    auto bytes = ReadResourceBytes(path);
    if (!bytes) {
        Log::Warning("AudioClip: no sound named " + name);
        return nullptr;
    }
    std::string shortName = path.substr(path.rfind('/') + 1);
    auto clip = LoadWav(*bytes, shortName);
    // Stored under the name as requested, prefix or not. Failures are not stored, so a later call
    // tries again.
    if (clip) cache[name] = clip;
    return clip;
}

float AudioClip::length() const {
    return static_cast<float>(data->frames) / Mixer::kSampleRate;
}

} // namespace engine
