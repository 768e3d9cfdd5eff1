/*
 * Looks up resources by name and checks what comes back: text, bytes, templates and data assets,
 * single or a folder at a time. SetUp registers the test classes and empties the resource cache,
 * so a test starts with nothing loaded. The checks then go from the returned value to the captured
 * log, which is cleared between steps so that a count covers just the step at hand. Together they
 * tell apart three outcomes: a silent miss, a refused or malformed resource that logs, and a
 * loaded one whose bad reference stays empty.
 */
#include <gtest/gtest.h>

#include "engine/core/DataAsset.h"
#include "engine/serial/Assets.h"
#include "engine/serial/Resources.h"
#include "tests/engine/serial/TestTypes.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using serial_test::TestCatalogue;
using serial_test::TestSettings;

namespace {
class ResourcesTest : public ::testing::Test {
protected:
    // The world member is constructed before SetUp runs, so registration and the cache reset
    // happen with the world already in place.
    void SetUp() override { serial_test::SetUpSerialTypes(); }
    testing_support::TestWorld tw;
};
} // namespace

// The rule is about how a name is written, not where it ends up: "Tests/../Tests/Text/Names" leads
// back to a file that loads under its plain name below, and is still refused.
TEST_F(ResourcesTest, NamesThatLeaveTheFolderAreRefused) {
    // "../CMakeLists" really exists one level up: only the refusal keeps it out.
    const char* names[] = {"../CMakeLists", "Tests/../../CMakeLists", "Tests/../Tests/Text/Names", "/etc/hostname",
                           "Tests\\Text\\Names", ".."};
    for (const char* name : names) {
        tw.log.Clear();
        EXPECT_FALSE(Resources::LoadText(name)) << name;
        EXPECT_FALSE(Resources::LoadBytes(name, {".txt", ".json"})) << name;
        EXPECT_FALSE(Resources::LoadTemplate(name)) << name;
        EXPECT_FALSE(Resources::LoadDataAsset(name)) << name;
        EXPECT_FALSE(Resources::Exists(name)) << name;
        // Five calls come before this count and four lines are expected, so one line from every
        // call would fail here. List comes after the count, so whatever it logs does not matter.
        EXPECT_EQ(tw.log.CountContaining("refused"), 4) << name << "\n" << tw.log.Dump();
        EXPECT_TRUE(Resources::List(name).empty()) << name;
    }
}

TEST_F(ResourcesTest, TextAndBytesAreFoundByName) {
    EXPECT_EQ(Resources::LoadText("Tests/Text/Names"), "Bramble\nThistle\n"); // byte-order mark dropped
    EXPECT_EQ(Resources::LoadText("Tests/Text/Both"), "{\"from\": \"json\"}");  // .json before .txt
    EXPECT_TRUE(Resources::Exists("Tests/Text/Names"));
    // The name has no ending, so the list supplies the candidates. The call further down gives the
    // full file name and needs no list.
    auto bytes = Resources::LoadBytes("Tests/Bytes/blob", {".png", ".bin"});
    ASSERT_TRUE(bytes);
    // Seven bytes with a zero in sixth place: the content is taken by its length and must not stop
    // at the zero.
    EXPECT_EQ(*bytes, (std::vector<std::uint8_t>{'B', 'Y', 'T', 'E', 'S', 0, 1}));
    EXPECT_TRUE(Resources::LoadBytes("Tests/Bytes/blob.bin"));

    // A well-formed name with nothing behind it is a silent miss. All four lookups fail and the
    // log must stay empty, unlike the refused names above.
    tw.log.Clear();
    EXPECT_FALSE(Resources::LoadText("Tests/Text/Nothing"));
    EXPECT_FALSE(Resources::LoadText("Tests/Text")); // a folder is no resource
    EXPECT_FALSE(Resources::LoadDataAsset("Tests/Nothing"));
    EXPECT_FALSE(Resources::Exists("Tests/Nothing"));
    EXPECT_EQ(tw.log.lines().size(), 0u) << tw.log.Dump();
}

