/*
 * Reads a script file and parses its text, line by line, into the flat event list that Input.cpp
 * plays back. A line holds a timing, a command and the command's arguments; tap and drag expand
 * into several plain events, so playback needs no notion of them. The list keeps the order of the
 * file and is not sorted. A line that fails a check is logged, counted and left out, and parsing
 * goes on, whereas reaching the event limit ends it.
 */
#include "engine/input/InputScript.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/WallClock.h"

namespace engine {
namespace {

// Refuses infinities, NaN and values beyond the coordinate limit. The target may have been changed
// even on failure, so callers must drop the event then.
bool ReadFloat(std::istringstream& in, float& out) {
    return static_cast<bool>(in >> out) && std::isfinite(out) && std::fabs(out) <= kMaxScriptCoordinate;
}

bool ReadPoint(std::istringstream& in, Vector2& p) {
    return ReadFloat(in, p.x) && ReadFloat(in, p.y);
}

// Optional trailing button number for press and release.
int ReadButton(std::istringstream& in) {
    int b = 0;
    // A missing, unreadable or out-of-range number falls back to the left button instead of
    // rejecting the line.
    if (in >> b && b >= 0 && b <= 2) return b;
    return 0;
}

// Consumes the next word while testing for it, so call it after the last argument has been read.
bool HasTrailing(std::istringstream& in) {
    std::string rest;
    return static_cast<bool>(in >> rest);
}

// What is left of the line, without the spaces around it (a file written on
// Windows leaves a carriage return at the end).
std::string RestOfLine(std::istringstream& in) {
    std::string rest;
    std::getline(in, rest);
    // A line of nothing but blanks gives an empty string; spaces inside the rest are kept.
    const auto start = rest.find_first_not_of(" \t\r");
    if (start == std::string::npos) return "";
    return rest.substr(start, rest.find_last_not_of(" \t\r") - start + 1);
}

bool HasControlCharacter(const std::string& s) {
    // Read as unsigned so that the bytes of non-ASCII UTF-8 characters, negative where char is
    // signed, do not fall below 0x20.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

// "+S": S seconds of at most kMaxClockStepSeconds, as ticks.
bool ReadClockStep(const std::string& word, std::int64_t& ticks) {
    // Requiring a digit or a point after the plus rejects forms such as "+-5" before the stream
    // can accept the second sign. The length test comes first because word[1] is read.
    if (word.size() < 2 || word[0] != '+' || !(std::isdigit(static_cast<unsigned char>(word[1])) || word[1] == '.'))
        return false;
    std::istringstream in(word.substr(1));
    double seconds = 0;
    // The whole word has to be a number: "+1.5" passes, "+5s" leaves a trailing "s" and fails.
    if (!(in >> seconds) || HasTrailing(in) || !std::isfinite(seconds) || seconds < 0 ||
        seconds > kMaxClockStepSeconds)
        return false;
    ticks = TimeSpan::FromSeconds(seconds).ticks;
    return true;
}

} // namespace

InputScript ParseInputScript(const std::string& text, const std::string& sourceName) {
    InputScript script;
    // Text handed over directly has not passed the size check in ReadInputScriptFile, so it is cut
    // to the same limit here.
    std::istringstream lines(text.size() > kMaxScriptBytes ? text.substr(0, kMaxScriptBytes) : text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(lines, raw)) {
        ++lineNo;
        // The comment mark works anywhere in a line, also inside arguments: "text a#b" types just
        // "a".
        auto hash = raw.find('#');
        std::string line = hash == std::string::npos ? raw : raw.substr(0, hash);
        std::istringstream in(line);
        std::string timing;
        if (!(in >> timing)) continue; // blank or comment
        // Logs and counts the line but cannot leave the loop, so the caller has to continue
        // afterwards.
        auto bad = [&](const std::string& why) {
            Log::Warning(sourceName + ":" + std::to_string(lineNo) + ": " + why + ", line skipped: " + raw);
            ++script.skippedLines;
        };
        // Counts the current line alone, and the caller must break out of the loop afterwards.
        auto overLimit = [&] {
            Log::Warning(sourceName + ":" + std::to_string(lineNo) + ": the script is over its limit of " +
                         std::to_string(kMaxScriptEvents) + " events; this line and the rest are skipped");
            ++script.skippedLines;
        };
        // Two: a tap is the most any line but a drag adds.
        if (script.events.size() + 2 > kMaxScriptEvents) {
            overLimit();
            break;
        }
        ScriptEvent e;
        e.line = lineNo;
        if (timing == "frame") {
            if (!(in >> e.frame) || e.frame < 0 || e.frame > kMaxScriptFrame) {
                bad("bad frame number (0 to " + std::to_string(kMaxScriptFrame) + ")");
                continue;
            }
        } else if (timing == "at") {
            // The finite test precedes the range tests because NaN compares false with both bounds
            // and would slip through.
            if (!(in >> e.seconds) || !std::isfinite(e.seconds) || e.seconds < 0 ||
                e.seconds > kMaxScriptSeconds) {
                bad("bad time (0 to " + std::to_string(static_cast<long>(kMaxScriptSeconds)) + " seconds)");
                continue;
            }
            // Tells PlayScript to compare seconds instead of the frame number.
            e.bySeconds = true;
        } else {
            bad("expected 'frame N' or 'at SECONDS'");
            continue;
        }
        std::string cmd;
        if (!(in >> cmd)) {
            bad("missing command");
            continue;
        }
        if (cmd == "press" || cmd == "release" || cmd == "move") {
            if (!ReadPoint(in, e.position)) {
                bad("expected x y");
                continue;
            }
            e.action = cmd == "press"     ? ScriptAction::Press
                       : cmd == "release" ? ScriptAction::Release
                                          : ScriptAction::Move;
            if (e.action != ScriptAction::Move) e.button = ReadButton(in);
            script.events.push_back(e);
        } else if (cmd == "tap") {
            // Press this frame, release the next: a click without movement.
            if (!ReadPoint(in, e.position) || e.bySeconds) {
                bad(e.bySeconds ? "tap is timed by frame only" : "expected x y");
                continue;
            }
            e.action = ScriptAction::Press;
            // The event is copied into the list and then reused: a tap in frame 10 gives a press
            // in 10 and a release in 11. As playback keeps list order, a following line for frame
            // 10 waits until 11 as well.
            script.events.push_back(e);
            e.action = ScriptAction::Release;
            e.frame += 1;
            script.events.push_back(e);
        } else if (cmd == "drag") {
            // press at (x0,y0), then one move per frame to (x1,y1), release a frame later.
            Vector2 a, b;
            int steps = 0;
            if (!ReadPoint(in, a) || !ReadPoint(in, b) || !(in >> steps) || steps < 1 ||
                steps > kMaxDragFrames || e.bySeconds) {
                bad(e.bySeconds
                        ? "drag is timed by frame only"
                        : "expected x0 y0 x1 y1 frames (1 to " + std::to_string(kMaxDragFrames) + ")");
                continue;
            }
            // A drag adds its moves plus a press and a release. Steps has already been limited,
            // and testing the total first means a drag is added whole or not at all.
            if (script.events.size() + static_cast<std::size_t>(steps) + 2 > kMaxScriptEvents) {
                overLimit();
                break;
            }
            long f0 = e.frame;
            e.action = ScriptAction::Press;
            e.position = a;
            script.events.push_back(e);
            // From (0, 0) to (100, 0) in 4 steps at frame 10: press in 10, moves to x = 25, 50, 75
            // and 100 in frames 11 to 14, release in 15.
            for (int i = 1; i <= steps; ++i) {
                e.action = ScriptAction::Move;
                e.frame = f0 + i;
                e.position = a + (b - a) * (static_cast<float>(i) / static_cast<float>(steps));
                script.events.push_back(e);
            }
            e.action = ScriptAction::Release;
            e.frame = f0 + steps + 1;
            // Set to the end point itself, so rounding in the interpolation cannot shift the
            // release.
            e.position = b;
            script.events.push_back(e);
        } else if (cmd == "scroll") {
            // The position field carries the scroll amounts here, under the same limit as
            // coordinates.
            if (!ReadPoint(in, e.position)) {
                bad("expected dx dy");
                continue;
            }
            e.action = ScriptAction::Scroll;
            script.events.push_back(e);
        } else if (cmd == "key" || cmd == "keydown" || cmd == "keyup") {
            std::string name;
            in >> name;
            e.key = KeyCodeFromName(name);
            if (e.key == KeyCode::None || HasTrailing(in)) {
                bad("unknown key");
                continue;
            }
            // KeyPress lets go by itself in the next frame, while KeyDown holds until a KeyUp or
            // another release.
            e.action = cmd == "key"       ? ScriptAction::KeyPress
                       : cmd == "keydown" ? ScriptAction::KeyDown
                                          : ScriptAction::KeyUp;
            script.events.push_back(e);
        } else if (cmd == "clock") {
            std::string first, second;
            in >> first;
            // Tests for a leading plus, which separates a relative step from an absolute date. In
            // both cases clockTicks is filled, as a duration or as a moment, and the action says
            // which.
            if (first.rfind('+', 0) == 0) {
                if (!ReadClockStep(first, e.clockTicks) || HasTrailing(in)) {
                    bad("expected clock +SECONDS (0 to " +
                        std::to_string(static_cast<long>(kMaxClockStepSeconds)) + ")");
                    continue;
                }
                e.action = ScriptAction::ClockAdvance;
            } else {
                in >> second;
                // Date and time are read as two words and joined with one space, so wider gaps
                // between them do not matter.
                const auto when = DateTime::Parse(first + " " + second);
                if (!when || HasTrailing(in)) {
                    bad("expected clock +SECONDS or clock YYYY-MM-DD hh:mm:ss");
                    continue;
                }
                e.clockTicks = when->ticks;
                e.action = ScriptAction::ClockSet;
            }
            script.events.push_back(e);
        } else if (cmd == "screenshot") {
            // Takes the rest of the line, so file names may contain spaces. Trailing carriage
            // returns are gone before the control character test, which would otherwise refuse
            // them.
            e.text = RestOfLine(in);
            if (e.text.empty() || HasControlCharacter(e.text)) {
                bad(e.text.empty() ? "expected a file name" : "control character in the file name");
                continue;
            }
            e.action = ScriptAction::Screenshot;
            script.events.push_back(e);
        } else if (cmd == "pause" || cmd == "resume" || cmd == "unfocus" || cmd == "focus") {
            if (HasTrailing(in)) {
                bad("expected nothing after " + cmd);
                continue;
            }
            e.action = cmd == "pause"    ? ScriptAction::Pause
                       : cmd == "resume" ? ScriptAction::Resume
                       : cmd == "unfocus" ? ScriptAction::Unfocus
                                          : ScriptAction::Focus;
            script.events.push_back(e);
        } else if (cmd == "text") {
            std::string rest;
            std::getline(in, rest);
            // Just the leading spaces go; those at the end are part of the typed text. An empty
            // text is accepted and types nothing.
            auto start = rest.find_first_not_of(' ');
            e.text = start == std::string::npos ? "" : rest.substr(start);
            e.action = ScriptAction::Text;
            script.events.push_back(e);
        } else {
            bad("unknown command");
        }
    }
    return script;
}

// Fills text on success alone; otherwise error gets a phrase that LoadScript appends to the path
// in its log message.
bool ReadInputScriptFile(const std::string& path, std::string& text, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The overload with an error code reports problems through the status instead of throwing.
    const fs::file_status status = fs::status(path, ec);
    if (path.empty() || !fs::exists(status)) {
        error = "does not exist";
        return false;
    }
    if (fs::is_directory(status)) {
        error = "is a folder, not a script file";
        return false;
    }
    // Pipes and devices are refused, as reading one could block or go on without end.
    if (!fs::is_regular_file(status)) {
        error = "is not a plain file";
        return false;
    }
    const auto size = fs::file_size(path, ec);
    // A size that cannot be determined does not stop the read; ParseInputScript still limits how
    // much text it uses.
    if (!ec && size > kMaxScriptBytes) {
        // Shifting by 20 bits divides by 1048576, turning bytes into MiB.
        error = "is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::string("cannot be read: ") + std::strerror(errno);
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    // Tests the file stream, not ss: inserting an empty file sets the failure flag on ss, yet an
    // empty script is valid.
    if (in.bad()) {
        error = "cannot be read";
        return false;
    }
    text = ss.str();
    return true;
}

} // namespace engine
