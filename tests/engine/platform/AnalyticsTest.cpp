/*
 * Checks how events logged through the publisher end up as one JSON object per line in a file, and
 * as the same text in a list kept in memory. The fixture's test world supplies the data folder and
 * captures the log, and the tests read the file back and parse it. The rest covers refused names,
 * a file that cannot be written, text that is not UTF-8 and running without a folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/platform/AnalyticsParams.h"
#include "engine/platform/Publisher.h"
#include "tests/support/TestWorld.h"

namespace {

using engine::AnalyticsParams;
using engine::Publisher;
using Json = nlohmann::ordered_json;

// A file that cannot be opened yields no lines, just like an empty one, so callers can use this to
// show that nothing was written.
std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The order means something only because Json is ordered_json, which keeps insertion order; plain
// nlohmann::json would sort the keys.
std::vector<std::string> Keys(const Json& object) {
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

TEST(AnalyticsParams, KeepsFirstSetOrderAndTypes) {
    AnalyticsParams p{{"missionID", 3}, {"ingredientType", "Frog"}, {"online", true}};
    p.Set("miniMission", -1);
    p.Set("missionID", 4); // keeps its place
    std::vector<std::string> keys;
    for (const auto& [k, v] : p)
        keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"missionID", "ingredientType", "online", "miniMission"}));
    // Setting a key again replaces its value in place: missionID is still first but now reads 4
    // instead of 3.
    EXPECT_EQ(p.Find("missionID")->asInt(), 4);
    // A string literal stays text; it must never turn into a flag.
    ASSERT_TRUE(p.Find("ingredientType")->isString());
    EXPECT_EQ(p.Find("ingredientType")->asString(), "Frog");
    EXPECT_TRUE(p.Find("online")->isBool());
    EXPECT_EQ(p.Find("absent"), nullptr);
}

// Publisher::Get hands out one shared object, so settings made through pub reach beyond the
// fixture. The world is declared first and is therefore built before the publisher is fetched.
struct AnalyticsFile : ::testing::Test {
    testing_support::TestWorld tw;
    Publisher& pub = Publisher::Get();
};

TEST_F(AnalyticsFile, EachEventIsOneJsonLineWithParametersInOrder) {
    // The value holds quotes and a line break. Both must be escaped in the file, or this event
    // would spread over two lines and break the count below.
    pub.LogEvent(4, "ingredientAdded",
                 {{"missionID", 2}, {"ingredientType", "Eye of \"newt\"\nline two"}, {"miniMission", 1}});
    pub.LogEvent(4, "enterIdleGame", {{"lastMissionID", 7}});
    pub.MissionStarted(3, {{"online", true}});
    pub.MissionComplete({{"online", false}});
    pub.LogEvent(4, "Reached_Portal", {});

    ASSERT_EQ(pub.eventsFilePath(), tw.dataPath() + "/analytics.jsonl");
    auto lines = ReadLines(pub.eventsFilePath());
    // Asserted rather than expected, since the checks below index up to j[4].
    ASSERT_EQ(lines.size(), 5u);
    std::vector<Json> j;
    for (const auto& l : lines)
        j.push_back(Json::parse(l)); // throws on anything but valid JSON

    EXPECT_EQ(j[0]["type"], "event");
    EXPECT_EQ(j[0]["name"], "ingredientAdded");
    EXPECT_EQ(j[0]["targets"], 4);
    EXPECT_EQ(j[0]["timed"], false);
    EXPECT_EQ(j[0]["internal"], false);
    // A fixed text can match only because the time does not come from the machine's clock.
    EXPECT_EQ(j[0]["time"], "2026-01-01 12:00:00");
    EXPECT_EQ(Keys(j[0]["params"]), (std::vector<std::string>{"missionID", "ingredientType", "miniMission"}));
    EXPECT_EQ(j[0]["params"]["missionID"], 2);
    EXPECT_EQ(j[0]["params"]["ingredientType"], "Eye of \"newt\"\nline two");

    EXPECT_EQ(j[2]["type"], "missionStarted");
    EXPECT_EQ(j[2]["mission"], 3);
    EXPECT_EQ(j[2]["params"]["online"], true);
    EXPECT_EQ(j[3]["type"], "missionComplete");
    EXPECT_EQ(j[3]["params"]["online"], false);
    // No parameters means an empty object, not null. On a non-const Json, operator[] adds a null
    // for a missing key, so this also fails if params was left out.
    EXPECT_TRUE(j[4]["params"].is_object());
    EXPECT_TRUE(j[4]["params"].empty());

    EXPECT_EQ(pub.recentEventLines().size(), 5u);
    EXPECT_EQ(pub.recentEventLines().front(), lines.front());
}

TEST_F(AnalyticsFile, NamelessEventsAndUnsafeFileNamesAreRefused) {
    pub.LogEvent(4, "", {});
    EXPECT_TRUE(tw.log.Contains("analytics event without a name dropped"));
    EXPECT_TRUE(ReadLines(pub.eventsFilePath()).empty());

    engine::PublisherSettings settings;
    settings.eventsFileName = "../outside.jsonl";
    pub.Configure(settings);
    EXPECT_TRUE(tw.log.Contains("is not a plain file name"));
    // The refused name changes nothing: events still go to the file inside the data folder.
    EXPECT_EQ(pub.eventsFilePath(), tw.dataPath() + "/analytics.jsonl");
    settings.eventsFileName = "events.log";
    pub.Configure(settings);
    pub.LogEvent(4, "x", {});
    // Only "x" is here; the nameless event was dropped, not held back for later.
    EXPECT_EQ(ReadLines(tw.dataPath() + "/events.log").size(), 1u);
}

// A full disk (here /dev/full) shows when the line is flushed: one warning for
// the stretch, and a line when writing works again.
TEST_F(AnalyticsFile, AFullDiskIsWarnedOnce) {
    const std::string path = tw.dataPath() + "/analytics.jsonl";
    // The link has to stand before the first event, so that opening the usual path leads to a
    // device on which writes fail for lack of space.
    std::filesystem::create_symlink("/dev/full", path);
    for (int i = 0; i < 3; ++i)
        pub.LogEvent(4, "enterIdleGame", {{"lastMissionID", i}});
    EXPECT_EQ(tw.log.CountContaining("cannot write analytics events to " + path), 1) << tw.log.Dump();
    // A failed write does not cost the event its place in memory.
    EXPECT_EQ(pub.recentEventLines().size(), 3u);

    std::filesystem::remove(path);
    pub.LogEvent(4, "exitIdleGame", {});
    EXPECT_EQ(tw.log.CountContaining("analytics events reach " + path + " again"), 1) << tw.log.Dump();
    // With the link gone a regular file is created. It holds just the last event: the three that
    // failed are not written again.
    EXPECT_EQ(ReadLines(path).size(), 1u);
}

// Text that is not UTF-8 (a damaged saved name, say) is written replaced, not thrown over.
TEST_F(AnalyticsFile, TextThatIsNotUtf8IsReplaced) {
    pub.LogEvent(4, "brewlingNamed", {{"name", "Bo\xff\xfe"}});
    auto lines = ReadLines(pub.eventsFilePath());
    ASSERT_EQ(lines.size(), 1u);
    // Neither 0xFF nor 0xFE can occur in UTF-8. Each bad byte becomes its own replacement
    // character, EF BF BD, so two of them follow "Bo".
    EXPECT_EQ(Json::parse(lines[0])["params"]["name"], "Bo\xef\xbf\xbd\xef\xbf\xbd");
}

TEST_F(AnalyticsFile, WithoutADataFolderEventsStayInMemory) {
    engine::Application::SetPersistentDataPath("");
    pub.LogEvent(4, "a", {});
    pub.LogEvent(4, "b", {});
    // Two events, one notice: the log is not filled while there is no folder.
    EXPECT_EQ(tw.log.CountContaining("kept in memory only"), 1);
    EXPECT_EQ(pub.recentEventLines().size(), 2u);
    // The path is static state, so it is put back before the world is torn down and other tests
    // run.
    engine::Application::SetPersistentDataPath(tw.dataPath());
}

} // namespace
