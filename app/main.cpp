// The game's executable. Without arguments it opens the game window and runs
// until it is closed; --headless runs the same frame loop drawing offscreen.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <limits>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/TestScene.h"
#include "engine/core/Application.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/WallClock.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/math/Random.h"
#include "engine/install/Install.h"
#include "engine/platform/FileSizeLimit.h"
#include "engine/platform/PlatformOptions.h"
#include "engine/render/Graphics.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/serial/Resources.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/AdOverlay.h"
#include "engine/ui/ScreenCheck.h"
#include "framework/GameTypes.h"
#include "screens/DebugMenuBase.h"

namespace {
void Usage() {
    std::fprintf(stderr,
                 "usage: brewlings [options]\n"
                 "  --headless         draw offscreen, without a window\n"
                 "  --frames N         stop after N frames\n"
                 "  --screenshot FILE  write the last frame as a PNG\n"
                 "  --clock \"YYYY-MM-DD hh:mm:ss\"\n"
                 "                     start the wall clock there; it runs on with the frames\n"
                 "  --input FILE       play a scripted pointer and key file; a headless run ends with it\n"
                 "  --quality L        start at graphics quality level L (0 highest .. 3); without it\n"
                 "                     3 on a software renderer, 0 on a GPU\n"
                 "  --data-dir DIR     keep saved data in DIR\n"
                 "  --developer        show the debug menu (it edits saved data)\n"
                 "  --draw-pictures-only\n"
                 "                     draw only the frames a picture is taken of (the rest of each frame\n"
                 "                     runs as usual): a quicker headless replay\n"
                 "  --check-screens    beside every picture taken, write FILE.check.json: the texts a\n"
                 "                     player cannot read and the buttons they cannot press on it\n"
                 "  --seed N           seed the game's random draws with N (headless runs use 1 unless told)\n"
                 "%s"
                 "An option's value may also follow it as --option=VALUE.\n",
                 engine::PlatformOptionsUsage());
}

// One line naming the option and what is wrong with it, then the usage: the
// usual exit status 2 for a command line that does not parse.
int BadOption(const std::string& option, const std::string& why) {
    std::fprintf(stderr, "brewlings: %s: %s\n", engine::Log::Escape(option).c_str(),
                 engine::Log::Escape(why).c_str());
    Usage();
    return 2;
}

// A picture of the frame just drawn, for --screenshot and a script's
// screenshot lines alike: a plain file write to the path as given (relative
// to the working folder), never onto a folder, device or pipe.
bool checkScreens = false;

bool WriteScreenshot(const std::string& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        engine::Log::Error("Screenshot " + path + " is not a plain file; nothing written");
        return false;
    }
    if (!engine::ScreenCapture::CaptureScreenshot(path)) return false;
    if (!checkScreens) return true;
    // The step before drew this frame: the check reads it as it stands.
    engine::ScreenCheckOptions options;
    options.drawFirst = false;
    const std::string findings = engine::ScreenFindingsJson(engine::CheckScreen(options));
    const std::string report = path + ".check.json";
    std::ofstream out(report, std::ios::trunc);
    if (!(out << findings << "\n")) {
        engine::Log::Error("Screen check: could not write " + report);
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv) {
    engine::WritesPastTheFileSizeLimitFail();
    // Device and publisher settings first; what they leave is ours.
    std::string platformError;
    std::vector<std::string> args = engine::ApplyPlatformOptions(argc, argv, &platformError);
    if (!platformError.empty()) {
        std::fprintf(stderr, "brewlings: %s\n", engine::Log::Escape(platformError).c_str());
        Usage();
        return 2;
    }
    CommandLine line;
    std::string badOption, why;
    if (!ParseCommandLine(args, line, badOption, why)) return BadOption(badOption, why);
    if (line.help) {
        Usage();
        return 0;
    }
    if (line.developer) DebugMenuBase::SetDeveloperMode(true);
    checkScreens = line.checkScreens;
    const bool picturesOnly = line.drawPicturesOnly;
    const bool headless = line.headless;
    const long frames = line.frames;
    const int quality = line.quality;
    const std::string& screenshot = line.screenshot;
    const std::string& inputScript = line.inputScript;
    const std::string& inputText = line.inputText;
    const std::string& dataDir = line.dataDir;
    const std::optional<engine::DateTime>& clock = line.clock;
    const std::optional<std::uint32_t>& seed = line.seed;
    if (quality >= 0) engine::QualitySettings::SetQualityLevel(quality);
    if (clock) engine::WallClock::Set(*clock);
    // Headless runs replay scripts, so their draws repeat from run to run too.
    if (seed || headless) engine::Random::InitState(seed.value_or(1));
    engine::Application::SetPersistentDataPath(engine::ChooseDataFolder(dataDir));
    // One copy of the game per data folder: a second one would run on values
    // it can never save.
    if (engine::SaveStore::Instance().inUseElsewhere()) {
        std::fprintf(stderr,
                     "brewlings: the saved data in %s is in use by another copy of the game; close that one "
                     "first\n",
                     engine::Log::Escape(engine::Application::persistentDataPath()).c_str());
        return 1;
    }
    engine::Install(RegisterGameTypes);
    engine::Resources::RegisterSceneTemplates();
    engine::CanvasAdPresenter::Install();
    if (!inputScript.empty()) engine::Input::LoadScriptText(inputText, inputScript);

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

    // The frames no picture is taken of still run every system but reach no
    // pixels; a picture's frame is drawn once its step is done.
    if (picturesOnly) engine::RenderSystem::Get().SetDrawInterval(std::numeric_limits<int>::max());
    auto drawForPicture = [&] {
        if (picturesOnly) engine::RenderSystem::Get().DrawNow();
    };
    int status = 0;
    for (long f = 0; frames < 0 || f < frames; ++f) {
        world.Step();
        const auto pictures = engine::Input::TakeScriptScreenshots();
        if (!pictures.empty()) drawForPicture();
        for (const std::string& path : pictures)
            if (!WriteScreenshot(path)) status = 1;
        // A set clock (--clock, or a script's clock line) runs with the frames
        // instead of the system's; the real clock needs no help.
        if (engine::WallClock::isOverridden()) engine::WallClock::AdvanceSeconds(engine::Time::unscaledDeltaTime());
        if (engine::Application::quitRequested()) break;
        if (headless && !inputScript.empty() && frames < 0 && engine::Input::scriptFinished()) break;
    }
    if (!screenshot.empty()) {
        drawForPicture();
        if (!WriteScreenshot(screenshot)) status = 1;
    }
    world.SendApplicationQuit();
    world.Reset();
    engine::SaveStore::Close();
    engine::AudioSystem::Get().CloseDevice();
    engine::Graphics::Shutdown();
    return status;
}
