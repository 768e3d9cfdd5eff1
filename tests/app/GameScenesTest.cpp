// The game's two scenes as shipped in Resources/, booted in a test world.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/SystemInfo.h"
#include "engine/render/Renderer.h"
#include "engine/core/Layers.h"
#include "engine/physics/Physics.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/serial/Resources.h"
#include "engine/platform/Publisher.h"
#include "engine/ui/AdOverlay.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Text.h"
#include "engine/storage/DataFiles.h"
#include "framework/FrameworkTypes.h"
#include "framework/GameManager.h"
#include "framework/PlayerData.h"
#include "framework/Preloader.h"
#include "framework/RoutineHelper.h"
#include "garden/GardenController.h"
#include "garden/GardenPOI.h"
#include "garden/GardenPool.h"
#include "level/BrewlingImages.h"
#include "level/Level.h"
#include "level/LevelAssets.h"
#include "level/LevelTypes.h"
#include "level/MainProgressDots.h"
#include "level/UI_AddMoreIngredients.h"
#include "level/UI_Ingame.h"
#include "screens/CameraPositions.h"
#include "screens/CanvasController.h"
#include "screens/DebugMenuBase.h"
#include "screens/ScreensTypes.h"
#include "screens/BrewlingElement.h"
#include "screens/GardenInventory.h"
#include "screens/UI_ManacrystalCollected.h"
#include "screens/UI_FadeToBlack.h"
#include "screens/UI_Garden.h"
#include "screens/UI_Tutorial.h"
#include "engine/fx/ParticleSystem.h"
#include "level/PrizeBody.h"
#include "screens/BeastiaryElement.h"
#include "screens/UI_Beastiary.h"
#include "screens/UI_ChestReward.h"
#include "screens/UI_GameOver.h"
#include "screens/UI_LevelSelect.h"
#include "screens/UI_Main.h"
#include "screens/UI_Settings.h"
#include "tests/support/ScreenCheck.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

// A headless render device for the screen check, which draws only when asked.
struct HeadlessDrawing {
    HeadlessDrawing() {
        Graphics::Initialize({GraphicsBackend::Headless, 540, 960, "scenes"});
        RenderSystem::Get().SetDrawInterval(1 << 20);
    }
    ~HeadlessDrawing() { Graphics::Shutdown(); }
};

struct GameScenes : ::testing::Test {
    TestWorld world;

