// The game's executable. Without arguments it opens the game window and runs
// until it is closed; --headless runs the same frame loop drawing offscreen.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/TestScene.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/render/Graphics.h"
#include "engine/render/QualitySettings.h"

namespace {
void Usage() {
    std::fprintf(stderr, "usage: brewlings [--headless] [--frames N] [--screenshot FILE] [--quality L]\n"
                         "  --headless         draw offscreen, without a window\n"
                         "  --frames N         stop after N frames\n"
                         "  --screenshot FILE  write the last frame as a PNG\n"
                         "  --quality L        start at graphics quality level L (0 highest .. 3)\n");
}
} // namespace

int main(int argc, char** argv) {
    bool headless = false;
    long frames = -1;
    std::string screenshot;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--headless") {
            headless = true;
        } else if (a == "--frames" && i + 1 < argc) {
            char* end = nullptr;
            frames = std::strtol(argv[++i], &end, 10);
            if (!end || *end != '\0' || frames < 0) {
                std::fprintf(stderr, "--frames needs a whole number of frames\n");
                return 2;
            }
        } else if (a == "--screenshot" && i + 1 < argc) {
            screenshot = argv[++i];
        } else if (a == "--quality" && i + 1 < argc) {
            engine::QualitySettings::SetQualityLevel(std::atoi(argv[++i]));
        } else if (a == "--help" || a == "-h") {
            Usage();
            return 0;
        } else {
            std::fprintf(stderr, "unknown option: %s\n", a.c_str());
            Usage();
            return 2;
        }
    }

    engine::GraphicsOptions options;
    options.backend = headless ? engine::GraphicsBackend::Headless : engine::GraphicsBackend::Window;
    if (!engine::Graphics::Initialize(options) && !headless) {
        engine::Log::Warning("No window could be opened; drawing offscreen instead");
        options.backend = engine::GraphicsBackend::Headless;
        engine::Graphics::Initialize(options);
    }

    engine::World& world = engine::World::Get();
    // Headless runs are reproducible: every frame advances the same time.
    if (headless) world.SetFixedFrameDelta(1.0f / 60.0f);
    if (engine::SceneManager::HasScene(0))
        engine::SceneManager::LoadSceneImmediate(0);
    else
        BuildTestScene();

    for (long f = 0; frames < 0 || f < frames; ++f) {
        world.Step();
        if (engine::Application::quitRequested()) break;
    }
    int status = 0;
    if (!screenshot.empty() && !engine::ScreenCapture::CaptureScreenshot(screenshot)) status = 1;
    world.SendApplicationQuit();
    world.Reset();
    engine::Graphics::Shutdown();
    return status;
}
