#pragma once
// Plays a brewing level in the shipped game scene, in process: the preloader,
// the main panel, Play tapped through the pointer, then every step of the
// level driven by pointer input as a player would give it (an ingredient taken
// from the tray and played, the wand dragged round the liquid, the add-more
// question answered, the wand waved) until the game flow hears that the player
// won. Nothing is called on the level directly; the run only looks at what is
// on screen to decide what to do next.
//
// A minigame is played by its driver, keyed by the ingredient's class
// ("DropIngredient", ...). Drivers queue pointer gestures; add one for another
// kind of ingredient with `drivers["PourIngredient"] = ...`.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Publisher.h"
#include "engine/platform/SystemInfo.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransformUtility.h"
#include "framework/BackgroundController.h"
#include "framework/FrameworkTypes.h"
#include "framework/GameManager.h"
#include "framework/GameState.h"
#include "framework/PlayerData.h"
#include "framework/Preloader.h"
#include "level/Cauldron.h"
#include "level/GroupedIngredients.h"
#include "level/IngredientBase.h"
#include "level/Level.h"
#include "level/LevelAssets.h"
#include "level/LevelTypes.h"
#include "level/UI_Ingame.h"
#include "level/WandAnimation.h"
#include "minigames/Liquid.h"
#include "minigames/MoveSpoon.h"
#include "minigames/WaveWand.h"
#include "screens/CanvasController.h"
#include "screens/ScreensTypes.h"
#include "screens/UI_Tutorial.h"
#include "tests/support/TestWorld.h"

namespace level_run {

// One frame of pointer input: where the finger is and whether it is down.
// The position is read when the frame comes, so it follows a moving camera.
struct PointerFrame {
    std::function<engine::Vector2()> at;
    bool down = true;
};

// What the run saw on its way through the level.
struct Seen {
    // The steps as a player sees them begin: each group's tray on the table (Ingredient), each stir,
    // the wave (TapWand) and the in-level panel leaving for the brew (Prize).
    std::vector<Level::LevelSteps> steps;
    // After each stir: whether the level counted itself complete, and the wand's pose once it settled.
    std::vector<bool> completeAfterStir;
    std::vector<WandAnimation::IngredientPosition> wandPoses;
    int questions = 0;                    // add-more questions answered
    int interstitials = 0;                // "MidLevel_Interstitial" requests
    std::vector<std::string> taken;       // ingredients taken from the tray, by object name
    // Frames on which the opaque backdrop hid the scene after the in-level panel left for the brew.
    int backdropFramesOverTheBrew = 0;
    bool won = false;
};

class LevelRun {
public:
    using Driver = std::function<void(LevelRun&, IngredientBase&)>;

    testing_support::TestWorld& world;
    // Answers to the add-more question in turn: true adds more, false ends the group. When they
    // run out, the run adds more.
    std::deque<bool> answers;
    std::map<std::string, Driver> drivers;
    Seen seen;
    // Whether the player taps a locked ingredient whose lock is open to them (enough crystals for its
    // price, or a video that can play now) to unlock it before taking it.
    bool unlockWhatIsOffered = false;

    explicit LevelRun(testing_support::TestWorld& w) : world(w) {
        engine::Resources::Install();
        RegisterFrameworkTypes();
        RegisterLevelTypes();
        RegisterScreensTypes();
        engine::Resources::RegisterSceneTemplates();
        engine::SystemInfo::SetDeviceModel("Desktop");
        engine::SystemInfo::SetOperatingSystem("Linux");
        engine::SystemInfo::SetGraphicsShaderLevel(30);
        // Adverts close as soon as they open, as with --ad-seconds 0.
        auto settings = engine::Publisher::Get().settings();
        settings.interstitialSeconds = 0;
        settings.rewardedSeconds = 0;
        engine::Publisher::Get().Configure(settings);
        drivers["DropIngredient"] = DropIntoCauldron;
        drivers["BrewlingIngredient"] = DropIntoCauldron;
    }
    ~LevelRun() {
        Preloader::didPreload = false;
        GameState::didWinLevel = false;
        engine::SystemInfo::ResetToMachine();
    }

    // Scene 0's bar, then the game scene with its main panel.
    bool BootToMain() {
        engine::SceneManager::LoadSceneImmediate(0);
        if (!world.StepUntil([] { return engine::SceneManager::GetActiveScene()->buildIndex() == 1; }, 400))
            return false;
        world.Step(2);
        return world.StepUntil([] { return CanvasController::AnimationCount() == 0; }, 120);
    }

