#pragma once
// The scripted pointer and key feed for tests and headless runs. One event per
// line, timed by frame (counted from the first frame after loading) or by
// unscaled seconds from that frame:
//   frame 10 press 270 480
//   frame 12 move 300 500
//   at 1.5 release 300 500
//   frame 20 key H
//   at 2 clock +3600
//   frame 30 screenshot shot.png
//   frame 40 pause
// See README-input.md for every command.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/KeyCode.h"
#include "engine/math/MathTypes.h"

namespace engine {

// ClockSet and ClockAdvance move the wall clock (clockTicks is the new time or
// the step); Screenshot asks for a picture of the frame, written to `text`.
// Pause, Resume, Unfocus and Focus are what the system does to the app as a
// phone puts it away and brings it back, or a window loses and regains focus.
enum class ScriptAction {
    Press,
    Release,
    Move,
    Scroll,
    KeyPress,
    KeyDown,
    KeyUp,
    Text,
    ClockSet,
    ClockAdvance,
    Screenshot,
    Pause,
    Resume,
    Unfocus,
    Focus
};

struct ScriptEvent {
    bool bySeconds = false;
    long frame = 0;
    double seconds = 0;
    ScriptAction action = ScriptAction::Move;
    Vector2 position{0.0f}; // pointer position, or the wheel delta for Scroll
    int button = 0;
    KeyCode key = KeyCode::None;
    std::string text;
    std::int64_t clockTicks = 0;
    int line = 0;
};

// Bounds on what one script may ask for. A line beyond them is skipped like
// any other bad line; a script past kMaxScriptEvents (drags and taps count
// their expanded events) stops being read there, so no file can take more
// than a few tens of megabytes.
inline constexpr long kMaxScriptFrame = 10'000'000;  // about 46 hours at 60 frames a second
inline constexpr double kMaxScriptSeconds = 100'000; // about 28 hours
inline constexpr int kMaxDragFrames = 10'000;
inline constexpr float kMaxScriptCoordinate = 1'000'000.0f; // pixels, either sign
inline constexpr double kMaxClockStepSeconds = kMaxScriptSeconds; // one "clock +S" at most
inline constexpr std::size_t kMaxScriptEvents = 200'000;
inline constexpr std::size_t kMaxScriptBytes = 8u << 20; // a script file larger than this is not read

struct InputScript {
    std::vector<ScriptEvent> events; // in file order; drags and taps already expanded
    std::vector<KeyCode> pendingKeyUps;
    int skippedLines = 0;
};

// Never fails: a line it cannot read is skipped with a warning naming the line.
// Text longer than kMaxScriptBytes is read up to that size.
InputScript ParseInputScript(const std::string& text, const std::string& sourceName);

// Reads a script file whole. False, with the reason in `error` ("is a
// folder", "does not exist", ...), for anything but a readable plain file of
// at most kMaxScriptBytes.
bool ReadInputScriptFile(const std::string& path, std::string& text, std::string& error);

} // namespace engine
