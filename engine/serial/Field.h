#pragma once
// Field reflection. Every saved class lists its fields once, in declaration
// order (base class first), in one function:
//
//     struct CellData {
//         std::string data;
//         CellType cellType = CellType::Empty;
//         Vector2Int gridPosition{0, 0};
//         void VisitFields(engine::FieldVisitor& v) {
//             v("data", data);
//             v("cellType", cellType);
//             v("gridPosition", gridPosition);
//         }
//     };
//
// Components override Component::VisitFields with the same body. That one list
// serves JSON reading and writing, template field values, the copies made by
// Instantiate and the debug menu (name, type and value of each field).
//
// A field is handed over as a type-erased Field: its name, its address and a
// FieldType describing what is stored there. FieldTypeOf<T>() builds the
// description once per C++ type.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/DataAsset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/TypeName.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/MathTypes.h"
#include "engine/serial/TemplateRef.h"

namespace engine {

class FieldVisitor;

enum class FieldKind {
    Bool,
    Int,    // 32-bit
    Int64,  // exact: wall-clock ticks do not fit a double
    Float,
    Double,
    String,
    Enum,   // saved as its integer
    Vector2,
    Vector3,
    Vector4,
    Vector2Int,
    Vector3Int,
    Quaternion,
    Color,
    Curve,  // AnimationCurve
    Record, // any class with VisitFields
    List,   // std::vector of any of these
    ObjectRef,
    TemplateRef,
};

// What a reference field points at; decides how a template or data asset names
// its target (a path inside the template, or a resource name).
enum class RefTarget { GameObject, Component, DataAsset, Asset };

// How to reach a value of one C++ type through a void pointer. Only the entries
// of the value's kind are set.
struct FieldType {
    FieldKind kind = FieldKind::Bool;
    std::string (*name)() = nullptr; // for the debug menu and error lines: "int", "List<CellData>"
    void (*assign)(void* to, const void* from) = nullptr; // plain copy; null if the type cannot be copied
    std::shared_ptr<void> (*clone)(const void* value) = nullptr; // a copy on the heap; null likewise

    // Enum
    std::int64_t (*enumGet)(const void* value) = nullptr;
    bool (*enumSet)(void* value, std::int64_t number) = nullptr; // false when out of the enum's range

    // Record
    void (*visit)(void* record, FieldVisitor& visitor) = nullptr;

    // List
    const FieldType* element = nullptr;
    std::size_t (*listSize)(const void* list) = nullptr;
    void (*listResize)(void* list, std::size_t size) = nullptr;
    void (*listReserve)(void* list, std::size_t size) = nullptr; // room for size elements, none made
    void* (*listAt)(void* list, std::size_t index) = nullptr;

    // ObjectRef
    RefTarget refTarget = RefTarget::Asset;
    const std::type_info* refType = nullptr;
    Object* (*refGet)(const void* ref) = nullptr;
    bool (*refAccepts)(const Object* object) = nullptr; // is it of the field's type
    // Leaves the reference unchanged and answers false when the object is not of
    // the field's type. A null object clears it.
    bool (*refSet)(void* ref, Object* object) = nullptr;

    // TemplateRef
    TemplateRefBase* (*templateRef)(void* ref) = nullptr;
};

// One field of one object: its name, where it lives and what it holds.
struct Field {
    const char* name = "";
    void* value = nullptr;
    const FieldType* type = nullptr;
};

template <typename T> const FieldType& FieldTypeOf();

// Receives each field of an object in declaration order.
class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    template <typename T> void operator()(const char* name, T& value) {
        Visit(Field{name, static_cast<void*>(&value), &FieldTypeOf<T>()});
    }
    virtual void Visit(const Field& field) = 0;
};

// The fields of a record, in order. The addresses stay valid while the record
// lives and its lists are not resized.
std::vector<Field> CollectFields(void* record, void (*visit)(void*, FieldVisitor&));
template <typename T> std::vector<Field> FieldsOf(T& record) {
    return CollectFields(&record, FieldTypeOf<T>().visit);
}