    GameScenes() {
        Resources::Install();
        RegisterFrameworkTypes();
        RegisterLevelTypes();
        RegisterScreensTypes();
        Resources::RegisterSceneTemplates();
        SystemInfo::SetDeviceModel("Desktop");
        SystemInfo::SetOperatingSystem("Linux");
        SystemInfo::SetGraphicsShaderLevel(30);
        // Each test starts from its own empty saved data, also in memory.
        PlayerData::ResetCachedRecords();
    }
    ~GameScenes() override {
        PlayerData::ResetCachedRecords();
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

    // Where a finger presses an object whose screen box is `r`: the middle of
    // the part of it on the screen. A finger cannot press off the screen: none
    // when no part of it lies there.
    static std::optional<Vector2> FingerPoint(const Rect& r) {
        const float x0 = std::max(r.xMin(), 0.0f), x1 = std::min(r.xMax(), static_cast<float>(engine::Screen::width()));
        const float y0 = std::max(r.yMin(), 0.0f), y1 = std::min(r.yMax(), static_cast<float>(engine::Screen::height()));
        if (x1 <= x0 || y1 <= y0) return std::nullopt;
        return Vector2((x0 + x1) / 2, (y0 + y1) / 2);
    }

    // A press and release of the mouse (the finger) at the middle of an on-screen object.
    void Tap(const Ref<GameObject>& target) {
        ASSERT_TRUE(target);
        auto controller = CanvasController::Instance();
        const Camera* cam = controller->canvas ? controller->canvas->worldCamera.Get() : nullptr;
        const Rect r = RectTransformUtility::ScreenRect(target->GetComponent<RectTransform>().Get(), cam);
        const auto finger = FingerPoint(r);
        ASSERT_TRUE(finger) << target->name() << " lies wholly outside the screen";
        const Vector2 middle = *finger;
        Input::QueueMouseButton(0, true, middle);
        world.Step();
        Input::QueueMouseButton(0, false, middle);
        world.Step();
    }

    static std::string LevelInPlay() {
        auto gc = GameManager::Instance()->gameController;
        return gc && gc->currentLevel ? gc->currentLevel->name() : std::string();
    }

    // The screen box around the 3D models under an object, as the camera shows them (empty when none).
    static Rect ModelsOnScreen(GameObject& root, const Camera* cam) {
        float xMin = 1e9f, yMin = 1e9f, xMax = -1e9f, yMax = -1e9f;
        for (const auto& r : root.GetComponentsInChildren<Renderer>()) {
            const Bounds b = r->bounds();
            for (int corner = 0; corner < 8; ++corner) {
                const Vector3 p(corner & 1 ? b.max().x : b.min().x, corner & 2 ? b.max().y : b.min().y,
                                corner & 4 ? b.max().z : b.min().z);
                const Vector2 s = RectTransformUtility::WorldToScreenPoint(cam, p);
                xMin = std::min(xMin, s.x);
                yMin = std::min(yMin, s.y);
                xMax = std::max(xMax, s.x);
                yMax = std::max(yMax, s.y);
            }
        }
        return xMin < xMax ? Rect(xMin, yMin, xMax - xMin, yMax - yMin) : Rect{};
    }

    // Every glyph of the text inside its rectangle, and no word split across lines.
    static void ExpectFitsItsBox(const Text& text) {
        const Rect box = text.rectTransform()->rect();
        const std::string& value = text.text();
        size_t at = 0;
        int line = -1;
        bool afterSpace = true;
        for (const auto& p : text.pieces()) {
            while (at < value.size() && value[at] == ' ') {
                afterSpace = true;
                ++at;
            }
            if (line >= 0 && p.line != line) {
                EXPECT_TRUE(afterSpace) << "\"" << value << "\" breaks a word";
            }
            line = p.line;
            afterSpace = false;
            ++at;
            EXPECT_TRUE(p.quad.xMin() >= box.xMin() - 0.5f && p.quad.xMax() <= box.xMax() + 0.5f &&
                        p.quad.yMin() >= box.yMin() - 0.5f && p.quad.yMax() <= box.yMax() + 0.5f)
                << "\"" << value << "\" spills out of its box";
        }
    }

    // Opens the popup and steps until its open animation is over.
    Ref<GameObject> OpenAtRest(CanvasController::Popups member) {
        CanvasController::Open(member);
        auto popup = Popup(CanvasController::MemberName(member));
        world.StepUntil([&] { return popup && popup->activeInHierarchy() && CanvasController::AnimationCount() == 0; },
                        120);
        return popup;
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
    // The garden's pools stand ready before the garden is first shown: one per shrub kind.
    auto pool = GardenPool::Instance();
    ASSERT_TRUE(pool);
    EXPECT_EQ(pool->shrubs.size(), 30u);
    EXPECT_TRUE(GardenPool::GetClearShrubPfx());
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

// The close clip ends at 85 % size; the main panel shows without an open
// clip, so it must come back at the size it was laid out with.
TEST_F(GameScenes, MainPanelReopensAtFullSizeAfterItsCloseClip) {
    BootToMain();
    auto main = Panel("Main");
    auto levelSelect = Panel("LevelSelect");
    ASSERT_TRUE(main && levelSelect);
    const Vector3 laidOut = main->transform()->localScale();
    for (int round = 0; round < 2; ++round) {
        main->transform()->Find("LevelSelect")->gameObject()->GetComponent<Button>()->Press();
        ASSERT_TRUE(world.StepUntil([&] { return levelSelect->activeSelf(); }, 60));
        ASSERT_TRUE(world.StepUntil([] { return CanvasController::AnimationCount() == 0; }, 60));
        levelSelect->transform()->Find("Back")->gameObject()->GetComponent<Button>()->Press();
        ASSERT_TRUE(world.StepUntil([&] { return main->activeSelf(); }, 60));
        world.Step(3);
        EXPECT_EQ(main->transform()->localScale(), laidOut) << round;
    }
}

// As a new player: the level list holds the level order, and Play plays the first level.
TEST_F(GameScenes, TheLevelListShowsTheFunnelAndPlayStartsLevelOne) {
    BootToMain();
    auto main = Panel("Main");
    auto levelSelect = Panel("LevelSelect");
    ASSERT_TRUE(main && levelSelect);
    EXPECT_TRUE(LevelInPlay().starts_with("Level_01")) << LevelInPlay();

    Tap(main->transform()->Find("LevelSelect")->gameObject());
    ASSERT_TRUE(world.StepUntil([&] { return levelSelect->activeSelf(); }, 60));
    ASSERT_TRUE(world.StepUntil([] { return CanvasController::AnimationCount() == 0; }, 60));
    auto list = levelSelect->GetComponent<UI_LevelSelect>();
    const int funnel = LevelAssets::GetAmountOfLevels();
    EXPECT_EQ(funnel, 11) << "every level but the merge level, which the garden starts";
    ASSERT_EQ(static_cast<int>(list->levels.size()), funnel);
    for (const auto& entry : list->levels)
        EXPECT_TRUE(entry->gameObject()->activeInHierarchy());

    Tap(levelSelect->transform()->Find("Back")->gameObject());
    ASSERT_TRUE(world.StepUntil([&] { return main->activeSelf(); }, 60));
    ASSERT_TRUE(world.StepUntil([] { return CanvasController::AnimationCount() == 0; }, 60));

    Tap(main->transform()->Find("Play")->gameObject());
    ASSERT_TRUE(world.StepUntil([&] { return Panel("Ingame")->activeSelf(); }, 60)) << world.log.Dump();
    EXPECT_FALSE(main->activeSelf());
    EXPECT_TRUE(LevelInPlay().starts_with("Level_01")) << LevelInPlay();
    auto level = GameManager::Instance()->gameController->currentLevel->GetComponent<Level>();
    ASSERT_TRUE(level);
    EXPECT_FALSE(level->isBrewlingMergeLevel);
    EXPECT_EQ(PlayerData::SelectedLevelIdx(), 0);
}

// Each tile of the level list shows its level's number and, once that level is won, a star: the levels
// before the selected one, and those won before the order wrapped to the first.
TEST_F(GameScenes, TheLevelListTilesShowTheirNumbersAndWhichAreWon) {
    BootToMain();
    PlayerData::SetSelectedLevelIdx(3);
    PlayerData::MarkLevelWon(7);
    auto main = Panel("Main");
    auto levelSelect = Panel("LevelSelect");
    ASSERT_TRUE(main && levelSelect);
    Tap(main->transform()->Find("LevelSelect")->gameObject());
    ASSERT_TRUE(world.StepUntil([&] { return levelSelect->activeSelf(); }, 60));
    ASSERT_TRUE(world.StepUntil([] { return CanvasController::AnimationCount() == 0; }, 60));
    const auto& tiles = levelSelect->GetComponent<UI_LevelSelect>()->levels;
    ASSERT_EQ(tiles.size(), 11u);
    for (size_t i = 0; i < tiles.size(); ++i) {
        auto tile = tiles[i]->transform();
        auto number = tile->Find("Label")->gameObject()->GetComponent<Text>();
        EXPECT_EQ(number->text(), std::to_string(i + 1));
        const bool won = i < 3 || i == 7;
        EXPECT_EQ(tile->Find("Won")->gameObject()->activeInHierarchy(), won) << "level " << i + 1;
    }
}

// The game-over popup's bursts are crystals flying into the counter and hearts over the new Brewling:
// each speck draws its icon, not a flat square.
TEST_F(GameScenes, TheGameOverBurstsDrawCrystalsAndHeartsNotSquares) {
    BootToMain();
    auto popup = Popup("GameOver");
    ASSERT_TRUE(popup);
    auto over = popup->GetComponent<UI_GameOver>();
    for (const auto& [what, burst] : {std::pair{"crystals", over->gemPfx}, std::pair{"hearts", over->heartPfx}}) {
        ASSERT_TRUE(burst) << what;
        const auto& material = burst->renderer.material;
        ASSERT_TRUE(material) << what << ": flat squares";
        auto texture = material->mainTexture();
        ASSERT_TRUE(texture) << what << ": flat squares";
        EXPECT_EQ(texture->width(), 64) << what << ": one icon, not the whole sheet";
    }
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

// What a player on line finds: the banner along the bottom, and every screen
// of the game opened in turn. Each button they can see is tapped at its centre
// through the pointer and the event system, and the tap must reach it. Buttons
// that appear only after a tap on the same screen (the rating popup's thank-you
// page) are found by tapping on from there.
TEST_F(GameScenes, EveryVisibleButtonOfEveryScreenTakesATapWithTheBannerShown) {
    DebugMenuBase::SetDeveloperMode(true); // its invisible toggle must not swallow taps either
    auto presenter = CanvasAdPresenter::Install();
    // Each screen is drawn once, when it is first opened, for the screen
    // check; the steps in between draw nothing.
    HeadlessDrawing drawing;
    ASSERT_EQ(Graphics::backend(), GraphicsBackend::Headless);
    BootToMain();
    PlayerData::SetSelectedLevelIdx(1); // the garden and collection buttons show from the second level
    // Every cauldron reward already given: picking a level that brings one would
    // otherwise open its popup over the screen being tried.
    for (int i = 0; i < LevelAssets::GetAmountOfLevels(); ++i) PlayerData::UnlockCauldronLevel(i);
    Publisher::Get().ShowBanner();
    ASSERT_TRUE(presenter->banner()) << world.log.Dump();
    auto controller = CanvasController::Instance();
    const Camera* cam = controller->canvas ? controller->canvas->worldCamera.Get() : nullptr;

    std::map<int, int> clicks; // by button instance id
    std::set<int> listening;
    float lastTap = -1e9f;
    auto settle = [&] {
        for (int i = 0; i < 400; ++i) {
            if (Publisher::Get().isShowingAd()) Publisher::Get().RequestCloseAd();
            const bool fading = UI_FadeToBlack::instance && UI_FadeToBlack::instance->IsFading();
            if (!fading && CanvasController::AnimationCount() == 0 && !Publisher::Get().isShowingAd()) return;
            world.Step();
        }
        ADD_FAILURE() << "the screens never came to rest";
    };
    auto visibleButtons = [](const Ref<GameObject>& root) {
        std::vector<Ref<Button>> found;
        std::function<void(Transform*)> walk = [&](Transform* t) {
            auto b = t->owner()->GetComponent<Button>();
            if (b && b->enabled() && t->owner()->activeInHierarchy() && b->IsInteractable()) found.push_back(b);
            for (int i = 0; i < t->childCount(); ++i)
                walk(t->GetChildPtr(i));
        };
        walk(root->transformPtr());
        return found;
    };
    auto pathOf = [](const Ref<GameObject>& root, const Ref<Button>& b) {
        std::string path;
        for (Transform* t = b->transform().Get(); t && t != root->transform().Get(); t = t->parentPtr())
            path = "/" + std::to_string(t->GetSiblingIndex()) + t->owner()->name() + path;
        return path;
    };

    struct ScreenToTry {
        Ref<GameObject> root;
        bool popup;
    };
    std::vector<ScreenToTry> screens;
    for (const auto& go : controller->panels) screens.push_back({go, false});
    for (const auto& go : controller->popups) screens.push_back({go, true});
    ASSERT_EQ(screens.size(), 18u);
    // Where each button a player can meet with an advert over it lies, by screen and path.
    std::vector<std::pair<std::string, Rect>> underAdverts;

    for (const auto& screen : screens) {
        const std::string name = screen.root->name();
        auto open = [&] {
            controller->CloseAllPopups();
            CanvasController::Open(CanvasController::Panels::Main);
            if (!screen.popup) {
                for (int p = 0; p <= static_cast<int>(CanvasController::Panels::Garden); ++p)
                    if (CanvasController::MemberName(static_cast<CanvasController::Panels>(p)) == name)
                        CanvasController::Open(static_cast<CanvasController::Panels>(p));
            } else {
                for (int p = 0; p <= static_cast<int>(CanvasController::Popups::RateUs); ++p)
                    if (CanvasController::MemberName(static_cast<CanvasController::Popups>(p)) == name)
                        CanvasController::Open(static_cast<CanvasController::Popups>(p));
            }
            settle();
            // A screen that reveals its layout after a wait (the game-over popup) shows its buttons then.
            for (int i = 0; i < 180 && visibleButtons(screen.root).empty(); ++i)
                world.Step();
            settle();
            return screen.root->activeInHierarchy();
        };
        auto find = [&](const std::string& path) -> Ref<Button> {
            for (const auto& b : visibleButtons(screen.root))
                if (pathOf(screen.root, b) == path) return b;
            return {};
        };
        auto tap = [&](const Ref<Button>& b, const std::string& path) {
            const int id = b->GetInstanceID();
            if (listening.insert(id).second) b->onClick.AddListener([&clicks, id] { ++clicks[id]; });
            const int before = clicks[id];
            const Rect r = RectTransformUtility::ScreenRect(b->gameObject()->GetComponent<RectTransform>().Get(), cam);
            EXPECT_GE(r.y, static_cast<float>(PublisherSettings{}.bannerHeight))
                << name << path << " is partly under the banner";
            const auto finger = FingerPoint(r);
            if (!finger) {
                ADD_FAILURE() << name << path << " lies wholly outside the screen: no finger reaches it";
                return;
            }
            const Vector2 centre = *finger;
            // A player takes in a screen that has just come up before tapping it: a tap sooner would
            // continue the last one's burst, which reaches no other button.
            while (Time::unscaledTime() - lastTap <= EventSystem::tapBurstInterval()) world.Step();
            Input::QueueMouseButton(0, true, centre);
            world.Step();
            Input::QueueMouseButton(0, false, centre);
            world.Step();
            lastTap = Time::unscaledTime();
            EXPECT_EQ(clicks[id], before + 1) << name << path << " at (" << centre.x << ", " << centre.y
                                              << ") was not reached";
            settle();
        };

        ASSERT_TRUE(open()) << name;
        // The screen's own texts and buttons: a popup is opened here over the
        // main panel, which in play may not lie under it.
        testing_support::ExpectScreenReadable(name, screen.root.Get());
        std::set<std::string> seen;
        std::deque<std::vector<std::string>> toTry;
        for (const auto& b : visibleButtons(screen.root)) {
            // The level list and the settings are opened by the player from a screen at rest: no advert
            // comes up over them.
            if (name != "LevelSelect" && name != "Settings")
                underAdverts.push_back({name + pathOf(screen.root, b),
                                        RectTransformUtility::ScreenRect(b->gameObject()->GetComponent<RectTransform>().Get(), cam)});
            seen.insert(pathOf(screen.root, b));
            toTry.push_back({pathOf(screen.root, b)});
        }
        EXPECT_FALSE(toTry.empty()) << name << " has no button: no way out";
        while (!toTry.empty()) {
            auto taps = toTry.front();
            toTry.pop_front();
            ASSERT_TRUE(open()) << name;
            bool reached = true;
            for (const auto& path : taps) {
                auto b = find(path);
                if (!b) {
                    reached = false;
                    break;
                }
                tap(b, path);
            }
            if (!reached || !screen.root->activeInHierarchy() || taps.size() >= 3) continue;
            for (const auto& b : visibleButtons(screen.root)) {
                auto path = pathOf(screen.root, b);
                if (!seen.insert(path).second) continue;
                auto longer = taps;
                longer.push_back(path);
                toTry.push_back(longer);
            }
        }
    }
    EXPECT_GE(listening.size(), 25u) << "every screen's buttons were tried";

    // The advert stand-in's Close: a tap meant for it that comes just after the advert closed itself
    // must find no button of the game there.
    ASSERT_TRUE(Publisher::Get().ShowInterstitial("Test", [] {}));
    world.Step();
    ASSERT_TRUE(presenter->overlay());
    auto adClose = presenter->overlay()->transform()->Find("Close");
    ASSERT_TRUE(adClose);
    const Rect closeRect = RectTransformUtility::ScreenRect(adClose->owner()->GetComponent<RectTransform>().Get(), nullptr);
    EXPECT_GT(closeRect.width, 50.0f);
    for (const auto& [path, r] : underAdverts)
        EXPECT_FALSE(r.Overlaps(closeRect)) << path << " lies under the advert's Close";
    settle();
    // The garden itself: its world-space texts read and its panels' buttons
    // take the press, which reaches the site under them (the garden's own
    // taps go by the physics ray, not the canvas).
    controller->CloseAllPopups();
    CanvasController::Open(CanvasController::Panels::Main);
    settle();
    ASSERT_TRUE(GardenController::Find());
    GardenController::Find()->Show();
    settle();
    world.Step(60); // the camera's first move
    ASSERT_TRUE(Panel("Garden")->activeInHierarchy()) << world.log.Dump();
    testing_support::ExpectScreenReadable("the garden");
    auto main = Camera::main();
    ASSERT_TRUE(main);
    // The first world's site with a button lies left of the first view: the
    // finger drags the ground until it is in view.
    auto drag = [&](Vector2 from, Vector2 to) {
        Input::QueueMouseButton(0, true, from);
        world.Step();
        for (int i = 1; i <= 12; ++i) {
            Input::QueueMouseMove(from + (to - from) * (static_cast<float>(i) / 12.0f));
            world.Step();
        }
        Input::QueueMouseButton(0, false, to);
        world.Step(30);
    };
    // Looked for also while out of view, where the garden does not draw it.
    auto firstButtonCentre = [&]() -> std::optional<Vector2> {
        for (Canvas* canvas : Canvas::all())
            if (canvas->renderMode == RenderMode::WorldSpace && canvas->owner()->activeInHierarchy())
                for (const auto& image : canvas->owner()->GetComponentsInChildren<Image>())
                    if (image->owner()->name() == "Buy" && image->isActiveAndEnabled()) {
                        const Rect r = RectTransformUtility::ScreenRect(image->rectTransform(), main.Get());
                        return Vector2(r.x + r.width / 2, r.y + r.height / 2);
                    }
        return std::nullopt;
    };
    for (int i = 0; i < 6; ++i) {
        const auto at = firstButtonCentre();
        if (!at || (at->x > 80 && at->x < 460 && at->y > 250 && at->y < 800)) break;
        // The ground follows the finger by a little more than the finger moves.
        const Vector2 step = glm::clamp((Vector2(270, 520) - *at) * 0.5f, Vector2(-200), Vector2(200));
        drag(Vector2(270, 520) - step * 0.5f, Vector2(270, 520) + step * 0.5f);
    }
    int worldButtons = 0;
    std::string looked; // what was seen, for the message when nothing was
    for (Canvas* canvas : Canvas::all()) {
        if (canvas->renderMode != RenderMode::WorldSpace || !canvas->isActiveAndEnabled()) continue;
        for (const auto& image : canvas->owner()->GetComponentsInChildren<Image>()) {
            // The sites' buttons: buy, watch a video, skip, collect.
            static const std::set<std::string> buttons{"Buy", "RV", "Button", "Skip", "Collect"};
            if (!buttons.count(image->owner()->name()) || !image->isActiveAndEnabled()) continue;
            const Rect r = RectTransformUtility::ScreenRect(image->rectTransform(), main.Get());
            const Vector2 centre(r.x + r.width / 2, r.y + r.height / 2);
            looked += " " + canvas->owner()->name() + "/" + image->owner()->name() + " at (" +
                      std::to_string(static_cast<int>(centre.x)) + ", " + std::to_string(static_cast<int>(centre.y)) +
                      ")";
            if (centre.x < 0 || centre.x >= 540 || centre.y < 0 || centre.y >= 960) continue; // out of view
            ++worldButtons;
            const std::string where = "the garden's button " + canvas->owner()->name() + "/" + image->owner()->name();
            const auto hits = EventSystem::RaycastAll(centre);
            if (!hits.empty()) {
                const Canvas* over = hits.front().gameObject->GetComponentInParent<Canvas>().Get();
                EXPECT_TRUE(over && over->rootCanvas()->renderMode == RenderMode::WorldSpace)
                    << where << ": a press at its centre is taken by " << hits.front().gameObject->name();
            }
            RaycastHit hit;
            const bool reaches = Physics::Raycast(main->ScreenPointToRay(Vector3(centre, 0)), hit, 1000.0f,
                                                  LayerMask::GetMask({"Garden"})) &&
                                 hit.collider && hit.collider->gameObject()->GetComponent<GardenPOI>();
            EXPECT_TRUE(reaches) << where << ": a press at its centre reaches no site";
        }
    }
    EXPECT_GT(worldButtons, 0) << "the garden shows a panel with a button; seen:" << looked;
    Publisher::Get().HideBanner();
    DebugMenuBase::SetDeveloperMode(false);
}

// Play opens the real in-level panel, and the add-more question answers by touch.
TEST_F(GameScenes, PlayOpensTheInLevelPanelAndTheQuestionAnswersByTouch) {
    BootToMain();
    auto main = Panel("Main");
    auto ingame = Panel("Ingame");
    ASSERT_TRUE(ingame && ingame->GetComponent<UI_Ingame>());
    Tap(main->transform()->Find("Play")->gameObject());
    ASSERT_TRUE(world.StepUntil([&] { return ingame->activeSelf(); }, 60)) << world.log.Dump();
    auto ui = ingame->GetComponent<UI_Ingame>();
    EXPECT_TRUE(ui->instuctions);
    EXPECT_EQ(ui->progressDots.size(), 3u);
    auto dots = ingame->transform()->Find("LevelDots")->gameObject()->GetComponent<MainProgressDots>();
    ASSERT_TRUE(dots);
    EXPECT_EQ(dots->dots.size(), 5u);
    EXPECT_TRUE(dots->dots[0]->current->gameObject()->activeSelf());

    ASSERT_TRUE(world.StepUntil([] { return CanvasController::AnimationCount() == 0; }, 60));
    // The level's headers keep to their box, the wand's longest of them.
    for (const char* header : {"Add Essence", "Mix!", "Add feature", "Tap wand on the pot 3 times!"}) {
        ui->SetInstructionText(header);
        ExpectFitsItsBox(*ui->instuctions);
    }
    // Once the panel has opened, the whole row is on screen, the first level's dot included, and
    // none of it under the Back button in the corner.
    auto controller = CanvasController::Instance();
    const Camera* cam = controller->canvas ? controller->canvas->worldCamera.Get() : nullptr;
    const Rect back = RectTransformUtility::ScreenRect(
        ingame->transform()->Find("Back")->gameObject()->GetComponent<RectTransform>().Get(), cam);
    for (size_t i = 0; i < dots->dots.size(); ++i) {
        ASSERT_TRUE(dots->dots[i]->gameObject()->activeInHierarchy()) << "dot " << i;
        const Rect r = RectTransformUtility::ScreenRect(dots->dots[i]->rt.Get(), cam);
        EXPECT_GT(r.width, 0) << "dot " << i;
        EXPECT_GE(r.x, 0) << "dot " << i;
        EXPECT_LE(r.x + r.width, static_cast<float>(engine::Screen::width())) << "dot " << i;
        EXPECT_LT(r.x + r.width, back.x) << "dot " << i << " clear of Back";
    }
    for (const char* button : {"Confirm", "Cancel"}) {
        int confirmed = 0, cancelled = 0;
        UI_AddMoreIngredients::AskIfMoreIngredients([&] { ++confirmed; }, [&] { ++cancelled; });
        auto popup = Popup("AddMoreIngredients");
        ASSERT_TRUE(world.StepUntil([] { return CanvasController::AnimationCount() == 0; }, 60));
        Tap(popup->transform()->Find(std::string("Card/") + button)->gameObject());
        EXPECT_EQ(confirmed, std::string(button) == "Confirm" ? 1 : 0) << button;
        EXPECT_EQ(cancelled, std::string(button) == "Cancel" ? 1 : 0) << button;
        ASSERT_TRUE(world.StepUntil([&] { return !popup->activeSelf(); }, 60)) << button;
    }
}

} // namespace

namespace {

// The end of a level as the player meets it: the brewed Brewling is saved with
// its portrait, the popup names it, and a tap on next hands over to the garden.
TEST_F(GameScenes, AFinishedLevelEndsInThePopupWithTheNewBrewlingAndNextOpensTheGarden) {
    BootToMain();
    auto level = Level::current;
    ASSERT_TRUE(level);
    level->addedIngredients.clear();
    // The longest name of each group: the longest species line the popup shows.
    for (const auto& groupName : LevelAssets::ingredientGroupNames())
        if (const auto* group = LevelAssets::GetIngredientGroup(groupName); group && !group->ingredients.empty()) {
            std::string longest;
            for (const auto& id : group->ingredients)
                if (id.name.size() > longest.size()) longest = id.name;
            level->addedIngredients.push_back(longest);
        }
    ASSERT_GE(level->addedIngredients.size(), 2u);
    level->CreatePrize();
    const auto saved = PlayerData::GetSavedBrewling(level->savedBrewlingId);
    ASSERT_TRUE(saved) << world.log.Dump();
    EXPECT_TRUE(DataFiles::Exists(BrewlingImages::GetPath(saved->brewlingId))) << "the portrait is written";

    GameManager::Instance()->PlayerWon();
    auto popup = Popup("GameOver");
    ASSERT_TRUE(popup);
    auto next = popup->transform()->Find("WinPivot")->Find("Next")->gameObject();
    ASSERT_TRUE(world.StepUntil([&] { return next->activeInHierarchy() && CanvasController::AnimationCount() == 0; },
                                180));
    auto gameOver = popup->GetComponent<UI_GameOver>();
    EXPECT_EQ(gameOver->brewlingName->text(), saved->firstName);
    EXPECT_EQ(gameOver->ingredientIcons.size(), saved->ingredients.size());
    // The species line keeps to its box, off the icons below it.
    EXPECT_EQ(gameOver->brewlingTribe->text(), saved->name);
    ExpectFitsItsBox(*gameOver->brewlingTribe);

    Tap(next);
    auto garden = Panel("Garden");
    ASSERT_TRUE(world.StepUntil(
        [&] {
            if (Publisher::Get().isShowingAd()) Publisher::Get().RequestCloseAd();
            return garden->activeInHierarchy() && !popup->activeInHierarchy();
        },
        600))
        << world.log.Dump();
    EXPECT_TRUE(GardenController::Find()->gameObject()->activeSelf());
}

} // namespace

namespace {

// The collection from the main screen by touch: a Brewling brewed and not yet seen carries the new
// tag, and closing the popup takes the main panel's tag away, whichever pages the new species fill.
struct BeastiaryCase {
    const char* what;
    // Per brew: how many ingredients of each group (body, colour, feature) go in.
    std::vector<std::array<int, 3>> brews;
};
class BeastiaryTags : public GameScenes, public ::testing::WithParamInterface<int> {};

TEST_P(BeastiaryTags, TheBeastiaryOpensByTouchShowsTheNewSpeciesAndItsCloseClearsTheTag) {
    const std::vector<BeastiaryCase> cases = {
        {"one species of a body, a colour and a feature", {{1, 1, 1}}},
        {"species on two pages: a body and a feature, then a body, two colours and a feature",
         {{1, 0, 1}, {1, 2, 1}}},
        {"three species on three pages", {{1, 1, 0}, {1, 1, 1}, {1, 2, 2}}},
    };
    {
        const auto& c = cases[static_cast<size_t>(GetParam())];
        SCOPED_TRACE(c.what);
        BootToMain();
        PlayerData::SetSelectedLevelIdx(1); // the collection button shows from the second level
        auto level = Level::current;
        ASSERT_TRUE(level);
        const auto& groups = LevelAssets::Instance()->ingredientGroups;
        ASSERT_GE(groups.size(), 3u);
        for (const auto& counts : c.brews) {
            level->addedIngredients.clear();
            for (size_t g = 0; g < 3; ++g)
                for (int i = 0; i < counts[g]; ++i) level->addedIngredients.push_back(groups[g].ingredients[i].name);
            level->CreatePrize();
        }
        CanvasController::ClosePanel(CanvasController::Panels::Main);
        ASSERT_TRUE(world.StepUntil([] { return CanvasController::AnimationCount() == 0; }, 120));
        CanvasController::Open(CanvasController::Panels::Main);
        ASSERT_TRUE(world.StepUntil([] { return CanvasController::AnimationCount() == 0; }, 120));
        auto main = Panel("Main")->GetComponent<UI_Main>();
        ASSERT_TRUE(main->beastiaryNewTag->activeInHierarchy()) << "a species not seen yet";

        Tap(main->beastiaryButton);
        auto popup = Popup("Beastiary");
        ASSERT_TRUE(world.StepUntil(
            [&] { return popup->activeInHierarchy() && CanvasController::AnimationCount() == 0; }, 120));
        auto beastiary = popup->GetComponent<UI_Beastiary>();
        ASSERT_FALSE(beastiary->brewlingsCollected.empty()) << world.log.Dump();
        auto first = beastiary->elements.front();
        EXPECT_TRUE(first->newTag->activeSelf());
        ASSERT_TRUE(first->brewling) << "the miniature";
        // The species line heads the card, clear of the miniature it names.
        auto controller = CanvasController::Instance();
        const Camera* cam = controller->canvas ? controller->canvas->worldCamera.Get() : nullptr;
        const Rect model = ModelsOnScreen(*first->brewling->gameObject(), cam);
        const Rect name = RectTransformUtility::ScreenRect(first->brewlingName->rectTransform(), cam);
        EXPECT_GT(model.width, 0.0f);
        EXPECT_FALSE(model.Overlaps(name)) << "the name over the miniature: model " << model.y << " to "
                                           << model.yMax() << ", name " << name.y << " to " << name.yMax();

        Tap(popup->transform()->Find("Card")->Find("Close")->gameObject());
        ASSERT_TRUE(world.StepUntil([&] { return !popup->activeInHierarchy(); }, 120));
        EXPECT_FALSE(main->beastiaryNewTag->activeInHierarchy()) << "seen now";
    }
}
INSTANTIATE_TEST_SUITE_P(GameScenes, BeastiaryTags, ::testing::Range(0, 3));

} // namespace

namespace {

// The new cauldron's popup: the model stands between the title and Collect, covering neither.
TEST_F(GameScenes, TheNewCauldronStandsClearOfItsPopupsTitleAndCollect) {
    BootToMain();
    auto popup = OpenAtRest(CanvasController::Popups::CauldronReward);
    ASSERT_TRUE(popup && popup->activeInHierarchy());
    auto controller = CanvasController::Instance();
    const Camera* cam = controller->canvas ? controller->canvas->worldCamera.Get() : nullptr;
    auto card = popup->transform()->Find("Card");
    ASSERT_TRUE(card);
    auto pivot = card->Find("CauldronPivot");
    ASSERT_TRUE(pivot);
    ASSERT_FALSE(pivot->owner()->GetComponentsInChildren<Renderer>().empty()) << "the new cauldron is shown";
    const Rect model = ModelsOnScreen(*pivot->owner(), cam);
    const Rect cardRect = RectTransformUtility::ScreenRect(card->owner()->GetComponent<RectTransform>().Get(), cam);
    EXPECT_GT(model.width, cardRect.width * 0.2f) << "big enough to see";
    for (const char* name : {"Title", "Collect"}) {
        const Rect r = RectTransformUtility::ScreenRect(card->Find(name)->owner()->GetComponent<RectTransform>().Get(), cam);
        EXPECT_FALSE(model.Overlaps(r)) << name << " (" << r.x << ", " << r.y << ", " << r.width << " x " << r.height
                                        << ") lies under the cauldron (" << model.x << ", " << model.y << ", "
                                        << model.width << " x " << model.height << ")";
    }
    EXPECT_TRUE(cardRect.Contains(Vector2(model.x, model.y)) && cardRect.Contains(Vector2(model.xMax(), model.yMax())))
        << "the cauldron stays on its card";
}

// Whatever a chest gives, the prize stands on the card between the rarity badge
// and the opened chest: the badge's name reads over no model.
TEST_F(GameScenes, EveryPrizeAChestGivesStandsClearOfItsRarityBadge) {
    auto presenter = CanvasAdPresenter::Install();
    HeadlessDrawing drawing;
    BootToMain();
    Publisher::Get().ShowBanner();
    auto popup = Popup("ChestReward");
    ASSERT_TRUE(popup);
    auto controller = CanvasController::Instance();
    const Camera* cam = controller->canvas ? controller->canvas->worldCamera.Get() : nullptr;
    auto card = popup->transform()->Find("Card");
    ASSERT_TRUE(card);
    auto screenRect = [&](const char* name) {
        auto t = card->Find(name);
        return t ? RectTransformUtility::ScreenRect(t->owner()->GetComponent<RectTransform>().Get(), cam) : Rect{};
    };
    std::set<std::string> prizes;
    for (const auto& name : LevelAssets::lootTableIngredientNames()) prizes.insert(name);
    ASSERT_FALSE(prizes.empty());
    for (const auto& name : prizes) {
        UI_ChestReward::Queue({IngredientId{name}}, {}, 0);
        auto badge = card->Find("Rarity");
        ASSERT_TRUE(badge);
        ASSERT_TRUE(world.StepUntil(
            [&] { return badge->owner()->activeInHierarchy() && CanvasController::AnimationCount() == 0; }, 180))
            << name;
        world.Step(30); // the lid's lift is over
        auto pivot = card->Find("Prizes/Pivot0");
        ASSERT_TRUE(pivot && pivot->childCount() > 0) << name;
        const Rect model = ModelsOnScreen(*pivot->owner(), cam);
        ASSERT_GT(model.width, 0) << name << " is shown";
        const Rect cardRect = RectTransformUtility::ScreenRect(card->owner()->GetComponent<RectTransform>().Get(), cam);
        EXPECT_GT(std::max(model.width, model.height), cardRect.width * 0.2f) << name << " is big enough to see";
        for (const char* part : {"Rarity", "Title", "Collect", "Chest/Lid"}) {
            const Rect r = screenRect(part);
            EXPECT_FALSE(model.Overlaps(r)) << name << ": " << part << " (" << r.x << ", " << r.y << ", " << r.width
                                            << " x " << r.height << ") lies under the prize (" << model.x << ", "
                                            << model.y << ", " << model.width << " x " << model.height << ")";
        }
        EXPECT_TRUE(cardRect.Contains(Vector2(model.x, model.y)) && cardRect.Contains(Vector2(model.xMax(), model.yMax())))
            << name << " stays on its card";
        testing_support::ExpectScreenReadable("the chest's prize " + name, popup.Get());
        CanvasController::ClosePopup(CanvasController::Popups::ChestReward);
        ASSERT_TRUE(world.StepUntil([&] { return !popup->activeInHierarchy(); }, 120)) << name;
    }
}

} // namespace

namespace {

// A finger that goes on tapping where a button was: the screen the button
// closed hands none of those taps to what it uncovers.
struct TapBursts : GameScenes {
    // Taps every `period` frames at the middle of `target` for `frames`
    // frames; after each, `check` is asked whether something underneath took one.
    void Burst(const Ref<GameObject>& target, int frames, const std::function<std::string()>& fellThrough) {
        auto controller = CanvasController::Instance();
        const Camera* cam = controller->canvas ? controller->canvas->worldCamera.Get() : nullptr;
        const auto finger = FingerPoint(RectTransformUtility::ScreenRect(target->GetComponent<RectTransform>().Get(), cam));
        ASSERT_TRUE(finger);
        constexpr int period = 5; // 12 taps a second
        for (int frame = 0; frame < frames; frame += period) {
            Input::QueueMouseButton(0, true, *finger);
            world.Step();
            Input::QueueMouseButton(0, false, *finger);
            world.Step(period - 1);
            if (Publisher::Get().isShowingAd()) Publisher::Get().RequestCloseAd();
            const std::string what = fellThrough();
            ASSERT_TRUE(what.empty()) << "a tap " << frame << " frames into the burst " << what;
        }
    }
};

TEST_F(TapBursts, OnTheNewCauldronsCollectTheyDoNotOpenTheLevelList) {
    BootToMain();
    auto popup = OpenAtRest(CanvasController::Popups::CauldronReward);
    ASSERT_TRUE(popup && popup->activeInHierarchy());
    auto levelSelect = Panel("LevelSelect");
    Burst(popup->transform()->Find("Card")->Find("Collect")->gameObject(), 90, [&] {
        return levelSelect->activeSelf() ? std::string("opened the level list") : std::string();
    });
    EXPECT_FALSE(popup->activeSelf()) << "the first tap collected";
    EXPECT_TRUE(Panel("Main")->activeSelf());
}

TEST_F(TapBursts, OnTheGameOversNextTheyGoNoFurtherThanTheGarden) {
    BootToMain();
    Level::current->CreatePrize();
    GameManager::Instance()->PlayerWon();
    auto popup = Popup("GameOver");
    auto next = popup->transform()->Find("WinPivot")->Find("Next")->gameObject();
    ASSERT_TRUE(world.StepUntil([&] { return next->activeInHierarchy() && CanvasController::AnimationCount() == 0; },
                                180));
    auto main = Panel("Main");
    auto garden = Panel("Garden");
    auto beastiary = Popup("Beastiary");
    bool gardenShown = false;
    // On past the fly-in, the fade and the advert, into the garden.
    Burst(next, 360, [&] {
        gardenShown = gardenShown || garden->activeSelf();
        if (gardenShown && !garden->activeSelf()) return std::string("left the garden");
        if (beastiary->activeSelf()) return std::string("opened the Beastiary");
        return std::string();
    });
    EXPECT_TRUE(garden->activeSelf()) << world.log.Dump();
}

} // namespace

namespace {

// The garden's drag hint: the first visit shows it, readable, above the cards
// and off the counters; once the player has dragged a Brewling in, a later
// visit shows it no more.
TEST_F(GameScenes, TheGardensFirstVisitShowsTheDragHintAndAVisitAfterADropDoesNot) {
    HeadlessDrawing drawing;
    BootToMain();
    const auto& groups = LevelAssets::Instance()->ingredientGroups;
    for (int brew = 0; brew < 2; ++brew) {
        Level::current->addedIngredients.clear();
        for (const auto& group : groups)
            if (!group.ingredients.empty()) Level::current->addedIngredients.push_back(group.ingredients[0].name);
        Level::current->CreatePrize();
    }
    ASSERT_EQ(PlayerData::GetSavedBrewlings().brewlings.size(), 2u) << world.log.Dump();
    auto garden = GardenController::Find();
    ASSERT_TRUE(garden);
    auto hints = CanvasController::GetOverlay<UI_Tutorial>();
    ASSERT_TRUE(hints);
    Ref<GameObject> dragHint;
    for (const auto& t : hints->tutorials)
        if (t.tutorialId == UI_Tutorial::TutorialID::garden) dragHint = t.tutorial;
    ASSERT_TRUE(dragHint);
    auto controller = CanvasController::Instance();
    const Camera* cam = controller->canvas ? controller->canvas->worldCamera.Get() : nullptr;
    auto screenRect = [&](const GameObject& go) {
        return RectTransformUtility::ScreenRect(go.GetComponent<RectTransform>().Get(), cam);
    };
    auto atRest = [&] {
        return world.StepUntil(
            [] { return CanvasController::AnimationCount() == 0 && !UI_FadeToBlack::instance->IsFading(); }, 300);
    };

    garden->Show();
    ASSERT_TRUE(atRest());
    world.Step(30);
    auto screen = UI_Garden::panel();
    ASSERT_TRUE(screen && !screen->brewlingElements.empty());
    ASSERT_TRUE(dragHint->activeInHierarchy()) << "the first visit names the drag";
    EXPECT_NE(dragHint->GetComponentInChildren<Text>()->text().find("Drag"), std::string::npos)
        << dragHint->GetComponentInChildren<Text>()->text();
    testing_support::ExpectScreenReadable("the garden's first visit with its hint", dragHint.Get());
    const Rect hint = screenRect(*dragHint);
    const Rect strip = screenRect(*screen->scrollRect->gameObject());
    EXPECT_FALSE(hint.Overlaps(strip)) << "the hint over the cards";
    for (const auto& counter : {screen->ManaCrystalCollectPfx->gameObject(),
                                screen->GetComponentInChildren<GardenInventory>()->gameObject()})
        EXPECT_FALSE(hint.Overlaps(screenRect(*counter))) << "the hint over " << counter->name();

    // A card dragged up into the garden: the hint goes with the drop.
    auto card = screen->brewlingElements.front();
    const Rect cardRect = screenRect(*card->gameObject());
    const Vector2 from(cardRect.x + cardRect.width / 2, cardRect.y + cardRect.height / 2);
    Input::QueueMouseButton(0, true, from);
    world.Step();
    for (int i = 1; i <= 20; ++i) {
        Input::QueueMouseMove(from + Vector2(0, 20.0f * static_cast<float>(i)));
        world.Step();
    }
    Input::QueueMouseButton(0, false, from + Vector2(0, 400));
    world.Step(30);
    ASSERT_EQ(garden->brewlings.size(), 1u) << "the Brewling was dropped into the garden";
    EXPECT_FALSE(dragHint->activeInHierarchy());

    // Back to the main screen and into the garden again.
    screen->ClickedBackToMain();
    ASSERT_TRUE(atRest());
    ASSERT_FALSE(garden->gameObject()->activeSelf());
    // The portal already introduced (the second visit does that, and hides every hint for it).
    PlayerData::SetHasFocusedPortal(0, true);
    garden->Show();
    ASSERT_TRUE(atRest());
    world.Step(30);
    ASSERT_FALSE(screen->brewlingElements.empty()) << "a card is left to drag";
    EXPECT_FALSE(dragHint->activeInHierarchy()) << "the drag is known by now";
}

} // namespace
