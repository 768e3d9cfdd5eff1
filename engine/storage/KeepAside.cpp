#include "engine/storage/KeepAside.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/storage/KeyValueStore.h"

namespace engine {

std::string KeepAside(KeyValueStore& store, const std::string& key, const std::string& text) {
    std::size_t kept = std::min(text.size(), kKeptAsideBytes);
    // Not in the middle of a character: what is kept reads as text.
    while (kept > 0 && kept < text.size() && (static_cast<unsigned char>(text[kept]) & 0xC0) == 0x80) --kept;
    const std::string keep = text.substr(0, kept);
    std::string place;
    for (int copy = 1; copy <= kKeptAsideCopies; ++copy) {
        place = copy == 1 ? key : key + std::to_string(copy);
        // An empty text is no damage kept.
        const std::string held = store.HasKey(place) ? store.GetString(place) : std::string();
        if (held == keep) return place;
        if (held.empty()) break;
    }
    store.SetString(place, keep);
    if (kept < text.size())
        Log::Warning("Saved data: the damaged text kept under \"" + place + "\" is cut to its first " +
                     std::to_string(kept) + " of " + std::to_string(text.size()) + " bytes");
    return place;
}

} // namespace engine
