/*
 * Maps names relative to the data folder to full paths and does the file work on them. Every
 * DataFiles method that touches the disk goes through PathOf first, which checks the spelling,
 * then the folder, then the links, and logs a refusal itself, so callers just pass the failure on.
 * Text calls rest on the byte calls, and those on WriteFileAtomic and ReadWholeFile, which take
 * any path and do none of these checks.
 */
#include "engine/storage/DataFiles.h"
#include "engine/core/Application.h"
#include "engine/storage/DurableWrites.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {

namespace {

std::string Errno() {
    return std::strerror(errno);
}

// write may take fewer bytes than asked: if it takes 60 of 100, the loop goes on at offset 60 with
// 40 left. On failure errno is still set for the caller.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            // A signal interrupted the call before anything was written, so the same range is
            // tried again.
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A bare file name has an empty parent path, which stands for the current folder.
void SyncFolder(const std::filesystem::path& folder) {
    // Makes the rename itself durable; failure only weakens that, so it is ignored.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool WriteFileAtomic(const std::string& path, const void* data, std::size_t size) {
    static std::atomic<unsigned> counter{0};
    std::filesystem::path target(path);
    // The process id keeps processes apart and the counter keeps calls within one process apart,
    // threads included. The file sits in the target's own folder because rename cannot cross file
    // systems.
    std::string temp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    // O_EXCL makes the open fail if the name is already there, instead of writing into a file
    // someone else may be using.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::Error("Cannot write " + path + ": " + Errno());
        return false;
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the final name
    // on an empty or partial file.
    bool ok = WriteAll(fd, static_cast<const std::uint8_t*>(data), size) && ::fsync(fd) == 0;
    // The reason is captured now, since close and unlink below may overwrite errno.
    std::string why = ok ? std::string() : Errno();
    // close can report a write error late, so it counts as a failure too, but it does not replace
    // an earlier reason.
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = Errno();
    }
    // Replaces the target in one step. Until this succeeds the old file has not been touched, so
    // failure needs no more than removing the temporary.
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        why = Errno();
    }
    if (!ok) {
        ::unlink(temp.c_str());
        Log::Error("Cannot write " + path + ": " + why);
        return false;
    }
    SyncFolder(target.parent_path());
    return true;
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path, bool quietWhenMissing,
                                                       std::size_t maxBytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // errno must be read here, before another call changes it. Only a missing file can be
        // quiet; a permission error, for instance, is still logged.
        if (!(quietWhenMissing && errno == ENOENT)) Log::Error("Cannot read " + path + ": " + Errno());
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    struct stat info {};
    // The reported size serves for an early refusal and to reserve memory. If fstat fails or
    // reports zero, reading goes on and the loop below enforces the bound by itself.
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        const auto size = static_cast<unsigned long long>(info.st_size);
        if (size > maxBytes) {
            Log::Error("Refused " + path + ": " + std::to_string(size) + " bytes, past the " +
                       std::to_string(maxBytes) + " it may hold; not read");
            ::close(fd);
            return std::nullopt;
        }
        bytes.reserve(static_cast<std::size_t>(size));
    }
    std::uint8_t buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            Log::Error("Cannot read " + path + ": " + Errno());
            ::close(fd);
            return std::nullopt;
        }
        // Zero means end of file; the reported size is not used to decide when to stop.
        if (n == 0) break;
        // A file that grows while it is read is held to the bound too.
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
            Log::Error("Refused " + path + ": more than the " + std::to_string(maxBytes) + " bytes it may hold");
            ::close(fd);
            return std::nullopt;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return bytes;
}

namespace {
// Whether the file a path names, its links followed, lies under the folder
// (itself resolved, so a data folder reached through a link is fine).
bool StaysInside(const std::string& folder, const std::string& full) {
    std::error_code ec;
    // The weak form resolves the part that exists and keeps the rest, because a file about to be
    // created is not there yet. A path that cannot be resolved counts as outside.
    const auto root = std::filesystem::weakly_canonical(folder, ec);
    if (ec) return false;
    const auto target = std::filesystem::weakly_canonical(full, ec);
    if (ec) return false;
    auto r = root.begin(), t = target.begin();
    for (; r != root.end(); ++r, ++t) {
        if (r->empty() && std::next(r) == root.end()) break; // a trailing separator
        // A target that ends before the root does is above the folder, so it is refused as well.
        if (t == target.end() || *r != *t) return false;
    }
    return true;
}
} // namespace

