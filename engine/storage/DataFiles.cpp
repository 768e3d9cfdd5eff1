#include "engine/storage/DataFiles.h"
#include "engine/core/Application.h"
#include "engine/storage/DurableWrites.h"

#include <fcntl.h>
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

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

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
    std::string temp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::Error("Cannot write " + path + ": " + Errno());
        return false;
    }
    bool ok = WriteAll(fd, static_cast<const std::uint8_t*>(data), size) && ::fsync(fd) == 0;
    std::string why = ok ? std::string() : Errno();
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = Errno();
    }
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

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path, bool quietWhenMissing) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (!(quietWhenMissing && errno == ENOENT)) Log::Error("Cannot read " + path + ": " + Errno());
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            Log::Error("Cannot read " + path + ": " + Errno());
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return bytes;
}

bool DataFiles::IsSafeRelativePath(std::string_view p) {
    if (p.empty() || p.front() == '/') return false;
    if (p.find('\\') != std::string_view::npos || p.find('\0') != std::string_view::npos) return false;
    std::size_t start = 0;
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
    if (full.back() != '/') full += '/';
    full += relativePath;
    return full;
}

bool DataFiles::CreateFolder(std::string_view relativePath) {
    auto full = PathOf(relativePath);
    if (!full) return false;
    std::error_code ec;
    std::filesystem::create_directories(*full, ec);
    if (ec || !std::filesystem::is_directory(*full, ec)) {
        Log::Error("Cannot create folder " + *full + (ec ? ": " + ec.message() : std::string()));
        return false;
    }
    return true;
}

bool DataFiles::Exists(std::string_view relativePath) {
    auto full = PathOf(relativePath);
    std::error_code ec;
    return full && std::filesystem::exists(*full, ec);
}

std::optional<std::vector<std::uint8_t>> DataFiles::ReadBytes(std::string_view relativePath) {
    auto full = PathOf(relativePath);
    if (!full) return std::nullopt;
    return ReadWholeFile(*full);
}

std::optional<std::string> DataFiles::ReadText(std::string_view relativePath) {
    auto bytes = ReadBytes(relativePath);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

bool DataFiles::WriteBytes(std::string_view relativePath, const void* data, std::size_t size) {
    auto full = PathOf(relativePath);
    if (!full) return false;
    auto parent = std::filesystem::path(*full).parent_path();
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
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
    std::filesystem::remove(*full, ec);
    if (ec) {
        Log::Error("Cannot delete " + *full + ": " + ec.message());
        return false;
    }
    return true;
}

} // namespace engine
