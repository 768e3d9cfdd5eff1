// The game's executable. Without arguments it opens the game window and runs
// until it is closed; --headless runs the same frame loop drawing offscreen.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/TestScene.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/PlatformOptions.h"
#include "engine/render/Graphics.h"
#include "engine/render/QualitySettings.h"
#include "engine/serial/Resources.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/AdOverlay.h"
#include "framework/FrameworkTypes.h"
#include "minigames/MinigameTypes.h"
#include "screens/DebugMenuBase.h"
#include "screens/ScreensTypes.h"
#include "tools/ToolsTypes.h"

namespace {
void Usage() {
    std::fprintf(stderr,
                 "usage: brewlings [options]\n"
                 "  --headless         draw offscreen, without a window\n"
                 "  --frames N         stop after N frames\n"
                 "  --screenshot FILE  write the last frame as a PNG\n"
                 "  --input FILE       play a scripted pointer and key file; a headless run ends with it\n"
                 "  --quality L        start at graphics quality level L (0 highest .. 3)\n"
                 "  --data-dir DIR     keep saved data in DIR\n"
                 "  --developer        show the debug menu (it edits saved data)\n"
                 "%s",
                 engine::PlatformOptionsUsage());
}
} // namespace

int main(int argc, char** argv) {
    // Device and publisher settings first; what they leave is ours.
    std::vector<std::string> args = engine::ApplyPlatformOptions(argc, argv);
    bool headless = false;
    long frames = -1;
    std::string screenshot;
    std::string inputScript;
    std::string dataDir;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--headless") {
            headless = true;
        } else if (a == "--frames" && hasValue) {
            char* end = nullptr;
            frames = std::strtol(args[++i].c_str(), &end, 10);
            if (!end || *end != '\0' || frames < 0) {
                std::fprintf(stderr, "--frames needs a whole number of frames\n");
                return 2;
            }
        } else if (a == "--screenshot" && hasValue) {
            screenshot = args[++i];
        } else if (a == "--input" && hasValue) {
            inputScript = args[++i];
        } else if (a == "--quality" && hasValue) {
            engine::QualitySettings::SetQualityLevel(std::atoi(args[++i].c_str()));
        } else if (a == "--data-dir" && hasValue) {
            dataDir = args[++i];
        } else if (a.rfind("--data-dir=", 0) == 0) {
            dataDir = a.substr(11);
        } else if (a == "--developer") {
            DebugMenuBase::SetDeveloperMode(true);
        } else if (a == "--help" || a == "-h") {
            Usage();
            return 0;
        } else {
            std::fprintf(stderr, "unknown option: %s\n", a.c_str());
            Usage();
            return 2;
        }
    }
    engine::Application::SetPersistentDataPath(engine::ChooseDataFolder(dataDir));
    engine::Resources::Install();
    RegisterFrameworkTypes();
    RegisterScreensTypes();
    RegisterMinigameTypes();
    RegisterToolsTypes();
    engine::Resources::RegisterSceneTemplates();
    engine::CanvasAdPresenter::Install();
    engine::Input::Install();
    if (!inputScript.empty() && !engine::Input::LoadScript(inputScript)) return 2;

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

    if (!headless) engine::AudioSystem::Get().OpenDevice();

    for (long f = 0; frames < 0 || f < frames; ++f) {
        world.Step();
        if (engine::Application::quitRequested()) break;
        if (headless && !inputScript.empty() && frames < 0 && engine::Input::scriptFinished()) break;
    }
    int status = 0;
    if (!screenshot.empty() && !engine::ScreenCapture::CaptureScreenshot(screenshot)) status = 1;
    world.SendApplicationQuit();
    world.Reset();
    engine::SaveStore::Close();
    engine::AudioSystem::Get().CloseDevice();
    engine::Graphics::Shutdown();
    return status;
}
