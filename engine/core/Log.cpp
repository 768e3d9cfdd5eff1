/*
 * Filters log lines by level, escapes them and hands them to the installed sink or to stderr. The
 * level methods, Repeated and FlushRepeated all end in Write, so they share that filter and
 * escaping. Repeated lets the first line of a kind through and counts the rest until FlushRepeated
 * reports them and starts afresh.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

namespace engine {
namespace {
Log::Sink& CurrentSink() {
    static Log::Sink sink;
    return sink;
}
LogLevel InitialLevel() {
    const char* debug = std::getenv("BREW_LOG_DEBUG");
    // Unset, empty or starting with '0' means Info; only the first character is looked at.
    return debug && *debug && *debug != '0' ? LogLevel::Debug : LogLevel::Info;
}
LogLevel minimumLevel = InitialLevel();
const char* LevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "?";
}
} // namespace

namespace {
struct RepeatCount {
    LogLevel level;
    long long more = 0;
};
std::mutex repeatMutex;
// std::less<> lets find take a string_view without building a std::string.
std::map<std::string, RepeatCount, std::less<>> repeats;
} // namespace

void Log::Repeated(LogLevel level, std::string_view kind, std::string_view message) {
    {
        std::lock_guard lock(repeatMutex);
        auto it = repeats.find(kind);
        if (it != repeats.end()) {
            // Only the count survives: this call's message and level are dropped, and the flush
            // uses the first line's level.
            ++it->second.more;
            return;
        }
        repeats.emplace(std::string(kind), RepeatCount{level});
    }
    // Written after the lock is released, so a sink that itself calls Repeated does not block on
    // the mutex.
    Write(level, message);
}

void Log::FlushRepeated() {
    std::map<std::string, RepeatCount, std::less<>> done;
    {
        std::lock_guard lock(repeatMutex);
        // Swapping empties the table under the lock and leaves the writing for outside it. Five
        // calls of one kind end as the first line plus a count of 4.
        done.swap(repeats);
    }
    for (const auto& [kind, count] : done)
        if (count.more > 0)
            Write(count.level, kind + ": " + std::to_string(count.more) + " more like the line above");
}

void Log::Debug(std::string_view message) { Write(LogLevel::Debug, message); }
void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

namespace {
void PutHex(std::string& out, const char* prefix, unsigned value, int digits) {
    static const char hex[] = "0123456789abcdef";
    out += prefix;
    // Highest digit first: 0x1b with two digits uses shifts 4 and 0, giving "1b".
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += hex[(value >> shift) & 0xf];
}

// Length of the well-formed UTF-8 sequence at text[i], or 0 when it is not one
// (overlong forms, surrogates and values past U+10FFFF included).
std::size_t Utf8Length(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xbf; // the allowed range of the second byte
    // Leads 0xc0 and 0xc1 could only begin overlong forms, so they fall through to 0.
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        // After 0xe0 or 0xf0 a lower second byte would be overlong; after 0xed a higher one would
        // be a surrogate, and after 0xf4 a value past U+10FFFF.
        if (lead == 0xe0) low = 0xa0;
        if (lead == 0xed) high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0) low = 0x90;
        if (lead == 0xf4) high = 0x8f;
    } else {
        return 0;
    }
    // Must precede the reads below, which would run past the end of a truncated sequence.
    if (i + length > text.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xbf) return 0;
    return length;
}
} // namespace

std::string Log::Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
            ++i;
        } else if (c == '\n' || c == '\r' || c == '\t') {
            out += c == '\n' ? "\\n" : c == '\r' ? "\\r" : "\\t";
            ++i;
        } else if (c < 0x80) {
            PutHex(out, "\\x", c, 2);
            ++i;
        } else if (std::size_t n = Utf8Length(text, i); n == 0) {
            PutHex(out, "\\x", c, 2);
            // Skips just the bad byte, so a valid character right after it is still recognised.
            ++i;
        } else if (c == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0) {
            PutHex(out, "\\u", static_cast<unsigned char>(text[i + 1]), 4);
            i += 2;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

void Log::Write(LogLevel level, std::string_view message) {
    // Tested before Escape, so a dropped line costs no string work.
    if (level < minimumLevel) return;
    std::string line = Escape(message);
    if (auto& sink = CurrentSink()) {
        sink(level, line);
        return;
    }
    std::fprintf(stderr, "[%s] %s\n", LevelName(level), line.c_str());
}

// An empty sink sends lines back to stderr.
Log::Sink Log::SetSink(Sink sink) {
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

void Log::SetMinimumLevel(LogLevel level) { minimumLevel = level; }
bool Log::Enabled(LogLevel level) { return level >= minimumLevel; }

} // namespace engine
