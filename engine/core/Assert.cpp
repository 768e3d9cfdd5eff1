#include "engine/core/Assert.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"

namespace engine::detail {

void AssertFailed(const char* condition, const char* message, const char* file, int line) {
    const std::string text = std::string("Broken engine invariant at ") + file + ":" + std::to_string(line) +
                             ": " + message + " (" + condition + ")";
#ifdef BREW_DEBUG_BUILD
    // Straight to stderr: a test's log sink would swallow the line we stop on.
    std::fprintf(stderr, "%s\n", text.c_str());
    std::abort();
#else
    Log::Error(text);
#endif
}

} // namespace engine::detail
