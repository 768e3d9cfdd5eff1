#pragma once
// JSON in the engine's form, on nlohmann::ordered_json:
// - a record is an object whose members follow the field order of VisitFields;
// - enums are their integers, bools true/false, 64-bit integers exact;
// - floats and doubles are the shortest decimal that reads back to the same
//   value (in the text form; see WriteText);
//   infinities and NaN (no JSON numbers) are the strings "Infinity",
//   "-Infinity" and "NaN";
// - vectors {"x","y"(,"z","w")}, quaternions {"x","y","z","w"}, colours
//   {"r","g","b","a"}, curves {"keys":[{"time","value","inTangent","outTangent"}]};
// - nested records are always written, lists as arrays (empty ones as []);
// - a record kept as JSON text inside another is an ordinary string field
//   (ToJson of the inner record), so it is written as an escaped string.
//
// Reading matches members by name: an absent member (or null) leaves the field
// as it was, members the record does not have are ignored. Reading is all or
// nothing: text that does not parse, or a member whose value does not fit its
// field (a string where an int is expected, a number out of range), fails the
// whole record with one error line naming what was read and where, and the
// target is left untouched. A list is read into fresh elements, so an element
// keeps no values of whatever the list held before.
//
// For hand-written data (templates, data assets) readers also take vectors,
// quaternions and colours as arrays ([1, 2, 3]), colours as "#RRGGBB" or
// "#RRGGBBAA", and a curve as a bare array of keys. Reference fields are read
// as {"asset": "Materials/Liquid"} (or the bare name), {"template": "Path"} for
// template objects, and {"ref": "Child/Path", "component": "Class"} inside a
// template; see TEMPLATES.md.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/serial/Field.h"

namespace engine {

using Json = nlohmann::ordered_json;

// Compact (indent < 0) or indented text. Strings that are not valid UTF-8 have
// the bad bytes replaced rather than failing the write.
std::string DumpJson(const Json& json, int indent = -1);
// The parsed text, or nothing (with one error line naming `what` and the parse
// error) when it does not parse.
std::optional<Json> ParseJson(std::string_view text, std::string_view what);

Json WriteValue(const void* value, const FieldType& type);
// The same value as compact text, written straight out. This is the saved
// form. DumpJson(WriteValue()) gives the same text, only slower, except for
// numbers: the document's printer now and then gives a float or double a
// longer tail (42.780029999999996 for 42.78003) that reads back the same.
std::string WriteText(const void* value, const FieldType& type);
// The same text written into `out` (replacing what it held): a buffer kept
// from one write to the next is reused instead of allocated anew.
void WriteTextInto(std::string& out, const void* value, const FieldType& type);
Json WriteFields(void* record, void (*visit)(void*, FieldVisitor&));
// The saved fields of a component or registered data asset.
Json WriteObjectFields(Object& object);

// One read: what is being read (for the error line), where in it the reader
// is, and the first failure.
class JsonReader {
public:
    explicit JsonReader(std::string what);

    // Scene references ({"ref": ...}) are bound by whoever reads a template,
    // once the whole hierarchy exists; the reader hands each one over with the
    // field it belongs to. Without a sink they are errors.
    using SceneRefSink = std::function<void(const Json& ref, void* value, const FieldType& type)>;
    void SetSceneRefSink(SceneRefSink sink) { sceneRefs = std::move(sink); }

    // Each answers false (and records the failure) when the value does not fit.
    bool ReadValue(const Json& json, void* value, const FieldType& type);
    // A whole document: like ReadValue, except that a null is a misfit
    // rather than "leave as it is".
    bool ReadTop(const Json& json, void* value, const FieldType& type);
    // The members of `object` into the record's fields.
    bool ReadFields(const Json& object, void* record, void (*visit)(void*, FieldVisitor&));
    // Into the saved fields of a component or registered data asset.
    bool ReadObjectFields(const Json& object, Object& target);

    bool failed() const { return hasFailed; }
    // "JSON read failed for <what> at <path>: <reason>"
    std::string FailureMessage() const;
    void LogFailure() const;
    // Records a failure at the current path (only the first one is kept).
    void Fail(const std::string& reason);
    // Logs a lookup that failed without failing the read (a missing asset).
    void Warn(const std::string& message) const;
    const std::string& what() const { return subject; }

    // The location of the value being read, for messages: "grid[3].column[0].cellType".
    void PushKey(const char* key) { path.push_back({key, 0}); }
    void PushIndex(std::size_t index) { path.push_back({nullptr, index}); }
    void Pop() { path.pop_back(); }
    std::string PathText() const;
    // Records that hold lists of themselves nest as deep as their input; past
    // this depth a read fails rather than exhaust the stack.
    static constexpr std::size_t kMaxDepth = 256;
    bool TooDeep() {
        if (path.size() <= kMaxDepth) return false;
        Fail("nested more than " + std::to_string(kMaxDepth) + " deep");
        return true;
    }

private:
    bool ReadObjectRef(const Json& json, void* value, const FieldType& type);
    bool ReadTemplateRef(const Json& json, void* value, const FieldType& type);
    struct Step {
        const char* key;
        std::size_t index;
    };
    std::string subject;
    std::vector<Step> path;
    bool hasFailed = false;
    std::string failure;
    SceneRefSink sceneRefs;
};

// Reads a whole text into a value, straight from the text; syntax errors and
// values that do not fit are recorded in `reader`. The target may be left
// part-filled on failure: read into a copy (FromJson does).
bool ReadText(std::string_view text, void* value, const FieldType& type, JsonReader& reader);

template <typename T> Json ToJsonValue(const T& record) {
    return WriteValue(static_cast<const void*>(&record), FieldTypeOf<T>());
}
// The saved form of a record as compact text (indented when pretty).
template <typename T> std::string ToJson(const T& record, bool pretty = false) {
    if (pretty) return DumpJson(ToJsonValue(record), 2);
    return WriteText(static_cast<const void*>(&record), FieldTypeOf<T>());
}

template <typename T> void ToJsonInto(std::string& out, const T& record) {
    WriteTextInto(out, static_cast<const void*>(&record), FieldTypeOf<T>());
}

// Reads into a copy of `record` and assigns it only when the whole read
// succeeded; `what` names the resource or save key in the error line.
template <typename T> bool FromJsonValue(const Json& json, T& record, std::string_view what = "record") {
    T copy = record;
    JsonReader reader{std::string(what)};
    if (!reader.ReadTop(json, &copy, FieldTypeOf<T>())) {
        reader.LogFailure();
        return false;
    }
    record = std::move(copy);
    return true;
}
template <typename T> bool FromJson(std::string_view text, T& record, std::string_view what = "record") {
    T copy = record;
    JsonReader reader{std::string(what)};
    if (!ReadText(text, &copy, FieldTypeOf<T>(), reader)) {
        reader.LogFailure();
        return false;
    }
    record = std::move(copy);
    return true;
}

// A field's value as compact JSON text, and set from such text (for the debug
// menu). Setting is all or nothing like FromJson.
std::string FieldValueText(const Field& field);
bool SetFieldValueText(const Field& field, std::string_view text, std::string_view what = "field");

} // namespace engine
