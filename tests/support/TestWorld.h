#pragma once
// A fresh engine world for one test: objects are stepped with a fixed frame
// delta, the wall clock is pinned, the log is captured, saved data goes to
// a temporary folder that is removed afterwards, and (without a render
// device) the screen is the phone's 540 x 960 whatever an earlier test set.
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/WallClock.h"
#include "engine/core/World.h"

namespace testing_support {

struct LogLine {
    engine::LogLevel level;
    std::string text;
};

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    const std::vector<LogLine>& lines() const { return captured; }
    bool Contains(const std::string& fragment) const;
    int Count(engine::LogLevel level) const;
    int CountContaining(const std::string& fragment) const;
    void Clear() { captured.clear(); }
    std::string Dump() const;

private:
    std::vector<LogLine> captured;
    engine::Log::Sink previous;
};

// The engine's install list (and, in a program that links the game, the game's
// class registrations); the test world runs it before anything else.
void InstallForTests();
// What the program keeps in memory from one world to the next (the game's
// cached saved records and its process-wide values of a run, such as the last
// level's result) is forgotten: every test world starts from its own empty
// folder and a fresh run whatever ran before it in the same process, and
// leaves nothing behind.
void ForgetProcessStateForTests();

class TestWorld {
public:
    explicit TestWorld(float frameDelta = 1.0f / 60.0f);
    ~TestWorld();
    TestWorld(const TestWorld&) = delete;

    engine::World& world() { return engine::World::Get(); }
    void Step(int frames = 1) { engine::World::Get().Step(frames); }
    // Steps until the predicate holds or the frame budget runs out; true if it held.
    template <typename Pred> bool StepUntil(Pred&& pred, int maxFrames = 10000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            Step();
        }
        return pred();
    }
    void SetWallClock(engine::DateTime now) { engine::WallClock::Set(now); }
    void AdvanceWallClock(engine::TimeSpan span) { engine::WallClock::Advance(span); }
    const std::string& dataPath() const { return dataDir; }

    LogCapture log;

private:
    std::string dataDir;
};

} // namespace testing_support
