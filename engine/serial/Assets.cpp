/*
 * Keeps loaded and added assets in one process-wide store and finds them by name or by pointer.
 * Load tries the kept assets first and runs loaders only when none fits; what it finds goes
 * through Keep, which fills both maps. Shared and NameOf start from the pointer instead. The
 * store, the list of running loaders and the generation count are plain statics without a lock, so
 * calls from several threads must not overlap.
 */
#include "engine/serial/Assets.h"

#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {
struct Kept {
    std::string name;
    std::shared_ptr<Object> asset;
};
// One name may hold several assets, such as a sprite sheet and its picture, hence the multimap.
// The raw pointers in names stay valid because byName owns the objects, so both maps must be
// cleared together.
struct AssetStore {
    std::vector<std::pair<std::type_index, Assets::Loader>> loaders; // in registration order
    std::unordered_multimap<std::string, std::shared_ptr<Object>> byName;
    std::unordered_map<const Object*, std::string> names;
};
AssetStore& Store() {
    static AssetStore s;
    return s;
}

Object* Keep(const std::string& name, std::shared_ptr<Object> asset) {
    AssetStore& s = Store();
    // Taken before the move below, which leaves asset empty.
    Object* raw = asset.get();
    s.names[raw] = name;
    s.byName.emplace(name, std::move(asset));
    return raw;
}
} // namespace

void Assets::RegisterLoader(const std::type_info& type, Loader loader) {
    auto& loaders = Store().loaders;
    for (auto& [t, l] : loaders)
        if (t == std::type_index(type)) {
            // Replaced in place, so the type keeps its position in the probing order.
            l = std::move(loader);
            return;
        }
    loaders.emplace_back(std::type_index(type), std::move(loader));
}

void Assets::Add(const std::string& name, std::shared_ptr<Object> asset) {
    if (asset) Keep(name, std::move(asset));
}

Object* Assets::Load(const std::type_info& type, bool isDataAsset, const std::string& name,
                     bool (*accepts)(const Object*)) {
    AssetStore& s = Store();
    auto ok = [&](const Object* o) { return o && (!accepts || accepts(o)); };
    auto range = s.byName.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
        if (ok(it->second.get())) return it->second.get();

    // A loader asking for another asset of its own name (a sprite sheet for its
    // picture) must not be handed back to itself: that would never end.
    static std::vector<std::pair<std::size_t, std::string>> running;
    auto tryLoader = [&](std::size_t index) -> Object* {
        // Both parts must match: a running loader may still load other names, and other loaders
        // may still be tried for this one.
        for (const auto& [i, n] : running)
            if (i == index && n == name) return nullptr;
        running.emplace_back(index, name);
        std::shared_ptr<Object> a = s.loaders[index].second(name);
        running.pop_back();
        // A result of the wrong type is dropped here and never enters the store.
        return ok(a.get()) ? Keep(name, std::move(a)) : nullptr;
    };
    for (std::size_t i = 0; i < s.loaders.size(); ++i)
        if (s.loaders[i].first == std::type_index(type))
            if (Object* o = tryLoader(i)) return o;
    if (isDataAsset) {
        if (auto a = DataAssets::Load(name); ok(a.get())) return Keep(name, std::move(a));
        // For data assets the search ends here; the other loaders are not probed.
        return nullptr;
    }
    // Other kinds' loaders are only probed: their "no such asset" lines would
    // bury the one line the caller writes about the missing name.
    Log::Sink caller = Log::SetSink([](LogLevel, const std::string&) {});
    Object* found = nullptr;
    for (std::size_t i = 0; i < s.loaders.size() && !found; ++i)
        if (s.loaders[i].first != std::type_index(type)) found = tryLoader(i);
    // A nested Load that probes puts back the silent sink it found, so the caller's own sink
    // returns only here.
    Log::SetSink(std::move(caller));
    return found;
}

std::shared_ptr<Object> Assets::Shared(const Object* asset) {
    AssetStore& s = Store();
    auto it = s.names.find(asset);
    if (it == s.names.end()) return nullptr;
    auto range = s.byName.equal_range(it->second);
    // The name alone isn't enough, as assets can share one; the pointer picks the right owner.
    for (auto a = range.first; a != range.second; ++a)
        if (a->second.get() == asset) return a->second;
    return nullptr;
}

namespace detail {
std::shared_ptr<Object> SharedAssetOf(Object* object) { return Assets::Shared(object); }
} // namespace detail

std::string Assets::NameOf(const Object* asset) {
    auto& names = Store().names;
    auto it = names.find(asset);
    return it == names.end() ? std::string() : it->second;
}

namespace {
std::uint64_t gGeneration = 1;
} // namespace

std::uint64_t Assets::generation() { return gGeneration; }

void Assets::Clear() {
    ++gGeneration;
    AssetStore& s = Store();
    s.byName.clear();
    s.names.clear();
}

} // namespace engine
