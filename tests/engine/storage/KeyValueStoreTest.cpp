#include "engine/storage/KeyValueStore.h"
#include "engine/core/Application.h"
#include "engine/storage/DurableWrites.h"
#include "engine/storage/KeepAside.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <stdexcept>
#include <thread>
#include <atomic>

#include "engine/core/Log.h"
#include "tests/engine/storage/PowerCutFiles.h"
#include "tests/support/TestWorld.h"

namespace fs = std::filesystem;
using namespace std::string_literals;
using engine::KeyValueStore;

namespace {

std::string DbPath(const testing_support::TestWorld& tw) {
    return tw.dataPath() + "/store.db";
}

std::string IntegrityOf(const std::string& path) {
    sqlite3* db = nullptr;
    std::string verdict = "cannot open";
    // Read-write: a log left by a killed writer may need recovering first.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        else
            verdict = sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return verdict;
}

std::vector<fs::path> FilesStartingWith(const std::string& folder, const std::string& prefix) {
    std::vector<fs::path> found;
    for (auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
    return found;
}

} // namespace

TEST(KeyValueStore, ValuesKeepTheirKindAndSurviveReopening) {
    testing_support::TestWorld tw;
    // Keys and values that would break SQL built from text must be stored verbatim.
    const std::string nastyKey = "x'); DROP TABLE entries; --";
    const std::string nastyText = "it's \"quoted\"\n\xE2\x9C\xA8 and a\0nul"s;
    {
        KeyValueStore store;
        ASSERT_TRUE(store.Open(DbPath(tw)));
        store.SetInt("i", -42);
        store.SetInt("max", std::numeric_limits<int>::max());
        store.SetFloat("f", 0.25f);
        store.SetString("s", nastyText);
        store.SetString(nastyKey, "ok");
        store.SetString("digits", "123"); // text of digits stays text
        store.SetString("empty", "");
        store.SetInt("changes", 1);
        store.SetString("changes", "now text");
    }
    KeyValueStore store;
    ASSERT_TRUE(store.Open(DbPath(tw)));
    EXPECT_EQ(store.GetInt("i"), -42);
    EXPECT_EQ(store.GetInt("max"), std::numeric_limits<int>::max());
    EXPECT_FLOAT_EQ(store.GetFloat("f"), 0.25f);
    EXPECT_EQ(store.GetString("s"), nastyText);
    EXPECT_EQ(store.GetString(nastyKey), "ok");
    EXPECT_EQ(store.GetString("digits"), "123");
    EXPECT_EQ(store.GetInt("digits", 7), 7);
    EXPECT_TRUE(store.HasKey("empty"));
    EXPECT_EQ(store.GetString("empty", "default"), "");
    EXPECT_EQ(store.GetString("changes"), "now text");
    EXPECT_EQ(store.GetInt("changes", -1), -1);

    // Asking for the wrong kind, or an absent key, gives the caller's default.
    EXPECT_EQ(store.GetInt("f", 5), 5);
    EXPECT_FLOAT_EQ(store.GetFloat("i", 1.5f), 1.5f);
    EXPECT_EQ(store.GetString("i", "d"), "d");
    EXPECT_EQ(store.GetInt("absent", 9), 9);
    EXPECT_FALSE(store.HasKey("absent"));
    EXPECT_EQ(tw.log.Count(engine::LogLevel::Error), 0) << tw.log.Dump();
}

TEST(KeyValueStore, DeleteKeyAndDeleteAllPersist) {
    testing_support::TestWorld tw;
    {
        KeyValueStore store;
        ASSERT_TRUE(store.Open(DbPath(tw)));
        store.SetInt("a", 1);
        store.SetInt("b", 2);
        store.SetString("c", "3");
        store.DeleteKey("b");
        store.DeleteKey("never there");
        EXPECT_FALSE(store.HasKey("b"));
        EXPECT_TRUE(store.Save());
    }
    {
        KeyValueStore store;
        ASSERT_TRUE(store.Open(DbPath(tw)));
        EXPECT_TRUE(store.HasKey("a"));
        EXPECT_FALSE(store.HasKey("b"));
        EXPECT_EQ(store.size(), 2u);
        store.DeleteAll();
        EXPECT_FALSE(store.HasKey("a"));
        store.SetInt("after", 4);
    }
    KeyValueStore store;
    ASSERT_TRUE(store.Open(DbPath(tw)));
    EXPECT_EQ(store.size(), 1u);
    EXPECT_EQ(store.GetInt("after"), 4);
}

// Keys by their beginning, in order, as they stand: a key written inside an
// open group counts, a deleted one does not.
TEST(KeyValueStore, KeysStartingWithAPrefix) {
    testing_support::TestWorld tw;
    KeyValueStore store;
    ASSERT_TRUE(store.Open(DbPath(tw)));
    for (const char* key : {"world:b", "world:a", "worlds", "other:world:c", "world:gone"}) store.SetInt(key, 1);
    store.DeleteKey("world:gone");
    store.BeginGroup();
    store.SetString("world:c", "in a group");
    EXPECT_EQ(store.KeysStartingWith("world:"), (std::vector<std::string>{"world:a", "world:b", "world:c"}));
    store.EndGroup();
    EXPECT_EQ(store.KeysStartingWith("none"), std::vector<std::string>{});
    EXPECT_EQ(store.KeysStartingWith("").size(), 5u);
}

// Changes made together reach the file in one commit: nested groups and a
// Save inside them wait for the outermost end, and reads see them meanwhile.
TEST(KeyValueStore, AGroupIsOneCommitAtItsOutermostEnd) {
    testing_support::TestWorld tw;
    {
        KeyValueStore store;
        ASSERT_TRUE(store.Open(DbPath(tw)));
        store.SetInt("chest", 1);
        const long before = engine::DurableWrites::count();
        store.BeginGroup();
        store.SetInt("crystals", 35);
        store.BeginGroup();
        store.DeleteKey("chest");
        store.SetString("world", "opened");
        EXPECT_TRUE(store.EndGroup());
        EXPECT_TRUE(store.Save()) << "a Save inside a group is done at its end";
        EXPECT_EQ(store.GetInt("crystals"), 35);
        EXPECT_FALSE(store.HasKey("chest"));
        EXPECT_EQ(engine::DurableWrites::count(), before) << "nothing written before the outermost end";
        EXPECT_TRUE(store.EndGroup());
        EXPECT_EQ(engine::DurableWrites::count(), before + 1);
        EXPECT_EQ(store.pendingCount(), 0u);
        EXPECT_FALSE(store.inGroup());
        EXPECT_TRUE(store.EndGroup()) << "an end without a group does nothing";
        EXPECT_EQ(engine::DurableWrites::count(), before + 1);
    }
    KeyValueStore store;
    ASSERT_TRUE(store.Open(DbPath(tw)));
    EXPECT_EQ(store.GetInt("crystals"), 35);
    EXPECT_EQ(store.GetString("world"), "opened");
    EXPECT_FALSE(store.HasKey("chest"));
}

// A child process writes a road of single values and groups and kills itself
// just before its nth durable write, for every n: what it leaves is always
// the state after the writes before the nth, a group whole or not at all.
TEST(KeyValueStore, AKillBeforeAnyWriteKeepsEachGroupWholeOrNotAtAll) {
    testing_support::TestWorld tw;
    const std::string path = DbPath(tw);
    struct State {
        int crystals; // -1: absent
        bool chest;
        std::string world;
        int level, fresh; // -1: absent
    };
    // After 0, 1, 2, 3 and 4 writes; the last run is not killed.
    const std::vector<State> states{{-1, true, "ripe", -1, -1},
                                    {10, true, "ripe", -1, -1},
                                    {35, false, "collected", -1, -1},
                                    {45, false, "levelled", 1, -1},
                                    {-1, false, "", -1, 1}};
    for (int n = 1; n <= static_cast<int>(states.size()); ++n) {
        SCOPED_TRACE("killed before write " + std::to_string(n));
        fs::remove(path);
        fs::remove(path + "-wal");
        {
            KeyValueStore seed;
            ASSERT_TRUE(seed.Open(path));
            seed.SetInt("chest", 1);
            seed.SetString("world", "ripe");
            seed.Close();
        }
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            KeyValueStore store;
            store.Open(path);
            engine::DurableWrites::KillBefore(n);
            store.SetInt("crystals", 10);
            store.BeginGroup();
            store.SetInt("crystals", 35);
            store.DeleteKey("chest");
            store.SetString("world", "collected");
            store.EndGroup();
            store.BeginGroup();
            store.SetInt("level", 1);
            store.BeginGroup();
            store.SetInt("crystals", 45);
            store.Save();
            store.EndGroup();
            store.SetString("world", "levelled");
            store.EndGroup();
            store.BeginGroup();
            store.DeleteAll();
            store.SetInt("fresh", 1);
            store.EndGroup();
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        const bool lastWritten = n == static_cast<int>(states.size());
        if (lastWritten)
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << "the child wrote more than four times";
        else
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child was not killed";
        ASSERT_EQ(IntegrityOf(path), "ok");
        KeyValueStore store;
        ASSERT_TRUE(store.Open(path));
        const State& want = states[static_cast<std::size_t>(n - 1)];
        EXPECT_EQ(store.GetInt("crystals", -1), want.crystals);
        EXPECT_EQ(store.HasKey("chest"), want.chest);
        EXPECT_EQ(store.GetString("world"), want.world);
        EXPECT_EQ(store.GetInt("level", -1), want.level);
        EXPECT_EQ(store.GetInt("fresh", -1), want.fresh);
    }
}

// A child process sets and saves in a loop and is killed at random moments.
// Every value the child reported as set must be there afterwards, in a file
// that passes SQLite's integrity check.
TEST(KeyValueStore, SurvivesBeingKilledAtRandomMoments) {
    testing_support::TestWorld tw;
    const std::string path = DbPath(tw);
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> lifeMs(2, 60);
    auto payload = [](int i) {
        return std::to_string(i) + ":" + std::string(3000, static_cast<char>('a' + i % 26));
    };

    int lastReported = 0;
    for (int round = 0; round < 10; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            KeyValueStore store;
            store.Open(path);
            int i = store.GetInt("counter", 0);
            // A kill between the two sets of the last run left the payload one
            // behind; catch it up so it never lags by more than one.
            store.SetString("payload", payload(i));
            for (;;) {
                ++i;
                store.SetInt("counter", i);
                store.SetString("payload", payload(i));
                if (i % 25 == 0) store.Save();
                if (write(fds[1], &i, sizeof i) != sizeof i) _exit(1);
            }
        }
        close(fds[1]);
        // Reads whatever reports are waiting, at most one buffer, without
        // waiting for the child to pause (that would bias the kill towards the
        // slow moments). Returns false once the child is gone.
        std::vector<char> pending;
        auto readReports = [&](int timeoutMs) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, timeoutMs) <= 0) return true;
            char buffer[4096];
            ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0) return false;
            pending.insert(pending.end(), buffer, buffer + n);
            std::size_t whole = pending.size() / sizeof(int) * sizeof(int);
            if (whole > 0) std::memcpy(&lastReported, pending.data() + whole - sizeof(int), sizeof(int));
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(whole));
            return true;
        };
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(lifeMs(rng));
        while (std::chrono::steady_clock::now() < until)
            readReports(1);
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        while (readReports(0)) {
        }
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child stopped on its own";

        // A child killed before it created the file leaves nothing to check.
        if (fs::exists(path)) {
            ASSERT_EQ(IntegrityOf(path), "ok") << "round " << round;
        }
        KeyValueStore store;
        ASSERT_TRUE(store.Open(path));
        int counter = store.GetInt("counter", 0);
        EXPECT_GE(counter, lastReported) << "round " << round;
        // The payload is set right after the counter, so it may lag by one.
        std::string text = store.GetString("payload");
        if (counter > 0) {
            EXPECT_TRUE(text == payload(counter) || text == payload(counter - 1)) << "round " << round;
        }
        lastReported = counter;
    }
    EXPECT_GT(lastReported, 0);
    EXPECT_TRUE(FilesStartingWith(tw.dataPath(), "store.db.bad").empty());
}

