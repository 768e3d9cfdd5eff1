/*
 * Checks placeholder formatting, the lookup of texts and alerts by id, and the settings with and
 * without their asset. UseTextData writes a small resources folder, and Localization then loads
 * from it on first use and keeps what it loaded. Both singletons would outlive a single test, so
 * the fixture resets them before and after each one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/serial/Json.h"
#include "engine/serial/Resources.h"
#include "framework/CompositeFormat.h"
#include "framework/FrameworkTypes.h"
#include "framework/GameSettings.h"
#include "framework/Localization.h"
#include "tests/support/TestWorld.h"

namespace fs = std::filesystem;

namespace {

class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterFrameworkTypes();
        engine::Resources::Install();
        Localization::ResetInstance();
        GameSettings::ResetInstance();
    }
    void TearDown() override {
        engine::Resources::SetRoot("");
        engine::Resources::ClearCache();
        Localization::ResetInstance();
        GameSettings::ResetInstance();
    }

    // A resources folder of its own holding only the given "TextData" text.
    void UseTextData(const std::string& text) {
        // Call this before the first lookup in a test: once Localization has loaded, a new folder
        // no longer affects it.
        const fs::path root = fs::path(tw.dataPath()) / "res";
        fs::create_directories(root);
        // The unnamed streams are destroyed at the end of their statements, which flushes and
        // closes both files before the root switches to them.
        std::ofstream(root / "Localization.json") << R"({"class": "Localization"})";
        std::ofstream(root / "TextData.json") << text;
        engine::Resources::SetRoot(root.string());
        engine::Resources::ClearCache();
    }

    testing_support::TestWorld tw;
};

TEST(CompositeFormatTest, FillsNumberedPlaceholdersAndNeverFails) {
    struct Case {
        const char* format;
        std::vector<std::string> params;
        const char* expected;
    };
    // The number after the comma is a minimum width: for "ab", 4 pads on the left and -4 on the
    // right. Doubled braces give one literal brace. A placeholder that cannot be parsed or has no
    // matching parameter, such as the one with the huge index, stays in the output as written.
    const std::vector<Case> cases = {
        {"Level {0}", {"3"}, "Level 3"},
        {"{1} of {0}", {"a", "b"}, "b of a"},
        {"{0}{0}", {"x"}, "xx"},
        {"{0} and {1}", {"one"}, "one and {1}"}, // more placeholders than parameters
        {"{2}", {}, "{2}"},
        {"{{0}} is {0}", {"v"}, "{0} is v"},
        {"[{0,4}] [{0,-4}]", {"ab"}, "[  ab] [ab  ]"},
        {"{0:N0} left", {"12"}, "12 left"},
        {"open { brace", {"x"}, "open { brace"},
        {"close } brace", {"x"}, "close } brace"},
        {"{x} {", {"x"}, "{x} {"},
        {"{99999999999999999999}", {"x"}, "{99999999999999999999}"},
        {"", {"x"}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompositeFormat(c.format, c.params), c.expected) << c.format;
}

TEST_F(LocalizationTest, LooksTextsUpByExactIdAndFallsBackToTheId) {
    UseTextData(R"({"textData": [{"name": "Hello", "text": "Hi {0}"}, {"name": "Hello", "text": "second"},
                                  {"name": "Blank", "text": ""}],
                    "alertData": [{"name": "0", "header": "H", "body": "B {0}", "buttons": ["OK", "No"]}]})");
    EXPECT_EQ(Localization::GetString("Hello"), "Hi {0}") << "the first entry wins";
    EXPECT_EQ(Localization::GetStringFormatted("Hello", {"Mo"}), "Hi Mo");
    EXPECT_EQ(Localization::GetStringFormatted("Hello", {}), "Hi {0}");

    // Three ways to miss: the case differs, the entry exists but its text is empty, or there is no
    // entry. Clearing the log ties each warning to its own lookup.
    for (const char* missing : {"hello", "Blank", "Nope"}) {
        tw.log.Clear();
        EXPECT_EQ(Localization::GetString(missing), missing);
        EXPECT_TRUE(tw.log.Contains(std::string("No text for id: ") + missing));
    }

    // Alerts are keyed by the enum's number written as text, so value 0 finds the entry named "0".
    // A miss logs the number and returns null, so callers have to check the pointer.
    const auto* alert = Localization::GetAlert(static_cast<AlertTypes>(0));
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->header, "H");
    EXPECT_EQ(alert->buttons, (std::vector<std::string>{"OK", "No"}));
    EXPECT_EQ(Localization::GetAlert(static_cast<AlertTypes>(1)), nullptr);
    EXPECT_TRUE(tw.log.Contains("No alert for id: 1"));
}

TEST_F(LocalizationTest, UnreadableTextDataLeavesEveryLookupOnItsId) {
    // A number where a string is expected makes the load fail as a whole; the instance still
    // exists, with both lists empty.
    UseTextData(R"({"textData": [{"name": "Hello", "text": 5}]})");
    EXPECT_EQ(Localization::GetString("Hello"), "Hello");
    ASSERT_NE(Localization::Instance(), nullptr);
    EXPECT_TRUE(Localization::Instance()->textData.empty());
    EXPECT_TRUE(Localization::Instance()->alertData.empty());
}

TEST_F(LocalizationTest, LoadsOncePerProcessAndSortsByName) {
    UseTextData(R"({"textData": [{"name": "b", "text": "B"}, {"name": "a", "text": "A"}], "alertData": []})");
    Localization* loc = Localization::Instance();
    ASSERT_NE(loc, nullptr);
    // This entry is in no file, so a reload by Init() would lose it and the lookup below would
    // return the id "c" instead of "C".
    loc->textData.push_back({"c", "C"});
    loc->Init(); // a second start-up initialisation must keep what is loaded
    EXPECT_EQ(Localization::GetString("c"), "C");
    loc->SortLists();
    ASSERT_EQ(loc->textData.size(), 3u);
    EXPECT_EQ(loc->textData[0].name, "a");
    EXPECT_EQ(loc->textData[2].name, "c");
}

// The game's own resources: the text resource parses and the settings asset loads.
TEST_F(LocalizationTest, GameResourcesLoad) {
    ASSERT_NE(Localization::Instance(), nullptr);
    EXPECT_FALSE(Localization::Instance()->textData.empty());
    EXPECT_EQ(Localization::GetStringFormatted("LevelNumber", {"1"}), "Level 1");
    EXPECT_NE(Localization::GetAlert(static_cast<AlertTypes>(0)), nullptr);

    ASSERT_NE(GameSettings::Instance(), nullptr);
    EXPECT_GT(GameSettings::InGame().delayBeforeUI, 0.0f);
    EXPECT_EQ(GameSettings::CameraFocus().cameraMaxOrtho, 15.0f);
}

TEST_F(LocalizationTest, SettingsDefaultsWithoutTheAsset) {
    UseTextData("{}"); // a resources folder without GameSettings
    EXPECT_EQ(GameSettings::Instance(), nullptr);
    EXPECT_TRUE(tw.log.Contains("Could not find singleton asset GameSettings"));
    // The static accessors work without an instance and hand out the defaults.
    EXPECT_EQ(GameSettings::CameraFocus().cameraMinOrtho, 15.0f);
    EXPECT_EQ(GameSettings::CameraFocus().cameraDampOrtho, 0.5f);
    EXPECT_EQ(GameSettings::InGame().delayBeforeWinUI, 0.0f);

    GameSettings::SavedSettings saved;
    // Adjacent raw strings join into one, so the expected text has no line breaks. The comparison
    // also fixes the field order and the .0 on whole floats.
    EXPECT_EQ(engine::ToJson(saved),
              R"({"ingame":{"delayBeforeUI":0.0,"delayBeforeWinUI":0.0},"player":{},)"
              R"("cameraFocus":{"cameraMinOrtho":15.0,"cameraMaxOrtho":15.0,"cameraDampX":0.5,)"
              R"("cameraDampY":0.5,"cameraDampOrtho":0.5},"sound":{}})");
}

} // namespace
