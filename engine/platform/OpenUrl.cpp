#include "engine/platform/OpenUrl.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstring>
#include <thread>

#include "engine/core/Log.h"

extern char** environ;

namespace engine {
namespace {

bool StartsWithNoCase(const std::string& s, const char* prefix) {
    std::size_t n = std::strlen(prefix);
    if (s.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// What goes into the log must not be able to forge log lines of its own.
std::string Printable(const std::string& s) {
    std::string out;
    for (unsigned char c : s.substr(0, 200))
        out += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
    return out;
}

bool DefaultSpawner(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        Log::Info(std::string("OpenURL: cannot start ") + args[0] + " (" + std::strerror(rc) +
                  "); would open " + Printable(args.back()));
        return false;
    }
    // The launcher hands the page to the browser and exits; reap it so it does not linger as a zombie.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

ProcessSpawner& Spawner() {
    static ProcessSpawner spawner;
    return spawner;
}

} // namespace

bool IsOpenableUrl(const std::string& url) {
    std::size_t rest;
    if (StartsWithNoCase(url, "https://"))
        rest = 8;
    else if (StartsWithNoCase(url, "http://"))
        rest = 7;
    else
        return false;
    if (url.size() == rest) return false; // a scheme without a host
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F)
            return false; // spaces and control characters are never part of an address
    return true;
}

bool OpenURL(const std::string& url) {
    if (!IsOpenableUrl(url)) {
        Log::Warning("OpenURL refused: not an http or https address: \"" + Printable(url) + "\"");
        return false;
    }
    Log::Info("OpenURL: " + url);
    std::vector<std::string> argv{"xdg-open", url};
    const ProcessSpawner& custom = Spawner();
    return custom ? custom(argv) : DefaultSpawner(argv);
}

void SetUrlSpawner(ProcessSpawner spawner) {
    Spawner() = std::move(spawner);
}

} // namespace engine
