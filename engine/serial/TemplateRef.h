#pragma once
// A reference to a template object: by its path in the resources folder
// ("Levels/Level_01"), or to a live object that serves as a template (an
// inactive child kept for copying). Data assets hold these for their level,
// ingredient and effect templates.
//
// A plain Ref<GameObject> to a loaded template goes empty when the world is
// reset (the loaded template is a scene object like any other); a TemplateRef
// loads it again on its next use, so a catalogue that outlives a world keeps
// working.
#include <string>

#include "engine/core/GameObject.h"

namespace engine {

class TemplateRefBase {
public:
    TemplateRefBase() = default;
    explicit TemplateRefBase(std::string path) : templatePath(std::move(path)) {}
    explicit TemplateRefBase(const Ref<GameObject>& object) : liveObject(object) {}

    // Empty for a live-object reference.
    const std::string& path() const { return templatePath; }
    const Ref<GameObject>& liveRoot() const { return liveObject; }
    void SetPath(std::string path);
    void SetLiveRoot(const Ref<GameObject>& object);
    bool isSet() const { return !templatePath.empty() || liveObject.controlBlock() != nullptr; }

    // The template's root object: the loaded template (inactive, outside every
    // scene) or the live object. nullptr when unset or when it cannot be loaded.
    GameObject* root() const;
    // The root object's name ("" when there is none): templates are known by it.
    std::string name() const;

    bool operator==(const TemplateRefBase& other) const {
        return templatePath == other.templatePath && liveObject == other.liveObject;
    }

private:
    std::string templatePath;
    Ref<GameObject> liveObject;
    mutable Ref<GameObject> loaded;
};

template <typename T = GameObject> class TemplateRef : public TemplateRefBase {
public:
    TemplateRef() = default;
    explicit TemplateRef(std::string path) : TemplateRefBase(std::move(path)) {}
    explicit TemplateRef(const Ref<GameObject>& object) : TemplateRefBase(object) {}

    // The root object itself for TemplateRef<GameObject>, else the T component on it.
    T* Get() const {
        GameObject* r = root();
        if constexpr (std::is_same_v<T, GameObject>)
            return r;
        else
            return r ? r->GetComponent<T>().Get() : nullptr;
    }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const {
        T* p = Get();
        if (!p) throw MissingReference();
        return p;
    }
    T& operator*() const { return *operator->(); }
};

} // namespace engine