    // Saves `count` Brewlings brewed from this one ingredient, as wins of plain levels save them.
    static bool SaveBrewlingsOf(const std::string& ingredient, int count) {
        auto* t = LevelAssets::GetIngredient(ingredient);
        auto base = t ? t->GetComponent<IngredientBase>() : engine::Ref<IngredientBase>();
        if (!base) return false;
        for (int i = 0; i < count; ++i) {
            PlayerData::SavedBrewling saved;
            saved.brewlingId = -1;
            saved.contributions = {base->prizeContribution};
            saved.ingredients = {ingredient};
            PlayerData::SaveBrewling(saved);
        }
        return true;
    }

    // The merge level, started as the garden's merge cauldron starts it: through the game flow.
    static bool StartMergeLevel() {
        auto* assets = LevelAssets::Instance();
        auto gm = GameManager::Instance();
        if (!assets || !gm) return false;
        for (const auto& l : assets->levels)
            if (l && l->isBrewlingMergeLevel) {
                gm->LoadLevel(engine::Instantiate(*l->gameObject()));
                gm->StartLevel();
                return true;
            }
        return false;
    }

    // Where a canvas object shows on the screen.
    static engine::Rect ScreenRectOf(const engine::Ref<engine::GameObject>& target) {
        auto controller = CanvasController::Instance();
        const engine::Camera* cam = controller->canvas ? controller->canvas->worldCamera.Get() : nullptr;
        return engine::RectTransformUtility::ScreenRect(target->GetComponent<engine::RectTransform>().Get(), cam);
    }

    // A tap on an on-screen canvas object through the pointer.
    void TapUi(const engine::Ref<engine::GameObject>& target) {
        ASSERT_TRUE(target);
        const engine::Rect r = ScreenRectOf(target);
        const engine::Vector2 middle(r.x + r.width / 2, r.y + r.height / 2);
        engine::Input::QueueMouseButton(0, true, middle);
        world.Step();
        engine::Input::QueueMouseButton(0, false, middle);
        world.Step();
    }

    static engine::Ref<engine::GameObject> Named(const std::vector<engine::Ref<engine::GameObject>>& list,
                                                 const std::string& name) {
        for (const auto& go : list)
            if (go && go->name() == name) return go;
        return {};
    }
    static engine::Ref<engine::GameObject> Panel(const std::string& name) {
        return Named(CanvasController::Instance()->panels, name);
    }
    static engine::Ref<engine::GameObject> Popup(const std::string& name) {
        return Named(CanvasController::Instance()->popups, name);
    }
    // The hint of that id on the hints overlay.
    static engine::Ref<engine::GameObject> Hint(UI_Tutorial::TutorialID id) {
        auto tutorials = CanvasController::GetOverlay<UI_Tutorial>();
        if (tutorials)
            for (const auto& t : tutorials->tutorials)
                if (t.tutorialId == id) return t.tutorial;
        return {};
    }

    // The main panel's Play, as a player taps it.
    void TapPlay() {
        auto main = Panel("Main");
        ASSERT_TRUE(main);
        TapUi(main->transform()->Find("Play")->gameObject());
    }

    // Where a world point shows on the screen, through the main camera.
    static engine::Vector2 ScreenOf(const engine::Vector3& worldPoint) {
        auto cam = engine::Camera::main();
        if (!cam) return {0, 0};
        const engine::Vector3 s = cam->WorldToScreenPoint(worldPoint);
        return {s.x, s.y};
    }
    static engine::Vector2 LiquidOnScreen() {
        auto level = Level::current;
        if (!level || !level->liquid) return {engine::Screen::width() / 2.0f, engine::Screen::height() / 2.0f};
        return ScreenOf(level->liquid->transform()->position());
    }
    // Where an ingredient carried over the liquid's middle shows: the point above it at the drop height.
    static engine::Vector2 OverLiquidOnScreen() {
        auto level = Level::current;
        if (!level || !level->liquid || !level->cauldron) return LiquidOnScreen();
        engine::Vector3 over = level->liquid->transform()->position();
        over.y = level->cauldron->ingredientOverCauldronY;
        return ScreenOf(over);
    }