TEST_F(ResourcesTest, LoadAllGivesTheFolderInNameOrder) {
    // The listing goes down into subfolders, drops the file endings and makes no difference
    // between assets and templates. That gives four names here, which the typed loads below then
    // filter.
    EXPECT_EQ(Resources::List("Tests/Catalogue"),
              (std::vector<std::string>{"Tests/Catalogue/A_First", "Tests/Catalogue/A_Template",
                                        "Tests/Catalogue/B_Second", "Tests/Catalogue/Sub/C_Third"}));
    auto all = Resources::LoadAll<TestCatalogue>("Tests/Catalogue");
    std::vector<int> counts;
    std::vector<std::string> names;
    for (auto& c : all) {
        counts.push_back(c->count);
        names.push_back(c->name());
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3})); // the template in the folder is passed over
    // An asset's name is the last part of its path: "Tests/Catalogue/Sub/C_Third" becomes
    // "C_Third".
    EXPECT_EQ(names, (std::vector<std::string>{"A_First", "B_Second", "C_Third"}));
    EXPECT_EQ(tw.log.Count(LogLevel::Error), 0) << tw.log.Dump();

    auto templates = Resources::LoadAllTemplates<serial_test::Probe>("Tests/Catalogue");
    ASSERT_EQ(templates.size(), 1u);
    // The name comes from inside the template and not from its file, which is listed above as
    // "A_Template".
    EXPECT_EQ(templates[0].name(), "NotAnAsset");
}

TEST_F(ResourcesTest, DataAssetsComeWithTheirReferences) {
    // The cast gives null for a failed load and for an asset of another class alike, so the
    // assertion below covers both.
    auto first = std::dynamic_pointer_cast<TestCatalogue>(DataAssets::Load("Tests/Catalogue/A_First"));
    ASSERT_TRUE(first) << tw.log.Dump();
    EXPECT_EQ(first->names, (std::vector<std::string>{"a", "b"}));
    ASSERT_TRUE(first->material);
    EXPECT_EQ(first->material->shader, "Unlit");
    // "Tests/Mat" is the one name the test loader accepts, and the asset can be traced back to it.
    EXPECT_EQ(Assets::NameOf(first->material.Get()), "Tests/Mat");
    ASSERT_TRUE(first->settings); // class taken from the file's own name
    EXPECT_FLOAT_EQ(first->settings->speed, 2.5f);
    ASSERT_TRUE(first->spawn);
    EXPECT_EQ(first->spawn->label, "root");

    // Loading again gives a fresh asset that shares the named assets it refers to.
    auto again = Resources::LoadDataAsset<TestCatalogue>("Tests/Catalogue/A_First");
    ASSERT_TRUE(again);
    EXPECT_NE(again.get(), first.get());
    EXPECT_EQ(again->material.Get(), first->material.Get());
    EXPECT_EQ(again->settings.Get(), first->settings.Get());

    tw.log.Clear();
    auto partial = Resources::LoadDataAsset<TestCatalogue>("Tests/Settings/WithMissingAsset");
    ASSERT_TRUE(partial); // a missing asset is a failed lookup, not a malformed file
    EXPECT_EQ(partial->count, 4);
    EXPECT_FALSE(partial->material);
    EXPECT_EQ(tw.log.CountContaining("Tests/NoSuchMaterial"), 1) << tw.log.Dump();

    tw.log.Clear();
    // A value of the wrong type rejects the whole asset, where the missing material above cost
    // just that one reference. The message names the file, the field and the expected type.
    EXPECT_FALSE(Resources::LoadDataAsset("Tests/Settings/BadSettings"));
    EXPECT_EQ(tw.log.Count(LogLevel::Error), 1) << tw.log.Dump();
    EXPECT_TRUE(tw.log.Contains("BadSettings\" at speed: expected a number")) << tw.log.Dump();

    tw.log.Clear();
    // The file is there but holds something else, so it logs an error instead of passing as a
    // silent miss.
    EXPECT_FALSE(Resources::LoadDataAsset("Tests/Templates/Small")); // no data asset class
    EXPECT_EQ(tw.log.Count(LogLevel::Error), 1) << tw.log.Dump();
}

TEST_F(ResourcesTest, ReferencesThatLeadBackStayEmpty) {
    // Reading A reads its next, whose own next asks for A while A is still open. That inner
    // reference is left empty with one error, which ends the recursion and lets both assets load.
    auto a = Resources::LoadDataAsset<TestCatalogue>("Tests/Cycle/A");
    ASSERT_TRUE(a);
    ASSERT_TRUE(a->next);
    EXPECT_EQ(a->next->count, 2);
    EXPECT_FALSE(a->next->next); // would be A again, which was still being read
    EXPECT_EQ(tw.log.Count(LogLevel::Error), 1) << tw.log.Dump();

    tw.log.Clear();
    // Templates follow the same rule: the template itself loads, the reference is empty and one
    // error is logged.
    Ref<GameObject> self = Resources::LoadTemplate("Tests/Templates/SelfField");
    ASSERT_TRUE(self);
    EXPECT_FALSE(self->GetComponent<serial_test::Probe>()->target);
    EXPECT_EQ(tw.log.Count(LogLevel::Error), 1) << tw.log.Dump();
}
