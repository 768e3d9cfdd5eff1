#pragma once
#include <functional>
#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

// Marks on generated objects, read by design-time tools: Hidden keeps an object
// out of the designer's hierarchy view, NotSaved keeps it (and its children)
// out of templates written back by tools. Flags combine.
enum class HideFlags : int { None = 0, Hidden = 1, NotSaved = 2 };

// A scene object: a name, tag and layer, an active flag, a Transform and a list
// of components. Created through GameObject::Create and owned by the World.
class GameObject : public Object {
public:
    // Makes a new active object at the root of the active scene. A custom
    // transform (a rect transform) can be supplied in place of the plain one.
    static Ref<GameObject> Create(const std::string& name = "GameObject",
                                  std::unique_ptr<Transform> customTransform = nullptr);
    // The first active object with that name in the loaded scenes.
    static Ref<GameObject> Find(const std::string& name);

    ~GameObject() override;

    const std::string& tag() const { return objectTag; }
    void SetTag(std::string t) { objectTag = std::move(t); }
    bool CompareTag(const std::string& t) const { return objectTag == t; }
    int layer() const { return objectLayer; }
    void SetLayer(int l);

    int hideFlags() const { return objectHideFlags; }
    void SetHideFlags(int flags) { objectHideFlags = flags; }
    bool HasHideFlag(HideFlags flag) const { return (objectHideFlags & static_cast<int>(flag)) != 0; }

    bool activeSelf() const { return isActiveSelf; }
    bool activeInHierarchy() const { return isActiveInHierarchy; }
    // Runs the enable or disable hooks of this object and of its children,
    // synchronously, in hierarchy order.
    void SetActive(bool value);

    Ref<Transform> transform() const { return Ref<Transform>(transformPtr()); }
    Transform* transformPtr() const { return static_cast<Transform*>(components.front().get()); }
    Scene* scene() const { return owningScene; }

    // Replaces the transform with one of a derived kind, keeping pose and hierarchy.
    void ReplaceTransform(std::unique_ptr<Transform> replacement);

    template <typename T, typename... Args> Ref<T> AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = MakeComponent<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AddComponentInstance(std::move(c));
        return Ref<T>(raw);
    }
    // Adds an already-made component (the type registry's factories use this).
    Component* AddComponentInstance(std::unique_ptr<Component> component);

    template <typename T> Ref<T> GetComponent() const {
        for (auto& c : components)
            if (!c->destroyPending)
                if (auto* t = dynamic_cast<T*>(c.get())) return Ref<T>(t);
        return {};
    }
    template <typename T> std::vector<Ref<T>> GetComponents() const {
        std::vector<Ref<T>> out;
        for (auto& c : components)
            if (!c->destroyPending)
                if (auto* t = dynamic_cast<T*>(c.get())) out.emplace_back(t);
        return out;
    }
    // Self first, then children depth-first. Inactive objects are skipped unless asked.
    template <typename T> Ref<T> GetComponentInChildren(bool includeInactive = false) const {
        Ref<T> found;
        VisitHierarchy(includeInactive, [&](const GameObject& go) {
            found = go.GetComponent<T>();
            return !found;
        });
        return found;
    }
    template <typename T> std::vector<Ref<T>> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<Ref<T>> out;
        VisitHierarchy(includeInactive, [&](const GameObject& go) {
            for (auto& r : go.GetComponents<T>()) out.push_back(r);
            return true;
        });
        return out;
    }
    // Self first, then each parent up to the root.
    template <typename T> Ref<T> GetComponentInParent() const {
        for (Transform* t = transformPtr(); t; t = t->parentPtr())
            if (auto r = t->owner()->GetComponent<T>()) return r;
        return {};
    }
    const std::vector<std::unique_ptr<Component>>& allComponents() const { return components; }

    // Calls the method registered under this name on every behaviour of the
    // object. A missing receiver is no error.
    void SendMessage(const std::string& method, const std::any& argument = {});
    // The same, on this object and all of its children.
    void BroadcastMessage(const std::string& method, const std::any& argument = {});

    bool destroyRequested() const { return destroyPending; }

    // Moves on whenever a component is added to the object, replaced, marked
    // for destruction or removed, and is never the same for two objects: what
    // is kept about an object's components (the contact receivers) holds while
    // it stands still.
    std::uint64_t componentsStamp() const { return componentStamp; }

private:
    friend class World;
    friend class Transform;
    friend class Component;
    friend class SceneManager;
    GameObject(const std::string& name, std::unique_ptr<Transform> customTransform);

    // fn(object) returns false to stop the walk.
    template <typename Fn> bool VisitHierarchy(bool includeInactive, Fn&& fn) const {
        if (!includeInactive && !isActiveInHierarchy) return true;
        if (!fn(*this)) return false;
        Transform* t = transformPtr();
        for (int i = 0; i < t->childCount(); ++i)
            if (!t->GetChildPtr(i)->owner()->VisitHierarchy(includeInactive, fn)) return false;
        return true;
    }

    std::string objectTag = "Untagged";
    int objectLayer = 0;
    int objectHideFlags = 0;
    bool isActiveSelf = true;
    bool isActiveInHierarchy = false;
    bool destroyPending = false;
    Scene* owningScene = nullptr;
    std::vector<std::unique_ptr<Component>> components;
    std::uint64_t componentStamp = NextComponentsStamp();
    static std::uint64_t NextComponentsStamp();
    void ComponentsChanged() { componentStamp = NextComponentsStamp(); }
};

template <typename T> Ref<T> Component::GetComponent() const { return ownerObject->GetComponent<T>(); }
template <typename T> Ref<T> Component::GetComponentInChildren(bool includeInactive) const {
    return ownerObject->GetComponentInChildren<T>(includeInactive);
}
template <typename T> Ref<T> Component::GetComponentInParent() const {
    return ownerObject->GetComponentInParent<T>();
}
template <typename T> std::vector<Ref<T>> Component::GetComponentsInChildren(bool includeInactive) const {
    return ownerObject->GetComponentsInChildren<T>(includeInactive);
}

// Destroys at the end of the current frame: a scene object with its children
// and components, or a single component.
void Destroy(Object* object);
template <typename T> void Destroy(const Ref<T>& ref) { Destroy(static_cast<Object*>(ref.Get())); }
// Destroys at the end of the current frame every child of `parent` that `keep`
// does not keep (all of them without `keep`), as Destroy of each would; the
// parent's child list loses them at once, so a parent of tens of thousands of
// children is emptied in one pass. Until then they hang under one child of
// `parent` made for the purpose, their world poses and active states unchanged.
void DestroyChildren(Transform& parent, const std::function<bool(const Transform&)>& keep = {});
// The same, now: hooks run and the children are gone before this returns.
void DestroyChildrenImmediate(Transform& parent, const std::function<bool(const Transform&)>& keep = {});
// Destroys now. Hooks run before this returns.
void DestroyImmediate(Object* object);
template <typename T> void DestroyImmediate(const Ref<T>& ref) { DestroyImmediate(static_cast<Object*>(ref.Get())); }
// Keeps a root object (and its children) alive across scene loads.
void DontDestroyOnLoad(GameObject* object);
inline void DontDestroyOnLoad(const Ref<GameObject>& ref) { DontDestroyOnLoad(ref.Get()); }

} // namespace engine
