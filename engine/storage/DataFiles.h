#pragma once
#include <cstddef>

#include "engine/core/Application.h"
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Files inside the data folder (Application::persistentDataPath()). Paths are
// relative to it and made of the game's own names: an absolute path, a ".."
// step, a backslash or a NUL is refused (logged, the call fails), and so is a
// path that a symbolic link on the way (a linked folder, a linked file) would
// take outside the folder, so no path can lead out of it.
class DataFiles {
public:
    static bool IsSafeRelativePath(std::string_view relativePath);
    // The full path, or nothing (logged) for a refused path or no data folder.
    static std::optional<std::string> PathOf(std::string_view relativePath);

    static bool CreateFolder(std::string_view relativePath);
    static bool Exists(std::string_view relativePath);
    // A file larger than maxBytes is refused unread (one line names it and its size).
    static std::optional<std::vector<std::uint8_t>> ReadBytes(std::string_view relativePath,
                                                              std::size_t maxBytes = SIZE_MAX);
    static std::optional<std::string> ReadText(std::string_view relativePath);
    // Atomic: readers see the old file or the new one, never a torn one. The
    // folders on the way are created.
    static bool WriteBytes(std::string_view relativePath, const void* data, std::size_t size);
    static bool WriteText(std::string_view relativePath, std::string_view text);
    static bool Delete(std::string_view relativePath);
};

// Writes a temporary file beside the target, syncs it and renames it over the
// target. On failure (logged) the old file is untouched and no temporary is
// left behind.
bool WriteFileAtomic(const std::string& path, const void* data, std::size_t size);
// The whole file, or nothing (logged unless quietWhenMissing and it is absent).
// A file larger than maxBytes is refused before any of it is read.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path, bool quietWhenMissing = false,
                                                       std::size_t maxBytes = SIZE_MAX);

} // namespace engine