TEST(KeyValueStore, UnopenableFileKeepsValuesInMemory) {
    testing_support::TestWorld tw;
    // A plain file where the folder should be: nobody, not even root, can create the store.
    std::ofstream(tw.dataPath() + "/blocked") << "x";
    KeyValueStore store;
    EXPECT_FALSE(store.Open(tw.dataPath() + "/blocked/store.db"));
    EXPECT_TRUE(tw.log.Contains("cannot open")) << tw.log.Dump();
    EXPECT_FALSE(store.hasFile());

    store.SetInt("coins", 12);
    store.SetString("name", "Bo");
    EXPECT_EQ(store.GetInt("coins"), 12);
    EXPECT_EQ(store.GetString("name"), "Bo");
    tw.log.Clear();
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(tw.log.Count(engine::LogLevel::Error), 1) << tw.log.Dump();
}

// A full disk, simulated by a file size limit: writes fail, the values stay
// readable, one error line is logged for the stretch, and Save writes them
// once space is back.
TEST(KeyValueStore, FailedWritesArePendingUntilASaveSucceeds) {
    testing_support::TestWorld tw;
    KeyValueStore store;
    ASSERT_TRUE(store.Open(DbPath(tw)));
    store.SetInt("before", 1);

    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit tight = old;
    tight.rlim_cur = 48 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);

    const std::string big(256 * 1024, 'z');
    store.SetString("big", big);
    store.SetString("big2", big);
    store.DeleteKey("before");
    bool savedWhileFull = store.Save();

    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(savedWhileFull);
    EXPECT_EQ(store.GetString("big"), big);
    EXPECT_FALSE(store.HasKey("before"));
    EXPECT_GE(store.pendingCount(), 2u);
    EXPECT_EQ(tw.log.CountContaining("write to"), 1) << tw.log.Dump();
    EXPECT_TRUE(tw.log.Contains("saving to")) << tw.log.Dump();

    EXPECT_TRUE(store.Save());
    EXPECT_EQ(store.pendingCount(), 0u);
    store.Close();
    ASSERT_TRUE(store.Open(DbPath(tw)));
    EXPECT_EQ(store.GetString("big2"), big);
    EXPECT_FALSE(store.HasKey("before"));
}

