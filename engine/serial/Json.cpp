/*
 * Turns described field values into JSON and back. Both directions switch on the kind in FieldType
 * and recurse through lists and records, with a small visitor handling the fields of a record.
 * Reading runs through JsonReader, which keeps a stack of keys and indexes so that a message can
 * say where in the text it applies. Its first failure sticks and makes later reads return at once,
 * while a well-formed asset or template name that finds nothing only logs a warning. A null or
 * absent member leaves the value as it was.
 */
#include "engine/serial/Json.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/Log.h"
#include "engine/serial/Assets.h"
#include "engine/serial/JsonText.h"
#include "engine/serial/Template.h"
#include "engine/serial/TypeRegistry.h"

namespace engine {
namespace {

// ---------------------------------------------------------------- writing

Json NonFinite(double d) {
    // NaN has to be tested first: it compares false with zero and would otherwise come out as
    // "-Infinity".
    if (std::isnan(d)) return "NaN";
    return d > 0 ? "Infinity" : "-Infinity";
}

// The shortest decimal that reads back to this float. The JSON number is a
// double, which prints its own shortest form; going through the float's
// shortest form first keeps 0.1f as "0.1" rather than "0.10000000149011612".
Json FloatJson(float f) {
    if (!std::isfinite(f)) return NonFinite(f);
    // The shortest scientific form of a float is far shorter than 64 characters, so the result of
    // to_chars is not checked for lack of room.
    char buf[64];
    // Scientific gives the fewest significant digits; plain notation would
    // print 123456792.0 where 123456790.0 reads back just as well.
    auto end = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::scientific).ptr;
    double parsed = 0;
    // For 0.1f the text is "1e-01", which parses to the double 0.1 and narrows back to 0.1f, so
    // 0.1 is used. The comparison guards against a parsed double that would narrow to a different
    // float.
    if (std::from_chars(buf, end, parsed).ec == std::errc() && static_cast<float>(parsed) == f) return parsed;
    // Widening a float to a double is exact, so this fallback keeps the value and at worst prints
    // more digits.
    return static_cast<double>(f);
}

// The JSON library dumps a non-finite number as null, which would read back as an absent value;
// the strings keep it.
Json DoubleJson(double d) { return std::isfinite(d) ? Json(d) : NonFinite(d); }

// Copies the bytes instead of casting the pointer, so it also works when the field was declared
// with another 64-bit integer type, where a cast would break the aliasing rules.
std::int64_t LoadInt64(const void* v) {
    std::int64_t n;
    std::memcpy(&n, v, sizeof n);
    return n;
}

// Adds one member to the target object for each field visited. It keeps only a reference, so the
// Json must outlive the visitor, and a repeated field name overwrites the earlier value.
class WriteVisitor : public FieldVisitor {
public:
    explicit WriteVisitor(Json& out) : target(out) {}
    void Visit(const Field& f) override { target[f.name] = WriteValue(f.value, *f.type); }

private:
    Json& target;
};

// Floats go through FloatJson to keep their short form, integers are stored as they are. The names
// array must hold at least n entries.
template <typename V> Json VectorJson(const V& v, const char* const* names, int n) {
    Json j = Json::object();
    for (int i = 0; i < n; ++i) {
        if constexpr (std::is_same_v<typename V::value_type, float>)
            j[names[i]] = FloatJson(v[i]);
        else
            j[names[i]] = v[i];
    }
    return j;
}

const char* const kXyzw[] = {"x", "y", "z", "w"};
const char* const kRgba[] = {"r", "g", "b", "a"};

// Tries the names a reference can have in order: an asset name first, then the path of the
// template it belongs to.
Json RefJson(const Object* o, const FieldType& t) {
    if (!o) return nullptr;
    std::string asset = Assets::NameOf(o);
    if (!asset.empty()) return Json{{"asset", asset}};
    const GameObject* go = dynamic_cast<const GameObject*>(o);
    // A component is written through its owner, since template paths belong to GameObjects.
    if (!go)
        if (auto* c = dynamic_cast<const Component*>(o)) go = c->owner();
    std::string path = Templates::PathOf(go);
    if (!path.empty()) return Json{{"template", path}};
    // A scene object has no name outside its hierarchy.
    return nullptr;
}

// ---------------------------------------------------------------- reading helpers

const char* JsonTypeName(const Json& j) {
    switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::object: return "an object";
    case Json::value_t::array: return "an array";
    case Json::value_t::string: return "a string";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::binary: return "binary data";
    case Json::value_t::discarded: return "nothing";
    // Covers the signed, unsigned and floating number types, which a reader of the message need
    // not tell apart.
    default: return "a number";
    }
}