    // Gesture building blocks for drivers: each call queues frames.
    void Press(std::function<engine::Vector2()> at, int frames = 1) {
        for (int i = 0; i < frames; ++i) pointer.push_back({at, true});
    }
    // Keeps the finger down while it travels from one point to another over `frames` frames.
    void Travel(std::function<engine::Vector2()> from, std::function<engine::Vector2()> to, int frames) {
        for (int i = 1; i <= frames; ++i) {
            const float t = static_cast<float>(i) / frames;
            pointer.push_back({[from, to, t] { return from() + (to() - from()) * t; }, true});
        }
    }
    void Release(std::function<engine::Vector2()> at) { pointer.push_back({at, false}); }
    bool Busy() const { return !pointer.empty(); }

    // A screen point where a press meets one of this ingredient's colliders, searched outwards from
    // its middle.
    static engine::Vector2 PressPointOn(IngredientBase& ingredient) {
        const engine::Vector2 middle = ScreenOf(ingredient.transform()->position());
        auto cam = engine::Camera::main();
        if (!cam) return middle;
        const float step = 0.01f * engine::Screen::height();
        for (int ring = 0; ring <= 8; ++ring)
            for (int dx = -ring; dx <= ring; ++dx)
                for (int dy = -ring; dy <= ring; ++dy) {
                    if (std::max(std::abs(dx), std::abs(dy)) != ring) continue;
                    const engine::Vector2 at = middle + engine::Vector2(dx * step, dy * step);
                    for (const auto& hit : engine::Physics::RaycastAll(cam->ScreenPointToRay(engine::Vector3(at, 0))))
                        if (hit.collider && hit.collider->GetComponentInParent<IngredientBase>().Get() == &ingredient)
                            return at;
                }
        return middle;
    }

    // The drop-in: pressed on the tray, lifted by an upward drag, carried over the liquid, let go. The finger
    // holds it just above itself, so it goes to where the ingredient shows over the liquid.
    static void DropIntoCauldron(LevelRun& run, IngredientBase& ingredient) {
        const engine::Vector2 start = PressPointOn(ingredient);
        auto on = [start] { return start; };
        auto lifted = [start] { return start + engine::Vector2(0, 0.08f * engine::Screen::height()); };
        run.Press(on, 2);
        run.Travel(on, lifted, 6);
        run.Travel(lifted, OverLiquidOnScreen, 20);
        run.Press(OverLiquidOnScreen, 10);
        run.Release(OverLiquidOnScreen);
    }

    // Steps the game, playing whatever the level asks for, until the game flow hears the win or
    // the frame budget runs out. True on the win.
    bool PlayToWin(int maxFrames = 60 * 240) {
        return PlayUntil([] { return false; }, maxFrames) && GameState::didWinLevel;
    }

    // The same play, stopping early when `stop` holds after a frame (true then, or on the win).
    // The gesture under way is kept: PlayToWin carries it on.
    bool PlayUntil(const std::function<bool()>& stop, int maxFrames = 60 * 240) {
        // The finger may have been lifted outside the run since it last played (a test tapping the
        // game-over popup, the garden): the next gesture must press again, not drag an idle pointer.
        if (fingerDown && !engine::Input::GetMouseButton(0) && !engine::Input::swallowingPress()) fingerDown = false;
        for (int frame = 0; frame < maxFrames; ++frame) {
            if (GameState::didWinLevel) {
                seen.won = true;
                // The rest of the last gesture belonged to the level just won.
                pointer.clear();
                return true;
            }
            if (pointer.empty()) Decide();
            Feed();
            world.Step();
            Observe();
            if (everyFrame) everyFrame();
            if (stop()) return true;
        }
        return GameState::didWinLevel;
    }

    // Called after every frame of play, for checks that must hold throughout.
    std::function<void()> everyFrame;

    // The finger leaves the screen where it is, as it must before a player can tap a button; the
    // gesture under way presses again when play goes on.
    void LiftFinger() {
        if (!fingerDown) return;
        engine::Input::QueueMouseButton(0, false, last);
        fingerDown = false;
        world.Step();
    }

