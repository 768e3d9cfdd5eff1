/*
 * Loads the pool of first names and draws from it. LoadNames must run before GetName, which
 * compares the pool with the saved Brewlings at each call and so keeps no record of its own.
 */
#include "level/BrewlingNames.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "engine/serial/Resources.h"
#include "framework/PlayerData.h"

std::vector<std::string> BrewlingNames::SplitNames(const std::string& text) {
    std::vector<std::string> names;
    size_t start = 0;
    // For "Ana\r\n\nBo" the pieces are "Ana\r", "" and "Bo", which leave Ana and Bo; start then
    // passes the end of the text and the loop stops.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) names.push_back(std::move(line));
        start = end + 1;
    }
    return names;
}

void BrewlingNames::LoadNames() {
    auto text = engine::Resources::LoadText("brewlingNames");
    if (!text) {
        engine::Log::Error("BrewlingNames: no text resource \"brewlingNames\"; saved Brewlings get numbered names");
        brewlingNames.clear();
        return;
    }
    brewlingNames = SplitNames(*text);
}

std::string BrewlingNames::GetName() {
    if (brewlingNames.empty()) return {};
    const auto& saved = PlayerData::GetSavedBrewlings().brewlings;
    // Pointers into brewlingNames, which stays unchanged during the call.
    std::vector<const std::string*> free;
    for (const auto& n : brewlingNames)
        if (std::none_of(saved.begin(), saved.end(), [&](const auto& b) { return b.firstName == n; }))
            free.push_back(&n);
    if (!free.empty()) return *free[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(free.size())))];
    engine::Log::Error("All brewling names have been used!");
    // A name again, never the first of the list; a lone name is handed out all the same.
    if (brewlingNames.size() == 1) return brewlingNames.front();
    // The upper bound is exclusive: three names give index 1 or 2. A single name would leave an
    // empty range, hence the check above.
    return brewlingNames[static_cast<size_t>(engine::Random::Range(1, static_cast<int>(brewlingNames.size())))];
}
