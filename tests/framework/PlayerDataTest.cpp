/*
 * Checks that PlayerData and PlayerDataUtil keep values in SaveStore under prefixed keys, with the
 * right kind, default, range and change events. Tables of getters and setters take the plain
 * values through the same steps, while separate tests cover clamping, damaged data and listeners.
 * Many checks read or write SaveStore directly, because PlayerData's own accessors would clamp or
 * replace the very value under test. The fixture's listener counts raises of OnValueChanged in
 * events, which the loops reset where they count per row.
 */
#include "framework/PlayerData.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/storage/KeyValueStore.h"
#include "framework/PlayerDataUtil.h"
#include "level/LevelAssets.h"
#include "level/MeshAssets.h"
#include "tests/support/Catalogues.h"
#include "tests/support/TestWorld.h"

using engine::SaveStore;

namespace {

using Meshes = testing_support::CatalogueOverride<MeshAssets>;

// A fresh store for each test; counts the change events.
class PlayerDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        handle = PlayerData::OnValueChanged.AddListener([this] { ++events; });
    }
    // OnValueChanged is static and outlives the test, and the listener captures this, so it has to
    // be removed before the fixture is destroyed.
    void TearDown() override {
        PlayerData::OnValueChanged.RemoveListener(handle);
        SaveStore::Close();
    }

    testing_support::TestWorld tw;
    int events = 0;
    // Kept from SetUp because a listener can only be removed by the handle it was given.
    engine::Event<>::Handle handle = 0;
};

// One row per stored int: defaultValue is what an empty store must yield, and raises says whether
// the setter raises OnValueChanged.
struct IntValue {
    const char* key;
    std::function<int()> get;
    std::function<void(int)> set;
    int defaultValue;
    bool raises;
};

// Like IntValue, for flags, which the store holds as the ints 0 and 1.
struct BoolValue {
    const char* key;
    std::function<bool()> get;
    std::function<void(bool)> set;
    bool defaultValue;
    bool raises;
};

// There is no default field, because the text values listed here all read as an empty string when
// nothing is stored.
struct StringValue {
    const char* key;
    std::function<std::string()> get;
    std::function<void(const std::string&)> set;
    bool raises;
};

// Built on the first call and kept for the whole run, so the returned reference stays valid. The
// two rows that raise no event are also the two whose default is 3 instead of 0.
const std::vector<IntValue>& IntValues() {
    static const std::vector<IntValue> values = {
        {"selectedLevelIdx", PlayerData::SelectedLevelIdx, PlayerData::SetSelectedLevelIdx, 0, true},
        {"lastPlayedLevelIdx", PlayerData::LastPlayedLevelIdx, PlayerData::SetLastPlayedLevelIdx, 0, true},
        {"cauldronLevel", PlayerData::CauldronLevel, PlayerData::SetCauldronLevel, 0, true},
        {"wandLevel", PlayerData::WandLevel, PlayerData::SetWandLevel, 0, true},
        {"manaCrystals", PlayerData::ManaCrystals, PlayerData::SetManaCrystals, 0, true},
        {"worldIdx", PlayerData::WorldIdx, PlayerData::SetWorldIdx, 0, true},
        {"timesEnteredGarden", PlayerData::TimesEnteredGarden, PlayerData::SetTimesEnteredGarden, 0, true},
        {"lastBrewlingCreatedIngredientCount", PlayerData::LastBrewlingCreatedIngredientCount,
         PlayerData::SetLastBrewlingCreatedIngredientCount, 3, false},
        {"lastWatchedBeastiaryPage", PlayerData::LastWatchedBeastiaryPage,
         PlayerData::SetLastWatchedBeastiaryPage, 3, false},
    };
    return values;
}

// The per-world flags take a world index, so lambdas bind worlds 0 and 1, and each row's key ends
// in the same index.
const std::vector<BoolValue>& BoolValues() {
    static const std::vector<BoolValue> values = {
        {"soundEnabled", PlayerData::SoundEnabled, PlayerData::SetSoundEnabled, true, true},
        {"musicEnabled", PlayerData::MusicEnabled, PlayerData::SetMusicEnabled, true, true},
        {"vibrateEnabled", PlayerData::VibrateEnabled, PlayerData::SetVibrateEnabled, true, true},
        {"hasUsedPortal", PlayerData::HasUsedPortal, PlayerData::SetHasUsedPortal, false, true},
        {"hasMergedBrewling", PlayerData::HasMergedBrewling, PlayerData::SetHasMergedBrewling, false, true},
        {"didRate", PlayerData::DidRate, PlayerData::SetDidRate, false, true},
        {"hasFocusedPortal0", [] { return PlayerData::HasFocusedPortal(0); },
         [](bool v) { PlayerData::SetHasFocusedPortal(0, v); }, false, true},
        {"hasFocusedPortal1", [] { return PlayerData::HasFocusedPortal(1); },
         [](bool v) { PlayerData::SetHasFocusedPortal(1, v); }, false, true},
        {"hasFocusedCauldron0", [] { return PlayerData::HasFocusedCauldron(0); },
         [](bool v) { PlayerData::SetHasFocusedCauldron(0, v); }, false, true},
        {"hasFocusedCauldron1", [] { return PlayerData::HasFocusedCauldron(1); },
         [](bool v) { PlayerData::SetHasFocusedCauldron(1, v); }, false, true},
    };
    return values;
}

