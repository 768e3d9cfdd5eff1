// Any file in the data folder read as a PNG, the way portraits are: the file
// is refused unread past its size bound, the header's claimed size is read
// first and a picture past the game's limit is never decoded; whatever decodes
// has exactly the pixels its size says. Each input is a file held in memory
// (memfd), read by the data folder's reader with its bound, then decoded from
// the buffer, so an input costs no disk write.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/storage/DataFiles.h"
#include "engine/storage/Png.h"
#include "fuzz/FuzzRecords.h"

namespace {
// As the portrait studio's limit.
constexpr std::uint32_t kMaxSide = 1024;
// The portraits' byte bound is 8 MiB, past any input the fuzzer makes; this
// one lies inside the inputs' lengths, so both sides of the check are reached.
constexpr std::size_t kMaxBytes = 48 * 1024;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::SilenceLog();
    static const int fd = memfd_create("brew-fuzz-png", MFD_CLOEXEC);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ftruncate(fd, 0) != 0) std::abort();
    if (size > 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
    const auto bytes = engine::ReadWholeFile(path, false, kMaxBytes);
    if (size > kMaxBytes) {
        if (bytes) std::abort();
        return 0;
    }
    if (!bytes || bytes->size() != size || !std::equal(bytes->begin(), bytes->end(), data)) std::abort();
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
