/*
 * One static hook, filled from the environment on the first call to any method, carries the write
 * count, log path and kill number between calls.
 */
#include "engine/storage/DurableWrites.h"

#include <signal.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

struct Hook {
    long killBefore = 0; // 0: never
    std::string logPath;
    long writes = 0;
};

Hook& TheHook() {
    static Hook hook = [] {
        Hook h;
        if (const char* kill = std::getenv("BREW_KILL_BEFORE_WRITE"); kill && *kill) {
            long n = 0;
            auto [end, ec] = std::from_chars(kill, kill + std::strlen(kill), n);
            // The whole text must be a positive number: "3x", "-1" or an overflow leaves
            // killBefore at 0.
            if (ec == std::errc() && *end == '\0' && n > 0) h.killBefore = n;
        }
        if (const char* log = std::getenv("BREW_WRITE_LOG"); log && *log) h.logPath = log;
        return h;
    }();
    return hook;
}

} // namespace

void DurableWrites::Before(const std::string& what) {
    Hook& hook = TheHook();
    ++hook.writes;
    if (!hook.logPath.empty()) {
        // Opened and closed each time: a kill must find the line already written.
        if (std::FILE* f = std::fopen(hook.logPath.c_str(), "a")) {
            std::fprintf(f, "%ld %s\n", hook.writes, what.c_str());
            std::fclose(f);
        }
    }
    // Killed here, the process leaves a log whose last line names a write that never happened.
    if (hook.killBefore > 0 && hook.writes == hook.killBefore) ::kill(::getpid(), SIGKILL);
}

long DurableWrites::count() {
    return TheHook().writes;
}

void DurableWrites::KillBefore(long nth) {
    Hook& hook = TheHook();
    // With 5 writes done, KillBefore(2) stores 7; zero or less disarms, even a number set by the
    // environment.
    hook.killBefore = nth > 0 ? hook.writes + nth : 0;
}

} // namespace engine
