#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// Debug is per-frame tracing: below the default minimum level, so it costs a
// comparison unless someone asks for it (BREW_LOG_DEBUG=1 for the executable).
enum class LogLevel { Debug = -1, Info = 0, Warning = 1, Error = 2 };

// The engine's log. Lines go to stderr unless a sink is installed; tests install
// one to read what the game reported.
class Log {
public:
    using Sink = std::function<void(LogLevel, const std::string&)>;

    static void Debug(std::string_view message);
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    // Every line is written through Escape, so text that came from outside
    // (saved keys, script lines, file names) cannot start a line of its own
    // or send a terminal control sequence.
    static void Write(LogLevel level, std::string_view message);
    // Control characters as \n, \r, \t or \xNN; bytes that are not UTF-8 as
    // \xNN; the C1 controls (U+0080 to U+009F) as \u00NN. Everything else,
    // other languages' letters included, is kept.
    static std::string Escape(std::string_view text);

    // A line that one cause can bring many times over (a damaged record with
    // thousands of bad entries): the first of its kind since the last flush
    // is written, the rest are counted, and the flush writes one line with
    // the count. The frame's end flushes.
    static void Repeated(LogLevel level, std::string_view kind, std::string_view message);
    static void FlushRepeated();

    // Replaces the sink; returns the previous one so a scope can restore it.
    static Sink SetSink(Sink sink);
    // Lines below this level are dropped (default: Info, so Debug lines are not written).
    static bool Enabled(LogLevel level);
    static void SetMinimumLevel(LogLevel level);
};

} // namespace engine