TEST(KeyValueStore, UnreadableFileIsMovedAsideAndReplaced) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> spoil;
    };
    const Case cases[] = {
        {"garbage",
         [](const std::string& p) { std::ofstream(p, std::ios::binary) << std::string(5000, '\x5a'); }},
        {"truncated header", [](const std::string& p) { fs::resize_file(p, 50); }},
        {"trashed pages",
         [](const std::string& p) {
             // Keep the header, overwrite the rest of the file.
             std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(100);
             std::string junk(fs::file_size(p) - 100, '\xff');
             f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TestWorld tw;
        const std::string path = DbPath(tw);
        {
            KeyValueStore store;
            ASSERT_TRUE(store.Open(path));
            for (int i = 0; i < 200; ++i)
                store.SetString("k" + std::to_string(i), std::string(100, 'v'));
            store.Close(); // checkpoints the log into the main file
        }
        ASSERT_FALSE(fs::exists(path + "-wal"));
        c.spoil(path);

        KeyValueStore store;
        EXPECT_TRUE(store.Open(path));
        EXPECT_TRUE(store.hasFile());
        EXPECT_EQ(store.size(), 0u);
        EXPECT_TRUE(tw.log.Contains("unreadable")) << tw.log.Dump();
        EXPECT_EQ(FilesStartingWith(tw.dataPath(), "store.db.bad-").size(), 1u);

        // The fresh store works and persists.
        store.SetInt("fresh", 1);
        store.Close();
        ASSERT_TRUE(store.Open(path));
        EXPECT_EQ(store.GetInt("fresh"), 1);
    }
}

// A second copy of the game on the same data must neither write over it nor
// take the locked file for damaged data and move it aside.
TEST(KeyValueStore, FileInUseIsLeftAlone) {
    testing_support::TestWorld tw;
    KeyValueStore owner;
    ASSERT_TRUE(owner.Open(DbPath(tw)));
    owner.SetInt("level", 7);

    KeyValueStore second;
    EXPECT_FALSE(second.Open(DbPath(tw)));
    EXPECT_FALSE(second.hasFile());
    EXPECT_TRUE(second.inUseElsewhere());
    EXPECT_FALSE(owner.inUseElsewhere());
    EXPECT_EQ(tw.log.CountContaining("is in use by another copy of the game"), 1) << tw.log.Dump();
    second.SetInt("level", 1);
    EXPECT_EQ(second.GetInt("level"), 1);
    EXPECT_TRUE(FilesStartingWith(tw.dataPath(), "store.db.bad").empty());

    second.Close();
    owner.Close();
    ASSERT_TRUE(owner.Open(DbPath(tw)));
    EXPECT_EQ(owner.GetInt("level"), 7);
}

// SQLite's own answer names what the integrity check found.
TEST(KeyValueStore, FailedIntegrityCheckLogsWhatWasFound) {
    testing_support::TestWorld tw;
    const std::string path = DbPath(tw);
    {
        KeyValueStore store;
        ASSERT_TRUE(store.Open(path));
        store.SetInt("coins", 3);
    }
    {
        // A free-page count in the header that the file does not have.
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(36);
        const char five[4] = {0, 0, 0, 5};
        f.write(five, 4);
    }
    KeyValueStore store;
    EXPECT_TRUE(store.Open(path));
    EXPECT_TRUE(tw.log.Contains(
        "integrity check: *** in database main ***\\nMain freelist: size is 0 but should be 5"))
        << tw.log.Dump();
    EXPECT_FALSE(tw.log.Contains("another row available")) << tw.log.Dump();
    EXPECT_EQ(FilesStartingWith(tw.dataPath(), "store.db.bad-").size(), 1u);
}

// Runs fn in a child process that cannot write the test's folder even when
// the tests run as root (as CI does): root gives up its rights to nobody's
// first. Returns what fn returned, or why it could not run.
std::string Unprivileged(const std::function<std::string()>& fn) {
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    pid_t pid = fork();
    if (pid < 0) return "no fork";
    if (pid == 0) {
        close(fds[0]);
        std::string report;
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            report = "cannot become nobody";
        else
            report = fn();
        if (write(fds[1], report.data(), report.size()) < 0) _exit(1);
        _exit(0); // no exit handlers: the leak checker cannot trace a process that changed users
    }
    close(fds[1]);
    std::string report;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        report.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return report;
}

// Read-only saved data (a read-only folder, a read-only file, a killed run's
// log left in a read-only folder): the values are loaded all the same, one
// warning says progress is not saved, and the file is left as it was.
TEST(KeyValueStore, ReadOnlyDataIsLoadedAndLeftAlone) {
    struct Case {
        const char* name;
        bool leaveLog;     // the writer is killed, its last values only in the log
        bool folderLocked; // the folder as well as the file is read-only
    };
    const Case cases[] = {{"read-only folder", false, true},
                          {"read-only file", false, false},
                          {"killed run's log in a read-only folder", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TestWorld tw;
        const std::string path = DbPath(tw);
        {
            KeyValueStore store;
            ASSERT_TRUE(store.Open(path));
            store.SetInt("level", 12);
            store.SetString("name", "Bo");
        }
        if (c.leaveLog) {
            pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                KeyValueStore store;
                store.Open(path);
                store.SetInt("level", 13);
                _exit(0); // killed: no close, no checkpoint
            }
            waitpid(pid, nullptr, 0);
            ASSERT_TRUE(fs::exists(path + "-wal"));
        }
        for (auto& entry : fs::directory_iterator(tw.dataPath()))
            fs::permissions(entry.path(),
                            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        fs::permissions(tw.dataPath(), c.folderLocked ? fs::perms::owner_read | fs::perms::owner_exec |
                                                            fs::perms::group_read | fs::perms::group_exec |
                                                            fs::perms::others_read | fs::perms::others_exec
                                                      : fs::perms::all);
        const auto before = fs::last_write_time(path);

        std::string report = Unprivileged([&] {
            testing_support::LogCapture log;
            KeyValueStore store;
            std::string r;
            if (store.Open(path)) r += "opened for writing; ";
            if (!store.isReadOnly()) r += "not read-only; ";
            r +=
                "level " + std::to_string(store.GetInt("level")) + ", name " + store.GetString("name") + "; ";
            store.SetInt("level", 99);
            if (store.GetInt("level") != 99) r += "a set value is not kept; ";
            if (store.Save()) r += "saved; ";
            store.Close();
            r += std::to_string(log.CountContaining("progress will not be saved")) + " warning, " +
                 std::to_string(log.Count(engine::LogLevel::Error)) + " errors";
            return r;
        });
        fs::permissions(tw.dataPath(), fs::perms::all);
        EXPECT_EQ(report,
                  std::string("level ") + (c.leaveLog ? "13" : "12") + ", name Bo; 1 warning, 0 errors");
        EXPECT_EQ(fs::last_write_time(path), before);
        EXPECT_TRUE(FilesStartingWith(tw.dataPath(), "store.db.bad").empty());
    }
}

// A saved key of another kind than the caller asks for gives the default and
// one warning naming the key, however often it is read.
TEST(KeyValueStore, WrongKindIsLoggedOncePerKey) {
    testing_support::TestWorld tw;
    KeyValueStore store;
    ASSERT_TRUE(store.Open(DbPath(tw)));
    store.SetString("coins", "12");
    store.SetInt("list", 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(store.GetInt("coins", 5), 5);
        EXPECT_EQ(store.GetString("list", "[]"), "[]");
    }
    EXPECT_EQ(tw.log.CountContaining("key coins holds a text, not a whole number; using the default"), 1)
        << tw.log.Dump();
    EXPECT_EQ(tw.log.CountContaining("key list holds a whole number, not a text"), 1) << tw.log.Dump();
    EXPECT_EQ(tw.log.Count(engine::LogLevel::Warning), 2);
}

// Rows written from outside the game: a NULL or a blob where a number or a
// text belongs reads as never saved (SQLite would give 0 or an empty text, the
// same as a world never saved), and a number past an int's range saturates;
// each is said once.
TEST(KeyValueStore, ValuesOfAnotherTypeInTheFileAreSaidOnceAndReadAsAbsent) {
    testing_support::TestWorld tw;
    {
        KeyValueStore store;
        ASSERT_TRUE(store.Open(DbPath(tw)));
        for (const char* k : {"nullInt", "blobInt", "nullText", "bigInt", "smallInt", "good"}) store.SetInt(k, 1);
        store.SetString("nullText", "x");
        ASSERT_TRUE(store.Save());
        store.Close();
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(DbPath(tw).c_str(), &db), SQLITE_OK);
    for (const char* sql : {"UPDATE entries SET value = NULL WHERE key = 'nullInt'",
                            "UPDATE entries SET value = x'0102' WHERE key = 'blobInt'",
                            "UPDATE entries SET value = NULL WHERE key = 'nullText'",
                            "UPDATE entries SET value = 99999999999 WHERE key = 'bigInt'",
                            "UPDATE entries SET value = -99999999999 WHERE key = 'smallInt'"})
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);

    KeyValueStore store;
    ASSERT_TRUE(store.Open(DbPath(tw)));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(store.GetInt("nullInt", 7), 7);
        EXPECT_EQ(store.GetInt("blobInt", 7), 7);
        EXPECT_FALSE(store.HasKey("nullText"));
        EXPECT_EQ(store.GetInt("bigInt", 7), std::numeric_limits<int>::max());
        EXPECT_EQ(store.GetInt("smallInt", 7), std::numeric_limits<int>::min());
        EXPECT_EQ(store.GetInt("good", 7), 1);
    }
    EXPECT_EQ(tw.log.CountContaining("key nullInt holds NULL where a whole number belongs"), 1) << tw.log.Dump();
    EXPECT_EQ(tw.log.CountContaining("key blobInt holds a blob where a whole number belongs"), 1) << tw.log.Dump();
    EXPECT_EQ(tw.log.CountContaining("key nullText holds NULL where a text belongs"), 1) << tw.log.Dump();
    EXPECT_EQ(tw.log.CountContaining("key bigInt holds 99999999999, beyond a whole number's range"), 1)
        << tw.log.Dump();
    EXPECT_EQ(tw.log.CountContaining("key smallInt holds -99999999999"), 1) << tw.log.Dump();
}

