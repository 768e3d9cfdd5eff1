/*
 * Drives the debug menu through its own buttons and fields and checks what reaches the saved
 * player data, the quality setting, the cheat flag and the screen. The fixture makes a canvas
 * controller with a main panel, and MakeMenu then builds a menu from two templates; activating it
 * creates the entries that the tests look up by title. Much of the state is process-wide, so SetUp
 * remembers the old settings and TearDown puts them back. Tests that depend on a saved value or
 * setting write it before MakeMenu, since the titles and fields show the value found at that time.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/QualitySettings.h"
#include "engine/serial/TypeRegistry.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "framework/GameManager.h"
#include "framework/PlayerData.h"
#include "level/LevelAssets.h"
#include "level/MeshAssets.h"
#include "garden/GardenController.h"
#include "screens/CanvasController.h"
#include "screens/DebugMenu.h"
#include "screens/ScreensTypes.h"
#include "tests/support/Catalogues.h"
#include "tests/support/TestWorld.h"

using namespace engine;

// The menu copies its templates, so their classes must be known by name.
static void UseDebugMenuTypes() {
    RegisterScreensTypes();
    BREW_USE_TYPE(DebugButton);
    BREW_USE_TYPE(DebugInput);
    BREW_USE_TYPE(DebugMenu);
}

namespace {

// Sits on the main panel and counts activations, so a panel that was switched off and on again can
// be told from one left alone, though both end up active.
struct EnableCounter : Behaviour {
    int enables = 0;
    void OnEnable() override { ++enables; }
};

// A screen controller with a main panel, and a debug menu built from two
// inactive templates made in code, the way the scene lays them out.
class DebugMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseDebugMenuTypes();
        // The three old values are read before anything is changed, so that TearDown can restore
        // them for the tests that follow in the same process.
        wasDebugBuild = Application::isDebugBuild();
        wasDeveloper = DebugMenuBase::DeveloperMode();
        quality = QualitySettings::GetQualityLevel();
        // Developer mode lets the menu appear whatever kind of build runs the tests; the release
        // test switches it off again.
        DebugMenuBase::SetDeveloperMode(true);
        // Five empty entries are enough, as the menu tests need the number of cauldrons and not
        // their meshes: levels 0 to 4 are valid.
        meshes.emplace([](MeshAssets& m) { m.cauldrons.resize(5); });

        auto canvas = GameObject::Create("Canvas");
        screens = canvas->AddComponent<CanvasController>();
        mainPanel = GameObject::Create("Main");
        // Inactive before the counter is added, so that the panel's first activation is one the
        // test makes itself.
        mainPanel->SetActive(false);
        mainPanel->AddComponent<UI_Panel>();
        mainEnables = mainPanel->AddComponent<EnableCounter>();
        screens->panels.push_back(mainPanel);
    }

    void TearDown() override {
        Application::SetDebugBuild(wasDebugBuild);
        DebugMenuBase::SetDeveloperMode(wasDeveloper);
        QualitySettings::SetQualityLevel(quality);
        // The flag is static and would stay on for later tests once a SuperCheat test has run.
        GameManager::EnableSuperCheat = false;
        GardenController::ResetInstance();
        meshes.reset();
        SaveStore::Close();
    }

    // Five cauldron levels unless a test sets other ones.
    std::optional<testing_support::CatalogueOverride<MeshAssets>> meshes;

    // Builds the menu object with its button and input templates and returns the menu already
    // running. The newest object is kept in menuObject, so a second call makes another menu and
    // leaves the first one to the caller to destroy.
    Ref<DebugMenu> MakeMenu() {
        menuObject = GameObject::Create("DebugMenu");
        // Held inactive while it is put together, because the menu copies its templates when it is
        // enabled and they are assigned last.
        menuObject->SetActive(false);
        auto menu = menuObject->AddComponent<DebugMenu>();

        auto buttonObject = GameObject::Create("DebugButton");
        buttonObject->transform()->SetParent(menuObject->transform(), false);
        buttonObject->SetActive(false);
        auto button = buttonObject->AddComponent<DebugButton>();
        button->button = buttonObject->AddComponent<Button>();
        auto label = GameObject::Create("Text");
        label->transform()->SetParent(buttonObject->transform(), false);
        button->title = label->AddComponent<Text>();

        auto column = GameObject::Create("Inputs");
        column->transform()->SetParent(menuObject->transform(), false);
        auto inputObject = GameObject::Create("DebugInput");
        inputObject->transform()->SetParent(column->transform(), false);
        inputObject->SetActive(false);
        auto input = inputObject->AddComponent<DebugInput>();
        input->inputField = inputObject->AddComponent<InputField>();
        auto title = GameObject::Create("Title");
        title->transform()->SetParent(inputObject->transform(), false);
        input->titleText = title->AddComponent<Text>();

        menu->debugButtonTemplate = button;
        menu->debugInputTemplate = input;
        // This starts the menu. If it is allowed to run, its entries exist when MakeMenu returns,
        // without a frame being stepped.
        menuObject->SetActive(true);
        return menu;
    }

    // The entry whose title starts with the given text.
    template <typename Entry> Ref<Entry> Find(const Ref<DebugMenu>& menu, const std::string& title) {
        // Titles are matched by their beginning, since many end in a changing value: "Toggle All
        // UI hidden" finds the entry whether it reads True or False. The match respects case and
        // the first hit wins. Without a hit the test is marked as failed and an empty Ref comes
        // back.
        for (const auto& go : menu->elements)
            if (auto e = go->GetComponent<Entry>()) {
                const std::string& shown = TitleOf(*e);
                if (shown.rfind(title, 0) == 0) return e;
            }
        ADD_FAILURE() << "no entry titled " << title;
        return {};
    }
    // Two overloads let Find read the title of either kind of entry, as a button and a field keep
    // it in differently named members.
    static const std::string& TitleOf(const DebugButton& b) { return b.title->text(); }
    static const std::string& TitleOf(const DebugInput& i) { return i.titleText->text(); }

    void Tap(const Ref<DebugMenu>& menu, const std::string& title) {
        Find<DebugButton>(menu, title)->button->Press();
    }
    Ref<InputField> Field(const Ref<DebugMenu>& menu, const std::string& title) {
        return Find<DebugInput>(menu, title)->inputField;
    }
    // Names the active entries apart from the toggle, which stays active when the menu collapses
    // and would otherwise keep the list from being empty.
    std::vector<std::string> EntriesShown(const Ref<DebugMenu>& menu) {
        std::vector<std::string> shown;
        for (const auto& go : menu->elements)
            if (go->activeSelf() && go != menu->debugButton->gameObject()) shown.push_back(go->name());
        return shown;
    }

    testing_support::TestWorld tw;
    Ref<CanvasController> screens;
    Ref<GameObject> mainPanel;
    Ref<EnableCounter> mainEnables;
    Ref<GameObject> menuObject;
    bool wasDebugBuild = true;
    bool wasDeveloper = false;
    int quality = 0;
};

TEST_F(DebugMenuTest, StartsCollapsedAndInvisibleAndTheToggleExpandsAndCollapses) {
    auto menu = MakeMenu();
    ASSERT_TRUE(menu->debugButton);
    auto group = menuObject->GetComponent<CanvasGroup>();
    const size_t entries = menu->elements.size();
    // Toggle, three buttons, three fields, three buttons, in that order.
    ASSERT_EQ(entries, 10u);
    EXPECT_EQ(TitleOf(*menu->debugButton), "Toggle debug menu");
    EXPECT_EQ(TitleOf(*menu->toggleHideMenu), "Toggle Debug menu hidden: True");
    EXPECT_EQ(TitleOf(*menu->toggleHideAllUI), "Toggle All UI hidden: False");
    EXPECT_EQ(TitleOf(*menu->elements[4]->GetComponent<DebugInput>()), "GardenWorldIdx");
    // The last three buttons are at 7 to 9, so this is the middle one.
    EXPECT_EQ(TitleOf(*menu->elements[8]->GetComponent<DebugButton>()), "SuperCheat");

    EXPECT_FALSE(menu->isActive);
    EXPECT_EQ(group->alpha, 0.0f);
    // Invisible but active: alpha 0 hides the toggle, while its object has to stay on so that it
    // can still open the menu.
    EXPECT_TRUE(menu->debugButton->gameObject()->activeSelf());
    EXPECT_TRUE(EntriesShown(menu).empty());
    // The templates are put away again once the entries are made.
    EXPECT_FALSE(menu->debugButtonTemplate->gameObject()->activeSelf());
    EXPECT_FALSE(menu->debugInputTemplate->gameObject()->activeSelf());
    EXPECT_EQ(tw.log.Count(LogLevel::Error), 0) << tw.log.Dump();

    menu->debugButton->button->Press();
    EXPECT_TRUE(menu->isActive);
    EXPECT_EQ(group->alpha, 1.0f);
    // Nine of the ten, as the toggle is left out of the list.
    EXPECT_EQ(EntriesShown(menu).size(), entries - 1);

    menu->debugButton->button->Press();
    EXPECT_EQ(group->alpha, 0.0f);
    EXPECT_TRUE(EntriesShown(menu).empty());
    EXPECT_TRUE(menu->debugButton->gameObject()->activeSelf());
}

TEST_F(DebugMenuTest, HideSwitchesTakeEffectAtTheNextCollapse) {
    auto menu = MakeMenu();
    auto group = menuObject->GetComponent<CanvasGroup>();
    // SetUp gives the canvas no group, so one found here was added by the menu.
    auto allUI = screens->GetComponent<CanvasGroup>();
    ASSERT_TRUE(allUI) << "the screen canvas gets a group of its own";

    menu->debugButton->button->Press();
    // The switch starts at True, so one tap turns it to False and the next collapse should leave
    // the menu's alpha at 1. The other starts at False and goes the opposite way.
    Tap(menu, "Toggle Debug menu hidden");
    EXPECT_EQ(TitleOf(*menu->toggleHideMenu), "Toggle Debug menu hidden: False");
    Tap(menu, "Toggle All UI hidden");
    EXPECT_EQ(TitleOf(*menu->toggleHideAllUI), "Toggle All UI hidden: True");
    EXPECT_EQ(allUI->alpha, 1.0f) << "nothing changes before the menu collapses";

    menu->debugButton->button->Press();
    EXPECT_EQ(group->alpha, 1.0f) << "the toggle button stays visible";
    // Alpha stays at 1, so the entries must go by being switched off, which leaves the toggle
    // alone on the screen.
    EXPECT_TRUE(EntriesShown(menu).empty());
    EXPECT_EQ(allUI->alpha, 0.0f);

    // Expanding brings the rest of the UI back even though its switch still says hidden; the
    // switch governs the collapsed state.
    menu->debugButton->button->Press();
    EXPECT_EQ(allUI->alpha, 1.0f);
}

TEST_F(DebugMenuTest, CauldronFieldSavesParsedValuesAndPutsBackTheSavedOne) {
    // Saved before the menu is made, because the field takes its first text from the saved level.
    PlayerData::SetCauldronLevel(1);
    auto menu = MakeMenu();
    auto field = Field(menu, "CauldronLevel");
    EXPECT_EQ(field->text(), "1");

    // A text with no number, one with trailing letters and an empty one are all refused: the field
    // goes back to "1" and the saved level is untouched.
    for (const char* typed : {"ab", "2x", ""}) {
        field->SetText(typed);
        EXPECT_EQ(field->text(), "1") << typed;
        EXPECT_EQ(PlayerData::CauldronLevel(), 1) << typed;
    }

    // A leading blank is accepted, so this saves 2, which is within the five levels.
    field->SetText(" 2");
    EXPECT_EQ(PlayerData::CauldronLevel(), 2);
    // A catalogue of two cauldrons tops out at level 1.
    meshes.reset();
    meshes.emplace([](MeshAssets& m) { m.cauldrons.resize(2); });
    field->SetText("3");
    EXPECT_EQ(PlayerData::CauldronLevel(), 1);
}

TEST_F(DebugMenuTest, WorldIndexIsClampedAndIgnoredWhileTheGardenIsShown) {
    auto garden = GameObject::Create("GardenController");
    // The controller exists but isn't shown, which is the state in which the world field may still
    // write.
    garden->SetActive(false);
    garden->AddComponent<GardenController>();
    auto menu = MakeMenu();
    auto field = Field(menu, "GardenWorldIdx");
    EXPECT_EQ(field->text(), "0");

    // Typed values are clamped to 0 to 1: 5 becomes 1 and -3 becomes 0.
    field->SetText("5");
    EXPECT_EQ(PlayerData::WorldIdx(), 1);
    field->SetText("-3");
    EXPECT_EQ(PlayerData::WorldIdx(), 0);

    garden->SetActive(true);
    // 1 is a valid index and was reachable a moment ago, so the unchanged 0 shows that the visible
    // garden blocks the write.
    field->SetText("1");
    EXPECT_EQ(PlayerData::WorldIdx(), 0);
}

TEST_F(DebugMenuTest, QualityButtonCyclesAndWraps) {
    // 3 is the last level here, so the first press must wrap to 0 and the second go on to 1.
    QualitySettings::SetQualityLevel(3);
    auto menu = MakeMenu();
    EXPECT_EQ(TitleOf(*menu->qualityLevel), "QualityLevel:3");
    menu->debugButton->button->Press();
    menu->qualityLevel->button->Press();
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
    EXPECT_EQ(TitleOf(*menu->qualityLevel), "QualityLevel:0");
    menu->qualityLevel->button->Press();
    EXPECT_EQ(TitleOf(*menu->qualityLevel), "QualityLevel:1");
}

TEST_F(DebugMenuTest, SuperCheatSetsTheFlagPicksALevelAndRefreshesAShownMainPanel) {
    struct Case {
        int selected;
        int expected;
        bool mainShown;
    };
    // The cheat raises a low or unset selection to 4 and keeps a higher one: 0 and -1 become 4,
    // while 6 stays. The middle case also checks that a hidden main panel isn't opened.
    for (const Case& c : {Case{0, 4, true}, Case{-1, 4, false}, Case{6, 6, true}}) {
        // Cleared in every round, or the flag left by the round before would satisfy the check.
        GameManager::EnableSuperCheat = false;
        PlayerData::SetSelectedLevelIdx(c.selected);
        mainPanel->SetActive(c.mainShown);
        // Read after SetActive, since showing the panel for the case may itself count as an
        // activation.
        const int enablesBefore = mainEnables->enables;
        auto menu = MakeMenu();
        menu->debugButton->button->Press();
        Tap(menu, "SuperCheat");
        EXPECT_TRUE(GameManager::EnableSuperCheat) << c.selected;
        EXPECT_EQ(PlayerData::SelectedLevelIdx(), c.expected) << c.selected;
        EXPECT_EQ(mainPanel->activeSelf(), c.mainShown) << c.selected;
        // A refreshed panel was switched off and on again.
        EXPECT_EQ(mainEnables->enables - enablesBefore, c.mainShown ? 1 : 0) << c.selected;
        // Each round makes its own menu, so the old one is removed before the next is built.
        DestroyImmediate(menuObject);
    }
}

// The test Brewling: the first ingredient of every group, in group order,
// saved as a second-tier Brewling; the garden's worlds are left as they are.
TEST_F(DebugMenuTest, AddBrewlingSavesTheFirstIngredientOfEveryGroupAtTier1) {
    testing_support::CatalogueOverride<LevelAssets> levels([](LevelAssets& a) {
        const char* names[] = {"Frog", "Toad", "Ruby", "Horn"};
        for (const char* n : names) {
            // The tribe is given the ingredient's own name, so the saved contributions can be
            // traced back to the ingredient they came from.
            auto ingredient = testing_support::AddIngredient(a, n);
            ingredient->prizeContribution.tribeName = n;
        }
        // The one group with two members: Frog must be taken and Toad passed over, while the other
        // groups offer a single choice.
        a.ingredientGroups.push_back({"Bodies", {{"Frog"}, {"Toad"}}});
        a.ingredientGroups.push_back({"Colours", {{"Ruby"}}});
        a.ingredientGroups.push_back({"Features", {{"Horn"}}});
    });
    // Without this, Brewlings cached by an earlier test could be counted along with the new one.
    PlayerData::ResetCachedRecords();
    // A recognisable grid is saved first, so the comparison at the end shows that adding a
    // Brewling doesn't rewrite it.
    PlayerData::SetSavedGardenGrid("{}");
    auto menu = MakeMenu();
    menu->debugButton->button->Press();
    Tap(menu, "Add Brewling");
    const auto& saved = PlayerData::GetSavedBrewlings().brewlings;
    ASSERT_EQ(saved.size(), 1u) << tw.log.Dump();
    EXPECT_EQ(saved[0].ingredients, (std::vector<std::string>{"Frog", "Ruby", "Horn"}));
    ASSERT_EQ(saved[0].contributions.size(), 3u);
    EXPECT_EQ(saved[0].contributions[1].tribeName, "Ruby");
    EXPECT_EQ(saved[0].tier, 1);
    EXPECT_FALSE(saved[0].firstName.empty());
    EXPECT_EQ(PlayerData::SavedGardenGrid(), "{}");
    PlayerData::ResetCachedRecords();
}

// The screen controller finds screens by name ignoring case; the cheat's
// check of the main panel follows the same rule.
TEST_F(DebugMenuTest, SuperCheatFindsTheMainPanelWhateverTheCaseOfItsName) {
    mainPanel->SetName("MAIN");
    mainPanel->SetActive(true);
    const int enablesBefore = mainEnables->enables;
    auto menu = MakeMenu();
    menu->debugButton->button->Press();
    Tap(menu, "SuperCheat");
    EXPECT_EQ(mainEnables->enables - enablesBefore, 1) << "refreshed";
}

// The toggle sits first in the menu's column, so at its top-left corner.
TEST_F(DebugMenuTest, ToggleIsTheFirstEntryOfTheColumn) {
    auto menu = MakeMenu();
    ASSERT_TRUE(menu->debugButton);
    EXPECT_EQ(menu->debugButton->transform()->GetSiblingIndex(), 0);
}

TEST_F(DebugMenuTest, KeyHSwitchesTheBannerBothWays) {
    // The menu finds the banner by this name, so the object is made under the constant before the
    // menu exists.
    auto banner = GameObject::Create(DebugMenu::bannerObjectName);
    MakeMenu();
    tw.Step();
    for (bool expected : {false, true}) {
        Input::QueueKey(KeyCode::H, true);
        tw.Step();
        EXPECT_EQ(banner->activeSelf(), expected);
        // The key is released and a frame stepped, so that the next round counts as a new press
        // and not as the same key held down.
        Input::QueueKey(KeyCode::H, false);
        tw.Step();
    }
}

TEST_F(DebugMenuTest, AbsentFromAReleaseRunWithoutTheDeveloperOption) {
    Application::SetDebugBuild(false);
    DebugMenuBase::SetDeveloperMode(false);
    EXPECT_FALSE(DebugMenuBase::Allowed());
    auto menu = MakeMenu();
    // A menu that isn't allowed switches its own object off and makes no entries, although
    // MakeMenu has just activated it.
    EXPECT_FALSE(menuObject->activeSelf());
    EXPECT_TRUE(menu->elements.empty());
    EXPECT_FALSE(menu->debugButton);
    // The children are the button template and the Inputs column, which holds the field template.
    EXPECT_EQ(menuObject->transform()->childCount(), 2) << "only the two templates";

    // Either condition is enough by itself: first developer mode in a release build, then a debug
    // build without developer mode.
    DebugMenuBase::SetDeveloperMode(true);
    EXPECT_TRUE(DebugMenuBase::Allowed());
    Application::SetDebugBuild(true);
    DebugMenuBase::SetDeveloperMode(false);
    EXPECT_TRUE(DebugMenuBase::Allowed());
}

TEST(DebugMenuBaseText, NumbersParseOnlyWhenTheWholeTextIsANumber) {
    struct IntCase {
        const char* text;
        bool ok;
        int value;
    };
    // Blanks around the number and one sign are accepted. Trailing letters, a fraction, two signs,
    // an empty text and a number too large for an int are refused.
    for (const IntCase& c : {IntCase{"12", true, 12}, IntCase{" -3 ", true, -3}, IntCase{"+7", true, 7},
                             IntCase{"", false, 0}, IntCase{"4a", false, 0}, IntCase{"1.5", false, 0},
                             IntCase{"99999999999", false, 0}, IntCase{"+-1", false, 0}}) {
        int value = 0;
        EXPECT_EQ(DebugMenuBase::TryParse(c.text, value), c.ok) << c.text;
        // The value is compared on success alone; the test sets no rule for what a refused text
        // leaves in it.
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    float f = 0;
    EXPECT_TRUE(DebugMenuBase::TryParse("1.5", f));
    EXPECT_EQ(f, 1.5f);
    EXPECT_FALSE(DebugMenuBase::TryParse("1.5.", f));
    EXPECT_EQ(DebugMenuBase::NumberText(1.5f), "1.5");
    // 0.1 has no exact float form, so the text must be the short one and not a long run of digits.
    EXPECT_EQ(DebugMenuBase::NumberText(0.1f), "0.1");
    EXPECT_EQ(DebugMenuBase::NumberText(-42), "-42");
}

} // namespace
