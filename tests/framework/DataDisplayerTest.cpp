/*
 * Checks the components that show player data on screen: a text display that fills a format string
 * from a list of values, and an image display that switches its image on. A setter on PlayerData
 * or the garden inventory changes a value, and an enabled display refreshes within the same call,
 * so the tests read the result without stepping the world. Localization, the save store and the
 * garden hook are process-wide, so the fixture clears them up after each test.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/serial/Resources.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "level/LevelAssets.h"
#include "framework/FrameworkTypes.h"
#include "garden/GardenGrid.h"
#include "framework/ImageDataDisplayer.h"
#include "framework/Localization.h"
#include "framework/PlayerData.h"
#include "framework/TextDataDisplayer.h"
#include "tests/support/TestWorld.h"

using engine::Ref;
using Values = TextDataDisplayer::Values;

namespace {

class DataDisplayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterFrameworkTypes();
        engine::Resources::Install();
        Localization::ResetInstance();
    }
    // Runs before the members are destroyed, so the test world still exists here. The garden hook
    // must go because a test's lambda refers to a local GardenGrid that ends with the test body.
    void TearDown() override {
        GardenGrid::currentWorld = nullptr;
        Localization::ResetInstance();
        engine::SaveStore::Close();
    }

    // A displayer set up while its object is off, then switched on as a screen would be.
    Ref<TextDataDisplayer> Make(const std::string& format, std::vector<Values> values,
                                const std::string& initialText = "", const std::string& localizerId = "") {
        // The object stays off while its fields are filled in, because enabling reads them: it
        // computes the first text and can clear the update flag. The member text then refers to
        // the label made last.
        auto go = engine::GameObject::Create("Label");
        go->SetActive(false);
        text = go->AddComponent<engine::Text>();
        text->SetText(initialText);
        auto d = go->AddComponent<TextDataDisplayer>();
        d->formattingText = format;
        d->values = std::move(values);
        d->localizerId = localizerId;
        go->SetActive(true);
        return d;
    }

    testing_support::TestWorld tw;
    Ref<engine::Text> text;
};

TEST_F(DataDisplayerTest, LevelLabelFollowsTheSelectedLevelWhileEnabled) {
    auto d = Make("Level {0}", {Values::SelectedLevelNumber});
    EXPECT_EQ(text->text(), "Level 1");
    // Indices count from 0 and labels from 1, so index 4 shows as Level 5.
    PlayerData::SetSelectedLevelIdx(4);
    EXPECT_EQ(text->text(), "Level 5");

    d->gameObject()->SetActive(false);
    PlayerData::SetSelectedLevelIdx(6);
    EXPECT_EQ(text->text(), "Level 5") << "a disabled display does not listen";
    d->gameObject()->SetActive(true);
    EXPECT_EQ(text->text(), "Level 7") << "enabling recomputes at once";
}

// Saved indices from outside: the top of the int range reads as the last level
// of the catalogue, a negative one as the first.
TEST_F(DataDisplayerTest, LevelLabelOfSavedIndicesAtTheirLimits) {
    auto d = Make("Level {0}", {Values::SelectedLevelNumber});
    // The index has to be limited before 1 is added for display, since the largest int plus 1
    // overflows.
    PlayerData::SetSelectedLevelIdx(std::numeric_limits<int>::max());
    EXPECT_EQ(text->text(), "Level " + std::to_string(LevelAssets::GetAmountOfLevels()));
    PlayerData::SetSelectedLevelIdx(-7);
    EXPECT_EQ(text->text(), "Level 1");
}

TEST_F(DataDisplayerTest, FormatsEveryValueAndShowsMissingPlaceholdersAsWritten) {
    PlayerData::SetManaCrystals(42);
    // Placeholders pick values by position, so {1} shows the second. An empty format shows just
    // the first value, and a number outside the enum gives empty text.
    struct Case {
        std::string format;
        std::vector<Values> values;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"{1} / {0}", {Values::SelectedLevelNumber, Values::ManaCrystals}, "42 / 1"},
        {"", {Values::ManaCrystals, Values::SelectedLevelNumber}, "42"},
        {"{0} and {1}", {Values::ManaCrystals}, "42 and {1}"},
        {"Plain", {Values::ManaCrystals}, "Plain"},
        {"{0}", {static_cast<Values>(9)}, ""},
    };
    for (const auto& c : cases) {
        Make(c.format, c.values);
        EXPECT_EQ(text->text(), c.expected) << c.format;
    }
}

TEST_F(DataDisplayerTest, LargeCountsAreShownInThousands) {
    struct Case {
        // Counts up to and including 10000 are written out; above that the value is divided by
        // 1000 and cut, not rounded, so 15999 gives 15k.
        int count;
        const char* shown;
    };
    for (const Case& c :
         std::vector<Case>{{0, "0"}, {10000, "10000"}, {10001, "10k"}, {15999, "15k"}, {123456, "123k"}})
        EXPECT_EQ(TextDataDisplayer::ShortCount(c.count), c.shown) << c.count;
}

TEST_F(DataDisplayerTest, GardenCountersReadZeroUntilAWorldIsShownAndFollowItsInventory) {
    Make("{0} rock {1} wood", {Values::Rocks, Values::Wood});
    EXPECT_EQ(text->text(), "0 rock 0 wood");
    GardenGrid world;
    // The label was enabled before this hook was set, so it has to look up the world when it
    // recomputes, not once on enabling.
    GardenGrid::currentWorld = [&] { return &world; };
    world.inventory.rocks(12);
    EXPECT_EQ(text->text(), "12 rock 0 wood");
    world.inventory.wood(20000);
    EXPECT_EQ(text->text(), "12 rock 20k wood");
}

TEST_F(DataDisplayerTest, DisplayWithoutValuesKeepsItsTextUntilForced) {
    // The flag is on as placed; enabling without values turns it off.
    auto d = Make("Designer {0}", {}, "As placed");
    EXPECT_FALSE(d->updateOnPlayerDataChanges);
    PlayerData::SetManaCrystals(5);
    EXPECT_EQ(text->text(), "As placed");
    // Forcing writes the format even without values, so the placeholder stays as written.
    d->ForceUpdate();
    EXPECT_EQ(text->text(), "Designer {0}");
    EXPECT_FALSE(d->updateOnPlayerDataChanges) << "forcing restores the flag";
}

TEST_F(DataDisplayerTest, LocalizedFormatReplacesTheDesignerText) {
    Make("ignored {0}", {Values::SelectedLevelNumber}, "", "LevelNumber");
    EXPECT_EQ(text->text(), "Level 1");
}

TEST_F(DataDisplayerTest, StarImageIsSwitchedOnAndKeepsItsPicture) {
    auto go = engine::GameObject::Create("Star");
    go->SetActive(false);
    auto img = go->AddComponent<engine::Image>();
    img->SetEnabled(false);
    auto d = go->AddComponent<ImageDataDisplayer>();
    go->SetActive(true);
    EXPECT_TRUE(img->enabled());
    EXPECT_EQ(img->sprite, nullptr);
    img->SetEnabled(false);
    // The sound setting has nothing to do with stars, yet its change refreshes the display.
    PlayerData::SetSoundEnabled(false);
    EXPECT_TRUE(img->enabled()) << "refreshed on a value change";
}

} // namespace
