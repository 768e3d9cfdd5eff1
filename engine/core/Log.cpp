#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>

namespace engine {
namespace {
Log::Sink& CurrentSink() {
    static Log::Sink sink;
    return sink;
}
LogLevel minimumLevel = LogLevel::Info;
const char* LevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "?";
}

#ifdef BREW_DEBUG_BUILD
bool debugBuild = true;
#else
bool debugBuild = false;
#endif
bool playing = true;
bool quitRequest = false;
int frameRate = -1;
std::string& DataPath() {
    static std::string path = ".";
    return path;
}
} // namespace

void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

void Log::Write(LogLevel level, std::string_view message) {
    if (level < minimumLevel) return;
    std::string line(message);
    if (auto& sink = CurrentSink()) {
        sink(level, line);
        return;
    }
    std::fprintf(stderr, "[%s] %s\n", LevelName(level), line.c_str());
}

Log::Sink Log::SetSink(Sink sink) {
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

void Log::SetMinimumLevel(LogLevel level) { minimumLevel = level; }

bool Application::isDebugBuild() { return debugBuild; }
void Application::SetDebugBuild(bool debug) { debugBuild = debug; }
bool Application::isPlaying() { return playing; }
void Application::SetPlaying(bool p) { playing = p; }
const std::string& Application::persistentDataPath() { return DataPath(); }
void Application::SetPersistentDataPath(std::string path) { DataPath() = std::move(path); }
int Application::targetFrameRate() { return frameRate; }
void Application::SetTargetFrameRate(int fps) { frameRate = fps; }
void Application::Quit() { quitRequest = true; }
bool Application::quitRequested() { return quitRequest; }
void Application::ClearQuitRequest() { quitRequest = false; }

} // namespace engine
