/*
 * Turns RIFF WAVE bytes into interleaved floats, and floats back into 16-bit PCM bytes. Decoding
 * first walks the whole chunk list, noting only the format fields and where the sample data lies,
 * so the two chunks may come in either order. It then checks those fields together and converts
 * samples only once they have passed. Numbers are assembled and written byte by byte, lowest
 * first, so neither direction depends on the host's byte order or on alignment.
 */
#include "engine/audio/Wav.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
constexpr int kMaxRate = 768000;

std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint64_t U64(const std::uint8_t* p) {
    return static_cast<std::uint64_t>(U32(p)) | (static_cast<std::uint64_t>(U32(p + 4)) << 32);
}

// Lets a failed check report and return in one statement: nullopt becomes the caller's empty
// result, and the reason is dropped when no error string was given.
std::nullopt_t Fail(std::string* error, const char* why) {
    if (error) *error = why;
    return std::nullopt;
}

// A float sample that is not finite would poison every mix it reaches.
float Finite(double v) {
    // The finite test has to come first, because clamp would pass a NaN through. A finite 1.5 is
    // cut to 1.0, while an infinity becomes silence.
    return std::isfinite(v) ? static_cast<float>(std::clamp(v, -1.0, 1.0)) : 0.0f;
}

// Expects a format and bit depth that DecodeWav has accepted, since the last return of each branch
// takes 64-bit float or 32-bit integer for granted. Integers are divided by the size of their
// lowest value: at 16 bits, -32768 gives exactly -1 and 32767 about 0.99997.
float ReadSample(const std::uint8_t* p, std::uint16_t format, int bits) {
    if (format == kFormatFloat) {
        if (bits == 32) return Finite(std::bit_cast<float>(U32(p)));
        return Finite(std::bit_cast<double>(U64(p)));
    }
    switch (bits) {
    case 8:
        return (static_cast<int>(p[0]) - 128) / 128.0f; // 8-bit WAV is unsigned
    case 16:
        return static_cast<std::int16_t>(U16(p)) / 32768.0f;
    case 24: {
        std::int32_t v = static_cast<std::int32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
        // Extends the sign from bit 23: bytes FF FF FF assemble to 16777215, and taking off
        // 16777216 leaves -1.
        if (v & 0x800000) v -= 0x1000000;
        return static_cast<float>(v / 8388608.0);
    }
    default:
        return static_cast<float>(static_cast<std::int32_t>(U32(p)) / 2147483648.0);
    }
}

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<std::uint16_t>(v >> 16));
}
void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(tag[i]));
}

} // namespace

std::optional<WavData> DecodeWav(const std::uint8_t* data, std::size_t size, std::string* error) {
    if (!data || size < 12) return Fail(error, "too short for a WAV header");
    if (std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return Fail(error, "not a RIFF WAVE file");

    bool haveFormat = false;
    std::uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
    std::uint32_t rate = 0;
    const std::uint8_t* samples = nullptr;
    std::size_t sampleBytes = 0;

    std::size_t pos = 12;
    // Fewer than 8 bytes cannot hold a tag and a length, so a short tail is ignored rather than
    // rejected. When a chunk type repeats, the last one read wins.
    while (pos + 8 <= size) {
        const std::uint8_t* chunk = data + pos;
        std::uint32_t chunkSize = U32(chunk + 4);
        std::size_t body = pos + 8;
        // Compared by subtraction so that a huge chunkSize cannot wrap a sum around. The loop
        // condition keeps body within size, so the difference never goes below zero.
        if (chunkSize > size - body) return Fail(error, "a chunk runs past the end of the file");
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (chunkSize < 16) return Fail(error, "format chunk too short");
            const std::uint8_t* f = data + body;
            format = U16(f);
            channels = U16(f + 2);
            rate = U32(f + 4);
            blockAlign = U16(f + 12);
            bits = U16(f + 14);
            if (format == kFormatExtensible) {
                if (chunkSize < 40) return Fail(error, "extensible format chunk too short");
                format = U16(f + 24); // first two bytes of the sub-format GUID
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            samples = data + body;
            sampleBytes = chunkSize;
        }
        // Chunks are padded to an even length; a missing pad byte at the very end is tolerated.
        pos = body + chunkSize + (chunkSize & 1u);
    }

    if (!haveFormat) return Fail(error, "no format chunk");
    // An empty data chunk still sets the pointer, so it passes here and decodes to zero frames.
    if (!samples) return Fail(error, "no data chunk");
    if (format != kFormatPcm && format != kFormatFloat)
        return Fail(error, "unsupported sample encoding (only PCM and float)");
    if (channels != 1 && channels != 2) return Fail(error, "only mono and stereo are supported");
    if (rate == 0 || rate > kMaxRate) return Fail(error, "sample rate out of range");
    bool bitsOk = format == kFormatPcm ? (bits == 8 || bits == 16 || bits == 24 || bits == 32)
                                       : (bits == 32 || bits == 64);
    if (!bitsOk) return Fail(error, "unsupported bits per sample");
    // Channels and bits are already known to be valid, so the product is at least 1 and this test
    // also rules out a zero blockAlign before the division below. Stereo at 16 bits needs 2 * 2 =
    // 4.
    if (blockAlign != channels * (bits / 8)) return Fail(error, "block size does not match the format");

    WavData out;
    out.channels = channels;
    out.sampleRate = static_cast<int>(rate);
    std::size_t frames = sampleBytes / blockAlign; // a trailing partial frame is dropped
    out.samples.resize(frames * channels);
    const int step = bits / 8;
    for (std::size_t i = 0; i < frames * channels; ++i)
        out.samples[i] = ReadSample(samples + i * step, format, bits);
    return out;
}

// Writes a 44-byte header and then the samples; the pointer must cover frames * channels
// interleaved values.
std::vector<std::uint8_t> EncodeWav16(const float* samples, std::size_t frames, int channels,
                                      int sampleRate) {
    std::vector<std::uint8_t> out;
    std::uint32_t dataBytes = static_cast<std::uint32_t>(frames * channels * 2);
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF length leaves out its own tag and length field, so the header counts for 44 - 8 =
    // 36. One stereo frame adds 4 bytes, giving 40.
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, kFormatPcm);
    Put16(out, static_cast<std::uint16_t>(channels));
    Put32(out, static_cast<std::uint32_t>(sampleRate));
    // Bytes per second, followed by bytes per frame: stereo at 48000 gives 192000 and 4.
    Put32(out, static_cast<std::uint32_t>(sampleRate * channels * 2));
    Put16(out, static_cast<std::uint16_t>(channels * 2));
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (std::size_t i = 0; i < frames * channels; ++i) {
        float s = std::isfinite(samples[i]) ? std::clamp(samples[i], -1.0f, 1.0f) : 0.0f;
        // Scaling by 32767 keeps +1 within 16 bits, where 32768 would not fit. Reading divides by
        // 32768, so a 1.0 written here comes back as about 0.99997.
        auto v = static_cast<std::int16_t>(std::lround(s * 32767.0f));
        Put16(out, static_cast<std::uint16_t>(v));
    }
    if (dataBytes & 1u) out.push_back(0);
    return out;
}

} // namespace engine
