#pragma once
// Templates: hand-written JSON descriptions of an object hierarchy (names,
// tags, layers, active flags, poses, components with their field values,
// children, references inside the hierarchy). The format is described in
// engine/serial/TEMPLATES.md.
//
// A template loaded from the resources folder is built once into a loaded
// template: an ordinary, inactive hierarchy kept outside every scene (so no
// hook runs on it and no find-by-type or find-by-name sees it). Copies are
// made from it with Instantiate. Loaded templates go when the world is reset
// and are loaded again on next use.
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/serial/Json.h"

namespace engine {

class Templates {
public:
    // The loaded template for a resource path ("Singletons/ObjectPool"), or
    // nullptr when there is none. A malformed template logs one error line the
    // first time it is asked for and answers nullptr from then on.
    static GameObject* Load(std::string_view path);
    static bool Exists(std::string_view path);
    // The resource path of a loaded template's root; "" for any other object.
    static std::string PathOf(const GameObject* object);

    // Builds a description straight into the active scene (or under parent).
    // Creation hooks run once the whole hierarchy is built and its references
    // bound. Empty (with one error line naming `what`) when it is malformed.
    static Ref<GameObject> Build(const Json& description, std::string_view what, Transform* parent = nullptr);
    // Builds the root objects of a scene description ({"name", "objects": [...]})
    // into the active scene. False (nothing built, one error line) when malformed.
    static bool BuildScene(const Json& scene, std::string_view what);

    // Forgets every loaded template (copies already made stay).
    static void ClearCache();
};

// The object a reference field should hold for `object`: the object itself,
// its transform, or one of its components (the first of the field's type, or
// the first of class `componentClass` when that is given). nullptr when there
// is none. Used when binding template references.
Object* FindRefTarget(GameObject& object, const FieldType& type, std::string_view componentClass);

} // namespace engine
