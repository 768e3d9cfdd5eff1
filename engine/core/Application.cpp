/*
 * Holds the run flags, frame rate and data folder for the whole process behind static accessors.
 * The setters only store a value: Quit raises a flag that stays up until ClearQuitRequest, and
 * stopping is left to whoever polls it.
 */
#include "engine/core/Application.h"

namespace engine {
namespace {
#ifdef BREW_DEBUG_BUILD
bool debugBuild = true;
#else
bool debugBuild = false;
#endif
bool playing = true;
bool quitRequest = false;
int frameRate = -1;
// Built on first use, so it is ready even during another file's static initialization.
std::string& DataPath() {
    static std::string path = ".";
    return path;
}
} // namespace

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
