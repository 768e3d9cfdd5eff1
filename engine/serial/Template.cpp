/*
 * Turns JSON object descriptions into live game objects: cached templates, one-off builds and
 * whole scenes share one builder. A build runs in two passes. The first walks the JSON depth
 * first, creating each object, applying its keys and adding its components and children, while
 * {"ref": ...} values are only queued; the second binds that queue, so a reference can point at an
 * object described later in the same file. An error in the reader ends the walk, and the entry
 * point then destroys what was made and logs the failure. Loaded templates stay under a hidden
 * inactive holder until the cache is cleared or the world is reset.
 */
#include "engine/serial/Template.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/core/internal/WorldInternals.h"
#include "engine/math/Quat.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/Resources.h"
#include "engine/serial/TypeRegistry.h"

namespace engine {
namespace {

// Deeper than any hand-written hierarchy; keeps hostile input from exhausting the stack.
constexpr int kMaxDepth = 64;

// State shared by all template calls. The `loaded` and `pathById` maps describe the same templates
// from both sides, so they are filled and cleared together.
struct Library {
    // Loaded templates live under one inactive holder in a scene of their own,
    // which the frame loop and the finds never walk.
    std::unique_ptr<Scene> scene;
    Ref<GameObject> holder;
    // A Ref here can go empty when its object is destroyed elsewhere, so lookups test it before
    // use and Load reads the file again if it is dead.
    std::unordered_map<std::string, Ref<GameObject>> loaded;
    // Keyed by the root's instance ID. An entry can outlive its template after a reload, which is
    // why PathOf checks it against `loaded`.
    std::unordered_map<int, std::string> pathById;
    std::unordered_set<std::string> broken; // logged once, then answered with nothing
    std::vector<std::string> loading;       // nested loads in progress
};

Library& Lib() {
    static Library lib;
    return lib;
}

// Returns the parent for loaded templates, making it on demand. Load calls this before it looks in
// the cache, because this is where entries left from a reset world are dropped.
Transform* Holder() {
    Library& lib = Lib();
    if (!lib.holder) {
        // First use, or the world was reset and took the old templates with it.
        lib.loaded.clear();
        lib.pathById.clear();
        auto scene = std::make_unique<Scene>();
        Ref<GameObject> go = GameObject::Create("Templates");
        // Inactive before anything is put under it, so components of loaded templates sit in an
        // inactive hierarchy from the start.
        go->SetActive(false);
        WorldInternals::MoveRootToScene(*go, scene.get());
        lib.scene = std::move(scene);
        lib.holder = go;
    }
    return lib.holder->transformPtr();
}

// Gives a template root its default name: "Enemies/Slime" yields "Slime", and a path without a
// slash is used whole.
std::string LastSegment(std::string_view path) {
    auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

const char* JsonKind(const Json& j) {
    if (j.is_object()) return "an object";
    if (j.is_array()) return "an array";
    if (j.is_string()) return "a string";
    if (j.is_boolean()) return "a boolean";
    if (j.is_number()) return "a number";
    return "null";
}

// The keys an object description may hold. Others draw a warning but do not stop the build, so a
// key newly read in Node or Apply has to be added here too or it will be reported as ignored.
const std::unordered_set<std::string_view>& NodeKeys() {
    static const std::unordered_set<std::string_view> keys = {
        "name", "tag", "layer", "active", "hideFlags", "position", "rotation", "scale", "transform", "components", "children",
        "template"};
    return keys;
}

// Serves one build: the reader carries the error state and the current place in the JSON, and
// `pending` collects references until Bind. The JSON passed to Node must stay alive until Bind has
// run, because the queue points into it.
class Builder {
public:
    // The sink captures `this`, so a Builder must stay where it was constructed and not be copied
    // or moved.
    explicit Builder(std::string what) : reader(std::move(what)) {
        reader.SetSceneRefSink([this](const Json& ref, void* value, const FieldType& type) {
            pending.push_back({&ref, value, &type, reader.PathText()});
        });
    }

    // The object made for `node` (also when the read failed part way, so the
    // caller can take it down again), or nullptr when nothing was made.
    GameObject* Node(const Json& node, Transform* parent, int depth, const std::string& defaultName);
    // Binds the {"ref": ...} references once every object exists. Paths start
    // at `root`, or for a scene at the name of one of its root objects.
    void Bind(GameObject* root, const std::vector<GameObject*>* sceneRoots);

    // Public because the entry points decide success by its failed() and call LogFailure
    // themselves. Code that fails returns without popping its keys, so the reader's path still
    // leads to the bad value.
    JsonReader reader;

private:
    // One reference waiting for Bind. `value` is the address of the field to fill, and `where` is
    // saved as text because the reader's path has moved on by the time errors are reported.
    struct Pending {
        const Json* ref;
        void* value;
        const FieldType* type;
        std::string where;
    };
    bool Apply(const Json& node, GameObject& go, bool nested, int depth);
    bool AddComponents(const Json& list, GameObject& go);
    GameObject* Resolve(const std::string& path, GameObject* root, const std::vector<GameObject*>* sceneRoots);

    std::vector<Pending> pending;
};

// A nested template: loads it (or notices it includes itself).
GameObject* LoadNested(const std::string& path, JsonReader& reader) {
    // With A including B and B including A, `loading` holds A and B when B's node asks for A, so B
    // fails here. Load then returns nothing for B, and A fails in turn with "no template".
    auto& loading = Lib().loading;
    if (std::find(loading.begin(), loading.end(), path) != loading.end()) {
        reader.Fail("template \"" + path + "\" includes itself");
        return nullptr;
    }
    GameObject* proto = Templates::Load(path);
    if (!proto) reader.Fail("no template \"" + path + "\"");
    return proto;
}

GameObject* Builder::Node(const Json& node, Transform* parent, int depth, const std::string& defaultName) {
    // After a failure no further objects are made.
    if (reader.failed()) return nullptr;
    if (!node.is_object()) {
        reader.Fail(std::string("expected an object description, found ") + JsonKind(node));
        return nullptr;
    }
    // A file's root has depth 0 and each level of children adds one, so depth 64 is still accepted
    // and 65 is refused.
    if (depth > kMaxDepth) {
        reader.Fail("objects nested more than " + std::to_string(kMaxDepth) + " deep");
        return nullptr;
    }
    std::string name = defaultName;
    auto nameIt = node.find("name");
    if (nameIt != node.end()) {
        // An explicit null name is an error, unlike the keys read in Apply, where null counts as
        // absent.
        if (!nameIt->is_string()) {
            reader.PushKey("name");
            reader.Fail(std::string("expected a string, found ") + JsonKind(*nameIt));
            return nullptr;
        }
        name = nameIt->get<std::string>();
    }
    for (auto it = node.begin(); it != node.end(); ++it)
        if (!NodeKeys().count(it.key()))
            Log::Warning(reader.what() + ": unknown key \"" + it.key() + "\" on object \"" + name + "\" ignored");

    GameObject* go = nullptr;
    bool nested = false;
    if (auto it = node.find("template"); it != node.end()) {
        reader.PushKey("template");
        if (!it->is_string()) {
            reader.Fail(std::string("expected a template path, found ") + JsonKind(*it));
            return nullptr;
        }
        GameObject* proto = LoadNested(it->get<std::string>(), reader);
        if (!proto) return nullptr;
        reader.Pop();
        // The template itself stays untouched: the keys of this node are applied to the copy, on
        // top of what the template set.
        go = CopyHierarchy(*proto, parent);
        // Without a "name" key the copy is not renamed; the default name is used only for objects
        // created from scratch.
        if (nameIt != node.end()) go->SetName(name);
        nested = true;
    } else {
        std::unique_ptr<Transform> custom;
        // The transform class has to be known before the object exists, since the transform is
        // handed to Create. A "transform" that is not an object is passed over here and reported
        // by Apply.
        if (auto t = node.find("transform"); t != node.end() && t->is_object()) {
            if (auto cls = t->find("class"); cls != t->end()) {
                reader.PushKey("transform");
                reader.PushKey("class");
                const TypeEntry* e = cls->is_string() ? TypeRegistry::Find(cls->get<std::string>()) : nullptr;
                std::unique_ptr<Component> made = e && e->makeComponent ? e->makeComponent() : nullptr;
                // Covers an unknown class, one that cannot be made and one that is not a
                // transform, as the cast of a null pointer is null too.
                if (!dynamic_cast<Transform*>(made.get())) {
                    reader.Fail("not a registered transform class");
                    return nullptr;
                }
                // Ownership moves from the component pointer to the transform pointer; the cast
                // was proven just above.
                custom.reset(static_cast<Transform*>(made.release()));
                reader.Pop();
                reader.Pop();
            }
        }
        go = GameObject::Create(name, std::move(custom)).Get();
        // Parented before Apply adds components, so that they join the object when it is already
        // below its final parent, which for a template is the inactive holder.
        if (parent) go->transformPtr()->SetParent(parent, false);
    }
    // The result is not needed here: a failure is kept in the reader, and the half-built object is
    // still returned for the caller to destroy.
    Apply(node, *go, nested, depth);
    return go;
}

// Applies a node's keys in a fixed order, not in file order. On a nested copy, absent keys keep
// the template's values, while "components" and "children" add to what the copy already has and do
// not replace or edit it.
bool Builder::Apply(const Json& node, GameObject& go, bool nested, int depth) {
    Transform& t = *go.transformPtr();
    // Treats a null value like a missing key, so callers handle one case.
    auto get = [&](const char* key) -> const Json* {
        auto it = node.find(key);
        return it == node.end() || it->is_null() ? nullptr : &*it;
    };
    auto fail = [&](const char* key, const std::string& reason) {
        reader.PushKey(key);
        reader.Fail(reason);
        return false;
    };

    // Active flag first, so an inactive object's components never wake.
    if (const Json* a = get("active")) {
        if (!a->is_boolean()) return fail("active", std::string("expected true or false, found ") + JsonKind(*a));
        go.SetActive(a->get<bool>());
    }
    if (const Json* tag = get("tag")) {
        if (!tag->is_string()) return fail("tag", std::string("expected a string, found ") + JsonKind(*tag));
        go.SetTag(tag->get<std::string>());
    }
    if (const Json* layer = get("layer")) {
        // -1 stands for "not found": an unknown name is expected to give a negative number, and an
        // out-of-range number such as 32 leaves it as it is. The range is tested in 64 bits before
        // narrowing, or 4294967296 would turn into layer 0.
        int l = -1;
        if (layer->is_string()) l = LayerMask::NameToLayer(layer->get<std::string>());
        else if (layer->is_number_integer() && layer->get<std::int64_t>() >= 0 && layer->get<std::int64_t>() < 32)
            l = static_cast<int>(layer->get<std::int64_t>());
        if (l < 0) return fail("layer", "expected a layer name or a number from 0 to 31, found " + layer->dump());
        go.SetLayer(l);
    }
    if (const Json* h = get("hideFlags")) {
        if (!h->is_number_integer() || h->get<std::int64_t>() < 0 || h->get<std::int64_t>() > 3)
            return fail("hideFlags", "expected a number from 0 to 3, found " + h->dump());
        go.SetHideFlags(static_cast<int>(h->get<std::int64_t>()));
    }
    if (const Json* p = get("position")) {
        // Seeded with the current position, so any part that ReadValue leaves alone keeps its
        // value, for example the one copied from a template. Rotation and scale do the same.
        Vector3 v = t.localPosition();
        reader.PushKey("position");
        if (!reader.ReadValue(*p, &v, FieldTypeOf<Vector3>())) return false;
        reader.Pop();
        t.SetLocalPosition(v);
    }
    if (const Json* r = get("rotation")) {
        reader.PushKey("rotation");
        // Four numbers (or a "w") are a quaternion, three are euler degrees.
        bool isQuat = (r->is_object() && r->contains("w")) || (r->is_array() && r->size() == 4);
        if (isQuat) {
            Quaternion q = t.localRotation();
            if (!reader.ReadValue(*r, &q, FieldTypeOf<Quaternion>())) return false;
            t.SetLocalRotation(q);
        } else {
            Vector3 e = t.localEulerAngles();
            if (!reader.ReadValue(*r, &e, FieldTypeOf<Vector3>())) return false;
            t.SetLocalRotation(Euler(e));
        }
        reader.Pop();
    }
    if (const Json* s = get("scale")) {
        Vector3 v = t.localScale();
        reader.PushKey("scale");
        // One number stands for all three axes, so 2 gives the same scale as [2, 2, 2].
        if (s->is_number()) {
            float f = 1;
            if (!reader.ReadValue(*s, &f, FieldTypeOf<float>())) return false;
            v = Vector3(f);
        } else if (!reader.ReadValue(*s, &v, FieldTypeOf<Vector3>())) {
            return false;
        }
        reader.Pop();
        t.SetLocalScale(v);
    }
    if (const Json* td = get("transform")) {
        reader.PushKey("transform");
        if (!td->is_object()) {
            reader.Fail(std::string("expected an object, found ") + JsonKind(*td));
            return false;
        }
        // A nested copy already has its transform, so its class can be confirmed but not changed.
        // For other objects Node has already created the class asked for.
        if (auto cls = td->find("class"); nested && cls != td->end() && cls->is_string() &&
                                          *cls != t.TypeName()) {
            reader.Fail("the template's transform is a " + t.TypeName() + ", not a " + cls->get<std::string>());
            return false;
        }
        // Read after position, rotation and scale, so a field here that sets the same state has
        // the last word.
        if (!reader.ReadObjectFields(*td, t)) return false;
        reader.Pop();
    }
    if (const Json* list = get("components")) {
        reader.PushKey("components");
        if (!AddComponents(*list, go)) return false;
        reader.Pop();
    }
    if (const Json* children = get("children")) {
        reader.PushKey("children");
        if (!children->is_array()) {
            reader.Fail(std::string("expected an array, found ") + JsonKind(*children));
            return false;
        }
        for (std::size_t i = 0; i < children->size(); ++i) {
            reader.PushIndex(i);
            Node((*children)[i], &t, depth + 1, "GameObject");
            // Node can return an object even when it failed part way, so the reader is asked, not
            // the return value.
            if (reader.failed()) return false;
            reader.Pop();
        }
        reader.Pop();
    }
    return true;
}

// Adds the listed components in order. An unregistered class costs only that component and a
// warning; a wrongly shaped entry or an unreadable field fails the whole build.
bool Builder::AddComponents(const Json& list, GameObject& go) {
    if (!list.is_array()) {
        reader.Fail(std::string("expected an array, found ") + JsonKind(list));
        return false;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& c = list[i];
        reader.PushIndex(i);
        if (!c.is_object()) {
            reader.Fail(std::string("expected a component object, found ") + JsonKind(c));
            return false;
        }
        auto cls = c.find("class");
        if (cls == c.end() || !cls->is_string()) {
            reader.Fail("a component needs \"class\": its class name");
            return false;
        }
        const std::string& className = cls->get_ref<const std::string&>();
        const TypeEntry* e = TypeRegistry::Find(className);
        if (!e || !e->makeComponent) {
            reader.Warn("no registered component class \"" + className + "\"; the component is left out");
            // The index has to come off on this early exit as well, or the paths of later entries
            // would be wrong.
            reader.Pop();
            continue;
        }
        Component* made = go.AddComponentInstance(e->makeComponent());
        // Applied before the fields are read. On a component that is not a Behaviour the value is
        // still checked for its type but has no effect.
        if (auto en = c.find("enabled"); en != c.end() && !en->is_null()) {
            if (!en->is_boolean()) {
                reader.PushKey("enabled");
                reader.Fail(std::string("expected true or false, found ") + JsonKind(*en));
                return false;
            }
            if (auto* b = dynamic_cast<Behaviour*>(made)) b->SetEnabled(en->get<bool>());
        }
        if (!reader.ReadObjectFields(c, *made)) return false;
        reader.Pop();
    }
    return true;
}

// Finds the object a reference path names. In a scene the first segment picks a root:
// "Canvas/Panel/Button" selects root "Canvas" and searches it for "Panel/Button". In a template or
// single build the whole path is searched from `root`. Leading slashes are dropped.
GameObject* Builder::Resolve(const std::string& path, GameObject* root, const std::vector<GameObject*>* sceneRoots) {
    std::string_view rest = path;
    while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    if (sceneRoots) {
        auto slash = rest.find('/');
        std::string_view first = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        root = nullptr;
        // When several roots share a name, the first in file order wins.
        for (GameObject* r : *sceneRoots)
            if (r->name() == first) {
                root = r;
                break;
            }
    }
    if (!root) return nullptr;
    // An empty path or "." means the root itself. In a scene this applies to what follows the
    // root's name, so "Canvas" alone gives that root.
    if (rest.empty() || rest == ".") return root;
    Ref<Transform> t = root->transformPtr()->Find(std::string(rest));
    return t ? t->owner() : nullptr;
}

// Works through the queue in the order the references were read. A badly written reference fails
// the whole build, whereas one whose target is missing or of the wrong type is logged, stays empty
// and lets the rest go on. References inside a nested template were bound when that template was
// loaded.
void Builder::Bind(GameObject* root, const std::vector<GameObject*>* sceneRoots) {
    for (const Pending& p : pending) {
        const Json& ref = *p.ref;
        const Json& pathJson = ref["ref"];
        std::string component;
        if (auto c = ref.find("component"); c != ref.end() && !c->is_null()) {
            if (!c->is_string()) {
                reader.Fail("at " + p.where + ": \"component\" must be a class name");
                return;
            }
            component = c->get<std::string>();
        }
        if (!pathJson.is_string()) {
            reader.Fail("at " + p.where + ": \"ref\" must be a path such as \"Panel/Button\"");
            return;
        }
        const std::string& path = pathJson.get_ref<const std::string&>();
        GameObject* target = Resolve(path, root, sceneRoots);
        const std::string where = reader.what() + " at " + p.where + ": ";
        if (!target) {
            Log::Error(where + "no object at \"" + path + "\"; the reference stays empty");
            continue;
        }
        // Such a field is given the live object directly, so any "component" named beside the path
        // is checked for its type but not used.
        if (p.type->kind == FieldKind::TemplateRef) {
            p.type->templateRef(p.value)->SetLiveRoot(Ref<GameObject>(target));
            continue;
        }
        Object* o = FindRefTarget(*target, *p.type, component);
        if (!o || !p.type->refSet(p.value, o))
            Log::Error(where + "\"" + path + "\" has no " + (component.empty() ? p.type->name() : component) +
                       "; the reference stays empty");
    }
}

} // namespace

// Picks what a field should hold from the object its path led to: the object itself for object and
// template fields, otherwise its first component that the field accepts. A class name narrows the
// search, as when two components both fit; nullptr means no match.
Object* FindRefTarget(GameObject& object, const FieldType& type, std::string_view componentClass) {
    if (type.kind == FieldKind::TemplateRef || type.refTarget == RefTarget::GameObject) return &object;
    if (type.refTarget != RefTarget::Component) return nullptr;
    for (const auto& owned : object.allComponents()) {
        Component* c = owned.get();
        if (!type.refAccepts(c)) continue;
        if (componentClass.empty() || c->TypeName() == componentClass) return c;
        // The registry may list the class under another name than TypeName() gives, so both names
        // are accepted.
        if (const TypeEntry* e = TypeRegistry::Find(typeid(*c)); e && e->name == componentClass) return c;
    }
    return nullptr;
}

// Returns the cached template or builds it from its file, calling itself through Node for nested
// templates. The result is the shared original, not a copy.
GameObject* Templates::Load(std::string_view path) {
    Transform* holder = Holder();
    Library& lib = Lib();
    std::string key(path);
    if (auto it = lib.loaded.find(key); it != lib.loaded.end()) {
        // A dead entry is dropped and the template is read again below.
        if (it->second) return it->second.Get();
        lib.loaded.erase(it);
    }
    if (lib.broken.count(key)) return nullptr;
    // A field naming the template it is part of; nested copies are caught with a
    // clearer line before they get here.
    if (std::find(lib.loading.begin(), lib.loading.end(), key) != lib.loading.end()) return nullptr;
    std::optional<std::string> text = Resources::LoadText(key);
    // A missing file is not marked as broken, so it is found if it appears later.
    if (!text) return nullptr;
    std::string what = "template \"" + key + "\"";
    std::optional<Json> json = ParseJson(*text, what);
    if (!json) {
        lib.broken.insert(key);
        return nullptr;
    }
    Builder b(what);
    // Stays on the list through both building and binding, so a request for this same path in the
    // meantime is recognised.
    lib.loading.push_back(key);
    GameObject* root = b.Node(*json, holder, 0, LastSegment(key));
    if (!b.reader.failed()) b.Bind(root, nullptr);
    lib.loading.pop_back();
    if (b.reader.failed()) {
        if (root) DestroyImmediate(root);
        b.reader.LogFailure();
        lib.broken.insert(key);
        return nullptr;
    }
    // Recorded only after everything succeeded, so a half-built template is never handed out from
    // the cache.
    lib.loaded[key] = Ref<GameObject>(root);
    lib.pathById[root->GetInstanceID()] = key;
    return root;
}

// Answers without parsing: a file that is present but malformed still counts as existing. A
// destroyed cache entry falls through to the file check.
bool Templates::Exists(std::string_view path) {
    auto& loaded = Lib().loaded;
    if (auto it = loaded.find(std::string(path)); it != loaded.end() && it->second) return true;
    return Resources::Exists(path);
}

// Gives a path only for the root of a currently loaded template. Its children, copies made from it
// and roots since replaced by a reload give an empty string.
std::string Templates::PathOf(const GameObject* object) {
    if (!object) return {};
    Library& lib = Lib();
    auto it = lib.pathById.find(object->GetInstanceID());
    if (it == lib.pathById.end()) return {};
    auto l = lib.loaded.find(it->second);
    return l != lib.loaded.end() && l->second.Get() == object ? it->second : std::string();
}

Ref<GameObject> Templates::Build(const Json& description, std::string_view what, Transform* parent) {
    // Declared first so that it ends last, after references are bound or a failed build has been
    // destroyed.
    World::DeferActivation defer;
    Builder b{std::string(what)};
    GameObject* root = b.Node(description, parent, 0, "GameObject");
    if (!b.reader.failed()) b.Bind(root, nullptr);
    if (b.reader.failed()) {
        if (root) DestroyImmediate(root);
        b.reader.LogFailure();
        return {};
    }
    return Ref<GameObject>(root);
}

// Builds each entry of "objects" as a root object. A missing or null "objects" is a valid empty
// scene and returns true; on failure all roots made so far are destroyed.
bool Templates::BuildScene(const Json& scene, std::string_view what) {
    World::DeferActivation defer;
    Builder b{std::string(what)};
    std::vector<GameObject*> roots;
    if (!scene.is_object()) {
        b.reader.Fail(std::string("expected a scene object, found ") + JsonKind(scene));
    } else if (auto objects = scene.find("objects"); objects != scene.end() && !objects->is_null()) {
        b.reader.PushKey("objects");
        if (!objects->is_array()) b.reader.Fail(std::string("expected an array, found ") + JsonKind(*objects));
        // The failure test comes first, so a value that is not an array is never walked.
        for (std::size_t i = 0; !b.reader.failed() && i < objects->size(); ++i) {
            b.reader.PushIndex(i);
            // A root that failed part way is kept in the list too, so the clean-up below reaches
            // it.
            if (GameObject* r = b.Node((*objects)[i], nullptr, 0, "GameObject")) roots.push_back(r);
            if (!b.reader.failed()) b.reader.Pop();
        }
        if (!b.reader.failed()) b.reader.Pop();
    }
    if (!b.reader.failed()) b.Bind(nullptr, &roots);
    if (b.reader.failed()) {
        for (GameObject* r : roots) DestroyImmediate(r);
        b.reader.LogFailure();
        return false;
    }
    return true;
}

// Destroys the loaded templates but keeps the holder and its scene for the next load. Clearing
// `broken` gives files that failed earlier another try.
void Templates::ClearCache() {
    Library& lib = Lib();
    for (auto& [path, ref] : lib.loaded)
        if (GameObject* go = ref.Get()) DestroyImmediate(go);
    lib.loaded.clear();
    lib.pathById.clear();
    lib.broken.clear();
}

} // namespace engine
