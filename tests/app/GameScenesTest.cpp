// The game's two scenes as shipped in Resources/, booted in a test world.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/SystemInfo.h"
#include "engine/render/Screen.h"
#include "engine/serial/Resources.h"
#include "engine/ui/Button.h"
#include "framework/FrameworkTypes.h"
#include "framework/PlayerData.h"
#include "framework/Preloader.h"
#include "framework/RoutineHelper.h"
#include "screens/CameraPositions.h"
#include "screens/CanvasController.h"
#include "screens/DebugMenuBase.h"
#include "screens/ScreensTypes.h"
#include "screens/UI_FadeToBlack.h"
#include "screens/UI_Main.h"
#include "screens/UI_Settings.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

struct GameScenes : ::testing::Test {
    TestWorld world;

    GameScenes() {
        Resources::Install();
        RegisterFrameworkTypes();
        RegisterScreensTypes();
        Resources::RegisterSceneTemplates();
        SystemInfo::SetDeviceModel("Desktop");
        SystemInfo::SetOperatingSystem("Linux");
        SystemInfo::SetGraphicsShaderLevel(30);
    }
    ~GameScenes() override {
        Preloader::didPreload = false;
        SystemInfo::ResetToMachine();
    }

    Ref<GameObject> Screen(const std::vector<Ref<GameObject>>& list, const std::string& name) {
        for (const auto& go : list)
            if (go && go->name() == name) return go;
        return {};
    }
    Ref<GameObject> Panel(const std::string& name) {
        return Screen(CanvasController::Instance()->panels, name);
    }
    Ref<GameObject> Popup(const std::string& name) {
        return Screen(CanvasController::Instance()->popups, name);
    }

    void BootToMain() {
        SceneManager::LoadSceneImmediate(0);
        ASSERT_TRUE(world.StepUntil([] { return SceneManager::GetActiveScene()->buildIndex() == 1; }, 400))
            << world.log.Dump();
        world.Step(2);
    }
};

TEST_F(GameScenes, PreloaderHandsOverToTheMainPanelAfterItsBar) {
    SceneManager::LoadSceneImmediate(0);
    world.Step();
    auto routines = RoutineHelper::Instance();
    EXPECT_TRUE(world.StepUntil([] { return SceneManager::GetActiveScene()->buildIndex() == 1; }, 400));
    EXPECT_GE(Time::time(), Preloader::barSeconds);
    world.Step(2);

    auto main = Panel("Main");
    ASSERT_TRUE(main);
    EXPECT_TRUE(main->activeInHierarchy());
    EXPECT_TRUE(routines) << "the preloader's routine host serves the game scene too";
    EXPECT_EQ(CanvasController::AnimationCount(), 0);
    EXPECT_TRUE(UI_FadeToBlack::instance);
    EXPECT_TRUE(CameraPositions::Instance());
    // Everything the layout names was found: no reference or class went missing.
    for (const auto& line : world.log.lines()) {
        if (line.level != LogLevel::Error) continue;
        EXPECT_NE(line.text.find("Quality Level"), std::string::npos) << line.text;
    }
}

TEST_F(GameScenes, EveryScreenMemberHasItsObject) {
    BootToMain();
    auto controller = CanvasController::Instance();
    using P = CanvasController::Panels;
    using Q = CanvasController::Popups;
    for (P p : {P::Main, P::Ingame, P::LevelSelect, P::Skins, P::Garden})
        EXPECT_TRUE(Panel(CanvasController::MemberName(p))) << CanvasController::MemberName(p);
    for (int q = 0; q <= static_cast<int>(Q::RateUs); ++q)
        EXPECT_TRUE(Popup(CanvasController::MemberName(static_cast<Q>(q)))) << q;
    EXPECT_EQ(controller->overlays.size(), 2u);
    EXPECT_TRUE(controller->alert);
}

TEST_F(GameScenes, SettingsOpenAndCloseFromTheirButtons) {
    BootToMain();
    auto main = Panel("Main");
    auto settings = Popup("Settings");
    ASSERT_TRUE(main && settings);
    const bool soundBefore = PlayerData::SoundEnabled();

    main->transform()->Find("Settings")->gameObject()->GetComponent<Button>()->Press();
    EXPECT_TRUE(settings->activeSelf());
    EXPECT_TRUE(world.StepUntil([] { return CanvasController::AnimationCount() == 0; }, 60));

    settings->transform()->Find("Card/Sound")->gameObject()->GetComponent<Button>()->Press();
    EXPECT_NE(PlayerData::SoundEnabled(), soundBefore);

    settings->transform()->Find("Card/Close")->gameObject()->GetComponent<Button>()->Press();
    EXPECT_TRUE(world.StepUntil([&] { return !settings->activeSelf(); }, 60));
    EXPECT_EQ(CanvasController::AnimationCount(), 0);
    EXPECT_TRUE(main->activeSelf()) << "a popup closing leaves the panel under it";
}

TEST_F(GameScenes, LevelSelectOpensFromTheMainPanelAndGoesBack) {
    BootToMain();
    auto main = Panel("Main");
    auto levelSelect = Panel("LevelSelect");
    ASSERT_TRUE(main && levelSelect);

    main->transform()->Find("LevelSelect")->gameObject()->GetComponent<Button>()->Press();
    EXPECT_TRUE(world.StepUntil([&] { return levelSelect->activeSelf(); }, 60));
    EXPECT_FALSE(main->activeSelf());
    EXPECT_TRUE(world.StepUntil([] { return CanvasController::AnimationCount() == 0; }, 60));

    levelSelect->transform()->Find("Back")->gameObject()->GetComponent<Button>()->Press();
    EXPECT_TRUE(world.StepUntil([&] { return main->activeSelf(); }, 60));
    EXPECT_FALSE(levelSelect->activeSelf());
    EXPECT_TRUE(world.StepUntil([] { return CanvasController::AnimationCount() == 0; }, 60));
}

TEST_F(GameScenes, DebugMenuOnlyWithTheDeveloperSwitch) {
    const bool debugBuild = Application::isDebugBuild();
    Application::SetDebugBuild(false);
    BootToMain();
    auto menu = CanvasController::Instance()->transform()->Find("SafeArea/DebugMenu");
    ASSERT_TRUE(menu);
    EXPECT_FALSE(menu->gameObject()->activeSelf());

    world.world().Reset();
    world.world().SetFixedFrameDelta(1.0f / 60.0f);
    DebugMenuBase::SetDeveloperMode(true);
    BootToMain();
    menu = CanvasController::Instance()->transform()->Find("SafeArea/DebugMenu");
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->gameObject()->activeSelf());
    DebugMenuBase::SetDeveloperMode(false);
    Application::SetDebugBuild(debugBuild);
}

} // namespace