const std::vector<StringValue>& StringValues() {
    static const std::vector<StringValue> values = {
        {"gardenGrid", PlayerData::SavedGardenGrid, PlayerData::SetSavedGardenGrid, false},
        {"gardenGrid2", PlayerData::SavedGardenGrid2, PlayerData::SetSavedGardenGrid2, false},
    };
    return values;
}

// Builds the key as the store sees it, for checks that go round PlayerData: "wandLevel" becomes
// "PlayerData:wandLevel".
std::string Full(const char* key) {
    return std::string("PlayerData:") + key;
}

} // namespace

// A value gets this check and the storage checks of the next test by having a row in its table.
TEST_F(PlayerDataTest, FreshStoreReadsEveryDefault) {
    for (const auto& v : IntValues())
        EXPECT_EQ(v.get(), v.defaultValue) << v.key;
    for (const auto& v : BoolValues())
        EXPECT_EQ(v.get(), v.defaultValue) << v.key;
    for (const auto& v : StringValues())
        EXPECT_EQ(v.get(), "") << v.key;
    // Checked after all the reads, so a getter that stored its default on the way would leave a
    // non-zero size.
    EXPECT_EQ(SaveStore::Instance().size(), 0u) << "reading must not write defaults";
    EXPECT_EQ(events, 0);
}

TEST_F(PlayerDataTest, EachValueIsStoredUnderItsKeyAndRaisesAsDescribed) {
    for (const auto& v : IntValues()) {
        SCOPED_TRACE(v.key);
        events = 0;
        // Most rows default to 0, so this first set changes nothing that a getter can see, yet it
        // must raise an event: two sets give two events.
        v.set(0);
        v.set(1);
        EXPECT_EQ(v.get(), 1);
        // The raw store is asked for the kind as well as the number, so a value saved as text
        // would not pass.
        EXPECT_EQ(SaveStore::Instance().KindOf(Full(v.key)), engine::KeyValueStore::Kind::Int);
        EXPECT_EQ(SaveStore::GetInt(Full(v.key)), 1);
        EXPECT_EQ(events, v.raises ? 2 : 0);
    }
    for (const auto& v : BoolValues()) {
        SCOPED_TRACE(v.key);
        events = 0;
        // The opposite of the default goes first, since reading back the default would also
        // succeed if nothing had been stored.
        v.set(!v.defaultValue);
        EXPECT_EQ(v.get(), !v.defaultValue);
        // The fallback -1 tells a stored 0 from a missing key. A flag with default true was just
        // set to false and must be stored as 0.
        EXPECT_EQ(SaveStore::GetInt(Full(v.key), -1), v.defaultValue ? 0 : 1);
        v.set(v.defaultValue);
        EXPECT_EQ(v.get(), v.defaultValue);
        EXPECT_EQ(SaveStore::GetInt(Full(v.key), -1), v.defaultValue ? 1 : 0);
        EXPECT_EQ(events, v.raises ? 2 : 0);
    }
    // Garden texts are stored and returned unchanged.
    const std::string text = "{\"width\":3,\"cells\":[\"{\\\"a\\\":1}\"]}\n\xC3\xA9";
    // The text has nested escaped quotes, a line break and a two-byte UTF-8 character, which are
    // the parts that escaping or trimming would alter.
    for (const auto& v : StringValues()) {
        SCOPED_TRACE(v.key);
        events = 0;
        v.set(text);
        EXPECT_EQ(v.get(), text);
        EXPECT_EQ(SaveStore::GetString(Full(v.key)), text);
        EXPECT_EQ(events, 0);
    }
}

