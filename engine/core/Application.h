#pragma once
#include <string>

namespace engine {

// Build and run-mode flags the game asks about.
class Application {
public:
    static bool isDebugBuild();
    // Tests flip this to reach the designer-time branches of game code.
    static void SetDebugBuild(bool debug);
    // True while the game runs; false reproduces designer-time behaviour.
    static bool isPlaying();
    static void SetPlaying(bool playing);
    // The folder where saved data and portraits live.
    static const std::string& persistentDataPath();
    static void SetPersistentDataPath(std::string path);
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    // Asks the frame loop to stop after the current frame.
    static void Quit();
    static bool quitRequested();
    static void ClearQuitRequest();
};

} // namespace engine
