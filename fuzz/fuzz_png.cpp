// Any file in the data folder read as a PNG, the way portraits are: the
// header's claimed size is read first and a picture past the game's limit is
// never decoded; whatever decodes has exactly the pixels its size says.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Application.h"
#include "engine/storage/DataFiles.h"
#include "engine/storage/Png.h"
#include "fuzz/FuzzRecords.h"

namespace {
// As the portrait studio's limit.
constexpr std::uint32_t kMaxSide = 1024;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::SilenceLog();
    static const std::string dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("brew-fuzz-png-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        engine::Application::SetPersistentDataPath(d.string());
        return d.string();
    }();
    const std::string path = "brewling_icons/brewling_icon_1.png";
    if (!engine::DataFiles::WriteBytes(path, data, size)) return 0;
    const auto bytes = engine::DataFiles::ReadBytes(path);
    if (!bytes || bytes->size() != size) std::abort();
    const auto claimed = engine::PngHeaderSize(bytes->data(), bytes->size());
    if (!claimed || claimed->first > kMaxSide || claimed->second > kMaxSide) return 0;
    const auto image = engine::DecodePng(bytes->data(), bytes->size());
    if (!image) return 0;
    if (image->width <= 0 || image->height <= 0 ||
        image->pixels.size() != static_cast<std::size_t>(image->width) * image->height * 4)
        std::abort();
    if (static_cast<std::uint32_t>(image->width) != claimed->first ||
        static_cast<std::uint32_t>(image->height) != claimed->second)
        std::abort();
    // What decodes encodes and decodes back to the same pixels.
    std::vector<std::uint8_t> again;
    if (!engine::EncodePng(*image, again)) std::abort();
    const auto back = engine::DecodePng(again.data(), again.size());
    if (!back || back->pixels != image->pixels) std::abort();
    return 0;
}
