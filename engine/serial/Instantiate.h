#pragma once
// Copies of scene objects and templates. A copy is the whole hierarchy under
// the original: names, tags, layers, active flags, local poses and every
// component of a registered class with its saved fields (VisitFields).
// References inside the copy that pointed into the original hierarchy point
// at the matching objects of the copy; references to anything else are kept.
// State that is not a saved field starts at the class's constructor defaults,
// and components of classes that were never registered are left out (with an
// error line). The copy's root is named after the original plus "(Clone)".
// Creation hooks of the copy run once it is complete, before Instantiate
// returns.
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/math/MathTypes.h"
#include "engine/serial/Field.h"
#include "engine/serial/TemplateRef.h"

namespace engine {

// Without a parent the copy is a root of the active scene at the original's
// world pose. With one it keeps the original's local pose under the parent, or
// its world pose when worldPositionStays.
Ref<GameObject> Instantiate(const GameObject& original, const Ref<Transform>& parent = {},
                            bool worldPositionStays = false);
// The copy placed at a world position and rotation (under parent when given).
Ref<GameObject> Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                            const Ref<Transform>& parent = {});

// The copy of the object or component `original` within the copy of its
// object's hierarchy. Empty (with an error line) when original is empty.
Object* InstantiateObject(const Object* original, const Transform* parent, bool worldPositionStays,
                          const Vector3* position, const Quaternion* rotation);

template <typename T>
Ref<T> Instantiate(const Ref<T>& original, const Ref<Transform>& parent = {}, bool worldPositionStays = false) {
    return Ref<T>(dynamic_cast<T*>(InstantiateObject(original.Get(), parent.Get(), worldPositionStays, nullptr, nullptr)));
}
template <typename T>
Ref<T> Instantiate(const Ref<T>& original, const Vector3& position, const Quaternion& rotation,
                   const Ref<Transform>& parent = {}) {
    return Ref<T>(dynamic_cast<T*>(InstantiateObject(original.Get(), parent.Get(), false, &position, &rotation)));
}
template <typename T>
Ref<T> Instantiate(const TemplateRef<T>& original, const Ref<Transform>& parent = {}, bool worldPositionStays = false) {
    return Ref<T>(dynamic_cast<T*>(InstantiateObject(original.Get(), parent.Get(), worldPositionStays, nullptr, nullptr)));
}
template <typename T>
Ref<T> Instantiate(const TemplateRef<T>& original, const Vector3& position, const Quaternion& rotation,
                   const Ref<Transform>& parent = {}) {
    return Ref<T>(dynamic_cast<T*>(InstantiateObject(original.Get(), parent.Get(), false, &position, &rotation)));
}

// Original object (scene object or component) -> its copy.
using CopyMap = std::unordered_map<const Object*, Object*>;

// Copies the saved fields of one object onto another of the same class,
// references that `remap` knows replaced by their copies.
void CopyFields(Object& target, const Object& source, const CopyMap& remap = {});
// The same for one value of a described type.
void CopyValue(void* target, const void* source, const FieldType& type, const CopyMap& remap);

// The hierarchy copy itself, with no renaming or posing: the copy keeps the
// original's local pose under `parent` (or at the root of the active scene).
// The caller holds a World::DeferActivation scope. Fills `map` when given.
GameObject* CopyHierarchy(const GameObject& original, Transform* parent, CopyMap* map = nullptr);

} // namespace engine
