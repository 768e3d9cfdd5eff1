/*
 * Reads the argument list in one pass from left to right: each turn splits off an inline value,
 * settles whether the option takes one, then picks the branch that checks and stores it. Results
 * gather in a local CommandLine that is copied to the caller after the last option, so a failed
 * read leaves the caller's copy as it was. Most values are only checked and kept, but a script
 * file is read in here, which lets an unreadable one be reported like any other bad value.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <limits>
#include <system_error>

#include "engine/input/InputScript.h"
#include "engine/render/QualitySettings.h"

namespace {
// from_chars stops at the first character that does not fit, so the end check is what refuses
// "12x", by which time out already holds 12. It skips no leading spaces, and a number too large
// for T comes back as an error.
template <typename T> bool ParseWhole(const std::string& text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}
} // namespace

bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& badOption,
                      std::string& why) {
    CommandLine line;
    auto bad = [&](const std::string& option, const std::string& what) {
        badOption = option;
        why = what;
        return false;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i], value;
        bool hasValue = false;
        // Only the first = splits, so --data-dir=a=b gives the value a=b. A single-dash name is
        // never split: -h=1 stays whole and ends as an unknown option.
        if (name.rfind("--", 0) == 0)
            if (auto eq = name.find('='); eq != std::string::npos) {
                value = name.substr(eq + 1);
                name.resize(eq);
                hasValue = true;
            }
        // An option with a value must be named here as well as in the chain below, or the word
        // after it is read as an option of its own.
        const bool takesValue = name == "--frames" || name == "--screenshot" || name == "--input" ||
                                name == "--quality" || name == "--data-dir" || name == "--clock" ||
                                name == "--seed";
        if (takesValue && !hasValue) {
            // An inline value counts even when empty, so --frames= is refused by its own check and
            // does not swallow the next argument.
            if (i + 1 >= args.size()) return bad(name, "needs a value");
            value = args[++i];
        } else if (!takesValue && hasValue) {
            return bad(name, "takes no value");
        }
        if (name == "--headless") {
            line.headless = true;
        } else if (name == "--frames") {
            // Negatives are refused because -1 is the field's own mark for no limit.
            if (!ParseWhole(value, line.frames) || line.frames < 0)
                return bad(name, "needs a whole number of frames from 0 to " +
                                     std::to_string(std::numeric_limits<long>::max()) + ", not " +
                                     Quoted(value));
        } else if (name == "--screenshot") {
            if (value.empty()) return bad(name, "needs a file name");
            line.screenshot = value;
        } else if (name == "--input") {
            std::string error;
            if (!engine::ReadInputScriptFile(value, line.inputText, error))
                return bad(name, Quoted(value) + " " + error);
            line.inputScript = value;
        } else if (name == "--quality") {
            const int top = engine::QualitySettings::levelCount() - 1;
            if (!ParseWhole(value, line.quality) || line.quality < 0 || line.quality > top)
                return bad(name, "needs a quality level from 0 to " + std::to_string(top) + ", not " +
                                     Quoted(value));
        } else if (name == "--data-dir") {
            if (value.empty()) return bad(name, "needs a folder");
            line.dataDir = value;
        } else if (name == "--clock") {
            line.clock = engine::DateTime::Parse(value);
            if (!line.clock)
                return bad(name, "needs a date and time as \"YYYY-MM-DD hh:mm:ss\", not " + Quoted(value));
        } else if (name == "--seed") {
            // An unsigned target makes from_chars refuse "-1" instead of wrapping it round.
            std::uint32_t n = 0;
            if (!ParseWhole(value, n))
                return bad(name, "needs a whole number from 0 to 4294967295, not " + Quoted(value));
            line.seed = n;
        } else if (name == "--developer") {
            line.developer = true;
        } else if (name == "--check-screens") {
            line.checkScreens = true;
        } else if (name == "--draw-pictures-only") {
            line.drawPicturesOnly = true;
        } else if (name == "--help" || name == "-h") {
            line.help = true;
            // What follows is not looked at, so a bad option after --help goes unreported, while
            // one before it has already failed.
            break;
        } else {
            return bad(name, "unknown option");
        }
    }
    out = line;
    return true;
}