// Returns -1 for anything that is not a hex digit, which callers must test before using the
// result.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#RRGGBB" or "#RRGGBBAA".
bool ParseHexColor(const std::string& s, Color& c) {
    // Lengths 7 and 9 leave an even number of digits after the '#', so reading s[i + 1] in the
    // loop stays inside the string.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    // Alpha starts at 1, so the six-digit form is opaque.
    float ch[4] = {0, 0, 0, 1};
    // Takes two digits per channel: "#FF8000" gives 255, 128 and 0, so about 1, 0.502 and 0.
    for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
        int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        ch[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    // Written only once every digit has been accepted; a bad string leaves c untouched.
    c = Color(ch[0], ch[1], ch[2], ch[3]);
    return true;
}

// Driven by the fields of the record, not by the members of the JSON, so a member that matches no
// field is ignored without a message.
class ReadVisitor : public FieldVisitor {
public:
    ReadVisitor(JsonReader& r, const Json& o) : reader(r), object(o) {}
    void Visit(const Field& f) override {
        // A visitor cannot stop the walk over the fields, so after a failure the remaining visits
        // just return.
        if (reader.failed()) return;
        auto it = object.find(f.name);
        if (it == object.end() || it->is_null()) return;
        reader.PushKey(f.name);
        reader.ReadValue(*it, f.value, *f.type);
        // Needed on failure too, and harmless there, because Fail has already turned the path into
        // text.
        reader.Pop();
    }

private:
    JsonReader& reader;
    const Json& object;
};

} // namespace

// ---------------------------------------------------------------- public writing

std::string DumpJson(const Json& json, int indent) {
    // Bytes that are not valid UTF-8 become replacement characters instead of making dump throw;
    // other non-ASCII text is written unescaped.
    return json.dump(indent, ' ', false, Json::error_handler_t::replace);
}

std::optional<Json> ParseJson(std::string_view text, std::string_view what) {
    try {
        // Comments are allowed: most of this text is written by hand.
        return Json::parse(text.begin(), text.end(), nullptr, true, true);
    } catch (const Json::exception& e) {
        // The library's exceptions end here, so callers see bad text as a log line and an empty
        // optional.
        Log::Error("JSON read failed for " + std::string(what) + ": " + e.what());
        return std::nullopt;
    }
}

// Starts from an empty object, so a record without fields is written as {} and not as null, which
// would read back as absent.
Json WriteFields(void* record, void (*visit)(void*, FieldVisitor&)) {
    Json j = Json::object();
    WriteVisitor w(j);
    visit(record, w);
    return j;
}

Json WriteObjectFields(Object& object) {
    Json j = Json::object();
    WriteVisitor w(j);
    VisitObjectFields(object, w);
    return j;
}