// A row of the wrong kind (a world's text stored under a number's kind) reads
// as never saved, so what starts next writes over it: what it holds is kept
// aside under its key followed by "Damaged" first, the row itself goes, and
// the next open finds nothing more to say.
TEST(KeyValueStore, ARowOfTheWrongKindIsKeptAsideBeforeAnythingIsWrittenOverIt) {
    testing_support::TestWorld tw;
    const std::string world = "{\"width\":5,\"grid\":[]}";
    {
        KeyValueStore store;
        ASSERT_TRUE(store.Open(DbPath(tw)));
        store.SetInt("world", 1);
        store.SetString("worldDamaged", "{an earlier damage");
        store.SetInt("nothing", 1);
        ASSERT_TRUE(store.Save());
        store.Close();
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(DbPath(tw).c_str(), &db), SQLITE_OK);
    const std::string sql = "UPDATE entries SET value = '" + world + "' WHERE key = 'world'";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE entries SET value = NULL WHERE key = 'nothing'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    {
        KeyValueStore store;
        ASSERT_TRUE(store.Open(DbPath(tw)));
        EXPECT_FALSE(store.HasKey("world"));
        EXPECT_EQ(store.GetString("worldDamaged"), "{an earlier damage");
        EXPECT_EQ(store.GetString("worldDamaged2"), world);
        EXPECT_TRUE(tw.log.Contains("what key world held is kept under \"worldDamaged2\"")) << tw.log.Dump();
        EXPECT_FALSE(store.HasKey("nothingDamaged"));
        store.SetString("world", "{\"seeded\":true}");
        store.Close();
    }
    tw.log.Clear();
    KeyValueStore store;
    ASSERT_TRUE(store.Open(DbPath(tw)));
    EXPECT_EQ(store.GetString("worldDamaged2"), world);
    EXPECT_EQ(store.GetString("world"), "{\"seeded\":true}");
    EXPECT_EQ(tw.log.Count(engine::LogLevel::Warning), 0) << tw.log.Dump();
}

