/*
 * Checks file access confined to one data folder and the choice of that folder. Paths are tested
 * first by their form and then, with real links on disk, by where they lead; reads, writes, folder
 * creation and deletion all have to respect this. Writes must replace a file whole or leave the
 * old state, with no temporary left behind. The folder tests run through option, environment and
 * home in order of precedence, inside a scope that puts the environment variables back.
 */
#include "engine/storage/DataFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"
#include "tests/support/TestWorld.h"

namespace fs = std::filesystem;
using engine::DataFiles;

// A path is refused when it is empty, absolute, has ".." as a part or uses backslashes. "a/.." is
// on the list although it would lead no further than the data folder itself.
TEST(DataFiles, RefusesPathsThatLeaveTheDataFolder) {
    testing_support::TestWorld tw;
    const char* refused[] = {"",     "/etc/passwd", "..",      "../outside.txt", "a/../../outside.txt",
                             "a/..", "icons/../..", "a\\..\\b"};
    for (const char* p : refused) {
        SCOPED_TRACE(p);
        tw.log.Clear();
        EXPECT_FALSE(DataFiles::IsSafeRelativePath(p));
        EXPECT_FALSE(DataFiles::PathOf(p).has_value());
        EXPECT_FALSE(DataFiles::WriteText(p, "x"));
        EXPECT_FALSE(DataFiles::ReadText(p).has_value());
        EXPECT_FALSE(DataFiles::CreateFolder(p));
        EXPECT_FALSE(DataFiles::Delete(p));
        EXPECT_GE(tw.log.CountContaining("Refused data file path"), 1);
    }
    // The explicit length of 3 matters: built from the plain literal, the view would end at the
    // zero byte and hold just "a".
    EXPECT_FALSE(DataFiles::IsSafeRelativePath(std::string_view("a\0b", 3)));
    // The refused write of "../outside.txt" would have landed here, so this looks at the disk
    // itself and not at return values alone.
    EXPECT_FALSE(fs::exists(fs::path(tw.dataPath()).parent_path() / "outside.txt"));

    // These look similar but are allowed: "..hidden" and "a..b" contain two dots without being a
    // ".." part, and "." stays in place.
    const char* accepted[] = {"savedata.db", "brewling_icons/brewling_icon_12.png", "a/./b", "..hidden",
                              "a..b/c"};
    for (const char* p : accepted) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(DataFiles::IsSafeRelativePath(p));
        // The path is joined as written and not tidied: "a/./b" keeps its middle part.
        EXPECT_EQ(DataFiles::PathOf(p), tw.dataPath() + "/" + p);
    }
}

TEST(DataFiles, WritesReadsAndReplacesFilesWhole) {
    testing_support::TestWorld tw;
    EXPECT_FALSE(DataFiles::Exists("icons/one.bin"));
    EXPECT_TRUE(DataFiles::CreateFolder("icons"));
    EXPECT_TRUE(DataFiles::Exists("icons"));

    // Zeros at the start and in the middle show that length decides what is written and read, not
    // a terminator.
    const std::vector<std::uint8_t> bytes = {0, 1, 2, 255, 0, 7};
    ASSERT_TRUE(DataFiles::WriteBytes("icons/one.bin", bytes.data(), bytes.size()));
    EXPECT_EQ(DataFiles::ReadBytes("icons/one.bin"), bytes);
    // Folders on the way are made on demand.
    ASSERT_TRUE(DataFiles::WriteText("deep/er/note.txt", "first"));
    ASSERT_TRUE(DataFiles::WriteText("deep/er/note.txt", "second, longer"));
    EXPECT_EQ(DataFiles::ReadText("deep/er/note.txt"), "second, longer");
    // Going from a longer text to an empty one shows that no old content survives. An empty file
    // then reads as an empty string, which is different from the missing value of a failed read.
    ASSERT_TRUE(DataFiles::WriteText("deep/er/note.txt", ""));
    EXPECT_EQ(DataFiles::ReadText("deep/er/note.txt"), "");

    // No temporaries are left next to the files.
    for (auto& e : fs::recursive_directory_iterator(tw.dataPath()))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();

    EXPECT_TRUE(DataFiles::Delete("icons/one.bin"));
    EXPECT_FALSE(DataFiles::Exists("icons/one.bin"));
    tw.log.Clear();
    EXPECT_FALSE(DataFiles::ReadBytes("icons/one.bin").has_value());
    EXPECT_TRUE(tw.log.Contains("Cannot read")) << tw.log.Dump();
}

