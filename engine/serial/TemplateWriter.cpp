/*
 * Turns a live object hierarchy into template JSON by walking it depth first. Node writes one
 * object and calls itself for the children; the fields of components and special transforms pass
 * through FieldsToJson into Value, which recurses through records and lists. The writer holds the
 * root for the whole walk, because references are written relative to it. Nothing in the hierarchy
 * is changed, although the field visitors need const casts.
 */
#include "engine/serial/TemplateWriter.h"

#include <fstream>
#include <vector>

#include "engine/core/Log.h"
#include "engine/serial/TypeRegistry.h"

namespace engine {

namespace {

class Writer {
public:
    explicit Writer(const GameObject& r) : root(r) {}

    Json Node(const GameObject& go) const;

private:
    // The path of `go` from the root ("" for the root), or false when it lies
    // outside the hierarchy or is not written (NotSaved, or below such an object).
    bool PathOf(const GameObject* go, std::string& path, bool& saved) const {
        // Names are gathered from the object upwards and joined in reverse: for Shrub under Bed
        // under the root, the list is Shrub, Bed and the path becomes "Bed/Shrub". The root's own
        // name is never part of a path.
        std::vector<const std::string*> names;
        saved = true;
        for (const Transform* t = go->transformPtr(); t; t = t->parentPtr()) {
            // Tested before the root check and at every step, so one flagged ancestor is enough to
            // mark the object as not written.
            if (t->owner()->HasHideFlag(HideFlags::NotSaved)) saved = false;
            if (t->owner() == &root) {
                path.clear();
                for (auto it = names.rbegin(); it != names.rend(); ++it) {
                    if (!path.empty()) path += '/';
                    path += **it;
                }
                return true;
            }
            names.push_back(&t->owner()->name());
        }
        // The walk ran out of parents without meeting the root; path is left untouched and saved
        // has no meaning for the caller.
        return false;
    }

    // Records and lists are taken apart here rather than handed whole to WriteValue, so that
    // object references nested in them also become paths from this root.
    Json Value(const void* value, const FieldType& t) const {
        switch (t.kind) {
        case FieldKind::Record: {
            Json j = Json::object();
            for (const Field& f : CollectFields(const_cast<void*>(value), t.visit))
                j[f.name] = Value(f.value, *f.type);
            return j;
        }
        case FieldKind::List: {
            Json j = Json::array();
            void* list = const_cast<void*>(value);
            for (std::size_t i = 0, n = t.listSize(list); i < n; ++i)
                j.push_back(Value(t.listAt(list, i), *t.element));
            return j;
        }
        // A reference may hold a game object or a component. For a component the path leads to its
        // owner, and the class name is added to tell which part of the owner is meant.
        case FieldKind::ObjectRef: {
            Object* o = t.refGet(value);
            const GameObject* go = dynamic_cast<const GameObject*>(o);
            const Component* c = dynamic_cast<const Component*>(o);
            if (c) go = c->owner();
            std::string path;
            bool saved = true;
            if (go && PathOf(go, path, saved)) {
                // The target is inside the hierarchy but left out of the output, so a path to it
                // would lead nowhere on loading; null is written instead.
                if (!saved) return nullptr;
                Json j = Json{{"ref", path}};
                if (c) j["component"] = c->TypeName();
                return j;
            }
            // Null references and targets outside the hierarchy, for which no path from the root
            // exists, are written like ordinary values.
            return WriteValue(value, t);
        }
        default:
            return WriteValue(value, t);
        }
    }

    // Adapts the visitor interface to Value, adding each visited field to a JSON object the caller
    // has already begun. It keeps references to the writer and that object, so both must outlive
    // it.
    class FieldsToJson : public FieldVisitor {
    public:
        FieldsToJson(const Writer& w, Json& o) : writer(w), out(o) {}
        void Visit(const Field& f) override { out[f.name] = writer.Value(f.value, *f.type); }

    private:
        const Writer& writer;
        Json& out;
    };

    const GameObject& root;
};

Json Writer::Node(const GameObject& go) const {
    Json j = Json::object();
    j["name"] = go.name();
    j["tag"] = go.tag();
    j["layer"] = go.layer();
    j["active"] = go.activeSelf();
    if (go.hideFlags() != 0) j["hideFlags"] = go.hideFlags();
    const Transform& t = *go.transformPtr();
    j["position"] = WriteValue(&t.localPosition(), FieldTypeOf<Vector3>());
    j["rotation"] = WriteValue(&t.localRotation(), FieldTypeOf<Quaternion>());
    j["scale"] = WriteValue(&t.localScale(), FieldTypeOf<Vector3>());
    // A plain Transform is fully described by the pose above; another transform class also needs
    // its name and its own fields.
    if (t.TypeName() != "Transform") {
        Json tj = Json{{"class", t.TypeName()}};
        FieldsToJson fields(*this, tj);
        const_cast<Transform&>(t).VisitFields(fields);
        j["transform"] = std::move(tj);
    }
    Json components = Json::array();
    const auto& all = go.allComponents();
    // Starts at 1 because slot 0 holds the transform, which is already written.
    for (std::size_t i = 1; i < all.size(); ++i) {
        Component& c = *all[i];
        std::string cls = c.TypeName();
        const TypeEntry* e = TypeRegistry::Find(cls);
        // A component that has no registered factory could not be created again from its class
        // name, so it is dropped with a warning and the rest is still written.
        if (!e || !e->makeComponent) {
            Log::Warning("Template writer: \"" + go.name() + "\" has a " + cls +
                         ", which templates cannot name; it is left out");
            continue;
        }
        Json cj = Json{{"class", cls}};
        if (auto* b = dynamic_cast<Behaviour*>(&c)) cj["enabled"] = b->enabled();
        FieldsToJson fields(*this, cj);
        c.VisitFields(fields);
        components.push_back(std::move(cj));
    }
    j["components"] = std::move(components);
    Json children = Json::array();
    for (int i = 0; i < t.childCount(); ++i) {
        // Skipping the call to Node drops the child's whole subtree with it.
        const GameObject& child = *t.GetChildPtr(i)->owner();
        if (!child.HasHideFlag(HideFlags::NotSaved)) children.push_back(Node(child));
    }
    j["children"] = std::move(children);
    return j;
}

} // namespace

Json TemplateWriter::Write(const GameObject& root) {
    if (root.HasHideFlag(HideFlags::NotSaved)) return nullptr;
    return Writer(root).Node(root);
}

bool TemplateWriter::WriteFile(const GameObject& root, const std::string& path) {
    // Opening truncates, so the earlier content is gone even if the write then fails. A NotSaved
    // root produces a file holding just null.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out << DumpJson(Write(root), 2) << '\n';
    if (!out) {
        Log::Error("Template writer: could not write \"" + path + "\"");
        return false;
    }
    return true;
}

} // namespace engine