// What is kept aside is bounded: the first damages of a key and the latest,
// each cut to a length, the log saying what was cut; a damage kept already is
// not kept again.
TEST(KeyValueStore, WhatIsKeptAsideIsBoundedInNumberAndSize) {
    testing_support::TestWorld tw;
    KeyValueStore store;
    ASSERT_TRUE(store.Open(DbPath(tw)));
    EXPECT_EQ(engine::KeepAside(store, "k", "first"), "k");
    EXPECT_EQ(engine::KeepAside(store, "k", "first"), "k");
    for (int n = 2; n <= engine::kKeptAsideCopies + 3; ++n)
        engine::KeepAside(store, "k", "damage " + std::to_string(n));
    EXPECT_EQ(store.GetString("k"), "first");
    EXPECT_EQ(store.GetString("k2"), "damage 2");
    EXPECT_EQ(store.GetString("k" + std::to_string(engine::kKeptAsideCopies)),
              "damage " + std::to_string(engine::kKeptAsideCopies + 3));
    EXPECT_FALSE(store.HasKey("k" + std::to_string(engine::kKeptAsideCopies + 1)));

    // 20 MiB, with a two-byte character where the cut falls.
    std::string huge(20u << 20, 'x');
    huge.replace(engine::kKeptAsideBytes - 1, 2, "\xC3\xA9");
    EXPECT_EQ(engine::KeepAside(store, "big", huge), "big");
    EXPECT_EQ(store.GetString("big"), huge.substr(0, engine::kKeptAsideBytes - 1));
    EXPECT_TRUE(tw.log.Contains("the damaged text kept under \"big\" is cut to its first " +
                                std::to_string(engine::kKeptAsideBytes - 1) + " of " + std::to_string(huge.size()) +
                                " bytes"))
        << tw.log.Dump();
}