TEST(DataFiles, FailedWriteLeavesTheOldFileAndNoTemporary) {
    testing_support::TestWorld tw;
    // The target is a non-empty folder, so the final rename must fail.
    ASSERT_TRUE(DataFiles::WriteText("slot/keep.txt", "kept"));
    EXPECT_FALSE(DataFiles::WriteText("slot", "new"));
    EXPECT_TRUE(tw.log.Contains("Cannot write")) << tw.log.Dump();
    EXPECT_EQ(DataFiles::ReadText("slot/keep.txt"), "kept");
    for (auto& e : fs::directory_iterator(tw.dataPath()))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

namespace {
// Sets or clears environment variables for one scope.
class EnvScope {
public:
    // The old value is copied into a string before the change, because the pointer from getenv may
    // no longer hold once the environment is modified. An empty optional stands for a variable
    // that was not set, as distinct from one set to "".
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvScope() {
        // Undone in reverse, so a name set twice gets its first value back: starting at 1, setting
        // 2 and then 3 saves 1 and 2, and restoring writes 2 and finally 1.
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};
} // namespace

TEST(DataFolder, CommandLineThenEnvironmentThenUserFolder) {
    testing_support::TestWorld tw;
    const std::string root = tw.dataPath();
    // For the two variables, nullptr means not set and "" means set but empty; both must fall
    // through to the next source. An empty option means none was given.
    struct Case {
        const char* name;
        const char* option;
        const char* brewDataDir;
        const char* xdg;
        std::string expected;
    };
    const Case cases[] = {
        {"option wins", "cli", "env", "xdg", root + "/cli"},
        {"environment", "", "env", "xdg", root + "/env"},
        {"xdg", "", nullptr, "xdg", root + "/xdg/brewlings"},
        {"empty environment is ignored", "", "", "xdg", root + "/xdg/brewlings"},
        {"home", "", nullptr, nullptr, root + "/home/.local/share/brewlings"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so the variables are restored before the next case sets its
        // own.
        EnvScope env;
        // Keeps the three states apart: nullptr stays unset, "" stays empty instead of turning
        // into the root folder, and "env" becomes root + "/env".
        auto abs = [&](const char* v) -> std::optional<std::string> {
            if (!v) return std::nullopt;
            return *v ? root + "/" + v : std::string();
        };
        auto option = abs(c.option);
        auto brew = abs(c.brewDataDir);
        auto xdg = abs(c.xdg);
        env.Set("BREW_DATA_DIR", brew ? brew->c_str() : nullptr);
        env.Set("XDG_DATA_HOME", xdg ? xdg->c_str() : nullptr);
        // Set in every case, so that even a wrong fall-through ends inside the test folder and not
        // in the real home.
        env.Set("HOME", (root + "/home").c_str());
        std::string chosen = engine::ChooseDataFolder(option.value_or(""));
        EXPECT_EQ(chosen, c.expected);
        // The loop creates none of these folders, so choosing one has to make it, including the
        // parents on the way.
        EXPECT_TRUE(fs::is_directory(chosen));
    }
}

TEST(DataFolder, ReadsTheOptionInBothSpellings) {
    const char* spaced[] = {"brewlings", "--headless", "--data-dir", "/tmp/a b"};
    const char* joined[] = {"brewlings", "--data-dir=/tmp/c", "--frames", "3"};
    // The option comes last with no value after it: the result is empty, and nothing past the
    // argument count may be read.
    const char* dangling[] = {"brewlings", "--data-dir"};
    // Starts with the same letters as the real option, so comparing just the beginning would
    // wrongly accept it.
    const char* none[] = {"brewlings", "--data-directory=/x"};
    EXPECT_EQ(engine::DataDirArgument(4, spaced), "/tmp/a b");
    EXPECT_EQ(engine::DataDirArgument(4, joined), "/tmp/c");
    EXPECT_EQ(engine::DataDirArgument(2, dangling), "");
    EXPECT_EQ(engine::DataDirArgument(2, none), "");
}

// A link inside the data folder that leads out of it is not followed, for
// reading or writing; a link that stays inside is.
TEST(DataFiles, LinksOutOfTheDataFolderAreNotFollowed) {
    testing_support::TestWorld tw;
    const fs::path data(tw.dataPath());
    // A sibling whose name begins with the data folder's own name: for "/x/data" it is
    // "/x/data-away". A check that merely compared the start of the path strings would take it for
    // inside.
    const fs::path away = data.parent_path() / (data.filename().string() + "-away");
    fs::create_directories(away);
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before anything reads it.
    std::ofstream(away / "secret.txt") << "outside";
    fs::create_directory_symlink(away, data / "icons");
    fs::create_symlink(away / "secret.txt", data / "note.txt");
    fs::create_directories(data / "inner");
    fs::create_directory_symlink(data / "inner", data / "alias");

    EXPECT_FALSE(DataFiles::ReadText("icons/secret.txt").has_value());
    EXPECT_FALSE(DataFiles::ReadText("note.txt").has_value());
    EXPECT_FALSE(DataFiles::WriteText("icons/new.txt", "x"));
    EXPECT_FALSE(DataFiles::WriteText("note.txt", "x"));
    EXPECT_FALSE(DataFiles::Delete("note.txt"));
    EXPECT_FALSE(fs::exists(away / "new.txt"));
    std::ifstream kept(away / "secret.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "outside");
    // Five calls were refused above, two reads, two writes and one delete, and every one should
    // leave its reason.
    EXPECT_GE(tw.log.CountContaining("a link on the way leads outside the data folder"), 5) << tw.log.Dump();

    // Written through the link and read back through the real folder, which shows that both names
    // reach the same file.
    EXPECT_TRUE(DataFiles::WriteText("alias/kept.txt", "inside"));
    EXPECT_EQ(DataFiles::ReadText("inner/kept.txt"), "inside");
    // This folder lies next to the data folder and not in it, so the test removes it itself.
    fs::remove_all(away);
}

// The bound is inclusive: a file of 2000 bytes passes a bound of 2000 and fails one of 1999. The
// log line has to give both numbers.
TEST(DataFiles, AFileOverItsBoundIsRefusedUnread) {
    testing_support::TestWorld tw;
    const std::string text(2000, 'x');
    ASSERT_TRUE(DataFiles::WriteText("big.txt", text));
    EXPECT_EQ(DataFiles::ReadBytes("big.txt", 2000)->size(), 2000u);
    tw.log.Clear();
    EXPECT_FALSE(DataFiles::ReadBytes("big.txt", 1999).has_value());
    EXPECT_EQ(tw.log.CountContaining("2000 bytes, past the 1999 it may hold"), 1) << tw.log.Dump();
}
