/*
 * Builds WAV files in memory byte by byte and uses them to check the decoder, the 16-bit encoder
 * and the loading of clips. The builders stack up: little-endian numbers and four-letter tags make
 * chunks, Riff wraps chunks into a file, and Wav is the usual pair of format and data. They accept
 * wrong values, which is how the damaged files are made. Valid files mostly go straight to
 * DecodeWav, while refused ones go through AudioClip::LoadWav, which turns the reason into a log
 * line.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Wav.h"
#include "tests/support/TestWorld.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low byte first, so 22050 (0x5622) becomes 22 56. Bits above the sixteenth are
// dropped.
void Put16(Bytes& b, std::uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
// Copies exactly four characters and no terminator, so a shorter name needs its padding written
// out, as in "fmt " with the space.
void Tag(Bytes& b, const char* t) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(t[i]));
}

// The tests fill this by position, so the order of the fields matters. Left alone, it describes
// 16-bit mono.
struct Fmt {
    // 1 stands for integer samples and 3 for floating point.
    std::uint16_t format = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 22050;
    std::uint16_t bits = 16;
    bool extensible = false;
    // A negative value means the block size is worked out from channels and bits; zero or more is
    // written as it is, to make a header that contradicts itself.
    int blockAlignOverride = -1;
};

Bytes FmtChunk(const Fmt& f) {
    Bytes c;
    Tag(c, "fmt ");
    // Counts the bytes after the size field: 16 for the plain fields, and 24 more for the
    // extension with its own two-byte length.
    Put32(c, f.extensible ? 40 : 16);
    // 0xFFFE says that the real format code is in the extension, where it is written below.
    Put16(c, f.extensible ? 0xFFFE : f.format);
    Put16(c, f.channels);
    Put32(c, f.rate);
    // Bytes per frame, for example 2 * 16 / 8 = 4. The division rounds down, so 12-bit mono gives
    // 1 and 4-bit mono gives 0.
    std::uint16_t align = f.blockAlignOverride >= 0 ? f.blockAlignOverride : f.channels * f.bits / 8;
    Put32(c, f.rate * align);
    Put16(c, align);
    Put16(c, f.bits);
    if (f.extensible) {
        Put16(c, 22);       // extension size
        Put16(c, f.bits);   // valid bits
        Put32(c, 0);        // channel mask
        Put16(c, f.format); // sub-format GUID starts with the format code
        // Fills up the 16-byte GUID. The extensible cases decode only as long as the decoder asks
        // for no particular values here.
        for (int i = 0; i < 14; ++i)
            c.push_back(0);
    }
    return c;
}

// The default size is a marker for "use the real length"; another value lets the header claim more
// than the payload holds.
Bytes DataChunk(const Bytes& payload, std::uint32_t declaredSize = 0xFFFFFFFF) {
    Bytes c;
    Tag(c, "data");
    Put32(c, declaredSize == 0xFFFFFFFF ? static_cast<std::uint32_t>(payload.size()) : declaredSize);
    c.insert(c.end(), payload.begin(), payload.end());
    // Chunks start on even offsets, so an odd payload gets a pad byte, which the declared size
    // does not count.
    if (payload.size() & 1) c.push_back(0);
    return c;
}

Bytes Riff(const std::vector<Bytes>& chunks) {
    Bytes body;
    for (auto& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    Bytes b;
    Tag(b, "RIFF");
    // The extra 4 is the WAVE tag; the RIFF tag and this size field are not counted.
    Put32(b, static_cast<std::uint32_t>(body.size() + 4));
    Tag(b, "WAVE");
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

Bytes Wav(const Fmt& f, const Bytes& payload) {
    return Riff({FmtChunk(f), DataChunk(payload)});
}

Bytes Floats(const std::vector<float>& v) {
    Bytes b;
    for (float x : v) {
        std::uint32_t u;
        // Copies the bit pattern unchanged, so that Put32 can fix the byte order whatever the host
        // uses.
        std::memcpy(&u, &x, 4);
        Put32(b, u);
    }
    return b;
}

Bytes Doubles(const std::vector<double>& v) {
    Bytes b;
    for (double x : v) {
        std::uint64_t u;
        std::memcpy(&u, &x, 8);
        // Low half first, so that all eight bytes come out in little-endian order.
        Put32(b, static_cast<std::uint32_t>(u));
        Put32(b, static_cast<std::uint32_t>(u >> 32));
    }
    return b;
}

struct FormatCase {
    const char* name;
    Fmt fmt;
    Bytes payload;
    std::vector<float> expected; // interleaved
};

TEST(Wav, DecodesEachSampleFormat) {
    // Integer samples are divided by half their range. 8-bit ones are unsigned around 128, so 64
    // gives (64 - 128) / 128 = -0.5. The wider ones are signed with the low byte first: 00 40 is
    // 16384 / 32768 = 0.5, and 00 00 C0 is -4194304 / 8388608 = -0.5.
    const FormatCase cases[] = {
        {"8-bit unsigned mono", {1, 1, 8000, 8}, {0, 128, 255, 64}, {-1.0f, 0.0f, 127 / 128.0f, -0.5f}},
        {"16-bit stereo",
         {1, 2, 44100, 16},
         {0x00, 0x80, 0x00, 0x40, 0xFF, 0x7F, 0x00, 0x00},
         {-1.0f, 0.5f, 32767 / 32768.0f, 0.0f}},
        {"24-bit mono", {1, 1, 48000, 24}, {0x00, 0x00, 0xC0, 0x00, 0x00, 0x20}, {-0.5f, 0.25f}},
        {"32-bit integer mono",
         {1, 1, 48000, 32},
         {0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x80},
         {0.5f, -1.0f}},
        {"32-bit float mono", {3, 1, 22050, 32}, Floats({0.25f, -0.75f, 1.0f}), {0.25f, -0.75f, 1.0f}},
        {"32-bit float stereo, extensible",
         {3, 2, 32000, 32, true},
         Floats({0.1f, -0.2f, 0.3f, -0.4f}),
         {0.1f, -0.2f, 0.3f, -0.4f}},
        {"16-bit extensible", {1, 1, 11025, 16, true}, {0x00, 0xC0}, {-0.5f}},
        {"64-bit float mono", {3, 1, 22050, 64}, Doubles({0.125, -0.5}), {0.125f, -0.5f}},
        // Out-of-range and non-finite floats must not reach the mixer as they are.
        {"float clamped, non-finite zeroed",
         {3, 1, 22050, 32},
         Floats({2.0f, NAN, -INFINITY, -1.5f}),
         {1.0f, 0.0f, 0.0f, -1.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = Wav(c.fmt, c.payload);
        std::string error;
        auto wav = engine::DecodeWav(file.data(), file.size(), &error);
        ASSERT_TRUE(wav) << error;
        EXPECT_EQ(wav->channels, c.fmt.channels);
        EXPECT_EQ(wav->sampleRate, static_cast<int>(c.fmt.rate));
        // Stops on a wrong count, as the loop below indexes the decoded samples by the expected
        // length.
        ASSERT_EQ(wav->samples.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(wav->samples[i], c.expected[i], 1e-6) << i;
    }
}

TEST(Wav, SkipsUnknownChunksWithPaddingAndAcceptsDataBeforeFormat) {
    Bytes list;
    Tag(list, "LIST");
    Put32(list, 3); // odd size: one pad byte follows
    for (std::uint8_t c : {'a', 'b', 'c', '\0'})
        list.push_back(c);
    // The data comes before its format is known, so the decoder has to find both before
    // converting. Skipping only the 3 declared bytes of the first chunk would land on its pad byte
    // and misread the tag that follows.
    Bytes file = Riff({list, DataChunk({0x00, 0x40}), FmtChunk({1, 1, 22050, 16})});
    auto wav = engine::DecodeWav(file.data(), file.size());
    ASSERT_TRUE(wav);
    ASSERT_EQ(wav->samples.size(), 1u);
    EXPECT_FLOAT_EQ(wav->samples[0], 0.5f);
}

TEST(Wav, DropsATrailingPartialFrame) {
    Bytes file = Wav({1, 2, 22050, 16}, {0, 0, 0, 0, 0x00, 0x40}); // one frame and half of another
    auto wav = engine::DecodeWav(file.data(), file.size());
    ASSERT_TRUE(wav);
    // A stereo 16-bit frame takes 4 bytes, so 6 bytes hold one whole frame, and the odd left
    // sample is left out.
    EXPECT_EQ(wav->frames(), 1);
}

TEST(Wav, EncodedSixteenBitRoundTrips) {
    std::vector<float> in = {0.0f, 0.5f, -0.5f, 0.999f, -1.0f, 0.1234f};
    // The counts are 3 frames of 2 channels, which makes the six values above.
    Bytes file = engine::EncodeWav16(in.data(), 3, 2, 22050);
    auto wav = engine::DecodeWav(file.data(), file.size());
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->channels, 2);
    EXPECT_EQ(wav->sampleRate, 22050);
    ASSERT_EQ(wav->samples.size(), in.size());
    // The tolerance is two 16-bit steps, which leaves room for rounding on the way out and back.
    for (std::size_t i = 0; i < in.size(); ++i)
        EXPECT_NEAR(wav->samples[i], in[i], 2.0 / 32767);
}

TEST(Wav, CorruptFilesAreRefusedWithALogLine) {
    testing_support::LogCapture log;
    Bytes good = Wav({1, 1, 22050, 16}, {0, 0, 0, 0});
    Bytes notRiff = good;
    std::memcpy(notRiff.data(), "RIFX", 4);
    Bytes notWave = good;
    std::memcpy(notWave.data() + 8, "AVI ", 4);
    // The payload has an even length, so the byte cut off is sound data and not padding.
    Bytes truncated(good.begin(), good.end() - 1); // data chunk claims more than is there
    Bytes oversized = Riff({FmtChunk({1, 1, 22050, 16}), DataChunk({0, 0}, 4000)});
    struct Case {
        const char* name;
        Bytes file;
        const char* reason;
    };
    // The reason is part of the expected message, so the order of the decoder's checks shows: the
    // compressed case also has 4 bits per sample, yet the encoding must be what is named.
    const Case cases[] = {
        {"empty", {}, "too short"},
        {"not RIFF", notRiff, "not a RIFF WAVE"},
        {"not WAVE", notWave, "not a RIFF WAVE"},
        {"truncated", truncated, "past the end"},
        {"data size beyond the file", oversized, "past the end"},
        {"no format", Riff({DataChunk({0, 0})}), "no format chunk"},
        {"no data", Riff({FmtChunk({1, 1, 22050, 16})}), "no data chunk"},
        {"three channels", Wav({1, 3, 22050, 16}, {0, 0, 0, 0, 0, 0}), "mono and stereo"},
        {"12-bit", Wav({1, 1, 22050, 12}, {0, 0}), "bits per sample"},
        {"16-bit float", Wav({3, 1, 22050, 16}, {0, 0}), "bits per sample"},
        {"compressed", Wav({2, 1, 22050, 4}, {0, 0}), "encoding"},
        {"rate zero", Wav({1, 1, 0, 16}, {0, 0}), "rate"},
        {"block size wrong", Wav({1, 2, 22050, 16, false, 2}, {0, 0, 0, 0}), "block size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        EXPECT_EQ(engine::AudioClip::LoadWav(c.file, "Broken"), nullptr);
        ASSERT_EQ(log.lines().size(), 1u) << log.Dump();
        EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Error);
        EXPECT_NE(log.lines()[0].text.find("AudioClip: cannot read WAV \"Broken\""), std::string::npos)
            << log.Dump();
        EXPECT_NE(log.lines()[0].text.find(c.reason), std::string::npos) << log.Dump();
    }
}

TEST(AudioClipLoad, ResamplesToTheMixerRateKeepingLengthAndShape) {
    // A linear ramp stays a linear ramp under linear resampling, so every output
    // sample can be checked against the ramp at its own time.
    const int rate = 22050, frames = 2205; // 0.1 s
    std::vector<float> ramp(frames);
    for (int i = 0; i < frames; ++i)
        ramp[i] = -0.5f + static_cast<float>(i) / frames;
    auto clip = engine::AudioClip::LoadWav(engine::EncodeWav16(ramp.data(), frames, 1, rate), "Ramp");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "Ramp");
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->frequency(), engine::Mixer::kSampleRate);
    EXPECT_EQ(clip->sourceFrequency(), rate);
    // 2205 * 48000 / 22050 = 4800, so the clip still lasts 0.1 s.
    EXPECT_EQ(clip->samples(), 4800);
    EXPECT_NEAR(clip->length(), 0.1f, 1e-6);
    const auto& out = clip->sampleData()->data;
    // The last outputs are left out: from i = 4798 the source position lies past 2204, the final
    // input sample, and there is no next one to blend with.
    for (int i = 0; i < clip->samples() - 3; ++i) {
        // For example, output 480 falls at source position 220.5 and should read -0.5 + 220.5 /
        // 2205 = -0.4.
        double srcPos = static_cast<double>(i) * rate / engine::Mixer::kSampleRate;
        ASSERT_NEAR(out[i], -0.5 + srcPos / frames, 1.5 / 32767) << i;
    }
}

TEST(AudioClipLoad, StereoStaysStereoAndCreateRefusesBadShapes) {
    testing_support::LogCapture log;
    auto clip =
        engine::AudioClip::Create("Pair", {0.25f, -0.5f, 0.25f, -0.5f}, 2, engine::Mixer::kSampleRate);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels(), 2);
    // Counts samples per channel, so four interleaved values make two.
    EXPECT_EQ(clip->samples(), 2);
    EXPECT_EQ(clip->sampleData()->data, (std::vector<float>{0.25f, -0.5f, 0.25f, -0.5f}));

    EXPECT_EQ(engine::AudioClip::Create("Six", {0, 0, 0, 0, 0, 0}, 6, 48000), nullptr);
    EXPECT_EQ(engine::AudioClip::Create("NoRate", {0}, 1, 0), nullptr);
    // One error for each refused call; the valid stereo clip adds none.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2);
}

} // namespace
