/*
 * Builds scene objects, changes them and passes lifetime requests to the World, which takes
 * ownership in Create. A change to the component list also renews the object's stamp, so data kept
 * against the old stamp is seen to be stale. Messages go out in two passes, first gathering
 * checked references and then calling, because a receiver may alter the lists being walked.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace engine {

GameObject::GameObject(const std::string& name, std::unique_ptr<Transform> customTransform) {
    SetName(name);
    std::unique_ptr<Transform> t = customTransform ? std::move(customTransform) : std::make_unique<Transform>();
    t->ownerObject = this;
    // transformPtr casts the first component without a check, so the transform must go in before
    // any other.
    components.push_back(std::move(t));
}

GameObject::~GameObject() = default;

// One counter serves all objects, which is what keeps two of them from ever sharing a stamp.
std::uint64_t GameObject::NextComponentsStamp() {
    static std::uint64_t next = 0;
    return ++next;
}

Ref<GameObject> GameObject::Create(const std::string& name, std::unique_ptr<Transform> customTransform) {
    // The constructor is private, so std::make_unique could not reach it.
    std::unique_ptr<GameObject> go(new GameObject(name, std::move(customTransform)));
    GameObject* raw = go.get();
    World::Get().Register(std::move(go));
    return Ref<GameObject>(raw);
}

Ref<GameObject> GameObject::Find(const std::string& name) {
    Ref<GameObject> found;
    World::Get().ForEachObject(false, [&](GameObject& go) {
        // The visit goes on after a match; testing found keeps a later namesake from replacing the
        // first.
        if (!found && go.name() == name) found = Ref<GameObject>(&go);
    });
    return found;
}

void GameObject::SetLayer(int l) {
    if (objectLayer == l) return;
    objectLayer = l;
    transformPtr()->TellWatcher();
}

void GameObject::SetActive(bool value) {
    if (isActiveSelf == value) return;
    World::Get().Activate(*this, value);
}

// Copies pose and links, then redirects both sides: the children's parent pointers and the
// parent's child slot, so sibling order is kept.
void GameObject::ReplaceTransform(std::unique_ptr<Transform> replacement) {
    Transform* old = transformPtr();
    replacement->ownerObject = this;
    replacement->localPos = old->localPos;
    replacement->localRot = old->localRot;
    replacement->localScl = old->localScl;
    replacement->watched = old->watched;
    replacement->parentTransform = old->parentTransform;
    replacement->children = old->children;
    for (Transform* c : replacement->children) c->parentTransform = replacement.get();
    if (old->parentTransform)
        for (auto& c : old->parentTransform->children)
            if (c == old) c = replacement.get();
    old->children.clear();
    old->parentTransform = nullptr;
    // This destroys the old transform, hence the unlinking above. References to it read as empty
    // from here on, and old must not be used again.
    components.front() = std::move(replacement);
    ComponentsChanged();
    transformPtr()->MarkDirty();
}

Component* GameObject::AddComponentInstance(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->ownerObject = this;
    components.push_back(std::move(component));
    ComponentsChanged();
    // Owner, list and stamp are already up to date when the World hears of the component.
    World::Get().OnComponentAdded(*this, *raw);
    return raw;
}

void GameObject::SendMessage(const std::string& method, const std::any& argument) {
    // Receivers may add or remove components; walk a checked snapshot.
    std::vector<Ref<Behaviour>> receivers;
    for (auto& c : components)
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) receivers.emplace_back(b);
    // A receiver destroyed by an earlier one reads as null and is skipped; components added
    // meanwhile do not get this message.
    for (auto& r : receivers)
        if (Behaviour* b = r.Get()) b->ReceiveMessage(method, argument);
}

void GameObject::BroadcastMessage(const std::string& method, const std::any& argument) {
    std::vector<Ref<GameObject>> targets;
    // Passing true includes inactive objects.
    VisitHierarchy(true, [&](const GameObject& go) {
        targets.emplace_back(const_cast<GameObject*>(&go));
        return true;
    });
    for (auto& t : targets)
        if (GameObject* go = t.Get()) go->SendMessage(method, argument);
}

std::vector<Ref<GameObject>> Scene::GetRootGameObjects() const {
    std::vector<Ref<GameObject>> out;
    for (GameObject* go : roots) out.emplace_back(go);
    return out;
}

void Destroy(Object* object) {
    if (object) World::Get().RequestDestroy(object);
}

void DestroyChildren(Transform& parent, const std::function<bool(const Transform&)>& keep) {
    World::Get().DestroyChildren(parent, keep, false);
}

void DestroyChildrenImmediate(Transform& parent, const std::function<bool(const Transform&)>& keep) {
    World::Get().DestroyChildren(parent, keep, true);
}

void DestroyImmediate(Object* object) {
    if (object) World::Get().DestroyNow(object);
}

void DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    Transform* root = object->transformPtr();
    while (root->parentPtr()) root = root->parentPtr();
    World& w = World::Get();
    // The climb above means a child passed in moves its whole tree; a tree already there stays
    // put.
    if (root->owner()->scene() == w.dontDestroyScene()) return;
    w.RemoveRoot(*root->owner());
    w.AddRoot(*root->owner(), w.dontDestroyScene());
}

} // namespace engine