// The casts are unchecked: value must point at exactly the type that t.kind describes. Lists,
// records and curves recurse or loop, so the JSON has the same nesting as the value.
Json WriteValue(const void* value, const FieldType& t) {
    switch (t.kind) {
    case FieldKind::Bool: return *static_cast<const bool*>(value);
    case FieldKind::Int: return *static_cast<const int*>(value);
    case FieldKind::Int64: return LoadInt64(value);
    case FieldKind::Float: return FloatJson(*static_cast<const float*>(value));
    case FieldKind::Double: return DoubleJson(*static_cast<const double*>(value));
    case FieldKind::String: return *static_cast<const std::string*>(value);
    case FieldKind::Enum: return t.enumGet(value);
    case FieldKind::Vector2: return VectorJson(*static_cast<const Vector2*>(value), kXyzw, 2);
    case FieldKind::Vector3: return VectorJson(*static_cast<const Vector3*>(value), kXyzw, 3);
    case FieldKind::Vector4: return VectorJson(*static_cast<const Vector4*>(value), kXyzw, 4);
    case FieldKind::Vector2Int: return VectorJson(*static_cast<const Vector2Int*>(value), kXyzw, 2);
    case FieldKind::Vector3Int: return VectorJson(*static_cast<const Vector3Int*>(value), kXyzw, 3);
    case FieldKind::Quaternion: {
        const auto& q = *static_cast<const Quaternion*>(value);
        Json j = Json::object();
        j["x"] = FloatJson(q.x);
        j["y"] = FloatJson(q.y);
        j["z"] = FloatJson(q.z);
        j["w"] = FloatJson(q.w);
        return j;
    }
    case FieldKind::Color: {
        const auto& c = *static_cast<const Color*>(value);
        Json j = Json::object();
        const float ch[4] = {c.r, c.g, c.b, c.a};
        for (int i = 0; i < 4; ++i) j[kRgba[i]] = FloatJson(ch[i]);
        return j;
    }
    case FieldKind::Curve: {
        const auto& curve = *static_cast<const AnimationCurve*>(value);
        Json keys = Json::array();
        for (const Keyframe& k : curve.keys()) {
            Json kj = Json::object();
            kj["time"] = FloatJson(k.time);
            kj["value"] = FloatJson(k.value);
            // A tangent may be infinite, in which case FloatJson stores it as a string.
            kj["inTangent"] = FloatJson(k.inTangent);
            kj["outTangent"] = FloatJson(k.outTangent);
            keys.push_back(std::move(kj));
        }
        Json j = Json::object();
        j["keys"] = std::move(keys);
        return j;
    }
    // The visit function takes a mutable pointer because reading shares it; WriteVisitor itself
    // only reads through it.
    case FieldKind::Record: return WriteFields(const_cast<void*>(value), t.visit);
    case FieldKind::List: {
        Json j = Json::array();
        void* list = const_cast<void*>(value);
        std::size_t n = t.listSize(list);
        // Json has no reserve of its own, so this reaches the array inside, which exists because j
        // was created as an array.
        j.get_ref<Json::array_t&>().reserve(n);
        for (std::size_t i = 0; i < n; ++i) j.push_back(WriteValue(t.listAt(list, i), *t.element));
        return j;
    }
    case FieldKind::ObjectRef: return RefJson(t.refGet(value), t);
    case FieldKind::TemplateRef: {
        const TemplateRefBase* r = t.templateRef(const_cast<void*>(value));
        // Only the path can be written; a reference that holds just a live root becomes null.
        if (!r->path().empty()) return Json{{"template", r->path()}};
        return nullptr;
    }
    }
    return nullptr;
}

std::string FieldValueText(const Field& field) { return DumpJson(WriteValue(field.value, *field.type)); }

// Sets a field from text as a whole or not at all. The text is read into a clone, and the field is
// assigned only after the entire read has succeeded, so a bad third element of a list leaves the
// field with its old contents.
bool SetFieldValueText(const Field& field, std::string_view text, std::string_view what) {
    std::optional<Json> json = ParseJson(text, what);
    if (!json) return false;
    const FieldType& t = *field.type;
    // Checked before reading, because the clone is needed to read into and assign to bring the
    // result back.
    if (!t.clone || !t.assign) {
        Log::Error("JSON read failed for " + std::string(what) + ": a " + t.name() + " field cannot be set");
        return false;
    }
    std::shared_ptr<void> copy = t.clone(field.value);
    JsonReader reader{std::string(what)};
    // Makes failure messages begin their path with the field's name. There is no matching Pop, as
    // the reader ends with this call.
    reader.PushKey(field.name);
    if (!reader.ReadValue(*json, copy.get(), t)) {
        reader.LogFailure();
        return false;
    }
    t.assign(field.value, copy.get());
    return true;
}

// ---------------------------------------------------------------- JsonReader

JsonReader::JsonReader(std::string what) : subject(std::move(what)) {}

// Joins the steps into text such as keys[2].time: a dot goes before a key unless it comes first,
// and an index follows in brackets without one.
std::string JsonReader::PathText() const {
    std::string out;
    for (const Step& s : path) {
        if (s.key) {
            if (!out.empty()) out += '.';
            out += s.key;
        } else {
            out += '[';
            out += std::to_string(s.index);
            out += ']';
        }
    }
    return out;
}

// Keeps only the first failure, which is the closest to the cause. The path is turned into text
// now because callers pop their steps on the way out.
void JsonReader::Fail(const std::string& reason) {
    if (hasFailed) return;
    hasFailed = true;
    std::string where = PathText();
    failure = where.empty() ? reason : "at " + where + ": " + reason;
}

// There is no colon after the subject because failure may already start with "at" and the path.
std::string JsonReader::FailureMessage() const { return "JSON read failed for " + subject + " " + failure; }

void JsonReader::LogFailure() const {
    if (hasFailed) Log::Error(FailureMessage());
}

