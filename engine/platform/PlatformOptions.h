#pragma once
#include <string>
#include <vector>

namespace engine {

// Command-line options that stand in for the device the game runs on, so the
// device-dependent rules can be tried from a desktop:
//   --device-model TEXT   the device model string (may be empty: --device-model "")
//   --os TEXT             the operating-system text, e.g. "Android OS 10 / API-29"
//   --shader-level N      the graphics shader level
//   --offline             the internet reads as unreachable
//   --ad-seconds S        advert overlays close after S seconds (0: at once)
// Each also accepts the --name=value form. Returns the arguments it did not
// consume, in order, for the application's own parsing. A malformed value is
// not applied: it is logged as a warning, or, when `error` is given, the
// first one is described there ("--shader-level: needs ...") and nothing is
// logged.
std::vector<std::string> ApplyPlatformOptions(const std::vector<std::string>& args,
                                              std::string* error = nullptr);
// The same over main's arguments (argv[0] is not an option and is not returned).
std::vector<std::string> ApplyPlatformOptions(int argc, const char* const* argv,
                                              std::string* error = nullptr);

// Lines for the application's usage text.
const char* PlatformOptionsUsage();

} // namespace engine