TEST(SaveStore, FollowsTheDataFolder) {
    std::string first;
    {
        testing_support::TestWorld tw;
        first = tw.dataPath();
        engine::SaveStore::SetInt("level", 3);
        EXPECT_TRUE(engine::SaveStore::Save());
        EXPECT_TRUE(fs::exists(first + "/" + engine::SaveStore::fileName));

        // A copy of the folder is a different data folder with the same contents.
        const std::string second = first + "-copy";
        engine::SaveStore::Close();
        fs::copy(first, second);
        engine::Application::SetPersistentDataPath(second);
        EXPECT_EQ(engine::SaveStore::GetInt("level"), 3);
        engine::SaveStore::SetInt("level", 4);

        engine::Application::SetPersistentDataPath(first);
        EXPECT_EQ(engine::SaveStore::GetInt("level"), 3);
        engine::SaveStore::Close();
        fs::remove_all(second);
    }
    testing_support::TestWorld fresh;
    EXPECT_FALSE(engine::SaveStore::HasKey("level"));

    // A store pinned to a file stays there when the data folder changes.
    const std::string pinned = fresh.dataPath() + "/pinned.db";
    ASSERT_TRUE(engine::SaveStore::Open(pinned));
    engine::SaveStore::SetInt("pinned", 1);
    engine::Application::SetPersistentDataPath(fresh.dataPath() + "/elsewhere");
    EXPECT_EQ(engine::SaveStore::GetInt("pinned"), 1);
    EXPECT_EQ(engine::SaveStore::Instance().filePath(), pinned);
    engine::SaveStore::Close();
}

// ---- The file's layout, deletions by prefix, commits off the caller's thread, power cuts ----

namespace {

void Exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
}

std::string TableSql(const std::string& path) {
    sqlite3* db = nullptr;
    std::string sql;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE name = 'entries'", -1, &stmt, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            sql = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return sql;
}

} // namespace

