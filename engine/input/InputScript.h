#pragma once
// The scripted pointer and key feed for tests and headless runs. One event per
// line, timed by frame (counted from the first frame after loading) or by
// unscaled seconds from that frame:
//   frame 10 press 270 480
//   frame 12 move 300 500
//   at 1.5 release 300 500
//   frame 20 key H
// See README-input.md for every command.
#include <string>
#include <vector>

#include "engine/input/KeyCode.h"
#include "engine/math/MathTypes.h"

namespace engine {

enum class ScriptAction { Press, Release, Move, Scroll, KeyPress, KeyDown, KeyUp, Text };

struct ScriptEvent {
    bool bySeconds = false;
    long frame = 0;
    double seconds = 0;
    ScriptAction action = ScriptAction::Move;
    Vector2 position{0.0f}; // pointer position, or the wheel delta for Scroll
    int button = 0;
    KeyCode key = KeyCode::None;
    std::string text;
    int line = 0;
};

struct InputScript {
    std::vector<ScriptEvent> events; // in file order; drags and taps already expanded
    std::vector<KeyCode> pendingKeyUps;
    int skippedLines = 0;
};

// Never fails: a line it cannot read is skipped with a warning naming the line.
InputScript ParseInputScript(const std::string& text, const std::string& sourceName);

} // namespace engine
