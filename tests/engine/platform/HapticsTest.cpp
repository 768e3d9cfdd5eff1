/*
 * Checks that haptic requests become events that are logged, kept in a history and forwarded to an
 * output callback, and that impossible vibrations are refused with a warning. The history and the
 * output are static, so they outlive a single test: a world reset empties the history, and the
 * callback is taken out by hand.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/Haptics.h"
#include "tests/support/TestWorld.h"

namespace {

using engine::HapticEvent;
using engine::Haptics;
using engine::HapticType;

TEST(Haptics, EveryRequestIsLoggedAndRecordedInOrder) {
    testing_support::TestWorld tw;
    std::vector<HapticEvent> forwarded;
    Haptics::SetOutput([&](const HapticEvent& e) { forwarded.push_back(e); });

    Haptics::Selection();
    Haptics::Success();
    Haptics::Failure();
    Haptics::LightImpact();
    Haptics::MediumImpact();
    Haptics::Tap(HapticType::Success, true);
    Haptics::Vibrate(75);
    Haptics::Vibrate({0, 100, 50, 100}, 1);
    Haptics::DefaultVibration();

    const auto& h = Haptics::history();
    ASSERT_EQ(h.size(), 9u);
    const HapticType taps[] = {HapticType::Selection,   HapticType::Success,      HapticType::Failure,
                               HapticType::LightImpact, HapticType::MediumImpact, HapticType::Success};
    // The first six entries are the taps. Only the last of them, index 5, was requested with
    // force.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(h[i].kind, HapticEvent::Kind::Tap);
        EXPECT_EQ(h[i].tap, taps[i]);
        EXPECT_EQ(h[i].force, i == 5);
    }
    EXPECT_EQ(h[6].kind, HapticEvent::Kind::Vibrate);
    EXPECT_EQ(h[6].milliseconds, 75);
    EXPECT_EQ(h[7].kind, HapticEvent::Kind::Pattern);
    EXPECT_EQ(h[7].pattern, (std::vector<std::int64_t>{0, 100, 50, 100}));
    EXPECT_EQ(h[7].repeat, 1);
    EXPECT_EQ(h[8].kind, HapticEvent::Kind::DefaultVibration);
    EXPECT_EQ(forwarded.size(), 9u);

    for (const char* line :
         {"Haptic: selection", "Haptic: success", "Haptic: failure", "Haptic: light impact",
          "Haptic: medium impact", "Haptic: success (forced)", "Haptic: vibrate 75 ms",
          "Haptic: vibrate pattern [0,100,50,100] repeat 1", "Haptic: default vibration"})
        EXPECT_TRUE(tw.log.Contains(line)) << line;
    // The callback refers to the local vector, so it must be gone before the vector is.
    Haptics::SetOutput(nullptr);
}

TEST(Haptics, ImpossibleVibrationsAreRefused) {
    testing_support::TestWorld tw;
    Haptics::Vibrate(-5);
    Haptics::Vibrate({100, -1}, -1);
    // Two entries have the indexes 0 and 1, so 2 is the first one out of range.
    Haptics::Vibrate({100, 200}, 2); // repeat index past the pattern
    // Of the negative repeat values, -1 is accepted, as the empty pattern below shows, but -2 is
    // not.
    Haptics::Vibrate({100, 200}, -2);
    EXPECT_TRUE(Haptics::history().empty());
    // One warning for each of the four calls, and none of them reaches the history.
    EXPECT_EQ(tw.log.Count(engine::LogLevel::Warning), 4);
    Haptics::Vibrate({}, -1); // nothing to do, but a valid request
    EXPECT_EQ(Haptics::history().size(), 1u);
}

TEST(Haptics, AWorldResetStartsANewRecord) {
    testing_support::TestWorld tw;
    Haptics::Selection();
    ASSERT_EQ(Haptics::history().size(), 1u);
    tw.world().Reset();
    EXPECT_TRUE(Haptics::history().empty());
}

} // namespace
