/*
 * Keeps two tables in step: entries by name, and the name last registered for each C++ type.
 * Lookups by type go through the name table, so Add and Remove must update both. The field
 * functions at the end use the type lookup to reach the fields of objects that are not components.
 */
#include "engine/serial/TypeRegistry.h"

#include <algorithm>
#include <map>
#include <typeindex>
#include <unordered_map>

namespace engine {
namespace {
struct Registry {
    std::map<std::string, TypeEntry, std::less<>> byName;
    std::unordered_map<std::type_index, std::string> byType;
};
// Built on the first call, so registration does not depend on the order in which static objects
// are initialised.
Registry& Get() {
    static Registry r;
    return r;
}
} // namespace

void TypeRegistry::Add(TypeEntry entry) {
    Registry& r = Get();
    // A name taken over by another class: the old class no longer answers to it.
    if (auto old = r.byName.find(entry.name); old != r.byName.end() && old->second.type)
        if (auto t = r.byType.find(std::type_index(*old->second.type));
            t != r.byType.end() && t->second == entry.name)
            r.byType.erase(t);
    // A class registered under a second name is from then on found by type under that name; its
    // first name still works for lookups by name.
    if (entry.type) r.byType[std::type_index(*entry.type)] = entry.name;
    std::string name = entry.name;
    r.byName[name] = std::move(entry);
}

void TypeRegistry::Remove(std::string_view name) {
    Registry& r = Get();
    auto it = r.byName.find(name);
    if (it == r.byName.end()) return;
    if (it->second.type) {
        auto t = r.byType.find(std::type_index(*it->second.type));
        // The type may have moved to another name: after adding one class as "A" and then "B",
        // removing "A" must leave the type pointing to "B".
        if (t != r.byType.end() && t->second == it->first) r.byType.erase(t);
    }
    r.byName.erase(it);
}

const TypeEntry* TypeRegistry::Find(std::string_view name) {
    Registry& r = Get();
    auto it = r.byName.find(name);
    // The pointer leads into the map and stays valid while other entries come and go, until this
    // name is removed.
    return it == r.byName.end() ? nullptr : &it->second;
}

const TypeEntry* TypeRegistry::Find(const std::type_info& type) {
    Registry& r = Get();
    auto it = r.byType.find(std::type_index(type));
    return it == r.byType.end() ? nullptr : Find(it->second);
}

std::vector<std::string> TypeRegistry::Names(TypeCategory category) {
    std::vector<std::string> out;
    for (auto& [name, e] : Get().byName)
        if (e.category == category) out.push_back(name);
    return out; // the map keeps them sorted
}

void VisitObjectFields(Object& object, FieldVisitor& visitor) {
    // Components are asked directly, so this works for unregistered ones too.
    if (auto* c = dynamic_cast<Component*>(&object)) {
        c->VisitFields(visitor);
        return;
    }
    // typeid gives the object's actual class, not Object, and the entry must be for exactly that
    // class: a registered base class does not count.
    if (const TypeEntry* e = TypeRegistry::Find(typeid(object)); e && e->visitObject)
        e->visitObject(object, visitor);
}

std::vector<Field> ObjectFields(Object& object) {
    return CollectFields(&object,
                         [](void* o, FieldVisitor& v) { VisitObjectFields(*static_cast<Object*>(o), v); });
}

} // namespace engine