// Looks at the text alone, without touching the disk; links are left to StaysInside.
bool DataFiles::IsSafeRelativePath(std::string_view p) {
    if (p.empty() || p.front() == '/') return false;
    if (p.find('\\') != std::string_view::npos || p.find('\0') != std::string_view::npos) return false;
    std::size_t start = 0;
    // Cuts the path at each slash and compares complete steps: "a/../b" is refused at its second
    // step, while "a/..b" passes. The last step sets start past the end, which stops the loop.
    while (start <= p.size()) {
        std::size_t end = p.find('/', start);
        if (end == std::string_view::npos) end = p.size();
        if (p.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::string> DataFiles::PathOf(std::string_view relativePath) {
    if (!IsSafeRelativePath(relativePath)) {
        Log::Error("Refused data file path \"" + std::string(relativePath) +
                   "\": it must stay inside the data folder");
        return std::nullopt;
    }
    const std::string& folder = Application::persistentDataPath();
    if (folder.empty()) {
        Log::Error("No data folder for \"" + std::string(relativePath) + "\"");
        return std::nullopt;
    }
    std::string full = folder;
    // Adds the separator only when needed, so "/data" and "/data/" both give "/data/x".
    if (full.back() != '/') full += '/';
    full += relativePath;
    if (!StaysInside(folder, full)) {
        Log::Error("Refused data file path \"" + std::string(relativePath) +
                   "\": a link on the way leads outside the data folder");
        return std::nullopt;
    }
    return full;
}

bool DataFiles::CreateFolder(std::string_view relativePath) {
    auto full = PathOf(relativePath);
    if (!full) return false;
    std::error_code ec;
    std::filesystem::create_directories(*full, ec);
    // The second test catches a path that already exists as something other than a folder.
    if (ec || !std::filesystem::is_directory(*full, ec)) {
        Log::Error("Cannot create folder " + *full + (ec ? ": " + ec.message() : std::string()));
        return false;
    }
    return true;
}

bool DataFiles::Exists(std::string_view relativePath) {
    auto full = PathOf(relativePath);
    std::error_code ec;
    // A refused path answers false just like an absent file. The error code overload keeps exists
    // from throwing, and a failed query also reads as false.
    return full && std::filesystem::exists(*full, ec);
}

std::optional<std::vector<std::uint8_t>> DataFiles::ReadBytes(std::string_view relativePath, std::size_t maxBytes) {
    auto full = PathOf(relativePath);
    if (!full) return std::nullopt;
    // A missing file is logged as an error here; where absence is normal, ask Exists first.
    return ReadWholeFile(*full, false, maxBytes);
}

std::optional<std::string> DataFiles::ReadText(std::string_view relativePath) {
    auto bytes = ReadBytes(relativePath);
    if (!bytes) return std::nullopt;
    // The bytes are copied as they are, with no newline or encoding conversion.
    return std::string(bytes->begin(), bytes->end());
}

bool DataFiles::WriteBytes(std::string_view relativePath, const void* data, std::size_t size) {
    auto full = PathOf(relativePath);
    if (!full) return false;
    auto parent = std::filesystem::path(*full).parent_path();
    std::error_code ec;
    // The error is not looked at: if the folder is not there, opening the temporary file below
    // fails and logs the reason.
    std::filesystem::create_directories(parent, ec);
    // Called once the path is accepted and before any of the file's content is written.
    DurableWrites::Before("file " + std::string(relativePath));
    return WriteFileAtomic(*full, data, size);
}

bool DataFiles::WriteText(std::string_view relativePath, std::string_view text) {
    return WriteBytes(relativePath, text.data(), text.size());
}

bool DataFiles::Delete(std::string_view relativePath) {
    auto full = PathOf(relativePath);
    if (!full) return false;
    std::error_code ec;
    // Removing a file that does not exist sets no error, so the call still succeeds. A folder can
    // be removed only when it is empty.
    std::filesystem::remove(*full, ec);
    if (ec) {
        Log::Error("Cannot delete " + *full + ": " + ec.message());
        return false;
    }
    return true;
}

} // namespace engine
