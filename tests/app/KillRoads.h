#pragma once
// A road of the executable killed just before its durable writes, as a phone
// may end the game at any instant: the game's storage kills itself before the
// nth write when BREW_KILL_BEFORE_WRITE=n is set, and names each write in the
// file BREW_WRITE_LOG names. Each killed run starts from the same prepared
// data folder; what it left, and what the next start saved from that, must
// keep every reward with what it cost and with the site that explains it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/Roads.h"

namespace app_run {

// One durable write of a run: its number and what it carried ("store KEY ..."
// or "file PATH").
struct DurableWrite {
    long number = 0;
    std::vector<std::string> carries;
};

inline std::vector<DurableWrite> ReadWriteLog(const std::string& path) {
    std::vector<DurableWrite> out;
    std::istringstream lines(ReadFile(path));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        DurableWrite w;
        std::string kind;
        if (!(words >> w.number >> kind)) continue;
        for (std::string word; words >> word;)
            w.carries.push_back(word);
        out.push_back(w);
    }
    return out;
}

// The writes a road is killed before. With BREW_KILL_EVERY_WRITE=1 in the
// test's environment, every one; else each write that carries one of `keys`
// and the write after it: the moments just before and just after it.
inline std::vector<long> KillPoints(const std::vector<DurableWrite>& writes,
                                    const std::set<std::string>& keys) {
    const char* every = std::getenv("BREW_KILL_EVERY_WRITE");
    std::set<long> points;
    for (const DurableWrite& w : writes) {
        bool wanted = every && std::string(every) == "1";
        for (const auto& c : w.carries)
            wanted = wanted || keys.count(c) > 0;
        if (!wanted) continue;
        points.insert(w.number);
        points.insert(w.number + 1);
    }
    return {points.begin(), points.end()};
}

// A road's run and the start after a kill, on a prepared data folder.
struct KillRoad {
    Road& road;
    std::vector<std::string> args;
    std::string script;
    // The start after a kill: its arguments and script (the garden opened).
    std::vector<std::string> restartArgs;
    std::string restartScript = "garden_again.txt";

    // Inside the road's working folder, which goes with the road.
    std::string Prepared() const { return road.work + "/prepared"; }
    void KeepPrepared() const {
        std::filesystem::remove_all(Prepared());
        std::filesystem::copy(road.data, Prepared(), std::filesystem::copy_options::recursive);
    }
    void RestorePrepared() const {
        std::filesystem::remove_all(road.data);
        std::filesystem::copy(Prepared(), road.data, std::filesystem::copy_options::recursive);
    }

    // The road run whole from the prepared folder, naming its writes.
    std::vector<DurableWrite> Writes() const {
        RestorePrepared();
        const std::string log = road.work + "/writes.txt";
        std::filesystem::remove(log);
        const int status = road.RunWaitStatus(args, script, {"BREW_WRITE_LOG=" + log});
        EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << road.name << ": the road did not run to its end: " << road.errors;
        return ReadWriteLog(log);
    }

    // For each kill point: the road run from the prepared folder and killed
    // there, `check` on what it left, then the game started again and
    // `check` on what that start saved. `check` is given the step's name.
    // A point past the road's `writes` is no write: the road ends by itself.
    void KillAt(const std::vector<long>& points, long writes,
                const std::function<void(const std::string&)>& check) const {
        for (long n : points) {
            const std::string step = "killed before write " + std::to_string(n);
            RestorePrepared();
            const int status =
                road.RunWaitStatus(args, script, {"BREW_KILL_BEFORE_WRITE=" + std::to_string(n)});
            const bool killed = status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
            const bool ended = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
            EXPECT_TRUE(n <= writes ? killed : ended)
                << road.name << ", " << step << ": " << (killed ? "killed" : "not killed") << ": "
                << road.errors;
            check(step);
            ASSERT_EQ(road.Run(restartArgs, restartScript), 0)
                << road.name << ", " << step << ", started again: " << road.errors;
            check(step + ", started again");
        }
    }

    void KillAtEachWriteOf(const std::set<std::string>& keys,
                           const std::function<void(const std::string&)>& check) {
        KeepPrepared();
        const auto writes = Writes();
        ASSERT_FALSE(writes.empty()) << road.name << ": the road wrote nothing";
        const auto points = KillPoints(writes, keys);
        ASSERT_FALSE(points.empty()) << road.name << ": none of its writes carries what the test is about";
        KillAt(points, static_cast<long>(writes.size()), check);
    }
};

} // namespace app_run
