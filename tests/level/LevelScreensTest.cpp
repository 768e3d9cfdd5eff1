// The in-level panel, its level-progress dots, the add-more question and the
// ingredient contract, on screens built in code.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/Publisher.h"
#include "engine/serial/Resources.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTypesRegistry.h"
#include "framework/PlayerData.h"
#include "level/IngredientBase.h"
#include "level/Level.h"
#include "level/LevelAssets.h"
#include "level/LevelTypes.h"
#include "level/MainProgressDots.h"
#include "level/UI_AddMoreIngredients.h"
#include "level/UI_Ingame.h"
#include "screens/CanvasController.h"
#include "tests/support/Catalogues.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {
// These tests build small screens in code, drive one level component through its public calls and
// read the result from object flags, fill amounts, player records or published events. Screens and
// Dots wire by hand the references the components work with, so a test builds one of them before
// it makes any call that needs a panel, popup or dot row. Level::current, the LevelAssets
// instance, the player records and the save store outlive a single object, so the fixture resets
// them around the tests. Effects that take time show only after tw.Step, while others are checked
// straight after the call.
constexpr float kStep = 0.02f;

// The smallest ingredient: it only counts how often its minigame began.
class TestIngredient : public IngredientBase {
public:
    int started = 0;
    void StartedIngredient() override { ++started; }
};

// A null parent leaves the object unparented. The flag is set on the object itself, so a child
// made active under a hidden panel still reports activeSelf as true.
Ref<GameObject> Child(const std::string& name, const Ref<GameObject>& parent, bool active = true) {
    auto go = GameObject::Create(name);
    if (parent) go->transform()->SetParent(parent->transform(), false);
    go->SetActive(active);
    return go;
}

template <typename T> Ref<T> WithImage(const Ref<GameObject>& go) {
    return go->AddComponent<T>();
}

// A screen controller with the in-level panel and the add-more popup, no animators.
struct Screens {
    Ref<CanvasController> controller;
    Ref<UI_Ingame> ingame;
    Ref<UI_AddMoreIngredients> addMore;

    // Panel and popup are switched off before their components are added, so neither is shown half
    // wired. A test brings them up later through the controller or the static question call, which
    // need both lists filled here.
    Screens() {
        controller = GameObject::Create("Canvas")->AddComponent<CanvasController>();
        auto panel = GameObject::Create("Ingame");
        panel->SetActive(false);
        auto box = Child("InstructionBox", panel);
        auto text = Child("Text", box)->AddComponent<Text>();
        auto bar = Child("Progress", panel);
        auto fill = Child("Fill", bar)->AddComponent<Image>();
        auto cbar = Child("ProgressCauldron", panel);
        auto cfill = Child("Fill", cbar)->AddComponent<Image>();
        // The easing test expects this bar at 0.36 after two frames, a number that counts from
        // this 0.
        cfill->SetFillAmount(0);
        std::vector<Ref<GameObject>> dots;
        // Order matters: the step test reads these three from left to right as the characters of
        // its expected string.
        for (int i = 0; i < 3; ++i) dots.push_back(Child("Step" + std::to_string(i), panel));
        ingame = panel->AddComponent<UI_Ingame>();
        ingame->instuctions = text;
        ingame->ingredientProgressPivot = bar;
        ingame->ingredientProgress = fill;
        ingame->ingredientProgressCauldronPrivot = cbar;
        ingame->ingredientProgressCauldron = cfill;
        ingame->progressDots = dots;
        controller->panels.push_back(panel);

        auto popup = GameObject::Create("AddMoreIngredients");
        popup->SetActive(false);
        addMore = popup->AddComponent<UI_AddMoreIngredients>();
        controller->popups.push_back(popup);
    }
};

// The world member is constructed before SetUp runs and destroyed after TearDown, so objects can
// be created and released in both.
class LevelScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Resources and component types are registered before a test body loads a level template,
        // and the catalogue is reset so that no earlier test's funnel carries over.
        Resources::Install();
        engine::RegisterUiTypes();
        RegisterLevelTypes();
        LevelAssets::ResetInstance();
    }
    void TearDown() override {
        // The static reference would otherwise carry this test's level into the next one.
        Level::current = {};
        LevelAssets::ResetInstance();
        PlayerData::ResetCachedRecords();
        SaveStore::Close();
    }
    testing_support::TestWorld tw{kStep};
};

