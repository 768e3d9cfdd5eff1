/*
 * Turns PNG bytes into 8-bit RGBA images and back with libpng, entirely in memory, with file
 * reading and writing layered on top. The public functions check their input and own every buffer;
 * DecodeInto and EncodeInto only borrow pointers to those and own the libpng structs. A libpng
 * error jumps back into whichever of these two is running, which frees its structs and returns
 * false, leaving the text in ErrorState for the caller to report.
 */
#include "engine/storage/Png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/storage/DataFiles.h"

namespace engine {

namespace {

// Larger than any texture the game makes; it bounds what a corrupt header
// can make us allocate.
constexpr png_uint_32 kMaxSide = 16384;

// A fixed array needs no destructor, so a jump may pass over it. The initial text is what gets
// reported when a libpng struct cannot be created and OnError never ran.
struct ErrorState {
    char message[256] = "unknown error";
};

// Borrows the caller's bytes. pos never exceeds size, so size - pos cannot wrap around.
struct MemoryReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

// libpng reports errors by calling this, which must not return. Only plain C
// data lives in the frames it jumps over.
void OnError(png_structp png, png_const_charp message) {
    auto* state = static_cast<ErrorState*>(png_get_error_ptr(png));
    if (state) std::snprintf(state->message, sizeof state->message, "%s", message ? message : "error");
    // The 1 becomes the result of setjmp, which selects the cleanup branch there.
    png_longjmp(png, 1);
}

// Warnings (odd colour profiles and the like) do not stop a decode and are
// not worth a log line each.
void OnWarning(png_structp, png_const_charp) {}

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // Compares with what is left instead of adding to pos, which could overflow. With size 100 and
    // pos 90, a request for 20 exceeds the 10 left and jumps away before anything is copied.
    if (count > reader->size - reader->pos) png_error(png, "truncated data");
    std::memcpy(out, reader->data + reader->pos, count);
    reader->pos += count;
}

void WriteToMemory(png_structp png, png_bytep data, png_size_t count) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

// The output is a vector, so there is nothing to flush. It is passed explicitly because libpng
// replaces a null flush callback with its own, which expects a FILE.
void FlushNothing(png_structp) {}

// The setjmp frame holds no objects with destructors; the image and the row
// table belong to the caller, so a jump back here skips no destructor.
bool DecodeInto(MemoryReader* reader, ImageRGBA* image, std::vector<png_bytep>* rows, ErrorState* error) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, error, OnError, OnWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Returns 0 when first reached; an error in a later libpng call returns here with 1. png and
    // info are not changed after this point, so their values are still valid for the cleanup.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, reader, ReadFromMemory);
    // Must precede png_read_info, so that an oversized header fails there, before the pixels are
    // allocated.
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_read_info(png, info);

    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    int colorType = png_get_color_type(png, info);
    int bitDepth = png_get_bit_depth(png, info);

    // Everything becomes 8-bit RGBA: palettes and low-depth grey expand,
    // transparency chunks become alpha, 16-bit drops to 8, grey turns to RGB
    // and a missing alpha channel is filled opaque.
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    // colorType and bitDepth keep describing the file, since these calls only register
    // conversions. A 4-bit grey image without tRNS is expanded to 8 bits, tripled to RGB and given
    // a filler: 4 bytes per pixel.
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (hasTrns) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // A tRNS chunk already supplies the fourth channel, so only images with neither source of
    // alpha get the filler.
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !hasTrns) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // The returned pass count is not needed: png_read_image runs all the passes itself.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    // The rows below are spaced width * 4 bytes apart, so a longer row would run into the next one
    // or past the end of the buffer. A width of 3 must give 12.
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4)
        png_error(png, "unexpected row layout");

    image->width = static_cast<int>(width);
    image->height = static_cast<int>(height);
    image->pixels.resize(static_cast<std::size_t>(width) * height * 4);
    rows->resize(height);
    // Row pointers are taken only after the final resize, which may move the pixel buffer.
    for (png_uint_32 y = 0; y < height; ++y)
        (*rows)[y] = image->pixels.data() + static_cast<std::size_t>(y) * width * 4;
    png_read_image(png, rows->data());
    // Reads the chunks after the pixels; an error here still fails the decode although the image
    // is filled.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Relies on EncodePng having checked the dimensions and pixel count, and on one row pointer for