TEST_F(PlayerDataTest, ValuesOutliveTheStoreBeingReopened) {
    PlayerData::SetManaCrystals(1234);
    PlayerData::SetSoundEnabled(false);
    PlayerData::SetSavedGardenGrid2("world two");
    // No explicit save: every value is written as it is set.
    SaveStore::Close();
    // This read opens the store again. Each expected value differs from its default (0, true and
    // the empty string), so a lost write cannot pass unnoticed.
    EXPECT_EQ(PlayerData::ManaCrystals(), 1234);
    EXPECT_FALSE(PlayerData::SoundEnabled());
    EXPECT_EQ(PlayerData::SavedGardenGrid2(), "world two");
}

TEST_F(PlayerDataTest, FlagsReadTrueOnlyForExactlyOne) {
    struct Case {
        int stored;
        bool expected;
    };
    // 257 has a low byte of 1, so it would read as true if the int were cut to a byte; 2 and -1
    // would if any non-zero number counted.
    const Case cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}, {257, false}};
    for (const auto& c : cases) {
        // One flag defaults to true and the other to false, and both must give the same answer. A
        // stored 2 therefore reads false for the sound as well, instead of falling back to its
        // default.
        SaveStore::SetInt(Full(PlayerData::soundEnabled), c.stored);
        SaveStore::SetInt(Full(PlayerData::hasUsedPortal), c.stored);
        EXPECT_EQ(PlayerData::SoundEnabled(), c.expected) << c.stored;
        EXPECT_EQ(PlayerData::HasUsedPortal(), c.expected) << c.stored;
        EXPECT_EQ(PlayerDataUtil::GetBool(PlayerData::soundEnabled, false), c.expected) << c.stored;
    }
    // A value of another kind under a flag's key leaves the default in force.
    SaveStore::SetString(Full(PlayerData::musicEnabled), "1");
    EXPECT_TRUE(PlayerData::MusicEnabled());
    SaveStore::SetFloat(Full(PlayerData::didRate), 1.0f);
    // This flag's default is false, so a float 1 that was converted instead of refused would show
    // up as true.
    EXPECT_FALSE(PlayerData::DidRate());
}

TEST_F(PlayerDataTest, PerWorldFlagsKeepTheirWorldsApart) {
    PlayerData::SetHasFocusedPortal(1, true);
    // The world index is appended to the key, so setting world 1 creates no key for world 0.
    EXPECT_EQ(SaveStore::GetInt("PlayerData:hasFocusedPortal1", -1), 1);
    EXPECT_FALSE(SaveStore::HasKey("PlayerData:hasFocusedPortal0"));
    EXPECT_FALSE(PlayerData::HasFocusedPortal(0));
    EXPECT_TRUE(PlayerData::HasFocusedPortal(1));
    // The portal and cauldron flags of the same world have separate keys.
    EXPECT_FALSE(PlayerData::HasFocusedCauldron(1));

    PlayerData::SetHasFocusedCauldron(0, true);
    EXPECT_EQ(SaveStore::GetInt("PlayerData:hasFocusedCauldron0", -1), 1);
    EXPECT_FALSE(SaveStore::HasKey("PlayerData:hasFocusedCauldron1"));
}

TEST_F(PlayerDataTest, CauldronAndWandLevelsAreClampedToTheCatalogue) {
    struct Case {
        int count; // -1: no catalogue loaded
        int value;
        int stored;
    };
    // Values are held to 0..count-1, so with 5 entries 7 is stored as 4. With no catalogue only
    // the lower bound applies: -3 becomes 0 but 12 stays 12.
    const Case cases[] = {
        {5, -1, 0},  {5, 0, 0},    {5, 3, 3}, {5, 4, 4},  {5, 5, 4},
        {5, 7, 4},   {1, 3, 0},    {0, 2, 0}, {0, -2, 0}, // an empty catalogue must not store -1
        {-1, -3, 0}, {-1, 12, 12},
    };
    struct Target {
        const char* key;
        // Chooses which list is resized for the case, so both setters can share the same cases.
        bool cauldron;
        std::function<void(int)> set;
    };
    const Target targets[] = {{"cauldronLevel", true, PlayerData::SetCauldronLevel},
                              {"wandLevel", false, PlayerData::SetWandLevel}};
    for (const auto& t : targets) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(t.key) + " count " + std::to_string(c.count) + " value " +
                         std::to_string(c.value));
            // The optional lets each round pick one of two ways to build the override, and ends it
            // at the close of the round, before the next one is made.
            std::optional<Meshes> meshes;
            if (c.count < 0)
                meshes.emplace();
            else
                meshes.emplace([&](MeshAssets& m) { (t.cauldron ? m.cauldrons : m.wands).resize(c.count); });
            events = 0;
            t.set(c.value);
            // Read from the store and not through the getter, which brings values into range
            // itself and would hide an unclamped write. No case expects -99, so a missing key
            // fails.
            EXPECT_EQ(SaveStore::GetInt(Full(t.key), -99), c.stored);
            // A set raises one event even when clamping leaves the stored number as it was, as
            // when 5 follows 4 with five entries and both store 4.
            EXPECT_EQ(events, 1);
        }
    }
    // Each clamp reads its own list.
    Meshes meshes([](MeshAssets& m) {
        // The same value 5 must become 1 with two cauldrons and stay 5 with six wands; swapped
        // lists would give 5 and 1.
        m.cauldrons.resize(2);
        m.wands.resize(6);
    });
    PlayerData::SetCauldronLevel(5);
    PlayerData::SetWandLevel(5);
    EXPECT_EQ(PlayerData::CauldronLevel(), 1);
    EXPECT_EQ(PlayerData::WandLevel(), 5);
}