TEST_F(LevelScreensTest, PanelCreationHidesItsPartsAndBarsEaseAFifthAFrame) {
    Screens s;
    // The panel hides its parts once it is opened, so the flags are read only after this call and
    // a frame.
    CanvasController::Open(CanvasController::Panels::Ingame);
    tw.Step();
    auto& ui = *s.ingame;
    EXPECT_FALSE(ui.ingredientProgressPivot->activeSelf());
    EXPECT_FALSE(ui.ingredientProgressCauldronPrivot->activeSelf());
    EXPECT_FALSE(ui.instuctions->transform()->parent()->gameObject()->activeSelf());

    ui.ShowIngredientProgressBar();
    EXPECT_TRUE(ui.ingredientProgressPivot->activeSelf());
    // This sets a target and the bar closes a fifth of the remaining gap each frame: 0 to 0.2,
    // then 0.2 + 0.8 / 5 = 0.36.
    ui.UpdateIngredientProgressBar(1);
    tw.Step();
    EXPECT_NEAR(ui.ingredientProgress->fillAmount(), 0.2f, 1e-5f);
    tw.Step();
    EXPECT_NEAR(ui.ingredientProgress->fillAmount(), 0.36f, 1e-5f);
    // The hidden cauldron bar eases alongside.
    EXPECT_NEAR(ui.ingredientProgressCauldron->fillAmount(), 0.36f, 1e-5f);

    // Showing the cauldron bar drops both the target and its fill to 0 at once, with no frame
    // stepped, so it doesn't start from the 0.36 left by the other bar.
    ui.ShowIngredientProgressBarCauldron();
    EXPECT_EQ(ui.wantedFill, 0.0f);
    EXPECT_EQ(ui.ingredientProgressCauldron->fillAmount(), 0.0f);

    ui.ToggleInstructions(true);
    ui.SetInstructionText("Mix!");
    EXPECT_TRUE(ui.instuctions->transform()->parent()->gameObject()->activeSelf());
    EXPECT_EQ(ui.instuctions->text(), "Mix!");
}

// A group counts as behind only when the next one begins: stirring in group 0 still lights
// nothing, and group 1 lights one dot. The wand and prize steps light the last group too, so group
// 2 gives "111" there but "110" while its ingredient is being added.
TEST_F(LevelScreensTest, StepDotsCountTheGroupsBehindThePlayer) {
    Screens s;
    auto levelObject = GameObject::Create("Level");
    Level::current = levelObject->AddComponent<Level>();
    // Reads each dot's own flag, which works although the panel was never opened.
    auto shown = [&] {
        std::string out;
        for (auto& d : s.ingame->progressDots) out += d->activeSelf() ? '1' : '0';
        return out;
    };
    // All dots start lit, so the first row's "000" proves that the call switches dots off as well
    // as on.
    for (auto& d : s.ingame->progressDots) d->SetActive(true);
    struct Row {
        Level::LevelSteps step;
        int group;
        const char* dots;
    };
    const std::vector<Row> rows = {
        {Level::LevelSteps::Ingredient, 0, "000"}, {Level::LevelSteps::Stir, 0, "000"},
        {Level::LevelSteps::Ingredient, 1, "100"}, {Level::LevelSteps::Ingredient, 2, "110"},
        {Level::LevelSteps::TapWand, 2, "111"},    {Level::LevelSteps::Prize, 2, "111"},
    };
    for (const auto& r : rows) {
        // The argument takes the group first, the reverse of the order in Row.
        s.ingame->SetLevelStep({r.group, r.step});
        EXPECT_EQ(shown(), r.dots) << static_cast<int>(r.step) << " group " << r.group;
    }
}

// The row of five level dots under a funnel built in code.
struct Dots {
    Ref<MainProgressDots> row;
    Ref<GameObject> holder;

    // The holder stays off until Show, so the row first wakes with its template, line and group
    // set. Only one dot is built here; the row makes its five from it.
    Dots() {
        holder = GameObject::Create("LevelDots");
        holder->SetActive(false);
        auto rt = holder->AddComponent<RectTransform>();
        rt->SetSizeDelta({400, 80});
        auto line = Child("Line", holder)->AddComponent<Image>();
        auto dot = Child("Dot", holder);
        dot->AddComponent<RectTransform>();
        auto element = dot->AddComponent<MainProgressDotElement>();
        element->rt = dot->GetComponent<RectTransform>();
        element->text = Child("Number", dot)->AddComponent<Text>();
        element->notReached = Child("NotReached", dot)->AddComponent<Image>();
        element->current = Child("Current", dot)->AddComponent<Image>();
        element->completed = Child("Completed", dot)->AddComponent<Image>();
        element->cauldron = Child("Cauldron", dot)->AddComponent<Image>();
        row = holder->AddComponent<MainProgressDots>();
        row->group = rt;
        row->fill = line;
        row->dotTemplate = element;
    }
    // Per dot: '-' hidden, 'c' completed, 'C' current, 'n' not reached; then its number or '_' when hidden.
    std::string Read() const {
        std::string out;
        for (auto& d : row->dots) {
            if (!d->gameObject()->activeSelf()) {
                out += "- ";
                continue;
            }
            // Completed wins over current, and 'n' is whatever remains; the NotReached image
            // itself isn't read.
            out += d->completed->gameObject()->activeSelf() ? 'c' : d->current->gameObject()->activeSelf() ? 'C' : 'n';
            out += d->text->gameObject()->activeSelf() ? d->text->text() : "_";
            // An exclamation mark after the number stands for a visible cauldron mark.
            out += d->cauldron->gameObject()->activeSelf() ? "!" : "";
            out += ' ';
        }
        return out;
    }
    // The row picks up a changed selection when it is switched on, so it is turned off first to
    // make every call a fresh activation.
    void Show() {
        holder->SetActive(false);
        holder->SetActive(true);
    }
};

