/*
 * Copies a GameObject hierarchy in two passes. The first pass creates the objects and components
 * and records which copy belongs to which original; the second copies saved field values and uses
 * that record to turn references inside the hierarchy towards the copy. InstantiateObject runs
 * both passes under a deferred-activation scope, then names, places and parents the result, and
 * the Instantiate overloads only choose its arguments. CopyFields and CopyValue also work on their
 * own with a map from the caller.
 */
#include "engine/serial/Instantiate.h"

#include <typeinfo>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/serial/TypeRegistry.h"

namespace engine {
namespace {

// What the first pass hands to the second: the map used to redirect references, and the pairs
// whose fields still have to be copied.
struct CopyState {
    CopyMap map;
    std::vector<std::pair<Component*, const Component*>> fieldPairs; // copy, original
};

std::unique_ptr<Transform> MakeTransformLike(const Transform& original) {
    // Null means that a plain Transform will do, so the ordinary case needs no registry lookup.
    if (typeid(original) == typeid(Transform)) return nullptr;
    const TypeEntry* e = TypeRegistry::Find(typeid(original));
    if (e && e->makeComponent) {
        std::unique_ptr<Component> made = e->makeComponent();
        if (auto* t = dynamic_cast<Transform*>(made.get())) {
            // Released only after the cast has succeeded; if it fails, made still owns the
            // component and deletes it.
            made.release();
            return std::unique_ptr<Transform>(t);
        }
    }
    Log::Error("Instantiate: transform class " + original.TypeName() + " on \"" + original.owner()->name() +
               "\" is not registered; the copy gets a plain Transform");
    return nullptr;
}

GameObject* CopyNode(const GameObject& original, Transform* parent, CopyState& state) {
    const Transform& ot = *original.transformPtr();
    std::unique_ptr<Transform> custom = MakeTransformLike(ot);
    // Has to be read here, because the std::move below leaves custom null.
    const bool customTransform = custom != nullptr;
    GameObject* go = GameObject::Create(original.name(), std::move(custom)).Get();
    Transform& t = *go->transformPtr();
    if (parent) t.SetParent(parent, false);
    // Before any component is added, so an inactive copy never wakes them.
    go->SetActive(original.activeSelf());
    go->SetTag(original.tag());
    go->SetLayer(original.layer());
    t.SetLocalPositionAndRotation(ot.localPosition(), ot.localRotation());
    t.SetLocalScale(ot.localScale());
    state.map[&original] = go;
    state.map[&ot] = &t;
    // A plain Transform is fully covered by the pose calls above; only a derived class can have
    // further fields for the second pass.
    if (customTransform) state.fieldPairs.emplace_back(&t, &ot);

    const auto& components = original.allComponents();
    // Starts at 1 because the transform, in slot 0, has been handled above.
    for (std::size_t i = 1; i < components.size(); ++i) {
        const Component* c = components[i].get();
        const TypeEntry* e = TypeRegistry::Find(typeid(*c));
        if (!e || !e->makeComponent) {
            Log::Error("Instantiate: component " + c->TypeName() + " on \"" + original.name() +
                       "\" is not a registered class; it is left out of the copy");
            continue;
        }
        Component* made = go->AddComponentInstance(e->makeComponent());
        if (auto* ob = dynamic_cast<const Behaviour*>(c))
            if (auto* mb = dynamic_cast<Behaviour*>(made)) mb->SetEnabled(ob->enabled());
        state.map[c] = made;
        state.fieldPairs.emplace_back(made, c);
    }
    // Children are parented to the new transform and share the same state, so one map covers the
    // whole tree.
    for (int i = 0; i < ot.childCount(); ++i) CopyNode(*ot.GetChildPtr(i)->owner(), &t, state);
    return go;
}

// Null stays null, and an object outside the copied hierarchy comes back unchanged.
Object* Remapped(Object* o, const CopyMap& remap) {
    if (!o) return nullptr;
    auto it = remap.find(o);
    return it == remap.end() ? o : it->second;
}

} // namespace

void CopyValue(void* target, const void* source, const FieldType& t, const CopyMap& remap) {
    switch (t.kind) {
    case FieldKind::Record: {
        std::vector<Field> to = CollectFields(target, t.visit);
        std::vector<Field> from = CollectFields(const_cast<void*>(source), t.visit);
        // Fields are paired by position, which works because the same visit function lists both
        // sides.
        for (std::size_t i = 0; i < to.size() && i < from.size(); ++i)
            CopyValue(to[i].value, from[i].value, *to[i].type, remap);
        return;
    }
    case FieldKind::List: {
        void* src = const_cast<void*>(source);
        std::size_t n = t.listSize(src);
        // Shrinking to zero first drops the old elements, so none of their state shows through
        // where an element's copy leaves something unset.
        t.listResize(target, 0);
        t.listResize(target, n);
        for (std::size_t i = 0; i < n; ++i) CopyValue(t.listAt(target, i), t.listAt(src, i), *t.element, remap);
        return;
    }
    case FieldKind::ObjectRef: {
        Object* original = t.refGet(source);
        Object* o = Remapped(original, remap);
        // When refSet refuses the object, only an asset that was not remapped is assigned
        // directly; otherwise the reference is cleared rather than left at the target's old value.
        if (t.refSet(target, o)) return;
        // A shared asset that is not kept by name (a renderer's own material)
        // is shared with the copy as it is.
        if (o == original && t.refTarget == RefTarget::Asset && t.assign)
            t.assign(target, source);
        else
            t.refSet(target, nullptr);
        return;
    }
    case FieldKind::TemplateRef: {
        TemplateRefBase* to = t.templateRef(target);
        const TemplateRefBase* from = t.templateRef(const_cast<void*>(source));
        // A path wins over a live root and is copied as text; only a live root goes through the
        // map.
        if (!from->path().empty()) {
            to->SetPath(from->path());
        } else {
            Object* live = Remapped(from->liveRoot().Get(), remap);
            to->SetLiveRoot(Ref<GameObject>(dynamic_cast<GameObject*>(live)));
        }
        return;
    }
    default:
        if (t.assign) t.assign(target, source);
        return;
    }
}

void CopyFields(Object& target, const Object& source, const CopyMap& remap) {
    // The classes must match exactly, even a base and its derived class are refused, since fields
    // are paired by position.
    if (typeid(target) != typeid(source)) {
        Log::Error("CopyFields: cannot copy a " + ClassNameOf(typeid(source)) + " onto a " +
                   ClassNameOf(typeid(target)));
        return;
    }
    std::vector<Field> to = ObjectFields(target);
    std::vector<Field> from = ObjectFields(const_cast<Object&>(source));
    for (std::size_t i = 0; i < to.size() && i < from.size(); ++i)
        CopyValue(to[i].value, from[i].value, *to[i].type, remap);
}

GameObject* CopyHierarchy(const GameObject& original, Transform* parent, CopyMap* map) {
    CopyState state;
    GameObject* copy = CopyNode(original, parent, state);
    // Fields last: every object of the copy exists, so references can be remapped.
    for (auto& [made, from] : state.fieldPairs) CopyFields(*made, *from, state.map);
    // Moved out only after the field loop, which still reads it.
    if (map) *map = std::move(state.map);
    return copy;
}

// When original is a component, its owner's whole hierarchy is copied and the matching component
// is returned.
Object* InstantiateObject(const Object* original, const Transform* parent, bool worldPositionStays,
                          const Vector3* position, const Quaternion* rotation) {
    const GameObject* root = dynamic_cast<const GameObject*>(original);
    if (!root)
        if (auto* c = dynamic_cast<const Component*>(original)) root = c->owner();
    if (!root) {
        Log::Error("Instantiate: the object to copy is empty");
        return nullptr;
    }
    // Stays open until the function returns, so naming, placing and parenting happen before
    // activation.
    World::DeferActivation defer;
    CopyMap map;
    GameObject* copy = CopyHierarchy(*root, nullptr, &map);
    copy->SetName(root->name() + "(Clone)");
    Transform& t = *copy->transformPtr();
    const Transform& ot = *root->transformPtr();
    Transform* newParent = const_cast<Transform*>(parent);
    // The copy was made without a parent, so it holds only the local pose. With unrotated,
    // unscaled parents, an original at local x 2 under a parent at x 10 moves to x 12 here; under
    // a new parent without worldPositionStays it keeps local x 2.
    if (!newParent || worldPositionStays) t.SetPositionAndRotation(ot.position(), ot.rotation());
    if (newParent) t.SetParent(newParent, worldPositionStays);
    // Comes last so that the given world pose overrides what parenting did; one of the two alone
    // is ignored.
    if (position && rotation) t.SetPositionAndRotation(*position, *rotation);
    auto it = map.find(original);
    // Null when original is a component whose class was left out of the copy.
    return it == map.end() ? nullptr : it->second;
}

Ref<GameObject> Instantiate(const GameObject& original, const Ref<Transform>& parent, bool worldPositionStays) {
    return Ref<GameObject>(
        static_cast<GameObject*>(InstantiateObject(&original, parent.Get(), worldPositionStays, nullptr, nullptr)));
}

Ref<GameObject> Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                            const Ref<Transform>& parent) {
    return Ref<GameObject>(
        static_cast<GameObject*>(InstantiateObject(&original, parent.Get(), false, &position, &rotation)));
}

} // namespace engine