// Saved data from a build with more cauldrons, wands or levels (or edited by
// hand) is read into range and logged; what is stored stays until written.
TEST_F(PlayerDataTest, OutOfRangeSavedIndicesReadInRangeWithoutChangingTheStore) {
    // The highest valid indices are 1 for cauldrons, 2 for wands and, with the four funnel entries
    // below, 3 for levels.
    Meshes meshes([](MeshAssets& m) {
        m.cauldrons.resize(2);
        m.wands.resize(3);
    });
    const auto entries = testing_support::FunnelEntries(4);
    testing_support::CatalogueOverride<LevelAssets> levels(
        [&](LevelAssets& a) { testing_support::UseFunnel(a, entries); });
    struct Case {
        const char* key;
        std::function<int()> get;
        // stored is put into the store as it stands, and read is what the getter must make of it.
        int stored, read;
    };
    const Case cases[] = {
        {"cauldronLevel", PlayerData::CauldronLevel, 7, 1},
        {"cauldronLevel", PlayerData::CauldronLevel, -3, 0},
        {"cauldronLevel", PlayerData::CauldronLevel, 1, 1},
        {"wandLevel", PlayerData::WandLevel, 3, 2},
        {"selectedLevelIdx", PlayerData::SelectedLevelIdx, 9, 3},
        {"selectedLevelIdx", PlayerData::SelectedLevelIdx, -1, 0},
        {"selectedLevelIdx", PlayerData::SelectedLevelIdx, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
        // Written past the setter, because the cauldron and wand setters would clamp the number
        // before it was saved.
        SaveStore::SetInt(Full(c.key), c.stored);
        // Cleared for each row so that the count below covers one read: one message for a value
        // brought into range, none for one that already fits.
        tw.log.Clear();
        EXPECT_EQ(c.get(), c.read);
        EXPECT_EQ(tw.log.CountContaining("out of range"), c.stored == c.read ? 0 : 1) << tw.log.Dump();
        // The getter must not repair the store, so a saved 7 is still 7 after being read as 1.
        EXPECT_EQ(SaveStore::GetInt(Full(c.key), -99), c.stored);
    }
}

// A saved count near the int limit (edited, or a very long game) holds there
// rather than wrap round to a negative balance.
TEST_F(PlayerDataTest, AdditionsToSavedCountsHoldAtTheIntLimit) {
    constexpr int top = std::numeric_limits<int>::max();
    struct Case {
        const char* key;
        std::function<void()> add;
        std::function<int()> get;
        int stored, read;
    };
    // Signed overflow is undefined in C++, so the sum has to be limited before it is formed. The
    // rows cover a full balance, a huge addition to a small one (7 + top) and plain sums such as 5
    // + 10 = 15.
    const Case cases[] = {
        {"manaCrystals", [] { PlayerData::AddManaCrystals(25); }, PlayerData::ManaCrystals, top, top},
        {"manaCrystals", [] { PlayerData::AddManaCrystals(top); }, PlayerData::ManaCrystals, 7, top},
        {"manaCrystals", [] { PlayerData::AddManaCrystals(10); }, PlayerData::ManaCrystals, 5, 15},
        {"timesEnteredGarden", PlayerData::CountGardenVisit, PlayerData::TimesEnteredGarden, top, top},
        {"timesEnteredGarden", PlayerData::CountGardenVisit, PlayerData::TimesEnteredGarden, 2, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
        SaveStore::SetInt(Full(c.key), c.stored);
        // A garden visit adds one, so 2 becomes 3 and the limit stays where it is.
        c.add();
        EXPECT_EQ(c.get(), c.read);
    }
}

TEST_F(PlayerDataTest, RemovedListenersHearNothing) {
    int second = 0;
    auto h = PlayerData::OnValueChanged.AddListener([&] { ++second; });
    // Both listeners hear this first change and only the fixture's hears the next, hence the
    // counts 1 and 2 below.
    PlayerData::SetManaCrystals(5);
    PlayerData::OnValueChanged.RemoveListener(h);
    PlayerData::SetManaCrystals(6);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(events, 2);

    // A listener that unsubscribes itself while the event is raised.
    engine::Event<>::Handle self = 0;
    int once = 0;
    // The lambda captures self by reference because the handle is known only once AddListener
    // returns, which is before the event is next raised.
    self = PlayerData::OnValueChanged.AddListener([&] {
        ++once;
        PlayerData::OnValueChanged.RemoveListener(self);
    });
    PlayerData::SetWorldIdx(1);
    PlayerData::SetWorldIdx(0);
    EXPECT_EQ(once, 1);
    // The fixture's listener hears both changes, so a removal in the middle of a raise must not
    // cost another listener its call: 2 + 2 = 4.
    EXPECT_EQ(events, 4);
}

namespace {
struct Names {
    std::vector<std::string> values;
    int tier = 0;
    // The names and the order of these calls appear in the saved JSON, so changing them changes
    // the text expected below.
    void VisitFields(engine::FieldVisitor& v) {
        v("values", values);
        v("tier", tier);
    }
    bool operator==(const Names&) const = default;
};
} // namespace

TEST_F(PlayerDataTest, RecordsAreJsonTextAndAlwaysFreshCopies) {
    Names defaults{{"seed"}, 2};
    // Nothing is stored under this key yet, so the result is a copy of the default.
    Names read = PlayerDataUtil::GetObject("usedIngredients", defaults);
    EXPECT_EQ(read, defaults);
    read.values.push_back("changed");
    EXPECT_EQ(defaults.values.size(), 1u) << "the default must not be handed out";
    EXPECT_FALSE(SaveStore::HasKey("PlayerData:usedIngredients")) << "reading must not write";

    Names empty;
    // An empty default is a valid result too and comes back as an empty record.
    Names fromEmpty = PlayerDataUtil::GetObject("unlockedIngredients", empty);
    EXPECT_TRUE(fromEmpty.values.empty());

    // The inner quotes have to be escaped in the stored text and come back unescaped when the
    // record is read.
    PlayerDataUtil::SetObject("usedIngredients", Names{{"Frog", "Moon \"Dust\""}, 1});
    EXPECT_EQ(SaveStore::GetString("PlayerData:usedIngredients"),
              R"({"values":["Frog","Moon \"Dust\""],"tier":1})");
    EXPECT_EQ(PlayerDataUtil::GetObject("usedIngredients", defaults), (Names{{"Frog", "Moon \"Dust\""}, 1}));

    // Damaged saved text falls back to the default and says so.
    SaveStore::SetString("PlayerData:usedIngredients", "{\"values\":[\"Fr");
    // The text breaks off inside a string, and the whole default comes back instead of a partly
    // filled record. The log names the full key.
    EXPECT_EQ(PlayerDataUtil::GetObject("usedIngredients", defaults), defaults);
    EXPECT_TRUE(tw.log.Contains("PlayerData:usedIngredients")) << tw.log.Dump();
}

TEST_F(PlayerDataTest, UtilPrefixesEveryKey) {
    // Callers of the util pass bare keys. The checks below find the values only under the prefixed
    // ones.
    PlayerDataUtil::SetInt("a", 1);
    PlayerDataUtil::SetString("b", "two");
    PlayerDataUtil::SetFloat("c", 2.5f);
    PlayerDataUtil::SetBool("d", true);
    EXPECT_EQ(SaveStore::GetInt("PlayerData:a"), 1);
    EXPECT_EQ(SaveStore::GetString("PlayerData:b"), "two");
    EXPECT_FLOAT_EQ(SaveStore::GetFloat("PlayerData:c"), 2.5f);
    // SetBool stores an int, the same form that the PlayerData flags use.
    EXPECT_EQ(SaveStore::GetInt("PlayerData:d"), 1);
    EXPECT_FALSE(SaveStore::HasKey("a"));
    EXPECT_FLOAT_EQ(PlayerDataUtil::GetFloat("c", 0.0f), 2.5f);
    // With no such key, the caller's fallback is returned.
    EXPECT_FLOAT_EQ(PlayerDataUtil::GetFloat("absent", 0.75f), 0.75f);
}