// Unlike Fail, this does not set hasFailed, so reading goes on after the line is logged.
void JsonReader::Warn(const std::string& message) const {
    std::string where = PathText();
    Log::Error(subject + (where.empty() ? "" : " at " + where) + ": " + message);
}

bool JsonReader::ReadFields(const Json& object, void* record, void (*visit)(void*, FieldVisitor&)) {
    if (hasFailed) return false;
    if (!object.is_object()) {
        Fail(std::string("expected an object, found ") + JsonTypeName(object));
        return false;
    }
    ReadVisitor v(*this, object);
    visit(record, v);
    // The visitor returns nothing, so hasFailed is how a failure in any field gets back here.
    return !hasFailed;
}

// Works like ReadFields, but takes the field list from the object's class instead of a visit
// function.
bool JsonReader::ReadObjectFields(const Json& object, Object& target) {
    if (hasFailed) return false;
    if (!object.is_object()) {
        Fail(std::string("expected an object, found ") + JsonTypeName(object));
        return false;
    }
    ReadVisitor v(*this, object);
    VisitObjectFields(target, v);
    return !hasFailed;
}

namespace {

// Components of a vector-like value from {"x": .., "y": ..} or [x, y].
template <typename C>
bool ReadComponents(JsonReader& r, const Json& j, C* const* comps, const char* const* names, int n, int minArray,
                    const char* typeName) {
    auto readOne = [&](const Json& v, C* out, const char* name) {
        // Declared beside sc so that any text ScalarOf puts in it is still alive when StoreScalar
        // runs.
        std::string storage;
        detail::Scalar sc = detail::ScalarOf(v, storage);
        r.PushKey(name);
        bool ok = detail::StoreScalar(r, sc, out, FieldTypeOf<C>());
        r.Pop();
        return ok;
    };
    if (j.is_object()) {
        // Components the object does not name keep their value: {"y": 5} read onto (1, 2, 3) gives
        // (1, 5, 3).
        for (int i = 0; i < n; ++i) {
            auto it = j.find(names[i]);
            if (it != j.end() && !readOne(*it, comps[i], names[i])) return false;
        }
        return true;
    }
    if (j.is_array()) {
        int size = static_cast<int>(j.size());
        // The limits differ only for colours, which accept three or four numbers; the other types
        // need exactly n.
        if (size < minArray || size > n) {
            r.Fail(std::string("expected ") + typeName + " with " + std::to_string(minArray) +
                   (minArray == n ? "" : " to " + std::to_string(n)) + " numbers, found " + std::to_string(size));
            return false;
        }
        // With three numbers for a colour, alpha is not touched and keeps its earlier value,
        // whereas the six-digit hex form sets it to 1.
        for (int i = 0; i < size; ++i)
            if (!readOne(j[static_cast<size_t>(i)], comps[i], names[i])) return false;
        return true;
    }
    r.Fail(std::string("expected ") + typeName + ", found " + JsonTypeName(j));
    return false;
}

} // namespace

