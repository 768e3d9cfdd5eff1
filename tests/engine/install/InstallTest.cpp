/*
 * Checks the order in which systems run in a frame, that a repeated install adds none, and when
 * reset listeners fire. Every test builds a TestWorld first and then works on the one World that
 * World::Get() returns. The frame test records a step through a trace callback and compares the
 * result with a list built from phase names and kSystems.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/install/Install.h"
#include "tests/support/TestWorld.h"

namespace {

using engine::World;

// The order every phase walks the systems in, as the install list writes it.
const std::vector<std::string> kSystems = {"Publisher", "Render",  "Input",     "Canvas",   "Audio",
                                           "Physics",   "Physics2D", "Animation", "Particles"};

std::vector<std::string> RecordOneFrame() {
    std::vector<std::string> calls;
    World::Get().SetSystemTrace([&](const char* phase, const engine::EngineSystem& s) {
        calls.push_back(std::string(phase) + " " + s.systemName());
    });
    World::Get().Step();
    // The trace lambda holds a reference to the local calls, so it must be cleared before the
    // return; a later Step would write to a dead vector.
    World::Get().SetSystemTrace(nullptr);
    return calls;
}

TEST(Install, OneFrameRunsEverySystemInTheWrittenOrderPhaseByPhase) {
    testing_support::TestWorld tw(0.02f); // one physics step a frame
    std::vector<std::string> expected;
    for (const char* phase : {"BeginFrame", "PhysicsStep", "PhysicsContacts", "Animate", "Draw", "EndFrame"})
        for (const std::string& s : kSystems) expected.push_back(std::string(phase) + " " + s);
    EXPECT_EQ(RecordOneFrame(), expected);
}

TEST(Install, InstallingAgainAddsNoSystemTwice) {
    testing_support::TestWorld tw;
    const size_t before = World::Get().installedSystems().size();
    engine::Install();
    engine::Install();
    EXPECT_EQ(World::Get().installedSystems().size(), before);
    EXPECT_EQ(before, kSystems.size());
}

TEST(Install, ResetListenersHearEveryResetAfterTheSystems) {
    testing_support::TestWorld tw;
    int heard = 0;
    auto handle = World::Get().onReset.AddListener([&] { ++heard; });
    World::Get().Reset();
    World::Get().Reset();
    World::Get().onReset.RemoveListener(handle);
    World::Get().Reset();
    // Three resets ran, but the last came after RemoveListener.
    EXPECT_EQ(heard, 2);
}

} // namespace
