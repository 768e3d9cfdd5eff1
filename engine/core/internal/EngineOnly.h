#pragma once
// Included first by every header in an engine module's internal/ folder. The
// engine's libraries (and the engine's own tests) are built with
// BREW_ENGINE_INTERNAL; the game is not, so a game file that reaches for an
// engine internal stops the build here instead of growing a hidden dependency.
#if !defined(BREW_ENGINE_INTERNAL)
#error "engine-internal header: game code uses the module's public headers only"
#endif
