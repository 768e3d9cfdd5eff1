#pragma once
// The small tag language of on-screen texts: <color=#RRGGBB> (or #RRGGBBAA,
// #RGB, or a name such as red), <b>, <i>, <s> (struck through), each closed by
// its </…> tag, and <sprite=N> for picture N of the text's sprite sheet. A tag
// that is not understood, or a closing tag with nothing open, is shown as it
// was written.
#include <string>
#include <vector>

#include "engine/math/MathTypes.h"

namespace engine {

struct TextRun {
    std::string text; // UTF-8; empty for a sprite
    Color color{1, 1, 1, 1};
    bool bold = false;
    bool italic = false;
    bool strike = false;
    int sprite = -1; // index into the sprite sheet, or -1
};

std::vector<TextRun> ParseRichText(const std::string& source, const Color& baseColor);
// "#RRGGBB", "#RRGGBBAA", "#RGB" or a colour name; false for anything else.
bool ParseColorValue(const std::string& value, Color& out);

} // namespace engine