// A file written by the builds that kept every row in its key's order reads
// back whole, and is converted so that small commits beside a long text stay
// small.
TEST(KeyValueStore, AFileOfTheEarlierLayoutReadsBackWholeAndIsConverted) {
    testing_support::TestWorld tw;
    const std::string path = DbPath(tw);
    const std::string world(300 * 1024, 'w');
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        Exec(db, "PRAGMA page_size=1024; PRAGMA journal_mode=WAL;"
                 "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
                 "CREATE TABLE saves(id INTEGER PRIMARY KEY CHECK(id = 1), count INTEGER NOT NULL);"
                 "INSERT INTO saves(id, count) VALUES(1, 7);"
                 "INSERT INTO entries VALUES('PlayerData:manaCrystals', 0, 35), ('PlayerData:volume', 1, 0.5),"
                 "('PlayerData:digits', 2, '0042'), ('PlayerData:empty', 2, ''),"
                 "('PlayerData:gardenGridChange:cell:2,2', 2, '{\"cellType\":0}');");
        sqlite3_stmt* insert = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO entries VALUES('PlayerData:gardenGrid', 2, ?1)", -1, &insert,
                                     nullptr),
                  SQLITE_OK);
        sqlite3_bind_text(insert, 1, world.data(), static_cast<int>(world.size()), SQLITE_STATIC);
        ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_finalize(insert);
        sqlite3_close(db);
    }
    ASSERT_NE(TableSql(path).find("WITHOUT ROWID"), std::string::npos);
    auto check = [&](KeyValueStore& store) {
        EXPECT_EQ(store.size(), 6u);
        EXPECT_EQ(store.GetInt("PlayerData:manaCrystals"), 35);
        EXPECT_EQ(store.KindOf("PlayerData:volume"), KeyValueStore::Kind::Float);
        EXPECT_FLOAT_EQ(store.GetFloat("PlayerData:volume"), 0.5f);
        EXPECT_EQ(store.GetString("PlayerData:digits"), "0042");
        EXPECT_EQ(store.KindOf("PlayerData:empty"), KeyValueStore::Kind::String);
        EXPECT_EQ(store.GetString("PlayerData:gardenGridChange:cell:2,2"), "{\"cellType\":0}");
        EXPECT_TRUE(store.GetString("PlayerData:gardenGrid") == world);
    };
    {
        KeyValueStore store;
        ASSERT_TRUE(store.Open(path));
        check(store);
        store.SetInt("PlayerData:manaCrystals", 36);
        store.SetInt("PlayerData:manaCrystals", 35);
    }
    EXPECT_EQ(TableSql(path).find("WITHOUT ROWID"), std::string::npos) << TableSql(path);
    EXPECT_EQ(IntegrityOf(path), "ok");
    KeyValueStore again;
    ASSERT_TRUE(again.Open(path));
    check(again);
}

// A commit of a few small keys costs what they hold, whatever long text the
// file holds beside them, before or after them in the keys' order.
TEST(KeyValueStore, SmallCommitsDoNotReadALongTextBesideThem) {
    testing_support::TestWorld tw;
    testing_support::PowerCutFiles files;
    KeyValueStore store;
    ASSERT_TRUE(store.Open(DbPath(tw)));
    store.SetString("PlayerData:gardenGrid", std::string(4 << 20, 'w'));
    const long before = files.bytesRead();
    for (int i = 0; i < 10; ++i) {
        store.BeginGroup();
        store.SetInt("PlayerData:gardenGridChange:cell:" + std::to_string(i), i);
        store.SetInt("PlayerData:aardvark" + std::to_string(i), i);
        store.SetInt("PlayerData:zebra", i);
        store.EndGroup();
    }
    EXPECT_LT(files.bytesRead() - before, 256 * 1024);
}

TEST(KeyValueStore, KeysStartingWithAPrefixGoInOneCommit) {
    testing_support::TestWorld tw;
    KeyValueStore store;
    ASSERT_TRUE(store.Open(DbPath(tw)));
    for (const char* key : {"w:", "w:1", "w:2", "w:2:x", "w;", "w", "v:1"}) store.SetInt(key, 1);
    const long writes = engine::DurableWrites::count();
    store.DeleteKeysStartingWith("w:");
    EXPECT_EQ(engine::DurableWrites::count() - writes, 1);
    // In a group a key set again after the deletion stays.
    store.BeginGroup();
    store.SetInt("v:2", 2);
    store.DeleteKeysStartingWith("v:");
    store.SetInt("v:3", 3);
    store.EndGroup();
    const std::vector<std::string> left{"v:3", "w", "w;"};
    EXPECT_EQ(store.KeysStartingWith(""), left);
    store.Close();
    ASSERT_TRUE(store.Open(DbPath(tw)));
    EXPECT_EQ(store.KeysStartingWith(""), left);
}

// A group finished off the caller's thread is one commit all the same, and
// the changes after it reach the file after it: a child killed at random
// moments leaves each round's text with its number, and nothing of a later
// round before an earlier one.
TEST(KeyValueStore, ACommitFinishedOffTheCallersThreadIsWholeAndInOrder) {
    testing_support::TestWorld tw;
    const std::string path = DbPath(tw);
    std::mt19937 rng(std::random_device{}());
    for (int attempt = 0; attempt < 4; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        for (const char* end : {"", "-wal"}) fs::remove(path + end);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            KeyValueStore store;
            store.Open(path);
            for (int round = 1;; ++round) {
                store.BeginGroup();
                store.SetString("world", std::string(512 * 1024, static_cast<char>('a' + round % 26)));
                store.SetInt("round", round);
                // Worked out by the commit, wherever it is made.
                store.SetDerivedString("name", "world", [](const std::string& text) {
                    return std::to_string(text.size()) + text.substr(0, 1);
                });
                store.FinishOffFrame();
                store.EndGroup();
                // Read while the commit is under way: memory has it already, or waits for it.
                if (store.GetInt("round") != round) _exit(3);
                if (store.GetString("name") != "524288" + std::string(1, static_cast<char>('a' + round % 26)))
                    _exit(4);
                store.SetInt("after", round);
            }
        }
        usleep(static_cast<useconds_t>(20'000 + rng() % 200'000));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
        ASSERT_EQ(IntegrityOf(path), "ok");
        KeyValueStore store;
        ASSERT_TRUE(store.Open(path));
        const int round = store.GetInt("round", 0), after = store.GetInt("after", 0);
        EXPECT_TRUE(after == round || after == round - 1) << round << " / " << after;
        if (round > 0) {
            const char letter = static_cast<char>('a' + round % 26);
            EXPECT_TRUE(store.GetString("world") == std::string(512 * 1024, letter))
                << "round " << round << ": a text of " << store.GetString("world").size() << " bytes";
            EXPECT_EQ(store.GetString("name"), "524288" + std::string(1, letter));
        }
    }
}

