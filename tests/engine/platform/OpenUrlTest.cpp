/*
 * Checks that OpenURL passes only http and https addresses to the launcher, as a single argument,
 * and logs the outcome. The fixture swaps in a spawner that records argument lists, so nothing is
 * started. The last test runs without it, on a PATH where the launcher cannot be found.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/platform/OpenUrl.h"
#include "tests/support/TestWorld.h"

namespace {

struct OpenUrlTest : ::testing::Test {
    testing_support::LogCapture log;
    std::vector<std::vector<std::string>> launched;
    OpenUrlTest() {
        engine::SetUrlSpawner([this](const std::vector<std::string>& argv) {
            launched.push_back(argv);
            return true;
        });
    }
    // The spawner is global and its lambda holds this, so it must be removed before the fixture
    // goes.
    ~OpenUrlTest() override { engine::SetUrlSpawner(nullptr); }
};

TEST_F(OpenUrlTest, AddressWithShellCharactersIsPassedAsOneArgument) {
    const std::string url = "https://example.com/terms?a=1;b=$(id)&c=`uname`|d'e\"f>g";
    EXPECT_TRUE(engine::OpenURL(url));
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", url}));
    EXPECT_TRUE(log.Contains("OpenURL: " + url));
}

TEST_F(OpenUrlTest, OnlyHttpAndHttpsAddressesAreOpened) {
    struct Case {
        std::string url;
        bool opens;
    };
    // The scheme matches in either case. Spaces, line breaks and a NUL are refused wherever they
    // stand. The last entry gives its length, 20 characters plus the NUL and the x, because a
    // plain literal would end at the NUL and leave an address that opens.
    const Case cases[] = {
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM/Privacy", true},
        {"", false}, // what a link button without an address asks for
        {"ftp://example.com/file", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"--help", false},
        {"http://", false},
        {"https:example.com", false},
        {" https://example.com", false},
        {"https://example.com/a b", false},
        {"https://example.com/\nrm -rf ~", false},
        {std::string("https://example.com/\0x", 22), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        launched.clear();
        log.Clear();
        EXPECT_EQ(engine::OpenURL(c.url), c.opens);
        EXPECT_EQ(launched.size(), c.opens ? 1u : 0u);
        EXPECT_EQ(log.Contains("OpenURL refused: not an http or https address"), !c.opens) << log.Dump();
        EXPECT_EQ(engine::IsOpenableUrl(c.url), c.opens);
    }
    // The refusal line cannot be used to forge further log lines.
    log.Clear();
    engine::OpenURL("ftp://x\nERROR fake");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text.find('\n'), std::string::npos);
}

TEST(OpenUrlDefault, WithoutALauncherItLogsInsteadOfFailingHard) {
    testing_support::LogCapture log;
    const char* saved = std::getenv("PATH");
    // Copied because setenv may invalidate the pointer that getenv returned.
    std::string path = saved ? saved : "";
    setenv("PATH", "/nonexistent-brew-test-dir", 1);
    bool opened = engine::OpenURL("https://example.com/");
    // PATH belongs to the whole process, so it is restored before the checks.
    setenv("PATH", path.c_str(), 1);
    EXPECT_FALSE(opened);
    EXPECT_TRUE(log.Contains("OpenURL: cannot start xdg-open")) << log.Dump();
    EXPECT_TRUE(log.Contains("would open https://example.com/")) << log.Dump();
}

} // namespace
