/*
 * Picks the device-simulating options out of the command line and applies them at once to
 * SystemInfo, Network and Publisher. The argument walk splits off an inline value, passes unknown
 * arguments through, fetches a separate value where one is needed, then parses and applies it. A
 * bad value does not stop the walk, so options before and after it still take effect even when an
 * error is reported. The argc form just builds a vector and hands it on.
 */
#include "engine/platform/PlatformOptions.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/platform/Network.h"
#include "engine/platform/Publisher.h"
#include "engine/platform/SystemInfo.h"

namespace engine {
namespace {

// The whole text must be a number that fits an int: "30" passes, while "", "3.5", "+5" and "30x"
// fail.
bool ParseInt(const std::string& s, int& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// strtod accepts "inf", "nan" and negative numbers, hence the extra checks; "1e400" overflows to
// infinity and is refused too.
bool ParseSeconds(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size() && std::isfinite(out) && out >= 0;
}

} // namespace

std::vector<std::string> ApplyPlatformOptions(const std::vector<std::string>& args, std::string* error) {
    std::vector<std::string> rest;
    // Only an empty error text is filled, so the first problem wins and a text the caller left in
    // it stays.
    auto bad = [&](const std::string& name, const std::string& why) {
        if (!error)
            Log::Warning("Option " + name + " " + why);
        else if (error->empty())
            *error = name + ": " + why;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i], value;
        bool inlineValue = false;
        // The split is at the first '=', so "--os=a=b" gives the value "a=b".
        if (name.rfind("--", 0) == 0)
            if (auto eq = name.find('='); eq != std::string::npos) {
                value = name.substr(eq + 1);
                name = name.substr(0, eq);
                inlineValue = true;
            }
        bool takesValue =
            name == "--device-model" || name == "--os" || name == "--shader-level" || name == "--ad-seconds";
        // With an inline value, as in "--offline=1", this is not the option and the argument is
        // passed on.
        if (name == "--offline" && !inlineValue) {
            Network::SetInternetReachable(false);
            continue;
        }
        if (!takesValue) {
            // The original argument goes back, not the split name, so "--other=x" stays whole.
            rest.push_back(args[i]);
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                bad(name, "needs a value");
                continue;
            }
            // The next argument is taken as it stands, even if it begins with "--", and the index
            // moves past it.
            value = args[++i];
        }
        if (name == "--device-model") {
            SystemInfo::SetDeviceModel(value);
        } else if (name == "--os") {
            SystemInfo::SetOperatingSystem(value);
        } else if (name == "--shader-level") {
            int level = 0;
            if (ParseInt(value, level))
                SystemInfo::SetGraphicsShaderLevel(level);
            else
                bad(name, "needs a whole number, not \"" + value + "\"");
        } else {
            double seconds = 0;
            if (ParseSeconds(value, seconds)) {
                // Configure replaces all settings, so the current ones are copied and just the two
                // durations changed.
                PublisherSettings s = Publisher::Get().settings();
                s.interstitialSeconds = s.rewardedSeconds = seconds;
                Publisher::Get().Configure(s);
            } else {
                bad(name, "needs a number of seconds, not \"" + value + "\"");
            }
        }
    }
    return rest;
}

std::vector<std::string> ApplyPlatformOptions(int argc, const char* const* argv, std::string* error) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i] ? argv[i] : "");
    return ApplyPlatformOptions(args, error);
}

const char* PlatformOptionsUsage() {
    return "  --device-model TEXT  pretend to be this device model\n"
           "  --os TEXT            pretend to run this operating system (e.g. \"Android OS 10 / API-29\")\n"
           "  --shader-level N     pretend to have this graphics shader level\n"
           "  --offline            pretend the internet is unreachable\n"
           "  --ad-seconds S       advert overlays close after S seconds\n";
}

} // namespace engine
