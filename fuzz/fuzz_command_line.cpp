// Any command line: the platform options first, then the game's own. Never a
// crash; a line that reads keeps what it read within the options' bounds, and
// one that does not names an option and a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "engine/platform/PlatformOptions.h"
#include "fuzz/FuzzRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::SilenceLog();
    // One argument a line, as a shell would hand them over (a NUL ends none early here).
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') args.emplace_back();
        else args.back() += static_cast<char>(data[i]);
    }
    // A script named on the line is read from disk: only the seeds' own folder is offered.
    for (auto& a : args)
        if (a.find("--input") != std::string::npos) a = "--input=" BREW_FUZZ_RESOURCES "/Fuzz/none.txt";

    std::string platformError;
    const std::vector<std::string> rest = engine::ApplyPlatformOptions(args, &platformError);
    if (rest.size() > args.size()) std::abort();

    CommandLine line;
    std::string badOption, why;
    if (ParseCommandLine(rest, line, badOption, why)) {
        if (line.frames < -1 || line.quality < -1) std::abort();
        if (!badOption.empty()) std::abort();
    } else if (why.empty()) {
        std::abort(); // a refusal says why
    }
    return 0;
}
