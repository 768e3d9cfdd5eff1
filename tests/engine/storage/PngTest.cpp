/*
 * Exercises the engine's PNG encoder and decoder from both ends: pixels it encodes must decode to
 * the same bytes, and files written straight through libpng must decode to known RGBA values. For
 * the latter, Make turns a PngSpec into row pointers, Write feeds them to libpng, and Append
 * gathers the output in memory. The failure tests damage encoded bytes or pass images whose size
 * and pixels disagree, then check both the refusal and what reached the log of a TestWorld.
 */
#include "engine/storage/Png.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <filesystem>

#include "tests/support/TestWorld.h"

using engine::ImageRGBA;

namespace {

// Every channel follows a different formula, so swapped channels, rows or columns show up as wrong
// bytes. Values wrap at 256: x = 16 gives 272, stored as 16. Alpha drops by 3 per column, down to
// 66 at x = 63, so partly transparent pixels are covered too.
ImageRGBA Gradient(int w, int h) {
    ImageRGBA image{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.pixels.insert(image.pixels.end(),
                                {static_cast<std::uint8_t>(x * 17), static_cast<std::uint8_t>(y * 29),
                                 static_cast<std::uint8_t>((x + y) * 7),
                                 static_cast<std::uint8_t>(255 - x * 3)});
    return image;
}

// A PNG in any colour type, written with libpng directly so the decoder meets
// files it did not write itself.
struct PngSpec {
    int width, height, colorType, bitDepth;
    bool interlaced;
    // The size must be a multiple of height, because Make derives the row length by division.
    // Samples narrower than a byte fill it from the high bits down.
    std::vector<std::uint8_t> rows; // packed rows as the format stores them
    std::vector<png_color> palette = {};
    // Entry i is the alpha of palette entry i. The list may be shorter than the palette, and the
    // entries left over are opaque.
    std::vector<std::uint8_t> paletteAlpha = {};
    std::optional<png_color_16> transparentColor = {};
};

// libpng hands over the file in pieces, so each call adds to the end of the vector that Write
// registered as the io pointer.
void Append(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// Takes pointers to vectors owned by the caller because libpng reports errors with longjmp, which
// runs no destructors. Nothing in this frame may own memory through a C++ object.
bool Write(const PngSpec* spec, std::vector<png_bytep>* rows, std::vector<std::uint8_t>* out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // A libpng error in any call below lands here with a non-zero value. png and info are not
    // changed after setjmp, so they still hold good values for the cleanup.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, Append, nullptr);
    png_set_IHDR(png, info, spec->width, spec->height, spec->bitDepth, spec->colorType,
                 spec->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Palette and transparency have to be set before png_write_info, which writes the chunks that
    // come ahead of the image data.
    if (!spec->palette.empty())
        png_set_PLTE(png, info, spec->palette.data(), static_cast<int>(spec->palette.size()));
    if (!spec->paletteAlpha.empty())
        png_set_tRNS(png, info, spec->paletteAlpha.data(), static_cast<int>(spec->paletteAlpha.size()),
                     nullptr);
    if (spec->transparentColor) {
        png_color_16 c = *spec->transparentColor;
        png_set_tRNS(png, info, nullptr, 0, &c);
    }
    png_write_info(png, info);
    if (spec->interlaced) png_set_interlace_handling(png);
    // Rows are passed whole even for Adam7; libpng picks the pixels of each pass out of them.
    png_write_image(png, rows->data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

std::vector<std::uint8_t> Make(const PngSpec& spec) {
    std::vector<png_bytep> rows(spec.height);
    // For the 2x2 RGBA case this is 16 / 2 = 8 bytes a row. A height of zero is not allowed here.
    std::size_t stride = spec.rows.size() / spec.height;
    for (int y = 0; y < spec.height; ++y)
        rows[y] = const_cast<std::uint8_t*>(spec.rows.data()) + y * stride;
    std::vector<std::uint8_t> out;
    // EXPECT rather than ASSERT, since ASSERT can only be used in functions returning void.
    EXPECT_TRUE(Write(&spec, &rows, &out));
    return out;
}

std::vector<std::uint8_t> Encode(const ImageRGBA& image) {
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(engine::EncodePng(image, bytes));
    return bytes;
}

} // namespace

TEST(Png, RoundTripKeepsEveryPixel) {
    testing_support::TestWorld tw;
    // The first element names the pair type, which lets the others be plain braces.
    for (auto [w, h] : {std::pair{1, 1}, {13, 7}, {64, 3}}) {
        ImageRGBA image = Gradient(w, h);
        auto bytes = Encode(image);
        auto back = engine::DecodePng(bytes.data(), bytes.size());
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->width, w);
        EXPECT_EQ(back->height, h);
        EXPECT_EQ(back->pixels, image.pixels);
    }

    const std::string path = tw.dataPath() + "/brewling_icons/brewling_icon_0.png";
    std::filesystem::create_directories(tw.dataPath() + "/brewling_icons");
    ImageRGBA image = Gradient(9, 5);
    ASSERT_TRUE(engine::WritePng(path, image));
    auto back = engine::ReadPng(path);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->pixels, image.pixels);
    // The same TestWorld spans the whole test, so this covers the in-memory round trips as well as
    // the file.
    EXPECT_EQ(tw.log.Count(engine::LogLevel::Error), 0) << tw.log.Dump();
}

TEST(Png, DecodesEveryColourTypeToRgba) {
    struct Case {
        const char* name;
        PngSpec spec;
        std::vector<std::uint8_t> expected; // RGBA of the pixels, left to right
    };
    // In "grey 1-bit" the top bits 1, 0, 1 give white, black, white and the other five are
    // padding. "rgb 16-bit" expects the high byte of each sample, 0x1234 becoming 0x12. In the
    // palette case 0x10 holds index 1, then index 0: the first pixel is opaque because only entry
    // 0 has an alpha, 128.
    const Case cases[] = {
        {"grey 8", {2, 1, PNG_COLOR_TYPE_GRAY, 8, false, {0, 200}}, {0, 0, 0, 255, 200, 200, 200, 255}},
        {"grey 1-bit",
         {3, 1, PNG_COLOR_TYPE_GRAY, 1, false, {0b10100000}},
         {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}},
        {"grey alpha", {1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {90, 10}}, {90, 90, 90, 10}},
        {"rgb", {1, 1, PNG_COLOR_TYPE_RGB, 8, false, {1, 2, 3}}, {1, 2, 3, 255}},
        {"rgb 16-bit",
         {1, 1, PNG_COLOR_TYPE_RGB, 16, false, {0x12, 0x34, 0xAB, 0xCD, 0xFF, 0xFF}},
         {0x12, 0xAB, 0xFF, 255}},
        {"rgb with transparent colour",
         {2, 1, PNG_COLOR_TYPE_RGB, 8, false, {5, 6, 7, 9, 9, 9}, {}, {}, png_color_16{0, 5, 6, 7, 0}},
         {5, 6, 7, 0, 9, 9, 9, 255}},
        {"palette 4-bit with alpha",
         {2, 1, PNG_COLOR_TYPE_PALETTE, 4, false, {0x10}, {{10, 20, 30}, {40, 50, 60}}, {128}},
         {40, 50, 60, 255, 10, 20, 30, 128}},
        {"rgba interlaced",
         {2, 2, PNG_COLOR_TYPE_RGBA, 8, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
    };
    testing_support::TestWorld tw;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = Make(c.spec);
        auto image = engine::DecodePng(bytes.data(), bytes.size());
        ASSERT_TRUE(image.has_value()) << tw.log.Dump();
        EXPECT_EQ(image->width, c.spec.width);
        EXPECT_EQ(image->height, c.spec.height);
        EXPECT_EQ(image->pixels, c.expected);
    }
}

TEST(Png, CorruptInputGivesNothingAndALogLine) {
    const auto good = Encode(Gradient(16, 16));
    auto flipped = good;
    flipped[good.size() / 2] ^= 0x55; // inside the image data: CRC or inflate fails
    auto truncated = std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 2);
    auto signatureOnly = std::vector<std::uint8_t>(good.begin(), good.begin() + 8);

    // A valid header claiming an enormous image must be refused before any allocation.
    auto huge = good;
    // The width is stored big-endian at bytes 16 to 19, after the 8-byte signature and the chunk's
    // length and type.
    huge[16] = 0x00, huge[17] = 0x10, huge[18] = 0x00, huge[19] = 0x00; // width 1048576
    // The checksum covers the 4 type bytes and 13 header bytes, 12 to 28. It is redone so that the
    // size, not a bad CRC, is what the decoder objects to.
    std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, huge.data() + 12, 17));
    huge[29] = crc >> 24, huge[30] = crc >> 16, huge[31] = crc >> 8, huge[32] = crc;

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {{"empty", {}},
                          {"not a png", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}},
                          {"signature only", signatureOnly},
                          {"truncated", truncated},
                          {"flipped byte", flipped},
                          {"huge dimensions", huge}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, so the count of one error belongs to that case alone.
        testing_support::TestWorld tw;
        EXPECT_FALSE(engine::DecodePng(c.bytes.data(), c.bytes.size()).has_value());
        EXPECT_EQ(tw.log.Count(engine::LogLevel::Error), 1) << tw.log.Dump();
    }
    testing_support::TestWorld tw;
    // The length claims 100 bytes, so the null pointer itself has to be noticed.
    EXPECT_FALSE(engine::DecodePng(nullptr, 100).has_value());
    EXPECT_FALSE(engine::ReadPng(tw.dataPath() + "/missing.png").has_value());
    EXPECT_TRUE(tw.log.Contains("missing.png"));
}

TEST(Png, MalformedImagesAreNotEncoded) {
    testing_support::TestWorld tw;
    // A zero width, a 2x2 image one byte short of its 16, and a negative width.
    const ImageRGBA cases[] = {{0, 4, {}}, {2, 2, std::vector<std::uint8_t>(15)}, {-1, 1, {}}};
    for (const auto& image : cases) {
        // Filled beforehand to show that a refused image clears the output instead of leaving old
        // bytes in it.
        std::vector<std::uint8_t> out{1, 2, 3};
        EXPECT_FALSE(engine::EncodePng(image, out));
        EXPECT_TRUE(out.empty());
    }
    // One error per image in the loop; counted before WritePng is given a bad image too.
    EXPECT_EQ(tw.log.Count(engine::LogLevel::Error), 3);
    EXPECT_FALSE(engine::WritePng(tw.dataPath() + "/bad.png", cases[0]));
    EXPECT_FALSE(std::filesystem::exists(tw.dataPath() + "/bad.png"));
}
