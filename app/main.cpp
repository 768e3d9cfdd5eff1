// The game's executable. Without arguments it opens the game window; with
// --headless it runs the same frame loop without one.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace {
void Usage() {
    std::fprintf(stderr,
                 "usage: brewlings [--headless] [--frames N]\n"
                 "  --headless   run without a window\n"
                 "  --frames N   stop after N frames\n");
}
} // namespace

int main(int argc, char** argv) {
    bool headless = false;
    long frames = -1;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--headless") {
            headless = true;
        } else if (a == "--frames" && i + 1 < argc) {
            frames = std::strtol(argv[++i], nullptr, 10);
        } else if (a == "--help" || a == "-h") {
            Usage();
            return 0;
        } else {
            std::fprintf(stderr, "unknown option: %s\n", a.c_str());
            Usage();
            return 2;
        }
    }
    if (!headless) engine::Log::Warning("No window backend yet; running headless");
    engine::World& world = engine::World::Get();
    world.SetFixedFrameDelta(1.0f / 60.0f);
    for (long f = 0; frames < 0 || f < frames; ++f) {
        world.Step();
        if (engine::Application::quitRequested()) break;
        if (frames < 0 && f > 600) break;
    }
    world.SendApplicationQuit();
    world.Reset();
    return 0;
}
