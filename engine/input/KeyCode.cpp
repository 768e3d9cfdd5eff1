/*
 * Maps key names to KeyCode values and back through one table indexed by the enum's integer value.
 * Name lookup lowercases its input, tries single digits and a few aliases, then scans the table;
 * the other direction is a bounds-checked index into it. Both answer None for what they do not
 * know, so a caller cannot tell the name "None" from an unknown one.
 */
#include "engine/input/KeyCode.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace engine {
namespace {
// Position is the only link to the enum, so the entries must follow KeyCode's order exactly. Two
// swapped names would still compile, because the assertion below compares only the counts.
const char* const kNames[] = {"None",       "A",           "B",
                              "C",          "D",           "E",
                              "F",          "G",           "H",
                              "I",          "J",           "K",
                              "L",          "M",           "N",
                              "O",          "P",           "Q",
                              "R",          "S",           "T",
                              "U",          "V",           "W",
                              "X",          "Y",           "Z",
                              "Alpha0",     "Alpha1",      "Alpha2",
                              "Alpha3",     "Alpha4",      "Alpha5",
                              "Alpha6",     "Alpha7",      "Alpha8",
                              "Alpha9",     "Space",       "Escape",
                              "Return",     "Backspace",   "Tab",
                              "Delete",     "LeftArrow",   "RightArrow",
                              "UpArrow",    "DownArrow",   "LeftShift",
                              "RightShift", "LeftControl", "RightControl",
                              "LeftAlt",    "RightAlt",    "F1",
                              "F2",         "F3",          "F4",
                              "F5",         "F6",          "F7",
                              "F8",         "F9",          "F10",
                              "F11",        "F12"};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == static_cast<size_t>(KeyCode::Count));

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
} // namespace

KeyCode KeyCodeFromName(const std::string& name) {
    std::string n = Lower(name);
    if (n.empty()) return KeyCode::None;
    // A lone digit is an offset from Alpha0, so "7" gives Alpha7. This needs Alpha0 to Alpha9 to
    // stay consecutive in the enum.
    if (n.size() == 1 && n[0] >= '0' && n[0] <= '9')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (n[0] - '0'));
    if (n == "enter") return KeyCode::Return;
    if (n == "esc") return KeyCode::Escape;
    if (n == "ctrl") return KeyCode::LeftControl;
    if (n == "shift") return KeyCode::LeftShift;
    for (int i = 1; i < static_cast<int>(KeyCode::Count); ++i)
        if (Lower(kNames[i]) == n) return static_cast<KeyCode>(i);
    return KeyCode::None;
}

const char* KeyCodeName(KeyCode key) {
    int i = static_cast<int>(key);
    if (i < 0 || i >= static_cast<int>(KeyCode::Count)) return "None";
    return kNames[i];
}

} // namespace engine