// The block starts at the selected index rounded down to a multiple of five, and numbers are index
// + 1. Index 7 gives positions 5 to 9 with 8 as the third dot, and the line is filled over 2 of 4
// gaps, 0.5. Index 10 starts a block with only two positions left, so three dots are hidden.
TEST_F(LevelScreensTest, LevelDotsShowTheBlockOfFiveAroundTheSelectedLevel) {
    // Twelve positions: 0..9 the shipped levels (those at 3 and 7 unlock a cauldron), 10 empty, 11 level 1 again.
    testing_support::CatalogueOverride<LevelAssets> catalogue([](LevelAssets& a) {
        std::vector<Ref<GameObject>> entries;
        for (int i = 1; i <= 10; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "Levels/Level_%02d", i);
            entries.push_back(Resources::LoadTemplate(name));
        }
        // An object without a Level component still takes a position, which makes the total 10 + 1
        // + 1 = 12.
        auto stranger = GameObject::Create("NotALevel");
        stranger->SetActive(false);
        entries.push_back(stranger);
        entries.push_back(Resources::LoadTemplate("Levels/Level_01"));
        testing_support::UseFunnel(a, entries);
    });
    ASSERT_EQ(LevelAssets::GetAmountOfLevels(), 12) << tw.log.Dump();
    Dots d;

    struct Row {
        int selected;
        float fill;
        const char* dots;
    };
    const std::vector<Row> rows = {
        {7, 0.5f, "c_ c_ C8! n9 n10 "},
        // The empty position keeps its dot, without a cauldron mark and without a crash.
        {10, 0.0f, "C11 n12 - - - "},
        {0, 0.0f, "C1 n2 n3 n4! n5 "},
    };
    for (const auto& r : rows) {
        // The selection must be stored before Show, which is what makes the row read it.
        PlayerData::SetSelectedLevelIdx(r.selected);
        d.Show();
        EXPECT_EQ(d.Read(), r.dots) << "selected " << r.selected;
        EXPECT_FLOAT_EQ(d.row->fill->fillAmount(), r.fill);
        // Still five after the third Show, so the dots are reused and not added again.
        EXPECT_EQ(d.row->dots.size(), 5u) << "made once";
    }
    // The third of five dots sits at the middle of the 400 wide group.
    EXPECT_FLOAT_EQ(d.row->dots[2]->rt->anchoredPosition().x, 200.0f);
}

// Asking again while the popup is open replaces both callbacks, so Cancel runs the second cancel
// once, leaves the other three alone and closes the popup.
TEST_F(LevelScreensTest, AddMoreQuestionKeepsOnlyTheLatestCallbacks) {
    Screens s;
    int firstConfirm = 0, firstCancel = 0, secondConfirm = 0, secondCancel = 0;
    UI_AddMoreIngredients::AskIfMoreIngredients([&] { ++firstConfirm; }, [&] { ++firstCancel; });
    EXPECT_TRUE(s.addMore->gameObject()->activeSelf());
    EXPECT_TRUE(tw.log.Contains("Try add more!"));
    UI_AddMoreIngredients::AskIfMoreIngredients([&] { ++secondConfirm; }, [&] { ++secondCancel; });
    s.addMore->Cancel();
    EXPECT_EQ(secondCancel, 1);
    EXPECT_EQ(firstConfirm + firstCancel + secondConfirm, 0);
    EXPECT_FALSE(s.addMore->gameObject()->activeSelf());
}

