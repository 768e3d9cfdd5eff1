/*
 * Pins what a failed BREW_ASSERT does in each kind of build. With BREW_DEBUG_BUILD defined the
 * process dies with a message, otherwise an error is logged and execution goes on. One of the two
 * failure tests is compiled, while the passing check runs in both builds.
 */
#include <gtest/gtest.h>

#include "engine/core/Assert.h"
#include "tests/support/TestWorld.h"

namespace {

int Checked(int value) {
    BREW_ASSERT(value >= 0, "a count is never negative");
    return value;
}

#ifdef BREW_DEBUG_BUILD
TEST(AssertDeathTest, ABrokenInvariantStopsADebugBuildNamingThePlace) {
    EXPECT_DEATH(Checked(-1), "AssertTest\\.cpp:[0-9]+: a count is never negative \\(value >= 0\\)");
}
#else
TEST(Assert, ABrokenInvariantIsLoggedWithItsPlaceAndTheReleaseBuildGoesOn) {
    testing_support::LogCapture log;
    // The broken value still comes back, so code after an assert can meet it in this build.
    EXPECT_EQ(Checked(-1), -1);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Error);
    EXPECT_NE(log.lines()[0].text.find("AssertTest.cpp:"), std::string::npos) << log.Dump();
    EXPECT_NE(log.lines()[0].text.find("a count is never negative (value >= 0)"), std::string::npos);
}
#endif

TEST(Assert, AHeldInvariantSaysNothing) {
    testing_support::LogCapture log;
    EXPECT_EQ(Checked(3), 3);
    EXPECT_TRUE(log.lines().empty());
}

} // namespace
