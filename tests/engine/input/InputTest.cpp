/*
 * Feeds mouse, key, wheel, finger and script input into Input and checks what a behaviour would
 * read on each frame. Queued input becomes visible at the next TestWorld::Step, so the tests
 * queue, step and then read. The mouse also drives simulated touches, which real fingers replace.
 * Scripts go through ParseInputScript, which expands lines into events and skips bad ones with a
 * warning, and are then played by frame number or by seconds.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <fstream>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {

// Each test gets its own world, which also provides the captured log, a data folder and a settable
// wall clock.
struct InputTest : ::testing::Test {
    testing_support::TestWorld tw;
};

TEST_F(InputTest, ButtonEdgesLastExactlyOneFrame) {
    // Only queued here; the state changes in the step that follows.
    Input::QueueMouseButton(0, true, {10, 20});
    tw.Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::mousePosition(), Vector3(10, 20, 0));
    // With nothing new queued, the down edge must drop by itself while the button stays held.
    tw.Step();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    Input::QueueMouseButton(0, false, {15, 25});
    tw.Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    tw.Step();
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

TEST_F(InputTest, PressAndReleaseInOneFrameShowBothEdgesAndATouchThatEndsNextFrame) {
    Input::QueueMouseButton(0, true, {5, 5});
    // Both edges fall into one frame, so the button never reads as held. A touch has only one
    // phase per frame, so its end is put off to the next frame and Began is not lost.
    Input::QueueMouseButton(0, false, {5, 5});
    tw.Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    tw.Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // The touch is listed once as Ended and disappears a frame later.
    tw.Step();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, MouseDrivesTouchZeroThroughAllPhases) {
    // One row per frame: the input to queue, then the touch expected after the step. The delta is
    // measured from the previous row's position.
    struct FrameStep {
        const char* what;
        bool move, press, release;
        Vector2 at;
        int count;
        TouchPhase phase;
        Vector2 delta;
    };
    const FrameStep steps[] = {
        {"press", false, true, false, {100, 100}, 1, TouchPhase::Began, {0, 0}},
        {"hold", false, false, false, {100, 100}, 1, TouchPhase::Stationary, {0, 0}},
        {"move", true, false, false, {130, 90}, 1, TouchPhase::Moved, {30, -10}},
        {"release", false, false, true, {140, 90}, 1, TouchPhase::Ended, {10, 0}},
    };
    // The rows share one press and depend on each other, so their order matters.
    for (const auto& s : steps) {
        if (s.move) Input::QueueMouseMove(s.at);
        if (s.press) Input::QueueMouseButton(0, true, s.at);
        // The release carries a position of its own: going from (130, 90) to (140, 90) gives the
        // ending touch a delta of (10, 0).
        if (s.release) Input::QueueMouseButton(0, false, s.at);
        tw.Step();
        ASSERT_EQ(Input::touchCount(), s.count) << s.what;
        Touch t = Input::GetTouch(0);
        EXPECT_EQ(t.fingerId, 0) << s.what;
        EXPECT_EQ(t.phase, s.phase) << s.what;
        EXPECT_EQ(t.position, s.at) << s.what;
        EXPECT_EQ(t.deltaPosition, s.delta) << s.what;
    }
    tw.Step();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::GetTouch(3).fingerId, 0); // out of range: a default touch, no crash
}

TEST_F(InputTest, CtrlDragMirrorsASecondFingerAboutWhereCtrlTookHold) {
    Input::QueueMouseButton(0, true, {200, 200});
    // Ctrl goes down with the cursor at (200, 200), which becomes the fixed centre of the
    // mirroring.
    Input::QueueKey(KeyCode::LeftControl, true);
    tw.Step();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    // The second finger is the first one reflected about that centre: (2 × 200 - 250, 2 × 200 -
    // 180) = (150, 220). It began on the centre itself, hence the delta of (-50, 20).
    Input::QueueMouseMove({250, 180});
    tw.Step();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(250, 180));
    EXPECT_EQ(Input::GetTouch(1).position, Vector2(150, 220));
    EXPECT_EQ(Input::GetTouch(1).deltaPosition, Vector2(-50, 20));
    // The mouse button is still down, so only the mirrored finger ends and touch zero carries on.
    Input::QueueKey(KeyCode::LeftControl, false);
    tw.Step();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Ended);
    tw.Step();
    EXPECT_EQ(Input::touchCount(), 1);
}

TEST_F(InputTest, WheelPinchesTwoFingersAroundTheCursorThenLetsGo) {
    Input::QueueMouseMove({500, 500});
    // No button is pressed: the wheel alone puts down two fingers, placed evenly on both sides of
    // the cursor.
    Input::QueueScroll({0, 1});
    tw.Step();
    ASSERT_EQ(Input::touchCount(), 2);
    float d0 = glm::distance(Input::GetTouch(0).position, Input::GetTouch(1).position);
    EXPECT_EQ((Input::GetTouch(0).position + Input::GetTouch(1).position) * 0.5f, Vector2(500, 500));
    // More scrolling in the same direction moves the same two fingers apart, so they report Moved
    // and not a new Began.
    Input::QueueScroll({0, 2});
    tw.Step();
    float d1 = glm::distance(Input::GetTouch(0).position, Input::GetTouch(1).position);
    EXPECT_GT(d1, d0);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // The wheel has no release event, so the pinch must end on its own once the scrolling stops,
    // here within 30 frames.
    ASSERT_TRUE(tw.StepUntil([] { return Input::touchCount() == 0; }, 30));
}

TEST_F(InputTest, KeysHaveDownHeldUpEdges) {
    Input::QueueKey(KeyCode::H, true);
    tw.Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::H));
    EXPECT_TRUE(Input::GetKey(KeyCode::H));
    // An untouched key must not pick up the edge of another one.
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
    tw.Step();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::H));
    EXPECT_TRUE(Input::GetKey(KeyCode::H));
    Input::QueueKey(KeyCode::H, false);
    tw.Step();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::H));
    EXPECT_FALSE(Input::GetKey(KeyCode::H));
}

TEST_F(InputTest, FocusLossReleasesHeldButtonsAndCancelsTheTouch) {
    Input::QueueMouseButton(0, true, {1, 1});
    tw.Step();
    // Letting go this way gives the button an ordinary up edge, but the touch ends as Canceled, so
    // a behaviour can tell it from a finger that was lifted.
    Input::QueueReleaseAll();
    tw.Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
}

TEST_F(InputTest, SdlEventsBecomeInput) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    Input::FeedSdlEvent(e);
    // The same event is reused, so it is still a key press; only the key and the repeat flag
    // change before it is fed again.
    e.key.keysym.sym = SDLK_h;
    e.key.repeat = 1; // auto-repeat is not a new press
    Input::FeedSdlEvent(e);
    SDL_Event b{};
    b.type = SDL_MOUSEBUTTONDOWN;
    // SDL numbers the buttons from 1 while Input numbers them from 0, so the left button is read
    // as 0 below.
    b.button.button = SDL_BUTTON_LEFT;
    b.button.x = 3;
    b.button.y = 4;
    Input::FeedSdlEvent(b);
    tw.Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKey(KeyCode::H));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
}

TEST_F(InputTest, ResetForgetsHeldState) {
    Input::QueueMouseButton(0, true, {1, 1});
    tw.Step();
    // No step follows: the reset itself must clear the held button and the touch.
    World::Get().Reset();
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::touchCount(), 0);
}

// ---------------------------------------------------------------- scripts

TEST(InputScriptParse, ExpandsTapsAndDragsAndSkipsBadLines) {
    testing_support::LogCapture log;
    auto s = ParseInputScript("# a comment\n"
                              "frame 2 tap 10 20\n"
                              "frame 5 drag 0 0 30 0 3\n"
                              "at 0.5 key Space\n"
                              "frame x press 1 1\n"
                              "frame 3 jump 1 1\n"
                              "frame 3 key NoSuchKey\n"
                              "frame 3 press 1\n"
                              "\n",
                              "t.txt");
    // The tap gives a press and a release, the drag a press, three moves and a release, and the
    // key line one event. Indices 0 and 1 are therefore the tap, 2 to 6 the drag and 7 the key.
    ASSERT_EQ(s.events.size(), 2u + 5u + 1u);
    EXPECT_EQ(s.skippedLines, 4);
    EXPECT_EQ(s.events[1].action, ScriptAction::Release);
    // A tap is released one frame after its press, so the one on frame 2 ends on frame 3.
    EXPECT_EQ(s.events[1].frame, 3);
    // The first move of the drag: 30 units over 3 frames are 10 per frame.
    EXPECT_EQ(s.events[3].position, Vector2(10, 0));
    EXPECT_EQ(s.events[6].action, ScriptAction::Release);
    // The drag presses on frame 5, moves on 6, 7 and 8 and lets go on 9.
    EXPECT_EQ(s.events[6].frame, 9);
    EXPECT_TRUE(s.events[7].bySeconds);
    EXPECT_EQ(s.events[7].key, KeyCode::Space);
    EXPECT_TRUE(log.Contains("t.txt:5"));
    EXPECT_TRUE(log.Contains("t.txt:6"));
}

TEST_F(InputTest, ScriptPlaysOnItsFramesAndSecondsAndReportsItsEnd) {
    Input::LoadScriptText("frame 1 press 270 480\n"
                          "frame 2 move 280 480\n"
                          "at 0.1 release 280 480\n" // 6 frames at 1/60 s
                          "frame 8 key H\n");
    EXPECT_TRUE(Input::scriptLoaded());
    EXPECT_FALSE(Input::scriptFinished());
    // The first step after loading plays frame 0, so frame n is seen after step n + 1.
    tw.Step(); // frame 0
    EXPECT_FALSE(Input::GetMouseButton(0));
    tw.Step(); // frame 1
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), Vector3(270, 480, 0));
    int releasedAt = -1;
    // Looks at every frame from 2 to 7 and not just at 6, so a release that came early or late
    // would show up as another number.
    for (int f = 2; f < 8; ++f) {
        tw.Step();
        if (Input::GetMouseButtonUp(0)) releasedAt = f;
    }
    EXPECT_EQ(releasedAt, 6);
    // The key line on frame 8 is still waiting, so the script is not over although the mouse is up
    // again.
    EXPECT_FALSE(Input::scriptFinished());
    tw.Step(); // frame 8
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::H));
    EXPECT_TRUE(Input::scriptFinished());
    tw.Step();
    EXPECT_FALSE(Input::GetKey(KeyCode::H)); // a scripted key press lasts one frame
}

TEST_F(InputTest, UnreadableScriptFilesAreAnError) {
    const std::string big = tw.dataPath() + "/big.txt";
    // One byte over the limit. The temporary stream is destroyed at the end of the statement, so
    // the file is written and closed before it is loaded.
    std::ofstream(big) << std::string(kMaxScriptBytes + 1, '#');
    const std::pair<std::string, const char*> cases[] = {
        {"/nonexistent/input.txt", "does not exist"},
        {"", "does not exist"},
        {tw.dataPath(), "is a folder"},
        {"/dev/null", "is not a plain file"},
        {big, "is larger than 8 MiB"},
    };
    for (const auto& [path, why] : cases) {
        // Cleared for each row, so a message from an earlier path cannot satisfy the check.
        tw.log.Clear();
        EXPECT_FALSE(Input::LoadScript(path)) << path;
        EXPECT_TRUE(tw.log.Contains("Input script " + path + " " + why)) << tw.log.Dump();
        // A failed load leaves no script behind.
        EXPECT_FALSE(Input::scriptLoaded());
    }
    std::string path = tw.dataPath() + "/in.txt";
    std::ofstream(path) << "frame 0 press 1 2\n";
    // A readable file must still load after all those failures.
    EXPECT_TRUE(Input::LoadScript(path));
    tw.Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // The script counts as finished once its last event has played, even though the button it
    // pressed is still down.
    EXPECT_TRUE(Input::scriptFinished());
}

} // namespace

namespace {

TEST_F(InputTest, RealFingersTakeTheLowestFreeIdsAndReplaceTheMouseFinger) {
    // The device's own ids can be any number; the touches are given the small ids 0 and 1 in order
    // of arrival.
    Input::QueueFinger(501, Input::FingerAction::Down, {100, 100});
    Input::QueueFinger(502, Input::FingerAction::Down, {300, 300});
    // While real fingers are down, the mouse press must not add a third touch at the same spot,
    // yet the button itself still reads as pressed.
    Input::QueueMouseButton(0, true, {100, 100}); // the phone's synthesised mouse press
    tw.Step();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // The lifted finger keeps its id for the frame in which it reports Ended; the id is free for
    // another finger after that.
    Input::QueueFinger(501, Input::FingerAction::Up, {110, 100});
    Input::QueueFinger(502, Input::FingerAction::Move, {320, 300});
    tw.Step();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(1).deltaPosition, Vector2(20, 0));
    // A new finger takes the freed id 0 while the other keeps id 1.
    Input::QueueFinger(503, Input::FingerAction::Down, {50, 50});
    // The second finger had no new event, so it must read as Stationary and keep its id although
    // id 0 now belongs to someone else.
    tw.Step();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Stationary);
}

} // namespace

namespace {
// A good line, then `line`: only the good one is kept, and one warning names
// the second line with `warning`, with no raw control character in it.
void ExpectSkipped(const std::string& line, const std::string& warning) {
    testing_support::LogCapture log;
    auto s = ParseInputScript("frame 0 move 1 1\n" + line + "\n", "bad.txt");
    EXPECT_EQ(s.events.size(), 1u);
    EXPECT_EQ(s.skippedLines, 1);
    ASSERT_EQ(log.lines().size(), 1u);
    // The expected text need only match the start of the message, so a table row may give a
    // shortened warning.
    EXPECT_NE(log.lines()[0].text.find("bad.txt:2: " + warning), std::string::npos) << log.Dump();
    // The escape character may appear in the log only in its escaped form, since a raw one could
    // drive the terminal that shows it.
    EXPECT_EQ(log.lines()[0].text.find('\x1b'), std::string::npos);
}
} // namespace

// Every bad line is skipped with a warning naming the file and line; what the
// line holds reaches the log escaped.
TEST(InputScriptParse, LinesBeyondTheBoundsAreSkipped) {
    struct Case {
        const char* line;
        const char* warning;
    };
    // Some rows guard arithmetic that follows parsing. The first frame number is the largest
    // 64-bit integer, so the tap's release one frame later would overflow. The drag from -3e38 to
    // 3e38 has ends that fit a float, but their difference does not.
    const Case cases[] = {
        {"frame 9223372036854775807 tap 1 1", "bad frame number (0 to 10000000)"},
        {"frame 99999999999999999999999 tap 1 1", "bad frame number"},
        {"frame 10000001 press 1 1", "bad frame number"},
        {"frame -1 press 1 1", "bad frame number"},
        {"at 1e300 press 1 1", "bad time (0 to 100000 seconds)"},
        {"at nan press 1 1", "bad time"},
        {"at -0.5 press 1 1", "bad time"},
        {"frame 1 drag 0 0 1 1 10001", "expected x0 y0 x1 y1 frames (1 to 10000)"},
        {"frame 1 drag 0 0 1 1 0", "expected x0 y0 x1 y1 frames"},
        {"frame 1 drag 0 0 1 1 99999999999999", "expected x0 y0 x1 y1 frames"},
        {"frame 1 drag -3e38 0 3e38 0 5", "expected x0 y0 x1 y1 frames"},
        {"frame 1 press 1e7 5", "expected x y"},
        {"frame 1 scroll inf 0", "expected dx dy"},
        {"frame 1 key H\x1b[2J", "unknown key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ExpectSkipped(c.line, c.warning);
    }
    // The largest bounds are accepted, and their arithmetic stays in range.
    auto s = ParseInputScript("frame 10000000 drag 0 0 1 1 10000\nat 100000 press 1 1\n", "ok.txt");
    // The drag makes a press, 10000 moves and a release, 10002 events in all, and the press on the
    // second line makes it 10003.
    ASSERT_EQ(s.events.size(), 10003u);
    // The drag's release follows its last move: 10000000 + 10000 + 1 = 10010001, beyond the
    // largest frame a line may name itself.
    EXPECT_EQ(s.events[10001].frame, 10010001);
    EXPECT_EQ(s.skippedLines, 0);
}

// Drags expand into one event per frame; a script whose events would pass the
// cap stops there with one warning instead of taking gigabytes.
TEST(InputScriptParse, ScriptMemoryIsCapped) {
    testing_support::LogCapture log;
    std::string text;
    // Each line expands into 10002 events. 19 of them give 190038; the twentieth would reach
    // 200040 and pass the limit of 200000, so it is refused as a whole.
    for (int i = 0; i < 40; ++i)
        text += "frame 1 drag 0 0 100 100 10000\n";
    text += "frame 1 tap 1 1\n";
    auto s = ParseInputScript(text, "huge.txt");
    EXPECT_LE(s.events.size(), kMaxScriptEvents);
    EXPECT_EQ(s.events.size(), 19u * 10002u);
    // Parsing ends at the line that does not fit, so neither the later drags nor the short tap at
    // the end are counted as skipped.
    EXPECT_EQ(s.skippedLines, 1);
    EXPECT_EQ(log.CountContaining("huge.txt:20: the script is over its limit of 200000 events"), 1)
        << log.Dump();

    // A text beyond the file limit is read only up to it.
    std::string many;
    // A line has 17 bytes and gives one event, so 8 MiB hold about 493000 of them, far more than
    // the event limit.
    while (many.size() <= kMaxScriptBytes)
        many += "frame 1 move 1 1\n";
    log.Clear();
    s = ParseInputScript(many, "long.txt");
    // With lines of a single event the list ends one short of the constant, and the event limit is
    // again reported just once.
    EXPECT_EQ(s.events.size(), kMaxScriptEvents - 1);
    EXPECT_EQ(log.CountContaining("over its limit"), 1);
}

namespace {

// The wall-clock and screenshot lines: what each good one asks for, and the
// warning each bad one is skipped with.
TEST(InputScriptParse, ClockAndScreenshotLines) {
    // Clock amounts are held in ticks, so 0.25 s is expected as a quarter of this number.
    const std::int64_t second = TimeSpan::kTicksPerSecond;
    // ticks is 0 for a screenshot line and text is empty for a clock line, so each row also checks
    // that the unused field stays blank.
    struct Good {
        const char* line;
        ScriptAction action;
        std::int64_t ticks;
        const char* text;
    };
    // The rows cover both ends of the range, a number without a leading zero, extra spaces, a
    // Windows line ending and a trailing comment. A file name may contain spaces; only those
    // around it are dropped.
    const Good good[] = {
        {"frame 3 clock +3600", ScriptAction::ClockAdvance, 3600 * second, ""},
        {"at 0.5 clock +0.25", ScriptAction::ClockAdvance, second / 4, ""},
        {"frame 0 clock +0", ScriptAction::ClockAdvance, 0, ""},
        {"frame 0 clock +100000", ScriptAction::ClockAdvance, 100000 * second, ""},
        {"frame 0 clock +.5\r", ScriptAction::ClockAdvance, second / 2, ""},
        {"frame 9 clock 2030-01-02 03:04:05", ScriptAction::ClockSet,
         DateTime::FromDate(2030, 1, 2, 3, 4, 5).ticks, ""},
        {"frame 9 clock   2024-02-29   23:59:59  # leap day", ScriptAction::ClockSet,
         DateTime::FromDate(2024, 2, 29, 23, 59, 59).ticks, ""},
        {"frame 4 screenshot shot.png", ScriptAction::Screenshot, 0, "shot.png"},
        {"at 2 screenshot  out/my shot.png  \r", ScriptAction::Screenshot, 0, "out/my shot.png"},
        {"frame 4 screenshot /tmp/a.png # the end", ScriptAction::Screenshot, 0, "/tmp/a.png"},
    };
    for (const auto& c : good) {
        SCOPED_TRACE(c.line);
        testing_support::LogCapture log;
        auto s = ParseInputScript(std::string(c.line) + "\n", "good.txt");
        ASSERT_EQ(s.events.size(), 1u) << log.Dump();
        EXPECT_EQ(s.events[0].action, c.action);
        EXPECT_EQ(s.events[0].clockTicks, c.ticks);
        EXPECT_EQ(s.events[0].text, c.text);
        // A good line must not log anything either, not even a harmless warning.
        EXPECT_TRUE(log.lines().empty()) << log.Dump();
    }
    struct Bad {
        const char* line;
        const char* warning;
    };
    // An amount after a plus sign has a warning of its own that names the range; anything else
    // gets the one listing both forms. The short text "expected clock +SECONDS" begins both, so
    // those rows accept either. 29 February is refused for 2026, which is no leap year, while 2024
    // passes above.
    const Bad bad[] = {
        {"frame 1 clock", "expected clock +SECONDS or clock YYYY-MM-DD hh:mm:ss"},
        {"frame 1 clock 3600", "expected clock +SECONDS or clock"},
        {"frame 1 clock +", "expected clock +SECONDS (0 to 100000)"},
        {"frame 1 clock +-5", "expected clock +SECONDS"},
        {"frame 1 clock +100001", "expected clock +SECONDS"},
        {"frame 1 clock +1e300", "expected clock +SECONDS"},
        {"frame 1 clock +nan", "expected clock +SECONDS"},
        {"frame 1 clock +inf", "expected clock +SECONDS"},
        {"frame 1 clock +5s", "expected clock +SECONDS"},
        {"frame 1 clock +5 6", "expected clock +SECONDS"},
        {"frame 1 clock -5", "expected clock +SECONDS or clock"},
        {"frame 1 clock 2026-02-29 00:00:00", "expected clock +SECONDS or clock"},
        {"frame 1 clock 2026-12-18", "expected clock +SECONDS or clock"},
        {"frame 1 clock 2026-12-18 25:00:00", "expected clock +SECONDS or clock"},
        {"frame 1 clock 2026-12-18 12:00:00 extra", "expected clock +SECONDS or clock"},
        {"frame 1 screenshot", "expected a file name"},
        {"frame 1 screenshot   # no name", "expected a file name"},
        {"frame 1 screenshot a\x1b[2J.png", "control character in the file name"},
        {"frame 1 screenshot a\tb.png", "control character in the file name"},
        {"frame 99999999 screenshot a.png", "bad frame number"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.line);
        ExpectSkipped(c.line, c.warning);
    }
}

// Clock lines move the wall clock on their own frame; screenshot requests are
// handed out once, on the frame they are due.
TEST_F(InputTest, ScriptClockAndScreenshotLinesPlayOnTheirFrames) {
    const DateTime start = DateTime::FromDate(2026, 3, 1, 8);
    // The wall clock is fixed here and is expected to stand still while the world steps, so any
    // change below comes from the script.
    tw.SetWallClock(start);
    Input::LoadScriptText("frame 1 clock +90\n"
                          "frame 2 screenshot one.png\n"
                          "frame 2 screenshot two.png\n"
                          "frame 3 clock 2030-01-01 00:00:00\n");
    tw.Step(); // frame 0
    EXPECT_EQ(DateTime::Now(), start);
    EXPECT_TRUE(Input::TakeScriptScreenshots().empty());
    tw.Step();
    EXPECT_EQ(DateTime::Now(), start + TimeSpan::FromSeconds(90));
    tw.Step();
    // Both requests fall due on frame 2 and come out in script order. Taking them empties the
    // list, so the second call finds nothing.
    EXPECT_EQ(Input::TakeScriptScreenshots(), (std::vector<std::string>{"one.png", "two.png"}));
    EXPECT_TRUE(Input::TakeScriptScreenshots().empty());
    tw.Step();
    // A full date replaces the time outright, so the earlier 90 seconds no longer show.
    EXPECT_EQ(DateTime::Now(), DateTime::FromDate(2030, 1, 1));
    EXPECT_TRUE(Input::scriptFinished());
}

// What the system does to the app, from a script: each behaviour hears it on
// its frame, and losing the focus lets go of the finger as the window does.
TEST_F(InputTest, ScriptPauseAndFocusLinesReachEveryBehaviour) {
    struct Listener : engine::Behaviour {
        // Points to a list owned by the test and has to be set before the first step, because the
        // callbacks write through it unchecked.
        std::vector<std::string>* heard = nullptr;
        void OnApplicationPause(bool paused) override { heard->push_back(paused ? "paused" : "resumed"); }
        void OnApplicationFocus(bool focus) override { heard->push_back(focus ? "focused" : "unfocused"); }
    };
    std::vector<std::string> heard;
    engine::GameObject::Create("listener")->AddComponent<Listener>()->heard = &heard;
    // These words take no arguments, so anything after them makes the line bad. The text is only
    // parsed here, not loaded for playing.
    const InputScript bad = ParseInputScript("frame 1 pause now\nframe 1 unfocus 2\n", "bad");
    EXPECT_EQ(bad.skippedLines, 2);
    Input::LoadScriptText("frame 0 press 5 5\n"
                          "frame 1 pause\n"
                          "frame 2 resume\n"
                          "frame 3 unfocus\n"
                          "frame 4 focus\n");
    // Plays frame 0 with the press and frame 1 with the pause. A pause alone does not let go of
    // the button, unlike the loss of focus on frame 3.
    tw.Step(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"paused"}));
    EXPECT_TRUE(Input::GetMouseButton(0));
    tw.Step(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"paused", "resumed", "unfocused"}));
    EXPECT_FALSE(Input::GetMouseButton(0));
    // Frame 4 gives the focus back and is the last line, so the script ends with it.
    tw.Step();
    EXPECT_EQ(heard.back(), "focused");
    EXPECT_TRUE(Input::scriptFinished());
}

} // namespace