// Follows one ingredient through grab, progress, release and end, checking at each stage which
// callback ran and what the screen, records and events show.
TEST_F(LevelScreensTest, IngredientContract) {
    Screens s;
    Publisher::Get().Initialize();
    auto levelObject = GameObject::Create("Level");
    Level::current = levelObject->AddComponent<Level>();
    Level::current->currentIngredientGroupIdx = 1;
    // Frog enters as both new and already used, so the end of the test can check that the new mark
    // is cleared and that a repeat is reported. The object below carries the same name, which ties
    // it to these records.
    PlayerData::AddNewIngredient("Frog");
    PlayerData::SetUsedIngredients({"Frog"});

    auto go = GameObject::Create("Frog");
    auto ingredient = go->AddComponent<TestIngredient>();
    auto rarity = Child("Rarity", go)->AddComponent<Canvas>();
    ingredient->rarityCanvas = rarity;
    // The test never assigns the panel; the ingredient finds it by itself, so Screens has to exist
    // first.
    EXPECT_EQ(ingredient->ingame.Get(), s.ingame.Get());

    int confirmed = 0, cancelled = 0;
    // The question is left open on purpose: the grab must close it without running either
    // callback.
    UI_AddMoreIngredients::AskIfMoreIngredients([&] { ++confirmed; }, [&] { ++cancelled; });
    int released = 0, completed = 0;
    bool doneWhenCompleted = false;
    ingredient->GrabIngredient([&] { ++released; },
                               [&] {
                                   ++completed;
                                   // Read inside the callback to pin the order: the ingredient is
                                   // already done when completion is announced.
                                   doneWhenCompleted = ingredient->IsDone();
                               });
    EXPECT_FALSE(s.addMore->gameObject()->activeSelf()) << "a grab answers the question";
    EXPECT_EQ(confirmed + cancelled, 0);
    EXPECT_FALSE(rarity->gameObject()->activeSelf());

    // Progress reaches the panel as a target, so it can be checked without stepping a frame.
    ingredient->UpdateProgressUI(0.4f);
    EXPECT_FLOAT_EQ(s.ingame->wantedFill, 0.4f);

    ingredient->ReleasedIngredient();
    EXPECT_TRUE(rarity->gameObject()->activeSelf());
    EXPECT_EQ(released, 1);

    ingredient->EndedIngredient();
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(doneWhenCompleted);
    EXPECT_FALSE(PlayerData::IsNewIngredient("Frog"));
    std::vector<std::string> names;
    for (const auto& line : Publisher::Get().recentEventLines()) {
        auto j = nlohmann::json::parse(line);
        // Other events may be among the recent lines, so only Frog's with a miniMission are kept.
        // Testing contains first also copes with a line that has no params.
        if (j["params"].contains("miniMission") && j["params"]["ingredientType"] == "Frog") {
            names.push_back(j["name"]);
            EXPECT_EQ(j["params"]["miniMission"], 2) << "group counted from 1";
        }
    }
    // Comparing the vectors checks the order of the two events and that neither was sent twice.
    EXPECT_EQ(names, (std::vector<std::string>{"ingredientAdded", "ingredientRepeated"}));
}

// The video unlock counts only while the funnel's switch is on, whereas a purchasable ingredient
// is unlockable in both passes.
TEST_F(LevelScreensTest, UnlockableAnyTypeFollowsTheFunnelVideoSwitch) {
    for (bool videoSwitch : {false, true}) {
        testing_support::CatalogueOverride<LevelAssets> catalogue([videoSwitch](LevelAssets& a) {
            testing_support::UseFunnel(a, {Resources::LoadTemplate("Levels/Level_01")}).unlockIngredientsWithRV =
                videoSwitch;
        });
        auto ingredient = GameObject::Create("Moss")->AddComponent<TestIngredient>();
        ingredient->isUnlockWithRV = true;
        EXPECT_EQ(ingredient->IsUnlockableAnyType(), videoSwitch);
        int answers = 0;
        Publisher::Get().Initialize();
        // The outcome is scripted before the unlock asks for it.
        Publisher::Get().ScriptRewardedResult(true);
        // A success adds 1 and a failure 100, so a total of 1 means exactly one success and 0
        // means the callback never ran.
        ingredient->UnlockWithRV([&](bool ok) { answers += ok ? 1 : 100; });
        // The answer may take some frames to arrive; with the switch off, the same wait shows that
        // none comes late.
        tw.Step(80);
        EXPECT_EQ(answers, videoSwitch ? 1 : 0) << "switch " << videoSwitch;
        ingredient->isUnlockWithRV = false;
        ingredient->isPurchasable = true;
        EXPECT_TRUE(ingredient->IsUnlockableAnyType());
    }
}

} // namespace
