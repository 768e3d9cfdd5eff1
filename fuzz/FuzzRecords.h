#pragma once
// What the fuzz targets read texts into, and their quiet log.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/serial/Field.h"
#include "tests/support/StandInGarden.h"

namespace fuzz {

// The records a fuzzed text is read into: the stand-in garden record.
using Garden = stand_in::GardenGrid;
using Site = stand_in::ShrubSite;

// Failures are expected by the thousand; printing them would only slow the run.
inline void SilenceLog() {
    static bool done = [] {
        engine::Log::SetSink([](engine::LogLevel, const std::string&) {});
        return true;
    }();
    (void)done;
}

} // namespace fuzz