// Reads one value in place and recurses for nested ones. False means that the read has stopped,
// and by then part of a list, record or vector may already be written; SetFieldValueText reads
// into a clone for that reason.
bool JsonReader::ReadValue(const Json& j, void* value, const FieldType& t) {
    if (hasFailed || TooDeep()) return false;
    if (j.is_null()) return true; // as if absent
    // Returns false so that a case can report the mismatch and leave in one statement.
    auto wrongType = [&](const char* expected) {
        Fail(std::string("expected ") + expected + ", found " + JsonTypeName(j));
        return false;
    };
    switch (t.kind) {
    case FieldKind::Bool:
    case FieldKind::Int:
    case FieldKind::Int64:
    case FieldKind::Enum:
    case FieldKind::Float:
    case FieldKind::Double:
    case FieldKind::String: {
        std::string storage;
        // All scalar kinds share this path; StoreScalar decides from t which JSON forms each of
        // them accepts.
        detail::Scalar sc = detail::ScalarOf(j, storage);
        return detail::StoreScalar(*this, sc, value, t);
    }
    case FieldKind::Vector2: {
        auto& v = *static_cast<Vector2*>(value);
        float* c[] = {&v.x, &v.y};
        return ReadComponents(*this, j, c, kXyzw, 2, 2, "a Vector2");
    }
    case FieldKind::Vector3: {
        auto& v = *static_cast<Vector3*>(value);
        float* c[] = {&v.x, &v.y, &v.z};
        return ReadComponents(*this, j, c, kXyzw, 3, 3, "a Vector3");
    }
    case FieldKind::Vector4: {
        auto& v = *static_cast<Vector4*>(value);
        float* c[] = {&v.x, &v.y, &v.z, &v.w};
        return ReadComponents(*this, j, c, kXyzw, 4, 4, "a Vector4");
    }
    case FieldKind::Vector2Int: {
        auto& v = *static_cast<Vector2Int*>(value);
        int* c[] = {&v.x, &v.y};
        return ReadComponents(*this, j, c, kXyzw, 2, 2, "a Vector2Int");
    }
    case FieldKind::Vector3Int: {
        auto& v = *static_cast<Vector3Int*>(value);
        int* c[] = {&v.x, &v.y, &v.z};
        return ReadComponents(*this, j, c, kXyzw, 3, 3, "a Vector3Int");
    }
    case FieldKind::Quaternion: {
        auto& q = *static_cast<Quaternion*>(value);
        float* c[] = {&q.x, &q.y, &q.z, &q.w};
        return ReadComponents(*this, j, c, kXyzw, 4, 4, "a quaternion");
    }
    case FieldKind::Color: {
        auto& col = *static_cast<Color*>(value);
        // A string can only be the hex form; objects and arrays go on to ReadComponents.
        if (j.is_string()) {
            if (ParseHexColor(j.get_ref<const std::string&>(), col)) return true;
            Fail("expected a colour, found the string \"" + j.get<std::string>() + "\"");
            return false;
        }
        float* c[] = {&col.r, &col.g, &col.b, &col.a};
        return ReadComponents(*this, j, c, kRgba, 4, 3, "a colour");
    }
    case FieldKind::Curve: {
        // Points at the key array in either accepted form, a bare array or an object with a "keys"
        // member.
        const Json* keys = nullptr;
        if (j.is_array()) {
            keys = &j;
        } else if (j.is_object()) {
            auto it = j.find("keys");
            // An object without keys counts as absent, so the curve stays as it was; an empty
            // array, by contrast, clears it.
            if (it == j.end() || it->is_null()) return true;
            keys = &*it;
            if (!keys->is_array()) {
                // Left on the stack on purpose or not, a step pushed before a failure no longer
                // matters, since Fail has stored the path and the reader stays failed.
                PushKey("keys");
                Fail(std::string("expected an array of keys, found ") + JsonTypeName(*keys));
                return false;
            }
        } else {
            return wrongType("a curve");
        }
        // Keys are gathered here first, so a malformed key leaves the curve unchanged. Parts a key
        // does not name keep the defaults of a new Keyframe.
        std::vector<Keyframe> frames(keys->size());
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const Json& k = (*keys)[i];
            PushIndex(i);
            if (!k.is_object()) {
                Fail(std::string("expected a key object, found ") + JsonTypeName(k));
                return false;
            }
            const char* names[] = {"time", "value", "inTangent", "outTangent"};
            float* parts[] = {&frames[i].time, &frames[i].value, &frames[i].inTangent, &frames[i].outTangent};
            for (int p = 0; p < 4; ++p) {
                auto it = k.find(names[p]);
                if (it == k.end()) continue;
                PushKey(names[p]);
                // Going through ReadValue means that a null part is skipped like a missing one.
                bool ok = ReadValue(*it, parts[p], FieldTypeOf<float>());
                Pop();
                if (!ok) return false;
            }
            Pop();
        }
        static_cast<AnimationCurve*>(value)->SetKeys(frames);
        return true;
    }
    case FieldKind::Record: return ReadFields(j, value, t.visit);
    case FieldKind::List: {
        if (!j.is_array()) return wrongType("an array");
        // Fresh elements: nothing of what the list held before survives.
        t.listResize(value, 0);
        t.listResize(value, j.size());
        // A null element keeps its place with a fresh default: [1, null, 3] still gives three
        // elements.
        for (std::size_t i = 0; i < j.size(); ++i) {
            PushIndex(i);
            bool ok = ReadValue(j[i], t.listAt(value, i), *t.element);
            Pop();
            if (!ok) return false;
        }
        return true;
    }
    case FieldKind::ObjectRef: return ReadObjectRef(j, value, t);
    case FieldKind::TemplateRef: return ReadTemplateRef(j, value, t);
    }
    return wrongType("a supported value");
}

// Null is refused at the top level, because ReadValue would take it as absent and report success
// with nothing read.
bool JsonReader::ReadTop(const Json& j, void* value, const FieldType& t) {
    if (j.is_null()) {
        Fail("expected " + t.name() + ", found null");
        return false;
    }
    return ReadValue(j, value, t);
}

