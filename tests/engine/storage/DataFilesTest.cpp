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
    EXPECT_FALSE(DataFiles::IsSafeRelativePath(std::string_view("a\0b", 3)));
    EXPECT_FALSE(fs::exists(fs::path(tw.dataPath()).parent_path() / "outside.txt"));

    const char* accepted[] = {"savedata.db", "brewling_icons/brewling_icon_12.png", "a/./b", "..hidden",
                              "a..b/c"};
    for (const char* p : accepted) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(DataFiles::IsSafeRelativePath(p));
        EXPECT_EQ(DataFiles::PathOf(p), tw.dataPath() + "/" + p);
    }
}

TEST(DataFiles, WritesReadsAndReplacesFilesWhole) {
    testing_support::TestWorld tw;
    EXPECT_FALSE(DataFiles::Exists("icons/one.bin"));
    EXPECT_TRUE(DataFiles::CreateFolder("icons"));
    EXPECT_TRUE(DataFiles::Exists("icons"));

    const std::vector<std::uint8_t> bytes = {0, 1, 2, 255, 0, 7};
    ASSERT_TRUE(DataFiles::WriteBytes("icons/one.bin", bytes.data(), bytes.size()));
    EXPECT_EQ(DataFiles::ReadBytes("icons/one.bin"), bytes);
    // Folders on the way are made on demand.
    ASSERT_TRUE(DataFiles::WriteText("deep/er/note.txt", "first"));
    ASSERT_TRUE(DataFiles::WriteText("deep/er/note.txt", "second, longer"));
    EXPECT_EQ(DataFiles::ReadText("deep/er/note.txt"), "second, longer");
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
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvScope() {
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
        EnvScope env;
        auto abs = [&](const char* v) -> std::optional<std::string> {
            if (!v) return std::nullopt;
            return *v ? root + "/" + v : std::string();
        };
        auto option = abs(c.option);
        auto brew = abs(c.brewDataDir);
        auto xdg = abs(c.xdg);
        env.Set("BREW_DATA_DIR", brew ? brew->c_str() : nullptr);
        env.Set("XDG_DATA_HOME", xdg ? xdg->c_str() : nullptr);
        env.Set("HOME", (root + "/home").c_str());
        std::string chosen = engine::ChooseDataFolder(option.value_or(""));
        EXPECT_EQ(chosen, c.expected);
        EXPECT_TRUE(fs::is_directory(chosen));
    }
}

TEST(DataFolder, ReadsTheOptionInBothSpellings) {
    const char* spaced[] = {"brewlings", "--headless", "--data-dir", "/tmp/a b"};
    const char* joined[] = {"brewlings", "--data-dir=/tmp/c", "--frames", "3"};
    const char* dangling[] = {"brewlings", "--data-dir"};
    const char* none[] = {"brewlings", "--data-directory=/x"};
    EXPECT_EQ(engine::DataDirArgument(4, spaced), "/tmp/a b");
    EXPECT_EQ(engine::DataDirArgument(4, joined), "/tmp/c");
    EXPECT_EQ(engine::DataDirArgument(2, dangling), "");
    EXPECT_EQ(engine::DataDirArgument(2, none), "");
}
