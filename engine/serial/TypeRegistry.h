#pragma once
// Class name -> factory, for the classes that templates and data assets name:
// components, data assets and (for the debug menu and polymorphic data) plain
// records. Names are the class names without namespace ("GardenShrub").
//
// Registering. Every engine module and every game folder has one registration
// function, and engine::Install (engine/install/Install.h) calls them all: the
// engine's directly, the game's through RegisterGameTypes. Nothing registers
// itself at start-up or on first use. An engine module's function calls the
// registry itself:
//
//     void RegisterRenderTypes() {
//         engine::TypeRegistry::RegisterComponent<Camera>();
//     }
//
// A game class puts BREW_REGISTER_COMPONENT(GardenShrub) (or _DATA_ASSET,
// _RECORD) at global scope in its own .cpp, which defines how it registers,
// and its folder's function lists it once with BREW_USE_TYPE(GardenShrub),
// which registers it (and pulls that object file into the link, so a class
// only a template names is not dropped). Registering twice is harmless.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/DataAsset.h"
#include "engine/core/TypeName.h"
#include "engine/serial/Field.h"

namespace engine {

enum class TypeCategory { Component, DataAsset, Record };

struct TypeEntry {
    std::string name;
    TypeCategory category = TypeCategory::Record;
    const std::type_info* type = nullptr;
    std::function<std::unique_ptr<Component>()> makeComponent;         // components
    std::function<std::shared_ptr<ScriptableObject>()> makeDataAsset;  // data assets
    void (*visitObject)(Object& object, FieldVisitor& visitor) = nullptr; // data assets
    const FieldType* recordType = nullptr;                              // records
};

class TypeRegistry {
public:
    template <typename T> static void RegisterComponent(std::string name = ClassNameOf<T>()) {
        static_assert(std::is_base_of_v<Component, T>, "RegisterComponent takes a component class");
        TypeEntry e;
        e.name = std::move(name);
        e.category = TypeCategory::Component;
        e.type = &typeid(T);
        e.makeComponent = [] { return std::unique_ptr<Component>(MakeComponent<T>()); };
        Add(std::move(e));
    }
    template <typename T> static void RegisterDataAsset(std::string name = ClassNameOf<T>()) {
        static_assert(std::is_base_of_v<ScriptableObject, T>, "RegisterDataAsset takes a ScriptableObject class");
        TypeEntry e;
        e.name = std::move(name);
        e.category = TypeCategory::DataAsset;
        e.type = &typeid(T);
        e.makeDataAsset = [] { return std::shared_ptr<ScriptableObject>(std::make_shared<T>()); };
        e.visitObject = [](Object& o, FieldVisitor& v) {
            if constexpr (detail::HasVisitFields<T>) static_cast<T&>(o).VisitFields(v);
        };
        Add(std::move(e));
    }
    template <typename T> static void RegisterRecord(std::string name = ClassNameOf<T>()) {
        TypeEntry e;
        e.name = std::move(name);
        e.category = TypeCategory::Record;
        e.type = &typeid(T);
        e.recordType = &FieldTypeOf<T>();
        Add(std::move(e));
    }

    // Replaces an entry of the same name.
    static void Add(TypeEntry entry);
    static void Remove(std::string_view name);
    static const TypeEntry* Find(std::string_view name);
    static const TypeEntry* Find(const std::type_info& type);
    // Registered names of one category, sorted.
    static std::vector<std::string> Names(TypeCategory category);
};

// The saved fields of an engine object: a component through its VisitFields
// hook, a data asset through its registered class. Other objects have none.
void VisitObjectFields(Object& object, FieldVisitor& visitor);
std::vector<Field> ObjectFields(Object& object);

} // namespace engine

#define BREW_REGISTER_TYPE_(T, how)                                                                          \
    void BrewRegisterType_##T() { ::engine::TypeRegistry::how<T>(#T); }

#define BREW_REGISTER_COMPONENT(T) BREW_REGISTER_TYPE_(T, RegisterComponent)
#define BREW_REGISTER_DATA_ASSET(T) BREW_REGISTER_TYPE_(T, RegisterDataAsset)
#define BREW_REGISTER_RECORD(T) BREW_REGISTER_TYPE_(T, RegisterRecord)

// Inside a folder's registration function (at global namespace, like the
// macros above): links the class's object file in and registers the class.
#define BREW_USE_TYPE(T)                                                                                     \
    do {                                                                                                      \
        void BrewRegisterType_##T();                                                                          \
        BrewRegisterType_##T();                                                                               \
    } while (0)