// Separates two kinds of trouble. JSON of the wrong shape fails the read, while a proper asset or
// template name that cannot be resolved or bound only warns and returns true, so one missing asset
// does not stop the rest from loading.
bool JsonReader::ReadObjectRef(const Json& j, void* value, const FieldType& t) {
    // Decides which forms are allowed: scene objects take "ref" or "template", the other targets
    // take an asset name.
    const bool sceneTarget = t.refTarget == RefTarget::GameObject || t.refTarget == RefTarget::Component;
    auto bindAsset = [&](const Json& nameJson) {
        if (!nameJson.is_string()) {
            Fail(std::string("expected an asset name, found ") + JsonTypeName(nameJson));
            return false;
        }
        const std::string& name = nameJson.get_ref<const std::string&>();
        Object* o = Assets::Load(*t.refType, t.refTarget == RefTarget::DataAsset, name, t.refAccepts);
        // When nothing was loaded, refSet is not called and the reference keeps what it held.
        if (!o || !t.refSet(value, o)) Warn("missing " + t.name() + " asset \"" + name + "\"");
        return true;
    };
    // A bare string is shorthand for an asset name, so it is refused for scene targets.
    if (j.is_string()) {
        if (!sceneTarget) return bindAsset(j);
        Fail("a reference to a scene object is written {\"ref\": path} or {\"template\": path}");
        return false;
    }
    if (!j.is_object()) {
        Fail(std::string("expected a reference, found ") + JsonTypeName(j));
        return false;
    }
    // The members are tried in the order asset, template, ref, and the first one present decides;
    // others beside it are not looked at.
    if (auto it = j.find("asset"); it != j.end()) {
        if (sceneTarget) {
            Fail("a scene object is named with \"ref\" or \"template\", not \"asset\"");
            return false;
        }
        return bindAsset(*it);
    }
    if (auto it = j.find("template"); it != j.end()) {
        if (!it->is_string()) {
            Fail(std::string("expected a template path, found ") + JsonTypeName(*it));
            return false;
        }
        const std::string& path = it->get_ref<const std::string&>();
        if (!sceneTarget) {
            Fail("only references to objects and components can name a template");
            return false;
        }
        GameObject* root = Templates::Load(path);
        std::string component;
        // A "component" that is not a string is treated as if it were not given.
        if (auto c = j.find("component"); c != j.end() && c->is_string()) component = c->get<std::string>();
        // The template's root is only the starting point; the object or component that fits t is
        // looked up from it.
        Object* target = root ? FindRefTarget(*root, t, component) : nullptr;
        if (!target || !t.refSet(value, target)) Warn("missing template \"" + path + "\" for a " + t.name());
        return true;
    }
    if (j.find("ref") != j.end()) {
        // Paths inside a template need its hierarchy, so they work only when the owner of the
        // reader has set sceneRefs.
        if (!sceneRefs) {
            Fail("a {\"ref\": ...} reference only works inside a template");
            return false;
        }
        // The callback gets the JSON, the destination and the type, and takes over resolving the
        // path; nothing is bound here.
        sceneRefs(j, value, t);
        return true;
    }
    Fail("expected a reference with \"asset\", \"template\" or \"ref\"");
    return false;
}

// Accepts a plain path string, {"template": path} or {"ref": ...}. Unlike ReadObjectRef it stores
// the path without loading the template, so a path that leads nowhere gives no warning here.
bool JsonReader::ReadTemplateRef(const Json& j, void* value, const FieldType& t) {
    TemplateRefBase* r = t.templateRef(value);
    if (j.is_string()) {
        r->SetPath(j.get<std::string>());
        return true;
    }
    if (j.is_object()) {
        if (auto it = j.find("template"); it != j.end()) {
            if (!it->is_string()) {
                Fail(std::string("expected a template path, found ") + JsonTypeName(*it));
                return false;
            }
            r->SetPath(it->get<std::string>());
            return true;
        }
        if (j.find("ref") != j.end()) {
            if (!sceneRefs) {
                Fail("a {\"ref\": ...} reference only works inside a template");
                return false;
            }
            sceneRefs(j, value, t);
            return true;
        }
    }
    // Also reached by an object that has neither member, which the message then reports as "found
    // an object".
    Fail(std::string("expected a template path, found ") + JsonTypeName(j));
    return false;
}

} // namespace engine
