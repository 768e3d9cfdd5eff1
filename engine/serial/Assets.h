#pragma once
// Assets named by resource name ("Materials/Liquid"): materials, meshes,
// textures, sounds and data assets that fields refer to. The modules that own
// a kind of asset register a loader for it; loaded assets are kept for the
// life of the process (until Clear), so references to them never go empty
// while the game runs, and two fields naming the same asset share one object.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/core/DataAsset.h"
#include "engine/core/Object.h"

namespace engine {

class Assets {
public:
    using Loader = std::function<std::shared_ptr<Object>(const std::string& name)>;

    // The loader answers nullptr when it has no such asset.
    static void RegisterLoader(const std::type_info& type, Loader loader);
    template <typename T> static void RegisterLoader(std::function<std::shared_ptr<T>(const std::string&)> loader) {
        RegisterLoader(typeid(T), [loader](const std::string& name) -> std::shared_ptr<Object> { return loader(name); });
    }
    // Code-made assets (built-in defaults, tests) found by name like loaded ones.
    static void Add(const std::string& name, std::shared_ptr<Object> asset);

    // The asset of that name for which `accepts` holds. Looked up among the
    // assets already loaded, then through the loader registered for exactly
    // `type`, then (for data assets) through DataAssets, then through every
    // other loader in registration order. nullptr when none has it.
    static Object* Load(const std::type_info& type, bool isDataAsset, const std::string& name,
                        bool (*accepts)(const Object*));
    template <typename T> static Ref<T> Load(const std::string& name) {
        Object* o = Load(typeid(T), std::is_base_of_v<ScriptableObject, T>, name,
                         [](const Object* x) { return dynamic_cast<const T*>(x) != nullptr; });
        return Ref<T>(dynamic_cast<T*>(o));
    }

    // The kept owner of a loaded or added asset; nullptr for other objects.
    static std::shared_ptr<Object> Shared(const Object* asset);
    // The name an asset was loaded or added under; "" for other objects.
    static std::string NameOf(const Object* asset);
    // Drops every kept asset (loaders stay).
    static void Clear();
    // Counts the Clears (from 1), so caches of looked-up assets know to look again.
    static std::uint64_t generation();
};

} // namespace engine
