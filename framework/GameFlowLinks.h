#pragma once
// What the game flow and the screens ask of the brewing level's step machine
// and the garden. Those subsystems fill these hooks when they exist; until
// then every call finds nothing, says so once in the log and does nothing, so
// the flow and the menus run without them.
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

// What the flow calls on a level object (the object carrying the level component).
struct LevelLink {
    inline static std::function<void(engine::GameObject& level)> load;
    inline static std::function<void(engine::GameObject& level)> startLevel;
    // Whether the level in play (the current level) unlocks a cauldron for a while.
    inline static std::function<bool()> currentTempUnlockCauldron;

    static void Load(engine::GameObject& level) {
        if (load) load(level);
    }
    static void StartLevel(engine::GameObject& level) {
        if (startLevel)
            startLevel(level);
        else
            flow_links_detail::Missing("level step machine (start)");
    }
    static bool CurrentTempUnlockCauldron() {
        return currentTempUnlockCauldron ? currentTempUnlockCauldron() : false;
    }
};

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
