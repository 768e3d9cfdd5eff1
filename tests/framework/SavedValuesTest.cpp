// Saved values as a hostile tester or a damaged file leaves them: every key
// kind with the wrong kind, empty, at its limits, very long and not UTF-8.
// Each reads as a sound value, and anything unusable is logged once by key.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "engine/storage/KeyValueStore.h"
#include "framework/PlayerData.h"
#include "framework/PlayerDataUtil.h"
#include "framework/TextDataDisplayer.h"
#include "level/LevelAssets.h"
#include "tests/support/TestWorld.h"

using namespace std::string_literals;

namespace {

using Raw = std::variant<std::int64_t, double, std::string>;

// Writes one row the way a file edited from outside holds it, then opens the
// game's store on that file.
void OpenStoreHolding(const std::string& path, const std::string& key, const Raw& value) {
    {
        // The insert below needs the entries table, and opening the store once puts it into the
        // file. The braces end this store object before raw SQLite opens the same file.
        engine::KeyValueStore schema;
        ASSERT_TRUE(schema.Open(path));
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* insert = nullptr;
    // The row goes in through plain SQL, past the store's own writing code, so a kind and value
    // the game would not write itself can stand in the file.
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO entries(key, kind, value) VALUES(?1, ?2, ?3)", -1, &insert,
                                 nullptr),
              SQLITE_OK);
    sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    // The kind column takes the variant's index: 0 for a whole number, 1 for a decimal, 2 for a
    // text. The order of the types in Raw is therefore part of the stored format; 2.5 goes in with
    // kind 1.
    sqlite3_bind_int(insert, 2, static_cast<int>(value.index()));
    // Texts are bound with their byte length, so bytes that are not UTF-8 and a text of a megabyte
    // go in unchanged, and an empty text is stored as a text and not as null.
    if (const auto* i = std::get_if<std::int64_t>(&value))
        sqlite3_bind_int64(insert, 3, *i);
    else if (const auto* d = std::get_if<double>(&value))
        sqlite3_bind_double(insert, 3, *d);
    else
        sqlite3_bind_text(insert, 3, std::get<std::string>(value).data(),
                          static_cast<int>(std::get<std::string>(value).size()), SQLITE_TRANSIENT);
    // EXPECT and not ASSERT: a failed insert must still reach the finalize and close below, or the
    // file would stay open.
    EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    // SaveStore is the store PlayerData reads from, so it is opened last, once the row is in
    // place. It stays open on return and the calling test has to close it.
    ASSERT_TRUE(engine::SaveStore::Open(path));
}

// Puts a comma in front of an entry once the result holds text: Ruby and Frog give "Ruby,Frog". An
// empty list gives "", the text the unreadable lists below are expected to read as.
std::string Join(const std::vector<std::string>& list) {
    std::string out;
    for (const auto& s : list)
        out += (out.empty() ? "" : ",") + s;
    return out;
}

// One row of the table: what to store, how to read it back and what must come out. Results are
// compared as text, so numbers, flags, lists and sizes share one check.
struct Case {
    const char* what;
    std::string key; // as stored, with the PlayerData prefix
    Raw stored;
    // Runs two or three times per case and after the store is open, so it has to ask PlayerData
    // anew on each call and not hold a value taken earlier.
    std::function<std::string()> read;
    std::string expected;
    // Its wording also picks the checks: a fragment that starts with "key " demands exactly one
    // warning or error over two reads, and one with "out of range" adds a third read that must
    // stay silent.
    std::string logged; // the one line expected (a fragment of it), or empty for none
};

