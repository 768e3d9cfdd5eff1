#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Object.h"

namespace engine {

// Base of designer-set data assets (catalogues, settings). Loaded by name and
// kept for the life of the process by whoever loaded them.
class ScriptableObject : public Object {
public:
    ~ScriptableObject() override = default;
};

// Where data assets come from. Code can register assets by name (tests, built-in
// defaults); the resource loader installs itself as the fallback that reads
// them from the resources folder.
class DataAssets {
public:
    using Factory = std::function<std::shared_ptr<ScriptableObject>()>;
    using Loader = std::function<std::shared_ptr<ScriptableObject>(const std::string& name)>;

    static void Register(const std::string& name, Factory factory);
    static void Unregister(const std::string& name);
    static void SetLoader(Loader loader);
    // A fresh asset for that name, or nullptr when there is none.
    static std::shared_ptr<ScriptableObject> Load(const std::string& name);
};

} // namespace engine
