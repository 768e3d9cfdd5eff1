#pragma once
// The game's own command-line options (what the platform options leave),
// read without acting on any of them, so the reading can be tried alone.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/WallClock.h"

struct CommandLine {
    bool headless = false;
    long frames = -1; // no limit
    int quality = -1; // as the device chose
    std::string screenshot;
    std::string inputScript, inputText; // the script's path and its text, read here
    std::string dataDir;
    std::optional<engine::DateTime> clock;
    std::optional<std::uint32_t> seed;
    bool developer = false;
    bool checkScreens = false;     // each picture's legibility and press findings written beside it
    bool drawPicturesOnly = false; // frames run undrawn but those a picture is taken of
    bool help = false; // reading stopped at --help
};

// False, with the option and what is wrong with it, at the first option that
// does not read. An option's value follows it or is given as --option=VALUE.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& badOption,
                      std::string& why);