    // Where the run stood when it gave up, for a failing test's message.
    std::string Where() const {
        auto level = Level::current;
        std::string out = level ? "level " + level->gameObject()->name() : std::string("no level");
        if (level)
            out += ", group " + std::to_string(level->currentIngredientGroupIdx) + ", ingredient " +
                   std::to_string(level->currentIngredientIdx);
        if (level && level->groupedIngredients) {
            auto tray = level->groupedIngredients;
            out += ", tray " + std::string(tray->enabled() ? "live" : "off") +
                   (tray->hasBeenStarted ? " started" : " not started") + ", at " +
                   std::to_string(tray->transform()->position().x);
            for (const auto& i : tray->ingredients)
                if (i)
                    out += "\n  " + i->gameObject()->name() + " screen " +
                           std::to_string(ScreenOf(i->transform()->position()).x) + "," +
                           std::to_string(ScreenOf(i->transform()->position()).y) + " (" + GroupedIngredients::KindOf(*i) + ")" +
                           (i->IsDone() ? " done" : "") + (GroupedIngredients::IsUnlocked(*i) ? "" : " locked");
        }
        if (auto g = GroupedIngredients::grabbedIngredient) {
            const auto p = g->transform()->position();
            out += "\ngrabbed " + g->gameObject()->name() + " at " + std::to_string(p.x) + "," + std::to_string(p.y) +
                   "," + std::to_string(p.z) + (g->enabled() ? " following" : " still");
        }
        if (auto cam = engine::Camera::main()) {
            const auto p = cam->transform()->position();
            out += "\ncamera at " + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z);
        }
        if (level && level->wand) out += std::string("\nwand ") + (level->wand->enabled() ? "stirring" : "idle");
        out += "\ntaken " + std::to_string(seen.taken.size()) + " screen " + std::to_string(engine::Screen::width()) +
               "x" + std::to_string(engine::Screen::height());
        return out + "\n" + world.log.Dump();
    }

private:
    std::deque<PointerFrame> pointer;
    bool fingerDown = false;
    engine::Vector3 lastLook{0.0f};
    int stillFrames = 0;
    engine::Vector2 last{0, 0};

    void Feed() {
        if (pointer.empty()) return;
        PointerFrame f = pointer.front();
        pointer.pop_front();
        const engine::Vector2 at = f.at();
        if (f.down && !fingerDown) {
            engine::Input::QueueMouseButton(0, true, at);
        } else if (f.down) {
            engine::Input::QueueMouseMove(at);
        } else if (fingerDown) {
            engine::Input::QueueMouseMove(at);
            engine::Input::QueueMouseButton(0, false, at);
        }
        fingerDown = f.down;
        last = at;
    }

    void Observe() {
        ObserveSteps();
        // Nothing is taken from the tray while the camera or the tray still moves: a press is aimed
        // at where things show.
        engine::Vector3 now(0.0f);
        if (auto cam = engine::Camera::main()) now += cam->transform()->position();
        if (auto level = Level::current; level && level->groupedIngredients)
            now += level->groupedIngredients->transform()->position() * 3.0f;
        stillFrames = glm::length(now - lastLook) < 1e-4f ? stillFrames + 1 : 0;
        lastLook = now;
        seen.interstitials = world.log.CountContaining("Interstitial.Open: MidLevel_Interstitial");
    }

    engine::Ref<GroupedIngredients> lastTray;
    std::vector<engine::Ref<IngredientBase>> tried, unlockTapped;

    // As the badge tells the player: a price they can pay, or a video offered while one can play.
    static bool LockOpen(const IngredientBase& ingredient) {
        if (ingredient.isPurchasable && PlayerData::ManaCrystals() >= ingredient.crystalPurchasePrice) return true;
        return ingredient.isUnlockWithRV && LevelAssets::CurrentFunnel().unlockIngredientsWithRV &&
               engine::Publisher::Get().IsRewardedVideoReady();
    }
    bool wasStirring = false, wasWaving = false, sawPrize = false;
    int poseCountdown = -1;

