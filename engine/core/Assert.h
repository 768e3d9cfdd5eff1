#pragma once
// An engine invariant: something the engine's own code guarantees, never a
// condition bad data or game code can cause (those log and fall back). A debug
// build stops at a broken invariant, naming the file and line; a release build
// logs it as an error and goes on.
namespace engine::detail {
void AssertFailed(const char* condition, const char* message, const char* file, int line);
} // namespace engine::detail

#define BREW_ASSERT(condition, message)                                                                      \
    ((condition) ? static_cast<void>(0)                                                                       \
                 : ::engine::detail::AssertFailed(#condition, message, __FILE__, __LINE__))
