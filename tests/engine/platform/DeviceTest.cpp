/*
 * Checks the device values the game reads, such as model, system, shader level and safe area, and
 * how setters or command-line options replace them. ApplyPlatformOptions takes out the options it
 * knows, passes their values on to SystemInfo, Network and Publisher, and returns the other
 * arguments. Much of this is static state shared by the tests, so the fixture restores the device
 * and the network afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/Network.h"
#include "engine/platform/PlatformOptions.h"
#include "engine/platform/Publisher.h"
#include "engine/render/Screen.h"
#include "engine/platform/SystemInfo.h"
#include "tests/support/TestWorld.h"

namespace {

using engine::SystemInfo;
using Args = std::vector<std::string>;

struct DeviceTest : ::testing::Test {
    testing_support::TestWorld tw;
    // Runs even when an assertion ends a test early; otherwise the next test could start offline
    // or with a replaced device.
    ~DeviceTest() override {
        SystemInfo::ResetToMachine();
        engine::Network::SetInternetReachable(true);
    }
};

TEST_F(DeviceTest, MachineValuesAreReadAndCanBeReplaced) {
    EXPECT_FALSE(SystemInfo::operatingSystem().empty());
    EXPECT_EQ(SystemInfo::graphicsShaderLevel(), 35);
    // The real value differs between hosts, so it is remembered here to compare with after the
    // reset.
    std::string machine = SystemInfo::operatingSystem();

    SystemInfo::SetDeviceModel("iPhone10,3");
    SystemInfo::SetOperatingSystem("Android OS 10 / API-29");
    SystemInfo::SetGraphicsShaderLevel(45);
    EXPECT_EQ(SystemInfo::deviceModel(), "iPhone10,3");
    EXPECT_EQ(SystemInfo::operatingSystem(), "Android OS 10 / API-29");
    EXPECT_EQ(SystemInfo::graphicsShaderLevel(), 45);

    SystemInfo::ResetToMachine();
    EXPECT_EQ(SystemInfo::operatingSystem(), machine);
}

TEST_F(DeviceTest, CommandLineOptionsSetTheDeviceAndLeaveTheRest) {
    // Both spellings occur, "--os=value" and "--shader-level 44". The unknown --frames comes back
    // with its "10", in the original order.
    Args rest = engine::ApplyPlatformOptions(Args{"--headless", "--device-model", "iPad7,11", "--frames",
                                                  "10", "--os=Android OS 8.1 / API-27", "--shader-level",
                                                  "44", "--offline", "--ad-seconds", "0.5", "extra"});
    EXPECT_EQ(rest, (Args{"--headless", "--frames", "10", "extra"}));
    EXPECT_EQ(SystemInfo::deviceModel(), "iPad7,11");
    EXPECT_EQ(SystemInfo::operatingSystem(), "Android OS 8.1 / API-27");
    EXPECT_EQ(SystemInfo::graphicsShaderLevel(), 44);
    EXPECT_FALSE(engine::Network::internetReachable());
    // One --ad-seconds sets the length of both kinds of advert.
    EXPECT_DOUBLE_EQ(engine::Publisher::Get().settings().interstitialSeconds, 0.5);
    EXPECT_DOUBLE_EQ(engine::Publisher::Get().settings().rewardedSeconds, 0.5);

    // An empty model is a real case: devices that do not report one.
    engine::ApplyPlatformOptions(Args{"--device-model="});
    EXPECT_EQ(SystemInfo::deviceModel(), "");
}

TEST_F(DeviceTest, MalformedOptionValuesAreSkippedWithAWarning) {
    // A value that none of the cases contains, so a bad option that still got through would show.
    SystemInfo::SetGraphicsShaderLevel(30);
    struct Case {
        Args args;
        const char* warning;
    };
    // "4x" must not be read as 4, and -1 is a number but a negative one. --os stands last, with
    // nothing after it to take.
    const Case cases[] = {
        {{"--shader-level", "abc"}, "--shader-level needs a whole number"},
        {{"--shader-level=4x"}, "--shader-level needs a whole number"},
        {{"--ad-seconds", "-1"}, "--ad-seconds needs a number of seconds"},
        {{"--os"}, "Option --os needs a value"},
    };
    for (const auto& c : cases) {
        // The first two cases expect the same warning, so the log is emptied to keep one from
        // passing on the other's line.
        tw.log.Clear();
        // A bad option is still consumed together with its value; neither is left for later
        // parsing.
        EXPECT_TRUE(engine::ApplyPlatformOptions(c.args).empty());
        EXPECT_TRUE(tw.log.Contains(c.warning)) << tw.log.Dump();
    }
    EXPECT_EQ(SystemInfo::graphicsShaderLevel(), 30);
    EXPECT_DOUBLE_EQ(engine::Publisher::Get().settings().interstitialSeconds, 3.0);

    const char* argv[] = {"brewlings", "--shader-level", "50", "--headless"};
    // This overload skips argv[0], the program name.
    EXPECT_EQ(engine::ApplyPlatformOptions(4, argv), Args{"--headless"});
    EXPECT_EQ(SystemInfo::graphicsShaderLevel(), 50);
}

TEST_F(DeviceTest, SafeAreaFollowsTheScreenUntilSet) {
    engine::Screen::SetResolution(720, 1280);
    EXPECT_EQ(engine::Screen::safeArea(), engine::Rect(0, 0, 720, 1280));
    engine::Screen::SetSafeArea(engine::Rect(0, 40, 720, 1200));
    engine::Screen::SetResolution(1080, 1920);
    EXPECT_EQ(engine::Screen::width(), 1080);
    // An area set by hand is neither scaled nor reset when the resolution changes; only clearing
    // it brings back the full screen.
    EXPECT_EQ(engine::Screen::safeArea(), engine::Rect(0, 40, 720, 1200));
    engine::Screen::ClearSafeArea();
    EXPECT_EQ(engine::Screen::safeArea(), engine::Rect(0, 0, 1080, 1920));
}

} // namespace