// A text made as its group commits is made off the caller's thread when the
// group finishes there, a digest of it in the same group reads the new text,
// and until the commit the key keeps its old text. A make that fails there
// commits nothing of its group (a kill then leaves the old text with the
// changes laid over it): the caller's thread makes it again as it settles,
// and the next commit writes the whole group.
TEST(KeyValueStore, ATextMadeOnItsCommitIsMadeOffTheCallersThreadAndFailsWhole) {
    testing_support::TestWorld tw;
    const std::string path = DbPath(tw);
    const std::string made(64 * 1024, 'n');
    // The old world and a change laid over it, then the group that replaces both.
    auto run = [&](KeyValueStore& store, bool failsThere, std::atomic<bool>& madeElsewhere) {
        store.BeginGroup();
        store.SetString("world", "old");
        store.SetString("rows:1", "a change laid over the old text");
        store.EndGroup();
        const auto caller = std::this_thread::get_id();
        store.BeginGroup();
        store.SetStringMadeOnCommit("world", [&, caller, failsThere](std::string& out) {
            const bool here = std::this_thread::get_id() == caller;
            if (!here) madeElsewhere = true;
            if (failsThere && !here) throw std::runtime_error("out of room");
            out = made;
        });
        store.DeleteKeysStartingWith("rows:");
        store.SetDerivedString("name", "world", [](const std::string& text) { return std::to_string(text.size()); });
        const bool oldBeforeCommit = store.GetString("world") == "old";
        store.FinishOffFrame();
        store.EndGroup();
        return oldBeforeCommit;
    };
    for (const bool failsThere : {false, true}) {
        SCOPED_TRACE(failsThere ? "the make fails off the caller's thread" : "the make succeeds there");
        for (const char* end : {"", "-wal"}) fs::remove(path + end);
        KeyValueStore store;
        ASSERT_TRUE(store.Open(path));
        std::atomic<bool> madeElsewhere{false};
        const testing_support::LogCapture log;
        EXPECT_TRUE(run(store, failsThere, madeElsewhere)) << "the text is not made before its commit";
        EXPECT_EQ(store.GetString("world"), made);
        EXPECT_EQ(store.GetString("name"), std::to_string(made.size()));
        EXPECT_FALSE(store.HasKey("rows:1"));
        EXPECT_TRUE(madeElsewhere);
        EXPECT_EQ(log.Count(engine::LogLevel::Error), failsThere ? 1 : 0) << log.Dump();
        store.SetInt("later", 1);
        store.Close();
        KeyValueStore reopened;
        ASSERT_TRUE(reopened.Open(path));
        EXPECT_EQ(reopened.GetString("world"), made);
        EXPECT_EQ(reopened.GetString("name"), std::to_string(made.size()));
        EXPECT_FALSE(reopened.HasKey("rows:1"));
    }
    // Killed after the failed commit, before another: the old text and its change, whole.
    for (const char* end : {"", "-wal"}) fs::remove(path + end);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        KeyValueStore store;
        store.Open(path);
        std::atomic<bool> madeElsewhere{false};
        run(store, true, madeElsewhere);
        store.WaitForWrites();
        _exit(store.GetString("world") == made ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    KeyValueStore store;
    ASSERT_TRUE(store.Open(path));
    EXPECT_EQ(store.GetString("world"), "old");
    EXPECT_EQ(store.GetString("rows:1"), "a change laid over the old text");
    EXPECT_FALSE(store.HasKey("name"));
}

// Commits between Saves reach the disk within the store's sync interval, and
// no sync runs on the caller's thread for them: a power cut after it loses
// none of them.
TEST(KeyValueStore, APowerCutLosesAtMostTheSyncIntervalAndTheCallerNeverSyncs) {
    testing_support::TestWorld tw;
    testing_support::PowerCutFiles files;
    KeyValueStore store;
    store.SetSyncSeconds(0.2);
    ASSERT_TRUE(store.Open(DbPath(tw)));
    store.Save();
    const int syncsHere = files.syncsHere();
    store.SetInt("crystals", 10);
    store.BeginGroup();
    store.SetInt("level", 2);
    store.SetString("world", "cleared");
    store.EndGroup();
    store.BeginGroup();
    store.SetString("world", std::string(100 * 1024, 'c'));
    store.FinishOffFrame();
    store.EndGroup();
    store.WaitForWrites();
    EXPECT_TRUE(store.SyncPending());
    for (int i = 0; i < 300 && store.SyncPending(); ++i) usleep(10'000);
    EXPECT_FALSE(store.SyncPending());
    EXPECT_EQ(files.syncsHere(), syncsHere);
    EXPECT_GT(files.syncsElsewhere(), 0);

    const std::string cut = tw.dataPath() + "/cut";
    files.CutPower(cut);
    KeyValueStore after;
    ASSERT_TRUE(after.Open(cut + "/store.db"));
    EXPECT_EQ(after.GetInt("crystals"), 10);
    EXPECT_EQ(after.GetInt("level"), 2);
    EXPECT_TRUE(after.GetString("world") == std::string(100 * 1024, 'c')) << after.GetString("world").size();
}
