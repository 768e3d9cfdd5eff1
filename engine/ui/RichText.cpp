/*
 * Splits tagged text into runs that each have one style. ParseRichText gathers characters in a
 * pending string and, when a recognised tag is about to change the style, flushes them as a run in
 * the style held so far. Colours form a stack and bold, italic and strike are counters, so tags
 * may nest. Markup it does not recognise stays in the text as written.
 */
#include "engine/ui/RichText.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace engine {
namespace {

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Strips one matching pair. The size test keeps a lone quote mark from serving as both ends.
std::string Unquote(std::string v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

} // namespace

// Answers false for an unknown value and leaves out untouched. A leading hash selects hex digits,
// with 3, 6 or 8 of them accepted; anything else is looked up by name.
bool ParseColorValue(const std::string& raw, Color& out) {
    std::string v = Unquote(raw);
    if (!v.empty() && v[0] == '#') {
        std::string h = v.substr(1);
        // Refuses bad digits up front, so the arithmetic below never meets the -1 from Hex.
        for (char c : h)
            if (Hex(c) < 0) return false;
        // The index is that of the high digit. In #FF8000 the pairs at 0, 2 and 4 give 255, 128
        // and 0, so green is about 0.502.
        auto byte = [&](size_t i) { return static_cast<float>(Hex(h[i]) * 16 + Hex(h[i + 1])) / 255.0f; };
        if (h.size() == 6 || h.size() == 8) {
            out = Color(byte(0), byte(2), byte(4), h.size() == 8 ? byte(6) : 1.0f);
            return true;
        }
        if (h.size() == 3) {
            // Dividing by 15 equals doubling the digit: 8 / 15 is the same as 0x88 / 255.
            out = Color(static_cast<float>(Hex(h[0])) / 15.0f, static_cast<float>(Hex(h[1])) / 15.0f,
                        static_cast<float>(Hex(h[2])) / 15.0f, 1.0f);
            return true;
        }
        return false;
    }
    std::string n = v;
    // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
    // char may hold.
    std::transform(n.begin(), n.end(), n.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    struct Named {
        const char* name;
        Color color;
    };
    static const Named names[] = {
        {"red", {1, 0, 0, 1}},           {"green", {0, 1, 0, 1}},
        {"blue", {0, 0, 1, 1}},          {"white", {1, 1, 1, 1}},
        {"black", {0, 0, 0, 1}},         {"yellow", {1, 1, 0, 1}},
        {"orange", {1, 0.5f, 0, 1}},     {"purple", {0.63f, 0.13f, 0.94f, 1}},
        {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},
        {"cyan", {0, 1, 1, 1}},          {"magenta", {1, 0, 1, 1}},
    };
    for (const auto& e : names)
        if (n == e.name) {
            out = e.color;
            return true;
        }
    return false;
}

std::vector<TextRun> ParseRichText(const std::string& s, const Color& base) {
    std::vector<TextRun> runs;
    // The base colour stays at the bottom for good, so back() is valid throughout.
    std::vector<Color> colors{base};
    int bold = 0, italic = 0, strike = 0;
    std::string pending;
    auto flush = [&] {
        // Neighbouring tags with nothing between them produce no empty run.
        if (pending.empty()) return;
        TextRun r;
        r.text = std::move(pending);
        // A moved-from string has an unspecified value, so it is emptied explicitly before reuse.
        pending.clear();
        r.color = colors.back();
        r.bold = bold > 0;
        r.italic = italic > 0;
        r.strike = strike > 0;
        runs.push_back(std::move(r));
    };
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] != '<') {
            pending += s[i++];
            continue;
        }
        size_t close = s.find('>', i + 1);
        size_t nextOpen = s.find('<', i + 1);
        // A bracket that is never closed, or that meets another opening one first, is plain text.
        // In "a < b" followed by a bold tag, the first bracket is kept and the tag still works.
        if (close == std::string::npos || (nextOpen != std::string::npos && nextOpen < close)) {
            pending += s[i++];
            continue;
        }
        std::string tag = s.substr(i + 1, close - i - 1);
        std::string lower = tag;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        bool handled = true;
        // Flushing comes before the change, or the text ahead of the tag would take the new style.
        // Counting lets two nested bold tags need two closings before bold ends.
        if (lower == "b" || lower == "i" || lower == "s") {
            flush();
            (lower == "b" ? bold : lower == "i" ? italic : strike) += 1;
        } else if (lower == "/b" || lower == "/i" || lower == "/s") {
            int& count = lower == "/b" ? bold : lower == "/i" ? italic : strike;
            if (count > 0) {
                flush();
                --count;
            } else {
                // A closing tag with nothing open is shown as text.
                handled = false;
            }
        } else if (lower.rfind("color=", 0) == 0) {
            Color c;
            // Parsed before flushing, so a bad colour neither splits the run nor touches the
            // stack.
            if (ParseColorValue(tag.substr(6), c)) {
                flush();
                colors.push_back(c);
            } else {
                handled = false;
            }
        } else if (lower == "/color") {
            if (colors.size() > 1) {
                flush();
                colors.pop_back();
            } else {
                handled = false;
            }
        } else if (lower.rfind("sprite=", 0) == 0) {
            std::string v = Unquote(tag.substr(7));
            // At most six digits pass, so the value is no more than 999999 and atoi cannot
            // overflow; signs and spaces are refused.
            bool digits = !v.empty() && v.size() < 7 &&
                          std::all_of(v.begin(), v.end(), [](unsigned char c) { return std::isdigit(c); });
            if (digits) {
                flush();
                // A sprite becomes a run of its own without text, taking the current colour and
                // bold state.
                TextRun r;
                r.sprite = std::atoi(v.c_str());
                r.color = colors.back();
                r.bold = bold > 0;
                runs.push_back(r);
            } else {
                handled = false;
            }
        } else {
            handled = false;
        }
        if (handled) {
            i = close + 1;
        } else {
            pending += s[i++]; // the '<' as text; the rest follows as plain characters
        }
    }
    // Emits the text after the last tag; tags still open at the end need no closing.
    flush();
    return runs;
}

} // namespace engine