namespace detail {

template <typename T> struct IsVector : std::false_type {};
template <typename T, typename A> struct IsVector<std::vector<T, A>> : std::true_type {
    using Element = T;
};
template <typename T> struct IsRef : std::false_type {};
template <typename T> struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <typename T> struct IsSharedAsset : std::false_type {};
template <typename T> struct IsSharedAsset<std::shared_ptr<T>> : std::true_type {
    using Target = T;
};
// The shared owner of a named asset kept by Assets, or nullptr for any other object.
std::shared_ptr<Object> SharedAssetOf(Object* object);
template <typename T> struct IsTemplateRef : std::false_type {};
template <typename T> struct IsTemplateRef<TemplateRef<T>> : std::true_type {
    using Target = T;
};
template <typename T>
concept HasVisitFields = requires(T& t, FieldVisitor& v) { t.VisitFields(v); };
template <typename> inline constexpr bool kUnsupported = false;

inline std::string Named(const char* n) { return n; }

template <typename T> FieldType MakeFieldType() {
    FieldType t;
    if constexpr (std::is_copy_assignable_v<T>)
        t.assign = [](void* to, const void* from) { *static_cast<T*>(to) = *static_cast<const T*>(from); };
    if constexpr (std::is_copy_constructible_v<T>)
        t.clone = [](const void* v) { return std::static_pointer_cast<void>(std::make_shared<T>(*static_cast<const T*>(v))); };

    if constexpr (std::is_same_v<T, bool>) {
        t.kind = FieldKind::Bool;
        t.name = [] { return Named("bool"); };
    } else if constexpr (std::is_same_v<T, int>) {
        t.kind = FieldKind::Int;
        t.name = [] { return Named("int"); };
    } else if constexpr ((std::is_same_v<T, long> || std::is_same_v<T, long long>) && sizeof(T) == 8) {
        t.kind = FieldKind::Int64;
        t.name = [] { return Named("int64"); };
    } else if constexpr (std::is_same_v<T, float>) {
        t.kind = FieldKind::Float;
        t.name = [] { return Named("float"); };
    } else if constexpr (std::is_same_v<T, double>) {
        t.kind = FieldKind::Double;
        t.name = [] { return Named("double"); };
    } else if constexpr (std::is_same_v<T, std::string>) {
        t.kind = FieldKind::String;
        t.name = [] { return Named("string"); };
    } else if constexpr (std::is_enum_v<T>) {
        using U = std::underlying_type_t<T>;
        t.kind = FieldKind::Enum;
        t.name = [] { return ClassNameOf<T>(); };
        t.enumGet = [](const void* v) { return static_cast<std::int64_t>(*static_cast<const T*>(v)); };
        t.enumSet = [](void* v, std::int64_t n) {
            if (!std::in_range<U>(n)) return false;
            *static_cast<T*>(v) = static_cast<T>(static_cast<U>(n));
            return true;
        };
    } else if constexpr (std::is_same_v<T, Vector2>) {
        t.kind = FieldKind::Vector2;
        t.name = [] { return Named("Vector2"); };
    } else if constexpr (std::is_same_v<T, Vector3>) {
        t.kind = FieldKind::Vector3;
        t.name = [] { return Named("Vector3"); };
    } else if constexpr (std::is_same_v<T, Vector4>) {
        t.kind = FieldKind::Vector4;
        t.name = [] { return Named("Vector4"); };
    } else if constexpr (std::is_same_v<T, Vector2Int>) {
        t.kind = FieldKind::Vector2Int;
        t.name = [] { return Named("Vector2Int"); };
    } else if constexpr (std::is_same_v<T, Vector3Int>) {
        t.kind = FieldKind::Vector3Int;
        t.name = [] { return Named("Vector3Int"); };
    } else if constexpr (std::is_same_v<T, Quaternion>) {
        t.kind = FieldKind::Quaternion;
        t.name = [] { return Named("Quaternion"); };
    } else if constexpr (std::is_same_v<T, Color>) {
        t.kind = FieldKind::Color;
        t.name = [] { return Named("Color"); };
    } else if constexpr (std::is_same_v<T, AnimationCurve>) {
        t.kind = FieldKind::Curve;
        t.name = [] { return Named("AnimationCurve"); };
    } else if constexpr (IsVector<T>::value) {
        using E = typename IsVector<T>::Element;
        static_assert(!std::is_same_v<E, bool>, "std::vector<bool> has no addressable elements; use a list of "
                                                "records or of int");
        t.kind = FieldKind::List;
        t.element = &FieldTypeOf<E>();
        t.name = [] { return "List<" + FieldTypeOf<E>().name() + ">"; };
        t.listSize = [](const void* l) { return static_cast<const T*>(l)->size(); };
        t.listResize = [](void* l, std::size_t n) { static_cast<T*>(l)->resize(n); };
        t.listReserve = [](void* l, std::size_t n) { static_cast<T*>(l)->reserve(n); };
        t.listAt = [](void* l, std::size_t i) { return static_cast<void*>(&(*static_cast<T*>(l))[i]); };
    } else if constexpr (IsRef<T>::value) {
        using R = typename IsRef<T>::Target;
        static_assert(std::is_base_of_v<Object, R>, "references point at engine objects");
        t.kind = FieldKind::ObjectRef;
        t.name = [] { return "Ref<" + ClassNameOf<R>() + ">"; };
        if constexpr (std::is_base_of_v<GameObject, R>)
            t.refTarget = RefTarget::GameObject;
        else if constexpr (std::is_base_of_v<Component, R>)
            t.refTarget = RefTarget::Component;
        else if constexpr (std::is_base_of_v<ScriptableObject, R>)
            t.refTarget = RefTarget::DataAsset;
        else
            t.refTarget = RefTarget::Asset;
        t.refType = &typeid(R);
        t.refGet = [](const void* r) -> Object* { return static_cast<const T*>(r)->Get(); };
        t.refAccepts = [](const Object* o) { return dynamic_cast<const R*>(o) != nullptr; };
        t.refSet = [](void* r, Object* o) {
            if (!o) {
                static_cast<T*>(r)->Reset();
                return true;
            }
            R* typed = dynamic_cast<R*>(o);
            if (!typed) return false;
            *static_cast<T*>(r) = Ref<R>(typed);
            return true;
        };
    } else if constexpr (IsSharedAsset<T>::value) {
        // An asset the component shares with its other users (a mesh, a
        // material): written by its resource name, bound to the kept copy.
        using R = typename IsSharedAsset<T>::Target;
        static_assert(std::is_base_of_v<Object, R> && !std::is_base_of_v<Component, R> &&
                          !std::is_base_of_v<GameObject, R>,
                      "shared fields hold assets, not scene objects");
        t.kind = FieldKind::ObjectRef;
        t.name = [] { return ClassNameOf<R>(); };
        t.refTarget = std::is_base_of_v<ScriptableObject, R> ? RefTarget::DataAsset : RefTarget::Asset;
        t.refType = &typeid(R);
        t.refGet = [](const void* r) -> Object* { return static_cast<const T*>(r)->get(); };
        t.refAccepts = [](const Object* o) { return dynamic_cast<const R*>(o) != nullptr; };
        // An object that is not a kept asset (code-made, or a renderer's own
        // copy) has no shared owner to take: refused, and copies fall back to
        // sharing the source's pointer through `assign`.
        t.refSet = [](void* r, Object* o) {
            if (!o) {
                static_cast<T*>(r)->reset();
                return true;
            }
            if (o == static_cast<T*>(r)->get()) return true;
            std::shared_ptr<R> typed = std::dynamic_pointer_cast<R>(SharedAssetOf(o));
            if (!typed) return false;
            *static_cast<T*>(r) = std::move(typed);
            return true;
        };
    } else if constexpr (IsTemplateRef<T>::value) {
        using R = typename IsTemplateRef<T>::Target;
        t.kind = FieldKind::TemplateRef;
        t.name = [] { return "TemplateRef<" + ClassNameOf<R>() + ">"; };
        t.refType = &typeid(R);
        t.templateRef = [](void* r) { return static_cast<TemplateRefBase*>(static_cast<T*>(r)); };
    } else if constexpr (HasVisitFields<T>) {
        t.kind = FieldKind::Record;
        t.name = [] { return ClassNameOf<T>(); };
        t.visit = [](void* r, FieldVisitor& v) { static_cast<T*>(r)->VisitFields(v); };
    } else {
        static_assert(kUnsupported<T>, "not a saved field type: use bool, int, int64, float, double, "
                                       "std::string, an enum, a vector/quaternion/colour, AnimationCurve, a "
                                       "record with VisitFields, std::vector of these, Ref<T>, std::shared_ptr<Asset> or "
                                       "TemplateRef<T>");
    }
    return t;
}

} // namespace detail

template <typename T> const FieldType& FieldTypeOf() {
    using V = std::remove_cv_t<T>;
    static const FieldType type = detail::MakeFieldType<V>();
    return type;
}

} // namespace engine
