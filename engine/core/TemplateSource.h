#pragma once
#include <functional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

// Makes scene objects from named templates ("Singletons/ObjectPool"). Code can
// register builders (tests, stand-ins); the resource loader installs itself as
// the fallback that reads templates from the resources folder.
class TemplateSource {
public:
    using Builder = std::function<Ref<GameObject>()>;
    using Instantiator = std::function<Ref<GameObject>(const std::string& path)>;
    using Probe = std::function<bool(const std::string& path)>;

    static void Register(const std::string& path, Builder builder);
    static void Unregister(const std::string& path);
    static void SetInstantiator(Instantiator instantiator, Probe exists);
    static bool Exists(const std::string& path);
    // A new copy of the template in the active scene (named with a copy suffix),
    // or empty when there is no such template.
    static Ref<GameObject> Instantiate(const std::string& path);
};

} // namespace engine
