// The first-name pool: the name text split into names, and the choice of a
// name no saved Brewling has.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/storage/KeyValueStore.h"
#include "framework/PlayerData.h"
#include "level/BrewlingNames.h"
#include "tests/support/TestWorld.h"

namespace {

// Checks how first names are split out of a text, chosen for a new Brewling and shipped. The name
// list and the cached player records are static, so each test starts and ends by clearing them. A
// test then fills the list itself or loads the shipped one, saves Brewlings to mark names as
// taken, and looks at what GetName hands out.
class BrewlingNamesTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override {
        Reset();
        engine::SaveStore::Close();
    }
    static void Reset() {
        PlayerData::ResetCachedRecords();
        BrewlingNames::brewlingNames.clear();
    }
    // Saved Brewlings wearing these first names.
    static void Taken(const std::vector<std::string>& firstNames) {
        for (const auto& n : firstNames) {
            PlayerData::SavedBrewling b;
            b.firstName = n;
            b.name = "Toad";
            PlayerData::SaveBrewling(b);
        }
    }
    // The names handed out over many draws.
    static std::set<std::string> Draws(int times = 60) {
        // A set drops repeats, so the result shows which names can come up, not how often. If two
        // names are equally likely, sixty draws miss one of them about once in 2^59 runs.
        std::set<std::string> seen;
        for (int i = 0; i < times; ++i)
            seen.insert(BrewlingNames::GetName());
        return seen;
    }
    testing_support::TestWorld tw;
};

TEST_F(BrewlingNamesTest, TheTextSplitsIntoNamesWithoutCarriageReturnsOrEmptyNames) {
    struct Case {
        std::string text;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases = {
        {"Pip\nNib\nWren", {"Pip", "Nib", "Wren"}},
        {"Pip\r\nNib\r\n", {"Pip", "Nib"}},  // a file saved with Windows line ends
        {"Pip\nNib\n", {"Pip", "Nib"}},      // the final line feed adds no name
        {"Pip\n\n\nNib", {"Pip", "Nib"}},    // nor do blank lines
        {"", {}},
        {"Pip", {"Pip"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BrewlingNames::SplitNames(c.text), c.names) << c.text;
}

TEST_F(BrewlingNamesTest, ANameNoSavedBrewlingHasIsChosenAndWhenAllAreTakenNeverTheFirst) {
    BrewlingNames::brewlingNames = {"Pip", "Nib", "Wren"};
    Taken({"Pip", "Wren"});
    EXPECT_EQ(Draws(), (std::set<std::string>{"Nib"}));

    // Adds to the two saved above, so all three names are now taken. Pip, first in the list, must
    // then stay out of the draws.
    Taken({"Nib"});
    // Emptied so that the message found below can only come from the draws made with every name
    // taken.
    tw.log.Clear();
    EXPECT_EQ(Draws(), (std::set<std::string>{"Nib", "Wren"}));
    EXPECT_TRUE(tw.log.Contains("All brewling names have been used!"));
}

TEST_F(BrewlingNamesTest, ALoneNameIsHandedOutEvenWhenTakenAndNoListGivesNumberedNames) {
    BrewlingNames::brewlingNames = {"Pip"};
    Taken({"Pip"});
    EXPECT_EQ(BrewlingNames::GetName(), "Pip");

    BrewlingNames::brewlingNames.clear();
    EXPECT_EQ(BrewlingNames::GetName(), "");
    // Saving writes the name back into b. The number is 1 although the Brewling called Pip is
    // already saved.
    PlayerData::SavedBrewling b;
    PlayerData::SaveBrewling(b);
    EXPECT_EQ(b.firstName, "Brewling 1") << "saving still names it";
}

TEST_F(BrewlingNamesTest, TheShippedListLoadsWithoutEmptyOrDoubledNames) {
    BrewlingNames::LoadNames();
    ASSERT_GE(BrewlingNames::brewlingNames.size(), 2u);
    // The set merges doubled names, so equal sizes mean that no name is repeated.
    std::set<std::string> unique(BrewlingNames::brewlingNames.begin(), BrewlingNames::brewlingNames.end());
    EXPECT_EQ(unique.size(), BrewlingNames::brewlingNames.size());
    EXPECT_EQ(unique.count(""), 0u);
}

} // namespace
