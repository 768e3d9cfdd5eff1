/*
 * Stores parameters as a flat list searched from the front, which keeps first-set order and one
 * entry per key.
 */
#include "engine/platform/AnalyticsParams.h"

namespace engine {

AnalyticsParams::AnalyticsParams(std::initializer_list<Entry> list) {
    // Through Set, a key listed twice merges: a=1, b=2, a=3 ends as a=3, b=2.
    for (const auto& e : list)
        Set(e.first, e.second);
}

void AnalyticsParams::Set(const std::string& key, AnalyticsValue value) {
    for (auto& e : entries)
        if (e.first == key) {
            e.second = std::move(value);
            return;
        }
    entries.emplace_back(key, std::move(value));
}

const AnalyticsValue* AnalyticsParams::Find(const std::string& key) const {
    for (const auto& e : entries)
        if (e.first == key) return &e.second;
    // Null means absent; a found pointer lasts until a Set that adds a key.
    return nullptr;
}

} // namespace engine
