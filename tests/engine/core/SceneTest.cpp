/*
 * Checks scene switching and the wall clock. A scene is registered as an index, a name and a
 * function that builds its objects; a load clears out the old objects, except those marked to
 * survive, and runs that function. Plain and background loads take effect when the world steps, so
 * the tests look both before and after a step. The clock tests cover tick arithmetic, strict
 * parsing and a clock that moves only as told.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/WallClock.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

TEST(Scene, LoadReplacesObjectsButKeepsSurvivors) {
    TestWorld tw;
    SceneManager::RegisterScene(10, "First", [] { GameObject::Create("first object"); });
    SceneManager::RegisterScene(11, "Second", [] { GameObject::Create("second object"); });
    // Switches without a step, so the objects made next already belong to a running scene.
    SceneManager::LoadSceneImmediate(10);
    auto keeper = GameObject::Create("keeper");
    auto child = GameObject::Create("keeper child");
    child->transform()->SetParent(keeper->transform());
    DontDestroyOnLoad(child); // the whole root survives
    auto firstObject = GameObject::Find("first object");
    ASSERT_TRUE(firstObject);
    SceneManager::LoadScene(11);
    EXPECT_TRUE(firstObject) << "a plain load switches at the next frame";
    tw.Step();
    EXPECT_FALSE(firstObject);
    EXPECT_TRUE(keeper);
    EXPECT_TRUE(child);
    EXPECT_TRUE(GameObject::Find("second object"));
    EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex(), 11);
}

TEST(Scene, BackgroundLoadHoldsActivationUntilAllowed) {
    TestWorld tw;
    SceneManager::RegisterScene(12, "Held", [] { GameObject::Create("held object"); });
    auto op = SceneManager::LoadSceneAsync(12);
    // Must be cleared before the first step, or the load could finish and activate.
    op->allowSceneActivation = false;
    int completed = 0;
    op->completed = [&] { ++completed; };
    tw.Step(5);
    // Progress stops at 0.9 while activation is held; the rest comes with the switch itself.
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_FALSE(GameObject::Find("held object"));
    op->allowSceneActivation = true;
    tw.Step();
    EXPECT_TRUE(op->isDone());
    // The callback stays silent through the five held frames and then runs once.
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(GameObject::Find("held object"));
}

TEST(Scene, UnknownIndexIsLoggedAndIgnored) {
    TestWorld tw;
    auto survivor = GameObject::Create("still here");
    SceneManager::LoadScene(99);
    tw.Step();
    // A refused load must leave the current scene whole, not clear it first.
    EXPECT_TRUE(survivor);
    EXPECT_TRUE(tw.log.Contains("99"));
}

TEST(WallClock, TicksAreExactAndArithmeticHolds) {
    // 2026-01-01 00:00:00 in ticks since 0001-01-01.
    DateTime d = DateTime::FromDate(2026, 1, 1);
    // That is 739616 days of 864000000000 ticks each, a tick being 100 ns.
    EXPECT_EQ(d.ticks, 639028224000000000LL);
    EXPECT_EQ(DateTime::FromDate(1, 1, 1).ticks, 0);
    EXPECT_EQ(d.Year(), 2026);
    DateTime later = d + TimeSpan::FromHours(25) + TimeSpan::FromSeconds(1);
    EXPECT_EQ(later.Day(), 2);
    EXPECT_EQ(later.Hour(), 1);
    EXPECT_EQ(later.Second(), 1);
    // 25 hours are 90000 seconds, plus the one added.
    EXPECT_DOUBLE_EQ((later - d).TotalSeconds(), 90001.0);
    EXPECT_EQ(DateTime::FromDate(2024, 2, 29, 23, 59, 59).ToString(), "2024-02-29 23:59:59");

    TestWorld tw;
    tw.SetWallClock(d);
    tw.AdvanceWallClock(TimeSpan::FromMinutes(3));
    // Exact equality holds only because the set clock does not run on by itself between the two
    // calls.
    EXPECT_EQ((DateTime::Now() - d).ticks, 3 * TimeSpan::kTicksPerMinute);
}

// Typed dates read back exactly what ToString writes, and nothing that is not a real date.
TEST(WallClock, ParseTakesOnlyRealDatesInTheWrittenForm) {
    // 2000 is a leap year, being divisible by 400; 1900 in the list below is not.
    for (const char* good : {"2026-12-18 12:00:00", "2024-02-29 23:59:59", "0001-01-01 00:00:00",
                             "9999-12-31 23:59:59", "2000-02-29 00:00:00"}) {
        auto d = DateTime::Parse(good);
        ASSERT_TRUE(d) << good;
        EXPECT_EQ(d->ToString(), good);
    }
    // Besides impossible dates and times, this rejects near misses in form: stray spaces at either
    // end, a missing leading zero, and a sign standing where a digit belongs, which keeps the
    // length right.
    for (const char* bad : {"", "2026-12-18", "2026-12-18 12:00", "2026-12-18T12:00:00", "2026-13-01 00:00:00",
                            "2026-00-10 00:00:00", "2026-02-29 00:00:00", "1900-02-29 00:00:00",
                            "2026-04-31 00:00:00", "2026-12-18 24:00:00", "2026-12-18 12:60:00",
                            "2026-12-18 12:00:60", "0000-01-01 00:00:00", "2026-12-18 12:00:00 ",
                            " 2026-12-18 12:00:00", "2026-1-18 12:00:00", "+026-12-18 12:00:00"})
        EXPECT_FALSE(DateTime::Parse(bad)) << bad;
}

// A frame's 1/60 s is not a whole number of ticks; sixty of them still make a second.
TEST(WallClock, FrameStepsAddUpExactly) {
    TestWorld tw;
    const DateTime start = DateTime::FromDate(2026, 3, 1, 8);
    tw.SetWallClock(start);
    for (int i = 0; i < 600; ++i)
        WallClock::AdvanceSeconds(1.0 / 60.0);
    // 1/60 s is 166666.67 ticks. Cutting the fraction off each step would lose about 400 ticks
    // over 600 steps, so the remainder has to be carried from one call to the next.
    EXPECT_NEAR(static_cast<double>((DateTime::Now() - start).ticks), 10.0 * TimeSpan::kTicksPerSecond, 1.0);
}
