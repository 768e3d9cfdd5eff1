#pragma once
// What the debug menu asks of the garden. The garden fills this hook when it
// exists; until then every call finds nothing, says so once in the log and
// does nothing.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace flow_links_detail {
// One warning per missing hook per process, so a menu opened every frame does not flood the log.
inline void Missing(const char* what) {
    static std::vector<std::string> said;
    for (const auto& s : said)
        if (s == what) return;
    said.emplace_back(what);
    engine::Log::Warning(std::string("Not available yet: ") + what);
}
} // namespace flow_links_detail

// The garden's part of the flow.
struct GardenLink {
    // Saves a test Brewling made of the first ingredient of every group.
    inline static std::function<void()> addBrewling;

    static void AddBrewling() {
        if (addBrewling)
            addBrewling();
        else
            flow_links_detail::Missing("garden (add Brewling)");
    }
};
