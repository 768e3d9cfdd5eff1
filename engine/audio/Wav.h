#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// Decoded sample data, interleaved, as floats in [-1, 1].
struct WavData {
    int channels = 0;
    int sampleRate = 0;
    std::vector<float> samples;
    int frames() const { return channels > 0 ? static_cast<int>(samples.size() / channels) : 0; }
};

// Reads a RIFF WAVE file: integer PCM of 8, 16, 24 or 32 bits, or IEEE float of
// 32 or 64 bits (plain or extensible format tag), one or two channels, any rate.
// Anything malformed gives nothing, with the reason in *error when asked.
std::optional<WavData> DecodeWav(const std::uint8_t* data, std::size_t size, std::string* error = nullptr);

// Writes 16-bit PCM; samples outside [-1, 1] are clipped.
std::vector<std::uint8_t> EncodeWav16(const float* samples, std::size_t frames, int channels, int sampleRate);

} // namespace engine