// each line of the image.
bool EncodeInto(const ImageRGBA* image, std::vector<png_bytep>* rows, std::vector<std::uint8_t>* out,
                ErrorState* error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, error, OnError, OnWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, WriteToMemory, FlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image->width), static_cast<png_uint_32>(image->height),
                 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows->data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

// On failure out is left empty, never holding part of a PNG.
bool EncodePng(const ImageRGBA& image, std::vector<std::uint8_t>& out) {
    out.clear();
    // The pixel count must match exactly, since the row pointers are computed from the dimensions
    // alone: 2x3 needs 24 bytes.
    if (image.width <= 0 || image.height <= 0 || static_cast<png_uint_32>(image.width) > kMaxSide ||
        static_cast<png_uint_32>(image.height) > kMaxSide ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        Log::Error("PNG encode: image of " + std::to_string(image.width) + "x" +
                   std::to_string(image.height) + " with " + std::to_string(image.pixels.size()) +
                   " bytes of pixels is malformed");
        return false;
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
    // libpng takes non-const rows but only reads them when writing.
    auto* base = const_cast<std::uint8_t*>(image.pixels.data());
    for (int y = 0; y < image.height; ++y)
        rows[static_cast<std::size_t>(y)] = base + static_cast<std::size_t>(y) * stride;
    ErrorState error;
    if (!EncodeInto(&image, &rows, &out, &error)) {
        out.clear();
        Log::Error(std::string("PNG encode failed: ") + error.message);
        return false;
    }
    return true;
}

std::optional<ImageRGBA> DecodePng(const std::uint8_t* data, std::size_t size) {
    std::string error;
    std::optional<ImageRGBA> image = DecodePng(data, size, error);
    if (!image) Log::Error(error);
    return image;
}

// Leaves logging to the caller, and writes errorOut only on failure.
std::optional<ImageRGBA> DecodePng(const std::uint8_t* data, std::size_t size, std::string& errorOut) {
    // The size test comes first because the signature check reads 8 bytes.
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        errorOut = "PNG decode: not PNG data (" + std::to_string(size) + " bytes)";
        return std::nullopt;
    }
    MemoryReader reader{data, size, 0};
    ImageRGBA image;
    std::vector<png_bytep> rows;
    ErrorState error;
    if (!DecodeInto(&reader, &image, &rows, &error)) {
        errorOut = std::string("PNG decode failed: ") + error.message;
        return std::nullopt;
    }
    return image;
}

// Reads the dimensions without decoding. They are returned as stored, with no check against
// kMaxSide.
std::optional<std::pair<std::uint32_t, std::uint32_t>> PngHeaderSize(const std::uint8_t* data, std::size_t size) {
    // Signature (8), then the first chunk: length (4), "IHDR", width and height (4 each, big-endian).
    if (!data || size < 24 || png_sig_cmp(data, 0, 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return std::nullopt;
    // Each byte is widened to unsigned before shifting, so a high first byte cannot reach a sign
    // bit. Bytes 0, 0, 2, 128 give 2 * 256 + 128 = 640.
    auto big = [&](std::size_t at) {
        return (std::uint32_t{data[at]} << 24) | (std::uint32_t{data[at + 1]} << 16) |
               (std::uint32_t{data[at + 2]} << 8) | std::uint32_t{data[at + 3]};
    };
    return std::pair{big(16), big(20)};
}

// The image is encoded completely before the path is touched, so a failed encode leaves an
// existing file as it was.
bool WritePng(const std::string& path, const ImageRGBA& image) {
    std::vector<std::uint8_t> bytes;
    if (!EncodePng(image, bytes)) {
        Log::Error("Cannot write PNG " + path);
        return false;
    }
    return WriteFileAtomic(path, bytes.data(), bytes.size());
}

std::optional<ImageRGBA> ReadPng(const std::string& path) {
    auto bytes = ReadWholeFile(path);
    if (!bytes) return std::nullopt;
    auto image = DecodePng(bytes->data(), bytes->size());
    // DecodePng has already logged the reason; this adds which file it was.
    if (!image) Log::Error("Cannot read PNG " + path);
    return image;
}

} // namespace engine
