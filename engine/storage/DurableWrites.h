#pragma once
#include <string>

namespace engine {

// Every write that makes saved data durable passes here first: a commit of
// the store (with the keys it carries) or a file of the data folder replaced.
// Two environment variables, read once, turn it into a test hook for the
// executable:
// - BREW_KILL_BEFORE_WRITE=N: the process kills itself (SIGKILL, nothing runs
//   after) just before its Nth durable write, as a phone may end the game at
//   any instant. Kill tests start the game again and look at what was kept.
// - BREW_WRITE_LOG=FILE: each durable write appends one line to FILE, its
//   number and what it writes ("3 store PlayerData:manaCrystals ...",
//   "4 file brewling_icons/brewling_icon_0.png"), so a test knows a road's writes.
// Without them this is a counter and nothing more.
class DurableWrites {
public:
    // Counts the write and acts on the environment; `what` says what it carries.
    static void Before(const std::string& what);
    // Durable writes so far in this process.
    static long count();
    // The nth durable write from now kills the process, as the environment's
    // BREW_KILL_BEFORE_WRITE does from the start (a forked test child).
    static void KillBefore(long nth);
};

} // namespace engine
