#pragma once
// The text path of the JSON form: records written straight to text and read
// straight from it, without building a document in between. A saved garden
// world is megabytes of cells; going through a document costs several times
// the frame budget. The text is the same as DumpJson(WriteValue(...)) and the
// reading rules are those of JsonReader (both share StoreScalar); values of
// the rarer kinds (references, curves, hand-written array forms) are handed
// to JsonReader as a parsed fragment.
#include <cstdint>
#include <string>

#include "engine/serial/Json.h"

namespace engine::detail {

// One JSON scalar as read from text or a document.
struct Scalar {
    enum class Kind { Null, Bool, Unsigned, Signed, Float, String, Object, Array }; // the last two only name misfits
    Kind kind = Kind::Null;
    bool b = false;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    double d = 0;
    std::string* s = nullptr; // may be moved from
};
// For a document value; objects and arrays come back as their kind only.
Scalar ScalarOf(const Json& json, std::string& storage);
const char* ScalarTypeName(const Scalar& s);
// Stores a scalar into a field of a scalar kind (bool, numbers, enums,
// strings), or records why it does not fit. A null leaves the field alone.
bool StoreScalar(JsonReader& reader, Scalar& scalar, void* value, const FieldType& type);

// Appends the compact text of a value.
void AppendJsonText(std::string& out, const void* value, const FieldType& type);

} // namespace engine::detail
