/*
 * Resolves a template reference on demand: the setters keep path and live object exclusive and
 * drop the cached root, which root() fills again.
 */
#include "engine/serial/TemplateRef.h"

#include "engine/serial/Template.h"

namespace engine {

void TemplateRefBase::SetPath(std::string path) {
    templatePath = std::move(path);
    liveObject.Reset();
    loaded.Reset();
}

void TemplateRefBase::SetLiveRoot(const Ref<GameObject>& object) {
    templatePath.clear();
    liveObject = object;
    loaded.Reset();
}

GameObject* TemplateRefBase::root() const {
    if (templatePath.empty()) return liveObject.Get();
    // A failed load is not remembered here, so each later call asks Templates::Load again.
    if (!loaded) loaded = Ref<GameObject>(Templates::Load(templatePath));
    return loaded.Get();
}

std::string TemplateRefBase::name() const {
    GameObject* r = root();
    return r ? r->name() : std::string();
}

} // namespace engine
