#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// An 8-bit RGBA image, rows stored top to bottom, 4 bytes per pixel.
struct ImageRGBA {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
};

// Encodes as an 8-bit RGBA PNG. False (and a log line) when the image is
// malformed (size does not match the pixel buffer) or libpng fails.
bool EncodePng(const ImageRGBA& image, std::vector<std::uint8_t>& out);
// Decodes any PNG colour type and bit depth to RGBA8. Corrupt or truncated
// input gives nothing plus a log line.
std::optional<ImageRGBA> DecodePng(const std::uint8_t* data, std::size_t size);
// The same, with what went wrong handed back instead of logged.
std::optional<ImageRGBA> DecodePng(const std::uint8_t* data, std::size_t size, std::string& error);
// The width and height a PNG's header claims, read without decoding (so a
// caller can refuse a picture too large to hold); nothing when the data
// does not start with a PNG signature and its header.
std::optional<std::pair<std::uint32_t, std::uint32_t>> PngHeaderSize(const std::uint8_t* data, std::size_t size);
// The path is used as given; callers build it from the data folder.
bool WritePng(const std::string& path, const ImageRGBA& image);
std::optional<ImageRGBA> ReadPng(const std::string& path);

} // namespace engine