TEST(SavedValues, BadValuesReadAsSoundOnesAndAreLoggedOnce) {
    // Kept as a 64-bit value so that it fills the whole-number alternative of Raw directly.
    constexpr std::int64_t intMax = std::numeric_limits<int>::max();
    const auto levelIdx = [] { return std::to_string(PlayerData::SelectedLevelIdx()); };
    // Turns the index into a level number, so an index past the catalogue can be checked against
    // the number of levels instead of a fixed figure.
    const auto levelNumber = [] {
        return std::to_string(PlayerData::LevelNumber(PlayerData::SelectedLevelIdx()));
    };
    const auto unlocked = [] { return Join(PlayerData::UnlockedIngredients()); };
    const auto brewlings = [] { return std::to_string(PlayerData::GetSavedBrewlings().brewlings.size()); };
    const auto world = [] { return std::to_string(PlayerData::WorldIdx()); };
    const auto crystals = [] { return std::to_string(PlayerData::ManaCrystals()); };
    // 1 << 20 is 1048576 characters, the size the very long text case expects back.
    const std::string longText(1 << 20, 'g');
    std::string longList = R"({"values":[)";
    // Builds {"values":["0","1", ... "19999"]}, with a comma before each entry but the first. The
    // case expects 20000 entries back.
    for (int i = 0; i < 20000; ++i)
        longList += (i ? ",\"" : "\"") + std::to_string(i) + "\"";
    longList += "]}";
    const std::string wrongKind = "holds ";
    const std::string outOfRange = "is out of range; reading ";
    // The number of the last level equals the count of levels. The count is taken inside a
    // short-lived world that is gone before the loop below makes its own.
    const std::string lastLevelNumber = [] {
        testing_support::TestWorld tw;
        return std::to_string(LevelAssets::GetAmountOfLevels());
    }();

    // Some rows rest on exact limits. 2147483647 crystals show as 2147483k, cut and not rounded.
    // 1e300 is beyond a float, so the caller's 0.5 comes back. 99999999999999999999 does not fit
    // 64 bits and makes the whole list unreadable. A flag of 2 reads as off without a message.
    const Case cases[] = {
        // Whole numbers.
        {"index as text", "PlayerData:selectedLevelIdx", "3"s, levelIdx, "0",
         "key PlayerData:selectedLevelIdx holds a text, not a whole number; using the default"},
        {"index as decimal", "PlayerData:selectedLevelIdx", 2.5, levelIdx, "0",
         "key PlayerData:selectedLevelIdx holds a decimal number, not a whole number"},
        {"index as empty text", "PlayerData:selectedLevelIdx", ""s, levelIdx, "0", wrongKind},
        // Indices the catalogue has no level for read as its last or first level.
        {"index beyond int", "PlayerData:selectedLevelIdx", std::int64_t{9'000'000'000'000'000'000},
         levelNumber, lastLevelNumber, outOfRange},
        {"index at int max", "PlayerData:selectedLevelIdx", intMax, levelNumber, lastLevelNumber, outOfRange},
        {"negative index", "PlayerData:selectedLevelIdx", std::int64_t{-5}, levelIdx, "0", outOfRange},
        {"index below int", "PlayerData:lastPlayedLevelIdx", std::int64_t{-9'000'000'000'000'000'000},
         [] { return std::to_string(PlayerData::LastPlayedLevelIdx()); }, "0", outOfRange},
        {"negative cauldron", "PlayerData:cauldronLevel", std::int64_t{-1},
         [] { return std::to_string(PlayerData::CauldronLevel()); }, "0", outOfRange},
        {"negative wand", "PlayerData:wandLevel", std::int64_t{std::numeric_limits<int>::min()},
         [] { return std::to_string(PlayerData::WandLevel()); }, "0", outOfRange},
        {"negative world", "PlayerData:worldIdx", std::int64_t{-2}, world, "0", outOfRange},
        {"third world", "PlayerData:worldIdx", std::int64_t{2}, world, "1",
         "saved worldIdx 2 is out of range; reading 1"},
        {"crystals at int max", "PlayerData:manaCrystals", intMax,
         [] { return TextDataDisplayer::ShortCount(PlayerData::ManaCrystals()); }, "2147483k", ""},
        {"crystals below zero", "PlayerData:manaCrystals", std::int64_t{-40}, crystals, "0",
         "saved manaCrystals -40 is out of range; reading 0"},
        {"visits below zero", "PlayerData:timesEnteredGarden", std::int64_t{std::numeric_limits<int>::min()},
         [] { return std::to_string(PlayerData::TimesEnteredGarden()); }, "0", outOfRange},
        // Flags.
        {"flag as text", "PlayerData:soundEnabled", "yes"s,
         [] { return std::to_string(PlayerData::SoundEnabled()); }, "1",
         "key PlayerData:soundEnabled holds a text, not a whole number"},
        {"flag of 2", "PlayerData:didRate", std::int64_t{2},
         [] { return std::to_string(PlayerData::DidRate()); }, "0", ""},
        // Decimals.
        {"decimal beyond float", "PlayerData:someFloat", 1e300,
         [] { return std::to_string(PlayerDataUtil::GetFloat("someFloat", 0.5f)); }, "0.500000",
         "key PlayerData:someFloat holds a number out of range; using the default"},
        // Texts.
        {"text as number", "PlayerData:gardenGrid", std::int64_t{5},
         [] { return PlayerData::SavedGardenGrid(); }, "",
         "key PlayerData:gardenGrid holds a whole number, not a text"},
        {"very long text", "PlayerData:gardenGrid", longText,
         [] { return std::to_string(PlayerData::SavedGardenGrid().size()); }, "1048576", ""},
        {"text not UTF-8", "PlayerData:gardenGrid", "\xff\xfe grid"s,
         [] { return PlayerData::SavedGardenGrid(); }, "\xff\xfe grid", ""},
        // Lists and records.
        {"list as number", "PlayerData:unlockedIngredients", std::int64_t{4}, unlocked, "",
         "key PlayerData:unlockedIngredients holds a whole number, not a text"},
        {"list as empty text", "PlayerData:unlockedIngredients", ""s, unlocked, "",
         "Saved record PlayerData:unlockedIngredients is unreadable"},
        {"list not UTF-8", "PlayerData:unlockedIngredients", "{\"values\":[\"Ruby\xff\"]}"s, unlocked, "",
         "Saved record PlayerData:unlockedIngredients is unreadable"},
        {"list with a huge number", "PlayerData:levelUnlockedCauldron",
         R"({"values":[99999999999999999999]})"s,
         [] { return std::to_string(PlayerData::HasLevelUnlockedCauldron(0)); }, "0",
         "Saved record PlayerData:levelUnlockedCauldron is unreadable"},
        {"very long list", "PlayerData:unlockedIngredients", longList,
         [] { return std::to_string(PlayerData::UnlockedIngredients().size()); }, "20000", ""},
        {"Brewlings as decimal", "PlayerData:savedBrewlings", 1.5, brewlings, "0",
         "key PlayerData:savedBrewlings holds a decimal number, not a text"},
        {"Brewlings cut short", "PlayerData:savedBrewlings", R"({"brewlings":[{"brewlingId":)"s, brewlings,
         "0", "Saved record PlayerData:savedBrewlings is unreadable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TestWorld tw;
        // PlayerData keeps records it has parsed; one left from the case before would hide the row
        // this case stores.
        PlayerData::ResetCachedRecords();
        OpenStoreHolding(tw.dataPath() + "/bad.db", c.key, c.stored);
        // Cleared after the store is open, so the counts below hold just what reading the value
        // logs.
        tw.log.Clear();
        EXPECT_EQ(c.read(), c.expected);
        // Without this reset the second read could be answered from the cached record and would
        // not show whether the stored row is reported again.
        PlayerData::ResetCachedRecords();
        EXPECT_EQ(c.read(), c.expected) << "a second read";
        // Warnings and errors from both reads together.
        const int problems = tw.log.Count(engine::LogLevel::Warning) + tw.log.Count(engine::LogLevel::Error);
        if (c.logged.empty()) {
            EXPECT_EQ(problems, 0) << tw.log.Dump();
        } else {
            // At least one and not exactly one, because an unreadable record is reported again on
            // the second read.
            EXPECT_GE(tw.log.CountContaining(c.logged), 1) << tw.log.Dump();
            // Once for the key (records that fail to parse are reported each time they are
            // read); a number read into its range once for the run, however often it is read.
            if (c.logged.rfind("key ", 0) == 0) {
                EXPECT_EQ(problems, 1) << tw.log.Dump();
            }
            if (c.logged == outOfRange || c.logged.find("out of range") != std::string::npos) {
                // Third read, on an emptied log: a range message already given must not come back.
                tw.log.Clear();
                c.read();
                EXPECT_EQ(tw.log.CountContaining("out of range"), 0) << tw.log.Dump();
            }
        }
        // Closed while tw still lives, since the file lies in its data path. The cached records go
        // too, so the next case or test starts from its own file.
        engine::SaveStore::Close();
        PlayerData::ResetCachedRecords();
    }
}

// The saved Brewlings' ids come from the file: one at the top of the int
// range must not make the next id wrap.
TEST(SavedValues, ANewBrewlingAfterTheLargestSavedIdGetsAFreeOne) {
    testing_support::TestWorld tw;
    PlayerData::ResetCachedRecords();
    // Ids 0 and 1 are taken, and so is 2147483647, the largest int, to which one cannot be added.
    OpenStoreHolding(tw.dataPath() + "/ids.db", "PlayerData:savedBrewlings",
                     R"({"brewlings":[{"brewlingId":0},{"brewlingId":2147483647},{"brewlingId":1}]})"s);
    PlayerData::SavedBrewling b;
    b.ingredients = {"Ruby", "Frog", "Moss"};
    // One more than the largest id would overflow, so the new record gets 2, the lowest id not in
    // use.
    EXPECT_EQ(PlayerData::SaveBrewling(b), 2);
    // Three saved and one new: no saved record was replaced.
    EXPECT_EQ(PlayerData::GetSavedBrewlings().brewlings.size(), 4u);
    engine::SaveStore::Close();
    PlayerData::ResetCachedRecords();
}

} // namespace
