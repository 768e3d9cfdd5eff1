/*
 * Drives the game's flow from start-up to the next level and checks which screens, levels, events
 * and settings result. Adding a GameManager component runs the start-up at once, so the tests
 * first set up flags, screens and catalogue, then add it, and then call steps such as StartLevel,
 * PlayerWon or NextLevel. Screens and Catalogue stand in for the canvas and the level list, and
 * the fixture puts process-wide state back afterwards. The preloader, which runs before the game
 * scene, and the backdrop behind the screens are tested on their own.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Publisher.h"
#include "engine/platform/SystemInfo.h"
#include "engine/render/QualitySettings.h"
#include "engine/serial/Resources.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/BackgroundController.h"
#include "framework/GameController.h"
#include "framework/GameManager.h"
#include "framework/GameState.h"
#include "framework/PlayerData.h"
#include "framework/Preloader.h"
#include "framework/RoutineHelper.h"
#include "level/Level.h"
#include "level/LevelAssets.h"
#include "level/LevelTypes.h"
#include "garden/GardenController.h"
#include "screens/CanvasController.h"
#include "screens/UI_ElementBase.h"
#include "screens/UI_Tutorial.h"
#include "tests/support/Catalogues.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

// The facts that the quality rules read. UseDevice puts them into SystemInfo, which is
// process-wide and keeps them until it is reset.
struct Device {
    const char* model;
    const char* os;
    int shaderLevel;
};

void UseDevice(const Device& d) {
    SystemInfo::SetDeviceModel(d.model);
    SystemInfo::SetOperatingSystem(d.os);
    SystemInfo::SetGraphicsShaderLevel(d.shaderLevel);
}

// Restores the hooks and device facts a test changed, so later tests see a clean process.
struct FlowFixture : ::testing::Test {
    TestWorld world;

    // Runs after the test's locals are gone and before the world member is destroyed. The observer
    // has to be cleared because a test's lambda refers to a local vector of steps.
    ~FlowFixture() override {
        GardenController::ResetInstance();
        GameManager::startupObserver = nullptr;
        Preloader::didPreload = false;
        SystemInfo::ResetToMachine();
        QualitySettings::SetQualityLevel(3);
    }
};

using QualityRules = FlowFixture;

// The operating system rule runs second and replaces the model's choice when it matches:
// iPhone10,3 alone gives 1, but API-30 turns that into 0. On the Android rows newer systems get
// lower numbers: API-25 gives 2, API-26 and 27 give 1, API-30 gives 0. Shader level 45 is enough
// for 0 on Linux, yet API-23 stays at 3 even with 50.
TEST_F(QualityRules, PreloaderAppliesTheModelThenTheOperatingSystemRule) {
    struct Case {
        Device device;
        int expected;
    };
    const std::vector<Case> cases = {
        {{"iPhone10,3", "Android OS 9 / API-27", 30}, 1},
        {{"iPhone10,3", "Android OS 11 / API-30", 30}, 0},
        {{"iPhone10,3", "Linux", 44}, 1}, // no OS rule: the model's choice stays
        {{"Pixel", "Linux", 44}, 3},      // nothing matches: the default stays
        {{"Pixel", "Linux", 45}, 0},      // a strong GPU counts as the newest phones
        {{"Pixel", "Android OS 6 / API-23", 50}, 3},
        {{"Pixel", "Android OS 7 / API-25", 30}, 2},
        {{"", "Android OS 8 / API-26", 30}, 1}, // a missing model skips the model list
        {{"iPad7,11x", "Linux", 30}, 3},        // models are compared exactly
    };
    for (const auto& c : cases) {
        // Without this reset, a case that matches no rule would keep the level of the case before
        // it.
        QualitySettings::SetQualityLevel(3);
        UseDevice(c.device);
        GameManager::SetQualityByDeviceModel();
        GameManager::SetQualityByOperatingSystem();
        EXPECT_EQ(QualitySettings::GetQualityLevel(), c.expected) << c.device.model << " / " << c.device.os;
    }
}

// Here the GameManager chooses the level during its own start-up, and the outcome differs from the
// rules above: API-23 drops to 1, where the preloader's pair of rules leaves it at 3.
TEST_F(QualityRules, GameSceneWithoutPreloaderHasOnlyTheOlderRule) {
    struct Case {
        Device device;
        int expected;
    };
    const std::vector<Case> cases = {
        {{"Pixel", "Android OS 7 / API-24", 30}, 3},
        {{"Pixel", "Android OS 6 / API-23", 30}, 1},
        {{"iPhone11,8", "Linux", 50}, 1},
    };
    for (const auto& c : cases) {
        // Removes the GameManager of the previous case, so that the new one starts in an empty
        // world.
        World::Get().Reset();
        QualitySettings::SetQualityLevel(3);
        UseDevice(c.device);
        Preloader::didPreload = false;
        GameObject::Create("GameManager")->AddComponent<GameManager>();
        EXPECT_EQ(QualitySettings::GetQualityLevel(), c.expected) << c.device.model << " / " << c.device.os;
        EXPECT_TRUE(Publisher::Get().started());
    }
}

// A canvas with the screens the flow opens, each a plain panel or popup.
struct Screens {
    Ref<CanvasController> controller;
    Ref<UI_Tutorial> tutorial;

    Screens() {
        controller = GameObject::Create("Canvas")->AddComponent<CanvasController>();
        // Each screen starts switched off, so one that is on later was opened by the flow. Shown
        // looks the screens up by these names.
        for (const char* name : {"Main", "Ingame", "Garden"}) {
            auto go = GameObject::Create(name);
            go->SetActive(false);
            go->AddComponent<UI_Panel>();
            controller->panels.push_back(go);
        }
        for (const char* name : {"GameOver", "RateUs"}) {
            auto go = GameObject::Create(name);
            go->SetActive(false);
            go->AddComponent<UI_Popup>();
            controller->popups.push_back(go);
        }
        auto tutorials = GameObject::Create("Tutorials");
        tutorial = tutorials->AddComponent<UI_Tutorial>();
        auto hint = GameObject::Create("RotateHint");
        hint->transform()->SetParent(tutorials->transform());
        // This is the single tutorial record, so tutorials[0] in the tests is the rotate hint.
        UI_Tutorial::Tutorial record;
        record.tutorialId = UI_Tutorial::TutorialID::RotateBrewling;
        record.tutorial = hint;
        tutorial->tutorials.push_back(record);
        controller->overlays.push_back(tutorials);
    }

    // Reads the object's own switch and ignores its parents. An unknown name also gives false, so
    // EXPECT_FALSE needs the exact spelling.
    bool Shown(const char* name) const {
        for (auto* list : {&controller->panels, &controller->popups})
            for (const auto& go : *list)
                if (go && go->name() == name) return go->activeSelf();
        return false;
    }
};

// A stand-in level catalogue: a controller template, the first levels of the
// resources folder as the funnel, and level hooks that record what the flow does.
struct Catalogue {
    Ref<GameObject> controllerTemplate;
    // Optional so that the constructor can install the resources and build the template before the
    // override is applied. Being declared after the template, it is destroyed first, so the
    // override ends while the template reference still exists.
    std::optional<testing_support::CatalogueOverride<LevelAssets>> assets;

    explicit Catalogue(int levels) {
        Resources::Install();
        RegisterLevelTypes();
        controllerTemplate = GameObject::Create("GameControllerTemplate");
        controllerTemplate->AddComponent<GameController>();
        controllerTemplate->SetActive(false);
        assets.emplace([this, levels](LevelAssets& a) {
            a.gameController = TemplateRef<GameController>(controllerTemplate);
            std::vector<Ref<GameObject>> entries;
            // The path has one digit after "Level_0", so this serves 1 to 9 levels: 3 gives
            // Level_01 to Level_03.
            for (int i = 1; i <= levels; ++i)
                entries.push_back(Resources::LoadTemplate("Levels/Level_0" + std::to_string(i)));
            testing_support::UseFunnel(a, entries);
        });
    }
};

using StartUp = FlowFixture;

TEST_F(StartUp, RunsItsStepsInOrderAndEndsOnTheMainPanel) {
    Screens screens;
    Catalogue catalogue(3);
    PlayerData::SetSelectedLevelIdx(1);
    std::vector<std::string> steps;
    auto garden = GameObject::Create("GardenController");
    // Switched off before the probe is added, so that OnEnable does not run while its steps
    // pointer is still null.
    garden->SetActive(false);
    struct GardenProbe : Behaviour {
        std::vector<std::string>* steps = nullptr;
        void OnEnable() override { steps->push_back("garden on"); }
        void OnDisable() override { steps->push_back("garden off"); }
    };
    garden->AddComponent<GardenProbe>()->steps = &steps;
    garden->AddComponent<GardenController>();
    // Set before the GameManager exists, because the start-up runs inside AddComponent. Observer
    // and probe write to one vector, so the list shows where the garden goes on and off among the
    // named steps.
    GameManager::startupObserver = [&](const std::string& step) { steps.push_back(step); };
    Preloader::didPreload = true;

    auto gm = GameObject::Create("GameManager")->AddComponent<GameManager>();

    // The garden goes on and off again between its own step and LoadLevel. The whole list is
    // compared, so a step added, dropped or moved in the start-up has to be changed here too.
    const std::vector<std::string> expected = {
        "Register",    "Localization", "GameSettings",      "CurveManager",    "MeshAssets",
        "LevelAssets", "LayerManager", "LoadNames", "WallClock", "GetSavedBrewlings", "TargetFrameRate", "GardenController",
        "garden on",   "garden off",   "LoadLevel",         "OpenMain",        "ShowBanner"};
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(Application::targetFrameRate(), 60);
    EXPECT_TRUE(screens.Shown("Main"));
    ASSERT_TRUE(gm->gameController);
    ASSERT_TRUE(gm->gameController->currentLevel);
    EXPECT_EQ(gm->gameController->currentLevel->transform()->parent().Get(),
              gm->gameController->transform().Get());
    EXPECT_TRUE(gm->gameController->currentLevel->GetComponent<Level>()) << "a copy of the level template";
    // The selected index 1 counts from 0, hence Level_02.
    EXPECT_TRUE(gm->gameController->currentLevel->name().starts_with("Level_02"));
}

// Put away or out of focus away from the garden, the game syncs what it
// committed: the system may end it next.
TEST_F(StartUp, APauseOrAFocusLossAwayFromTheGardenSyncsTheSavedData) {
    Screens screens;
    Preloader::didPreload = true;
    GameObject::Create("GameManager")->AddComponent<GameManager>();
    auto& store = engine::SaveStore::Instance();
    ASSERT_TRUE(store.hasFile());
    for (const char* command : {"pause", "unfocus"}) {
        SCOPED_TRACE(command);
        // Adding 1 makes a real change in each round, so a sync is pending before the event;
        // otherwise the last check could pass with nothing done.
        PlayerData::SetManaCrystals(PlayerData::ManaCrystals() + 1);
        ASSERT_TRUE(store.SyncPending());
        ASSERT_TRUE(engine::Input::LoadScriptText(std::string("frame 0 ") + command + "\n"));
        world.Step(2);
        EXPECT_FALSE(store.SyncPending());
    }
}

TEST_F(StartUp, WithoutCatalogueOrGardenStillOpensTheMainPanel) {
    Screens screens;
    // With no level to load, the start-up still makes a controller, but its currentLevel stays
    // null.
    testing_support::CatalogueOverride<LevelAssets> none;
    Preloader::didPreload = true;
    auto gm = GameObject::Create("GameManager")->AddComponent<GameManager>();
    EXPECT_TRUE(screens.Shown("Main"));
    ASSERT_TRUE(gm->gameController);
    EXPECT_FALSE(gm->gameController->currentLevel);
    gm->StartLevel();
    EXPECT_TRUE(screens.Shown("Ingame"));
}

using LevelFlow = FlowFixture;

TEST_F(LevelFlow, EachLoadReplacesTheControllerAndItsLevel) {
    Screens screens;
    Catalogue catalogue(2);
    Preloader::didPreload = true;
    auto gm = GameObject::Create("GameManager")->AddComponent<GameManager>();
    // These references do not keep their objects alive: each reads as false once its object is
    // destroyed, which the checks below use after a world step.
    Ref<GameController> first = gm->gameController;
    Ref<GameObject> firstLevel = first->currentLevel;

    auto handed = GameObject::Create("MergeLevel");
    handed->AddComponent<Level>();
    // A level passed in is used instead of one from the catalogue, and the new controller takes
    // this very object, not a copy.
    gm->LoadAndStartLevel(handed);
    world.Step();
    EXPECT_FALSE(first) << "the old controller goes";
    EXPECT_FALSE(firstLevel) << "and the old level with it";
    EXPECT_EQ(gm->gameController->currentLevel.Get(), handed.Get());
    EXPECT_EQ(handed->transform()->parent().Get(), gm->gameController->transform().Get());
    EXPECT_TRUE(world.log.Contains("Level \"MergeLevel\" is not started"))
        << "the flow starts the level it was handed (one without its moves refuses)";
    EXPECT_TRUE(screens.Shown("Ingame"));
}

TEST_F(LevelFlow, WinAndLossOpenTheGameOverPopup) {
    Screens screens;
    Catalogue catalogue(2);
    Preloader::didPreload = true;
    auto gm = GameObject::Create("GameManager")->AddComponent<GameManager>();

    gm->PlayerWon();
    EXPECT_TRUE(GameState::didWinLevel);
    EXPECT_TRUE(screens.Shown("GameOver"));
    EXPECT_TRUE(screens.tutorial->tutorials[0].tutorial->activeSelf()) << "the rotate hint shows after a win";

    // The popup is still open from the win, so this shows that a loss leaves it open while
    // didWinLevel goes back to false.
    gm->PlayerDied();
    EXPECT_FALSE(GameState::didWinLevel);
    EXPECT_TRUE(screens.Shown("GameOver"));
}

// A test program runs its cases one after another in one process: what one case's run leaves in the
// game's process-wide values (a level won, the preloader done) is not the next case's. A win left over
// made the next case's level flow hear its win before it was played.
TEST(TestWorlds, ANewWorldStartsAFreshRun) {
    {
        // The inner block ends this world before the next one is made. The fixture would not do
        // here, since it holds a world of its own for the whole test.
        TestWorld first;
        GameState::didWinLevel = true;
        GameState::isPlaying = true;
        Preloader::didPreload = true;
    }
    TestWorld next;
    EXPECT_FALSE(GameState::didWinLevel);
    EXPECT_FALSE(GameState::isPlaying);
    EXPECT_FALSE(Preloader::didPreload);
}

// The level's start and win are reported to the publisher's service (the
// level number counts from 1) and the win is felt as the success tap.
TEST_F(LevelFlow, StartAndWinSendTheirMissionEventsAndTheWinItsHaptic) {
    Screens screens;
    Catalogue catalogue(4);
    Preloader::didPreload = true;
    Publisher::Get().Initialize();
    PlayerData::SetVibrateEnabled(true);
    PlayerData::SetSelectedLevelIdx(2);
    auto gm = GameObject::Create("GameManager")->AddComponent<GameManager>();
    // Gives the newest event as parsed JSON, or a null value when nothing was sent, so that back()
    // is not called on an empty list.
    auto lastEvent = [] {
        const auto& lines = Publisher::Get().recentEventLines();
        return lines.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json::parse(lines.back());
    };
    // Drops whatever the start-up caused, so the counts below start from 0.
    Haptics::ClearHistory();

    gm->StartLevel();
    auto started = lastEvent();
    EXPECT_EQ(started["type"], "missionStarted");
    EXPECT_EQ(started["mission"], 3);
    EXPECT_TRUE(started.contains("params"));
    EXPECT_TRUE(Haptics::history().empty()) << "a start is not felt";

    gm->PlayerWon();
    EXPECT_EQ(lastEvent()["type"], "missionComplete");
    ASSERT_EQ(Haptics::history().size(), 1u);
    EXPECT_EQ(Haptics::history().back().tap, HapticType::Success);

    // Vibration switched off in the settings: the win is still reported, not felt.
    PlayerData::SetVibrateEnabled(false);
    gm->PlayerWon();
    EXPECT_EQ(lastEvent()["type"], "missionComplete");
    EXPECT_EQ(Haptics::history().size(), 1u);
}

TEST_F(LevelFlow, NextLevelClosesEverythingAndShowsTheGarden) {
    Screens screens;
    Catalogue catalogue(2);
    auto garden = GameObject::Create("GardenController");
    garden->SetActive(false);
    garden->AddComponent<GardenController>();
    Preloader::didPreload = true;
    auto gm = GameObject::Create("GameManager")->AddComponent<GameManager>();
    gm->PlayerWon();
    PlayerData::SetSelectedLevelIdx(0); // the level wraps the index before the flow moves on

    // Index 0 makes the next level Level_01. This path opens the garden and counts the visit,
    // while NextLevelMerge below goes to the main panel and leaves the count at 1.
    gm->NextLevel();
    EXPECT_FALSE(screens.Shown("Main"));
    EXPECT_FALSE(screens.Shown("GameOver"));
    EXPECT_TRUE(garden->activeSelf());
    EXPECT_EQ(PlayerData::TimesEnteredGarden(), 1);
    EXPECT_TRUE(gm->gameController->currentLevel->name().starts_with("Level_01"));

    gm->NextLevelMerge();
    EXPECT_TRUE(screens.Shown("Main"));
    EXPECT_EQ(PlayerData::TimesEnteredGarden(), 1);
}

using PreloaderScene = FlowFixture;

TEST_F(PreloaderScene, BarRunsThreeSecondsBeforeTheGameSceneTakesOver) {
    SceneManager::RegisterScene(1, "FlowTestGame", [] { GameObject::Create("GameSceneMarker"); });
    auto canvas = GameObject::Create("PreloaderCanvas");
    auto fill = GameObject::Create("Fill")->AddComponent<Image>();
    auto label = GameObject::Create("Label")->AddComponent<Text>();
    label->SetText("Loading");
    auto preloader = canvas->AddComponent<Preloader>();
    preloader->fill = fill;
    preloader->loadingText = label;

    world.Step();
    EXPECT_TRUE(Preloader::didPreload);
    EXPECT_TRUE(Publisher::Get().started());
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.0f);

    // Halfway through the three seconds the bar should stand at 1.5 / 3 = 0.5. The 0.03 allowance
    // equals 0.09 s, about five steps at 60 a second.
    EXPECT_TRUE(world.StepUntil([&] { return Time::time() >= 1.5f; }));
    EXPECT_NEAR(fill->fillAmount(), 0.5f, 0.03f);
    EXPECT_NE(SceneManager::GetActiveScene()->buildIndex(), 1) << "held until the bar is full";

    // Fetched before the scene changes, so the last check is about this same host and not one made
    // anew in the game scene.
    auto routines = RoutineHelper::Instance();
    // The remaining 1.5 s takes about 90 steps, so the limit of 200 leaves room and still ends the
    // wait if the scene never changes.
    EXPECT_TRUE(world.StepUntil([&] { return SceneManager::GetActiveScene()->buildIndex() == 1; }, 200));
    EXPECT_GE(Time::time(), Preloader::barSeconds);
    world.Step();
    EXPECT_TRUE(routines) << "the routine host lives on into the game scene";
}

TEST_F(PreloaderScene, LoadingDotsCycleWithoutEverShowingFour) {
    auto label = GameObject::Create("Label")->AddComponent<Text>();
    label->SetText("Loading");
    auto preloader = GameObject::Create("Dots")->AddComponent<Preloader>();
    preloader->loadingText = label;
    preloader->SetEnabled(false); // only the per-frame step, not the scene load

    std::vector<std::string> seen;
    for (int i = 0; i < 120; ++i) { // 2 s
        // The world steps first to advance the clock; Update is then called by hand because the
        // component is disabled.
        world.Step();
        preloader->Update();
        // A text is kept when it differs from the last one, so 120 steps shrink to the sequence of
        // changes.
        if (seen.empty() || seen.back() != label->text()) seen.push_back(label->text());
    }
    const std::vector<std::string> expected = {"Loading",    "Loading.", "Loading..",
                                               "Loading...", "Loading",  "Loading."};
    // Needed before the iterator arithmetic below, which must not pass the end. Further texts
    // after the sixth are allowed.
    ASSERT_GE(seen.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + expected.size()), expected);
}

TEST_F(FlowFixture, BackgroundControllerKeepsOneAndListensToTheBanner) {
    auto first = GameObject::Create("Background")->AddComponent<BackgroundController>();
    auto secondObject = GameObject::Create("Background2");
    secondObject->AddComponent<BackgroundController>();
    world.Step();
    EXPECT_FALSE(secondObject) << "a second backdrop removes itself";
    EXPECT_EQ(BackgroundController::Instance.Get(), first.Get());

    // It only describes the banner: the backdrop keeps its place, size and colour.
    auto backdrop = GameObject::Create("Backdrop", std::make_unique<RectTransform>());
    auto image = backdrop->AddComponent<Image>();
    image->color = Color(0.3f, 0.2f, 0.5f, 1);
    auto rect = backdrop->GetComponent<RectTransform>();
    rect->SetSizeDelta(Vector2(1080, 1920));
    first->backgroundImage = backdrop;
    first->backgroundRect = rect;
    // The controller was made before this call and still hears the banner, so it does not have to
    // be created after the publisher starts. The 1920 in its text is the height set on the rect
    // above.
    Publisher::Get().Initialize();
    Publisher::Get().ShowBanner();
    EXPECT_EQ(first->lastDiagnostic(), "Banner height: 150, backdrop height: 1920");
    EXPECT_EQ(image->color, Color(0.3f, 0.2f, 0.5f, 1));
    EXPECT_EQ(rect->sizeDelta(), Vector2(1080, 1920));
    EXPECT_EQ(rect->anchoredPosition(), Vector2(0, 0));
    Publisher::Get().HideBanner();
    EXPECT_EQ(first->lastDiagnostic(), "Banner height: 0, backdrop height: 1920");
}

// The level's panel and the garden show the 3D scene; the opaque backdrop
// steps aside while either is on, and only then.
TEST_F(FlowFixture, BackdropStepsAsideWhileAViewOfTheSceneIsOn) {
    auto controller = GameObject::Create("Background")->AddComponent<BackgroundController>();
    auto backdrop = GameObject::Create("Backdrop", std::make_unique<RectTransform>());
    controller->backgroundImage = backdrop;
    world.Step();
    EXPECT_TRUE(backdrop->activeSelf());
    // Views are told apart by number, not just counted: a plain counter would go 2, 1, 0 when view
    // 1 is switched off twice, and the backdrop would return while view 2 is still on.
    BackgroundController::SetSceneShown(1, true);
    BackgroundController::SetSceneShown(2, true);
    EXPECT_FALSE(backdrop->activeSelf());
    BackgroundController::SetSceneShown(1, false);
    BackgroundController::SetSceneShown(1, false); // said twice: still one view on
    EXPECT_FALSE(backdrop->activeSelf());
    BackgroundController::SetSceneShown(2, false);
    EXPECT_TRUE(backdrop->activeSelf());
}

} // namespace
