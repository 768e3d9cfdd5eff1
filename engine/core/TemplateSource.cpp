/*
 * Turns a template path into a new object, asking the registered builders first and the installed
 * instantiator second, so a builder overrides a fallback template of the same path. Exists checks
 * in the same order, with the probe as its second step. The stores are function-local statics, so
 * registration works even during static initialisation.
 */
#include "engine/core/TemplateSource.h"

#include <unordered_map>

namespace engine {
namespace {
std::unordered_map<std::string, TemplateSource::Builder>& Builders() {
    static std::unordered_map<std::string, TemplateSource::Builder> b;
    return b;
}
TemplateSource::Instantiator& CurrentInstantiator() {
    static TemplateSource::Instantiator i;
    return i;
}
TemplateSource::Probe& CurrentProbe() {
    static TemplateSource::Probe p;
    return p;
}
} // namespace

void TemplateSource::Register(const std::string& path, Builder builder) { Builders()[path] = std::move(builder); }
void TemplateSource::Unregister(const std::string& path) { Builders().erase(path); }
// Empty functions remove the fallback: unregistered paths then give false from Exists and an empty
// Ref from Instantiate.
void TemplateSource::SetInstantiator(Instantiator instantiator, Probe exists) {
    CurrentInstantiator() = std::move(instantiator);
    CurrentProbe() = std::move(exists);
}

bool TemplateSource::Exists(const std::string& path) {
    if (Builders().count(path)) return true;
    return CurrentProbe() && CurrentProbe()(path);
}

Ref<GameObject> TemplateSource::Instantiate(const std::string& path) {
    auto it = Builders().find(path);
    if (it != Builders().end()) {
        World::DeferActivation defer;
        Ref<GameObject> go = it->second();
        // A builder's "Coin" becomes "Coin(Clone)"; the fallback's result is returned under the
        // name it came with.
        if (go) go->SetName(go->name() + "(Clone)");
        return go;
    }
    if (auto& inst = CurrentInstantiator()) return inst(path);
    return {};
}

} // namespace engine