    void ObserveSteps() {
        auto level = Level::current;
        if (!level) return;
        auto& steps = seen.steps;
        if (auto tray = level->groupedIngredients; tray && tray != lastTray && tray->hasBeenStarted) {
            steps.push_back(Level::LevelSteps::Ingredient);
            lastTray = tray;
        }
        const bool stirring = level->wand && level->wand->enabled();
        if (stirring && !wasStirring) steps.push_back(Level::LevelSteps::Stir);
        if (!stirring && wasStirring) {
            seen.completeAfterStir.push_back(level->isComplete());
            poseCountdown = 45; // the wand's move takes half a second
        }
        wasStirring = stirring;
        if (poseCountdown >= 0 && poseCountdown-- == 0 && level->wand && level->wandAnimation) {
            const engine::Vector3 at = level->wand->transform()->position();
            float best = 1e9f;
            WandAnimation::IngredientPosition pose{};
            for (const auto& m : level->wandAnimation->ingredientMoves)
                if (m.transform && glm::length(m.transform->position() - at) < best) {
                    best = glm::length(m.transform->position() - at);
                    pose = m.ingredientPosition;
                }
            seen.wandPoses.push_back(pose);
        }
        auto wave = level->wand ? level->wand->gameObject()->GetComponent<WaveWand>() : engine::Ref<WaveWand>();
        const bool waving = wave && wave->enabled();
        if (waving && !wasWaving) steps.push_back(Level::LevelSteps::TapWand);
        wasWaving = wasWaving || waving;
        auto ingame = Panel("Ingame");
        if (wasWaving && !sawPrize && ingame && !ingame->activeSelf()) {
            steps.push_back(Level::LevelSteps::Prize);
            sawPrize = true;
        }
        if (sawPrize && BackgroundController::Instance && BackgroundController::Instance->backgroundImage &&
            BackgroundController::Instance->backgroundImage->activeInHierarchy())
            ++seen.backdropFramesOverTheBrew;
    }

    void Decide() {
        auto level = Level::current;
        if (!level) return;
        // The add-more question waits on the screen: answer it by its buttons.
        if (auto popup = Popup("AddMoreIngredients"); popup && popup->activeSelf()) {
            if (CanvasController::AnimationCount() != 0) return;
            const bool more = answers.empty() ? true : answers.front();
            if (!answers.empty()) answers.pop_front();
            ++seen.questions;
            auto button = popup->transform()->Find(more ? "Card/Confirm" : "Card/Cancel");
            if (!button) return;
            auto target = button->gameObject();
            auto at = [target] {
                const engine::Rect r = ScreenRectOf(target);
                return engine::Vector2(r.x + r.width / 2, r.y + r.height / 2);
            };
            Press(at);
            Release(at);
            return;
        }
        auto spoon = level->wand;
        // The wave: hold the finger down and sway it over the cauldron.
        if (spoon) {
            auto wave = spoon->gameObject()->GetComponent<WaveWand>();
            if (wave && wave->enabled()) {
                for (int i = 0; i < 30; ++i) {
                    const float sway = (i % 10 < 5 ? 1.0f : -1.0f) * 0.03f * engine::Screen::height();
                    Press([sway] { return LiquidOnScreen() + engine::Vector2(sway, 0.1f * engine::Screen::height()); });
                }
                return;
            }
            // The stir: drag round and round the liquid.
            if (spoon->enabled()) {
                const float r = 0.08f * engine::Screen::width();
                for (int i = 0; i < 48; ++i) {
                    const float a = i * 6.2831853f / 12;
                    Press([r, a] { return LiquidOnScreen() + engine::Vector2(r * std::cos(a), r * std::sin(a)); });
                }
                Release(LiquidOnScreen);
                return;
            }
        }
        // The tray waits on the table: take the first ingredient a player could take.
        auto tray = level->groupedIngredients;
        if (!tray || !tray->enabled() || GroupedIngredients::grabbedIngredient) return;
        if (!tray->hasBeenStarted || stillFrames < 3) return;
        if (unlockWhatIsOffered)
            for (const auto& ingredient : tray->ingredients) {
                if (!ingredient || ingredient->IsDone() || GroupedIngredients::IsUnlocked(*ingredient)) continue;
                if (std::find(unlockTapped.begin(), unlockTapped.end(), ingredient) != unlockTapped.end()) continue;
                if (!LockOpen(*ingredient)) continue;
                unlockTapped.push_back(ingredient);
                const engine::Vector2 at = PressPointOn(*ingredient);
                Press([at] { return at; }, 2);
                Release([at] { return at; });
                return;
            }
        for (const auto& ingredient : tray->ingredients) {
            if (!ingredient || ingredient->IsDone() || !GroupedIngredients::IsUnlocked(*ingredient)) continue;
            // One that was tried and stayed on the tray is not tried again.
            if (std::find(tried.begin(), tried.end(), ingredient) != tried.end()) continue;
            tried.push_back(ingredient);
            auto driver = drivers.find(GroupedIngredients::KindOf(*ingredient));
            if (driver == drivers.end()) continue;
            seen.taken.push_back(ingredient->gameObject()->name());
            driver->second(*this, *ingredient);
            return;
        }
    }
};

} // namespace level_run
