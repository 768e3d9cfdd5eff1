/*
 * Checks how log text is escaped and how repeated lines are folded. Each message goes through both
 * Warning and Escape, which must agree. The folding test needs a TestWorld, since ending a frame
 * is what writes the counts.
 */
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include "tests/support/TestWorld.h"

using namespace std::string_literals;

TEST(Log, TextFromOutsideCannotForgeLinesOrReachTheTerminalRaw) {
    struct Case {
        // A std::string rather than a char pointer, so the case with a zero byte keeps the text
        // after it.
        std::string message;
        std::string written;
    };
    // Bytes that are not valid UTF-8 are written one by one, as with the encoded surrogate, while
    // the valid but unprintable U+009B is written as a code point. A typed backslash is left
    // alone, so the escaping cannot be undone without doubt.
    const Case cases[] = {
        {"key a\n[info] all saved", "key a\\n[info] all saved"},
        {"key \x1b]0;owned\x07\x1b[2J", "key \\x1b]0;owned\\x07\\x1b[2J"},
        {"cr\rtab\tdel\x7f nul\0end"s, "cr\\rtab\\tdel\\x7f nul\\x00end"},
        {"not utf-8 \xff\xfe, cut \xe2\x9c, overlong \xc0\xaf",
         "not utf-8 \\xff\\xfe, cut \\xe2\\x9c, overlong \\xc0\\xaf"},
        {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
        {"c1 csi \xc2\x9bm", "c1 csi \\u009bm"},
        {"letters kept: \xc3\xa9 \xe2\x9c\xa8 \xf0\x9f\x90\x89 \xc2\xa0",
         "letters kept: \xc3\xa9 \xe2\x9c\xa8 \xf0\x9f\x90\x89 \xc2\xa0"},
        {"a backslash \\n stays", "a backslash \\n stays"},
    };
    testing_support::LogCapture log;
    for (const auto& c : cases) {
        log.Clear();
        engine::Log::Warning(c.message);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].text, c.written);
        EXPECT_EQ(engine::Log::Escape(c.message), c.written);
    }
}

// A damaged record with thousands of bad entries says so once, with a count,
// by the end of the frame; other kinds and later frames speak for themselves.
TEST(Log, RepeatedLinesOfOneKindAreWrittenOnceWithACountAtTheFrameEnd) {
    testing_support::TestWorld tw;
    tw.log.Clear();
    for (int i = 0; i < 10000; ++i)
        engine::Log::Repeated(engine::LogLevel::Error, "shrub kind", "cell " + std::to_string(i) + ": unknown kind");
    engine::Log::Repeated(engine::LogLevel::Warning, "other", "another kind");
    // The first line of each kind is written at once; the other 9999 are only counted.
    EXPECT_EQ(tw.log.lines().size(), 2u) << tw.log.Dump();
    tw.Step();
    // One line more, not two: a kind seen once gets no count.
    ASSERT_EQ(tw.log.lines().size(), 3u) << tw.log.Dump();
    EXPECT_EQ(tw.log.lines()[0].text, "cell 0: unknown kind");
    EXPECT_EQ(tw.log.lines()[2].text, "shrub kind: 9999 more like the line above");
    EXPECT_EQ(tw.log.lines()[2].level, engine::LogLevel::Error);
    engine::Log::Repeated(engine::LogLevel::Error, "shrub kind", "cell 3: unknown kind");
    EXPECT_TRUE(tw.log.Contains("cell 3: unknown kind")) << "a new frame, a new first line";
}
