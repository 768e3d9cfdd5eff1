/*
 * Checks saving and loading of records and texts, Base64 encoding, the source files generated from
 * lists of ids, and an icon manager whose calls leave objects unchanged. Paths are relative to one
 * of two roots, the data folder or the resources folder, and a path that leads outside is refused.
 * Written files are often read back through DataFiles, so the test sees their raw content.
 * Failures come back as false, an empty string or an empty optional, in some cases with a line in
 * the world's log.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/serial/Field.h"
#include "engine/serial/Resources.h"
#include "engine/storage/DataFiles.h"
#include "framework/FileManager.h"
#include "framework/IconManager.h"
#include "framework/IconManagerExtension.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {
// VisitFields is the one list of named fields for both writing and reading, so a field left out of
// it would not survive the round trip.
struct Settings {
    std::string name;
    int level = 0;
    std::vector<float> speeds;
    void VisitFields(FieldVisitor& v) {
        v("name", name);
        v("level", level);
        v("speeds", speeds);
    }
};
} // namespace

TEST(FileManager, RecordsAndTextsRoundTripPlainAndEncoded) {
    testing_support::TestWorld tw;
    const Settings saved{"Brew", 3, {0.5f, 2}};
    // The second round overwrites the same path. The file is loaded with the flag it was saved
    // with.
    for (bool encoded : {false, true}) {
        ASSERT_TRUE(FileManager::SaveFile("Export/Settings.txt", saved, encoded));
        const auto raw = DataFiles::ReadText("Export/Settings.txt");
        ASSERT_TRUE(raw);
        EXPECT_EQ(raw->find("Brew") != std::string::npos, !encoded) << "encoded text hides its words";
        auto loaded = FileManager::LoadFile<Settings>("Export/Settings.txt", encoded);
        ASSERT_TRUE(loaded) << encoded;
        EXPECT_EQ(loaded->name, "Brew");
        EXPECT_EQ(loaded->level, 3);
        EXPECT_EQ(loaded->speeds, (std::vector<float>{0.5f, 2}));
    }
    // A string is written as it is, not as JSON.
    ASSERT_TRUE(FileManager::SaveFile("Export/Note.txt", "plain words"));
    EXPECT_EQ(*DataFiles::ReadText("Export/Note.txt"), "plain words");

    EXPECT_FALSE(FileManager::LoadFile<Settings>("Export/Missing.txt"));
    EXPECT_FALSE(FileManager::LoadFile<Settings>("Export/Note.txt")) << "not a record";
    // Three ways out of a root: straight up, an absolute path, and one that enters a folder and
    // then goes up two, ending one above the root.
    for (const char* outside : {"../escape.txt", "/tmp/escape.txt", "a/../../b.txt"}) {
        EXPECT_FALSE(FileManager::SaveFile(outside, "x")) << outside;
        EXPECT_FALSE(FileManager::SaveFile(outside, "x", false, FileManager::Folder::Resources)) << outside;
        EXPECT_FALSE(FileManager::LoadText(outside, false, FileManager::Folder::Resources)) << outside;
    }
}

TEST(FileManager, ResourcesFolderIsTheOtherRoot) {
    testing_support::TestWorld tw;
    const std::string root = tw.dataPath() + "/res";
    std::filesystem::create_directories(root);
    Resources::SetRoot(root);
    EXPECT_TRUE(FileManager::SaveFile("TextData.txt", "{}", false, FileManager::Folder::Resources));
    EXPECT_TRUE(std::filesystem::exists(root + "/TextData.txt"));
    EXPECT_EQ(FileManager::LoadText("TextData.txt", false, FileManager::Folder::Resources), "{}");
    // The root outlives this test, so it is put back. The checks above are EXPECTs, so a failing
    // one still reaches this line.
    Resources::SetRoot("");
}

TEST(FileManager, Base64BothWaysAndBadTextLogged) {
    testing_support::TestWorld tw;
    // Base64 turns three bytes into four characters and pads the last group: one byte left over
    // gives two '=' signs, two bytes give one. The ten bytes of "Brewlings!" need four groups, so
    // 16 characters.
    struct Case {
        std::string text, encoded;
    };
    for (const Case& c : {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"},
                          Case{"Brewlings!", "QnJld2xpbmdzIQ=="}, Case{"caf\xc3\xa9", "Y2FmPz8="}}) {
        EXPECT_EQ(FileManager::EncryptString(c.text), c.encoded) << c.text;
    }
    EXPECT_EQ(FileManager::DecryptString("QnJld2xpbmdzIQ=="), "Brewlings!");
    EXPECT_EQ(FileManager::DecryptString("Zm9v\nZm8="), "foofo") << "line breaks are allowed";
    // In turn: a length that is not a multiple of four, padding inside a group, a character
    // outside the alphabet, and data after the padding. The log is cleared for each, so an earlier
    // line cannot satisfy the check.
    for (const char* bad : {"Zm9", "Zm=v", "Z!9v", "Zg==Zg=="}) {
        tw.log.Clear();
        EXPECT_EQ(FileManager::DecryptString(bad), "") << bad;
        EXPECT_TRUE(tw.log.Contains("Could not decrypt: ")) << bad;
    }
}

TEST(FileManager, NamesAndTheGeneratedSources) {
    testing_support::TestWorld tw;
    // inAdded marks a name that is already in the list. A name must start with a letter; digits
    // and underscores are accepted further on, as Mana_2 below shows. A null line means that no
    // log text is checked.
    struct Case {
        std::string name;
        bool inAdded;
        bool valid;
        const char* line;
    };
    for (const Case& c : {Case{"Rock", false, true, nullptr}, Case{"", false, false, "Empty clipName"},
                          Case{"Rock", true, false, "clipName exists more than once? Rock"},
                          Case{"9lives", false, false, "clipName start character is invalid? 9lives"},
                          Case{"_x", false, false, "clipName start character is invalid? _x"},
                          Case{"two words", false, false, "clipName character is invalid? two words"}}) {
        tw.log.Clear();
        EXPECT_EQ(FileManager::ValidateName(c.name, c.inAdded), c.valid) << c.name;
        if (c.line) {
            EXPECT_TRUE(tw.log.Contains(c.line)) << c.name;
        }
    }

    // The second Wood and 1st are dropped, and the file is still written with the rest in order.
    // Dropped names take no enum number, so Mana_2 is 2.
    const std::vector<std::string> ids = {"Wood", "Rock", "Wood", "1st", "Mana_2"};
    ASSERT_TRUE(FileManager::SaveAsEnumList("Stocks", "Gen/Stocks.h", ids, "Made by the id tool"));
    EXPECT_EQ(*DataFiles::ReadText("Gen/Stocks.h"),
              "// Made by the id tool\n#pragma once\n\nenum class Stocks {\n    Wood,\n    Rock,\n    Mana_2,\n};\n");
    EXPECT_TRUE(tw.log.Contains("clipName exists more than once? Wood"));

    // The last argument asks for the allIds list, which starts with an empty string, so three
    // valid names make four entries.
    ASSERT_TRUE(FileManager::SaveAsStringConstsInClass("StockIds", "Gen/StockIds.h", ids, "ids", true));
    const std::string source = *DataFiles::ReadText("Gen/StockIds.h");
    EXPECT_NE(source.find("class StockIds {"), std::string::npos);
    EXPECT_NE(source.find("static constexpr const char* Rock = \"Rock\";"), std::string::npos);
    EXPECT_NE(source.find("allIds = {\"\", \"Wood\", \"Rock\", \"Mana_2\"};"), std::string::npos);
    // With no names it has the shape of the game's own text id list.
    ASSERT_TRUE(FileManager::SaveAsStringConstsInClass("TextIds", "Gen/TextIds.h", {}, "texts", true));
    EXPECT_NE(DataFiles::ReadText("Gen/TextIds.h")->find("allIds = {\"\"};"), std::string::npos);
    ASSERT_TRUE(FileManager::SaveAsStringConstsInClass("NoList", "Gen/NoList.h", ids, "x", false));
    EXPECT_EQ(DataFiles::ReadText("Gen/NoList.h")->find("allIds"), std::string::npos);
}

// The generated files are C++: compile them when a compiler is at hand.
TEST(FileManager, GeneratedSourcesCompile) {
    testing_support::TestWorld tw;
    if (std::system("c++ --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no compiler";
    const std::vector<std::string> ids = {"Wood", "Rock"};
    ASSERT_TRUE(FileManager::SaveAsEnumList("Stocks", "Gen/Stocks.h", ids, "enum"));
    ASSERT_TRUE(FileManager::SaveAsStringConstsInClass("StockIds", "Gen/StockIds.h", ids, "ids", true));
    const std::string dir = *DataFiles::PathOf("Gen");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the compiler reads it. Two ids plus the empty entry make the 3 in the source.
    std::ofstream(dir + "/use.cpp") << "#include \"Stocks.h\"\n#include \"StockIds.h\"\n"
                                       "int main() { return static_cast<int>(Stocks::Rock) == 1 && "
                                       "StockIds::allIds.size() == 3 ? 0 : 1; }\n";
    // This option parses and checks types without building or running a program, so status 0 means
    // that both headers compile together.
    EXPECT_EQ(std::system(("c++ -std=c++20 -fsyntax-only " + dir + "/use.cpp").c_str()), 0);
}

TEST(IconManager, TablesAreMadeEmptyAndNothingIsSet) {
    testing_support::TestWorld tw;
    EXPECT_EQ(IconManager::labelIcons().size(), 8u);
    EXPECT_EQ(IconManager::largeIcons().size(), 16u);
    for (const auto& t : IconManager::largeIcons())
        EXPECT_FALSE(t);
    auto go = GameObject::Create("Marked");
    // The count taken here and the empty log at the end show that none of the calls below adds a
    // component or reports anything, not even the one on a null object.
    const auto components = go->GetComponents<Component>().size();
    IconManager::SetIcon(go.Get(), IconManager::LabelIcon::Red);
    IconManager::SetIcon(go.Get(), IconManager::Icon::DiamondPurple);
    IconManager::SetIcon(go.Get(), std::shared_ptr<Texture>());
    IconManagerExtension::SetIcon(go.Get(), IconManager::Icon::None);
    IconManagerExtension::SetIcon(go.Get(), IconManager::LabelIcon::None);
    IconManagerExtension::SetIcon(go.Get(), IconManager::Icon::CircleGray);
    IconManagerExtension::RemoveIcon(go.Get());
    IconManager::RemoveIcon(nullptr);
    EXPECT_EQ(go->GetComponents<Component>().size(), components);
    EXPECT_EQ(tw.log.lines().size(), 0u);
}
