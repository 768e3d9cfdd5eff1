/*
 * Writes a record to JSON text and fills one from it, both by following the engine's field
 * descriptions instead of code for each type. Writing is a recursion: Put switches on a field's
 * kind, and for a record FieldWriter calls Put again for each member. Reading is driven by the
 * parser's events: a key or a list position picks the target, the next value is stored there, and
 * a stack remembers the containers still open. A null target means that the coming value is to be
 * skipped.
 */
#pragma once
// Records written and read through RapidJSON's SAX writer and reader, driven by
// the same field lists as the engine's own text path, so the two are timed on
// the same work: every field visited, every scalar stored by the engine's own
// rules (StoreScalar). For the serial benchmark's comparison only.
//
// The text differs from the saved form in its floats: RapidJSON writes a float
// as the double it widens to (0.1f as 0.10000000149011612); the saved form
// keeps the shortest digits that read back to the float.
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/serial/Field.h"
#include "engine/serial/Json.h"
#include "engine/serial/JsonText.h"

namespace rapidjson_records {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Declared ahead because FieldWriter::Visit and Put call each other.
inline void Put(Writer& w, const void* value, const engine::FieldType& t);

// Carries a record's visit over to the writer, the key first and then its value, as the writer
// expects inside an object. It keeps a reference, so the writer must outlive it.
class FieldWriter : public engine::FieldVisitor {
public:
    explicit FieldWriter(Writer& writer) : w(writer) {}
    void Visit(const engine::Field& f) override {
        w.Key(f.name, static_cast<rapidjson::SizeType>(std::strlen(f.name)));
        Put(w, f.value, *f.type);
    }

private:
    Writer& w;
};

// Each key is one character of names, passed as a pointer and a length of 1, so "xyzw" also serves
// shorter vectors: n = 2 writes x and y. The element type decides between whole numbers and
// doubles.
template <typename V> void PutParts(Writer& w, const V& v, int n, const char* const names) {
    w.StartObject();
    for (int i = 0; i < n; ++i) {
        w.Key(names + i, 1);
        if constexpr (std::is_integral_v<std::decay_t<decltype(v[0])>>)
            w.Int(v[i]);
        else
            w.Double(v[i]);
    }
    w.EndObject();
}

inline void Put(Writer& w, const void* value, const engine::FieldType& t) {
    using engine::FieldKind;
    switch (t.kind) {
    case FieldKind::Bool: w.Bool(*static_cast<const bool*>(value)); return;
    case FieldKind::Int: w.Int(*static_cast<const int*>(value)); return;
    case FieldKind::Int64: w.Int64(*static_cast<const std::int64_t*>(value)); return;
    case FieldKind::Float: w.Double(*static_cast<const float*>(value)); return;
    case FieldKind::Double: w.Double(*static_cast<const double*>(value)); return;
    case FieldKind::String: {
        const auto& s = *static_cast<const std::string*>(value);
        w.String(s.data(), static_cast<rapidjson::SizeType>(s.size()));
        return;
    }
    case FieldKind::Enum: w.Int64(t.enumGet(value)); return;
    case FieldKind::Vector2: PutParts(w, *static_cast<const engine::Vector2*>(value), 2, "xyzw"); return;
    case FieldKind::Vector3: PutParts(w, *static_cast<const engine::Vector3*>(value), 3, "xyzw"); return;
    case FieldKind::Vector4: PutParts(w, *static_cast<const engine::Vector4*>(value), 4, "xyzw"); return;
    case FieldKind::Vector2Int: PutParts(w, *static_cast<const engine::Vector2Int*>(value), 2, "xyzw"); return;
    case FieldKind::Vector3Int: PutParts(w, *static_cast<const engine::Vector3Int*>(value), 3, "xyzw"); return;
    case FieldKind::Quaternion: {
        const auto& q = *static_cast<const engine::Quaternion*>(value);
        // Copied into a Vector4 because PutParts reaches the parts by index.
        PutParts(w, engine::Vector4(q.x, q.y, q.z, q.w), 4, "xyzw");
        return;
    }
    case FieldKind::Color: {
        const auto& c = *static_cast<const engine::Color*>(value);
        PutParts(w, engine::Vector4(c.r, c.g, c.b, c.a), 4, "rgba");
        return;
    }
    case FieldKind::Record: {
        w.StartObject();
        FieldWriter fields(w);
        // visit takes a mutable pointer as reading fills records through it too; FieldWriter only
        // reads the values, so the cast changes nothing in the record.
        t.visit(const_cast<void*>(value), fields);
        w.EndObject();
        return;
    }
    case FieldKind::List: {
        w.StartArray();
        void* list = const_cast<void*>(value);
        const std::size_t n = t.listSize(list);
        for (std::size_t i = 0; i < n; ++i) Put(w, t.listAt(list, i), *t.element);
        w.EndArray();
        return;
    }
    default: {
        // Any other kind is written by the engine's own JSON code and put in as it is. RawValue
        // does not check the text, so it has to be one complete JSON value.
        const std::string text = engine::DumpJson(engine::WriteValue(value, t));
        w.RawValue(text.data(), text.size(), rapidjson::kObjectType);
        return;
    }
    }
}

template <typename T> std::string Write(const T& record) {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    Put(w, &record, engine::FieldTypeOf<T>());
    return std::string(buffer.GetString(), buffer.GetSize());
}

// The SAX handler: a stack of the records, lists and vectors being filled;
// members the record does not have are skipped whole.
class Handler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Handler> {
public:
    // The target starts at the root, so the first event of the text lands in the record itself.
    // The record and the reader are only referred to and must outlive the handler.
    Handler(void* root, const engine::FieldType& type, engine::JsonReader& r) : reader(r) {
        target = root;
        targetType = &type;
    }

    bool Null() { // as if absent
        // In a list a null still takes its place: in [1,null,2] the 2 goes to index 2, and nothing
        // is stored in the element before it. As a member it leaves the field's value alone.
        Next();
        target = nullptr;
        return true;
    }
    bool Bool(bool b) {
        engine::detail::Scalar s;
        s.kind = engine::detail::Scalar::Kind::Bool;
        s.b = b;
        return Store(s);
    }
    // The parser picks the call by sign and size, so 5 arrives as Uint and -5 as Int. All four
    // widen to 64 bits, which leaves the range check for the field's real type to StoreScalar.
    bool Int(int i) { return Signed(i); }
    bool Int64(std::int64_t i) { return Signed(i); }
    bool Uint(unsigned u) { return Unsigned(u); }
    bool Uint64(std::uint64_t u) { return Unsigned(u); }
    bool Double(double d) {
        engine::detail::Scalar s;
        s.kind = engine::detail::Scalar::Kind::Float;
        s.d = d;
        return Store(s);
    }
    bool String(const char* str, rapidjson::SizeType length, bool) {
        // The scalar holds only a pointer to the string, so the copy lives in a member; its
        // storage is used again for the next string.
        text.assign(str, length);
        engine::detail::Scalar s;
        s.kind = engine::detail::Scalar::Kind::String;
        s.s = &text;
        return Store(s);
    }
    bool StartObject() {
        if (!Next()) return false;
        Frame f;
        // Stays Skip when there is no target, so an unknown member's whole object is still pushed
        // and popped in step with the parser.
        f.kind = Frame::Skip;
        if (target) {
            using engine::FieldKind;
            switch (targetType->kind) {
            case FieldKind::Record: {
                f.kind = Frame::Record;
                // The fields are gathered once as the object opens, with the addresses of their
                // values, so each key is then a search of this array and not another visit.
                Collector collect(f.fields);
                targetType->visit(target, collect);
                break;
            }
            // Vectors become records of plain numbers. The casts need the parts to lie one after
            // another from the start of the object, in the order of the letters given.
            case FieldKind::Vector2: Parts(f, static_cast<float*>(target), 2, "xy"); break;
            case FieldKind::Vector3: Parts(f, static_cast<float*>(target), 3, "xyz"); break;
            case FieldKind::Vector4: Parts(f, static_cast<float*>(target), 4, "xyzw"); break;
            case FieldKind::Quaternion: Parts(f, static_cast<float*>(target), 4, "xyzw"); break;
            case FieldKind::Color: Parts(f, static_cast<float*>(target), 4, "rgba"); break;
            case FieldKind::Vector2Int: Parts(f, static_cast<int*>(target), 2, "xy"); break;
            case FieldKind::Vector3Int: Parts(f, static_cast<int*>(target), 3, "xyz"); break;
            // Returning false makes the parser stop, and the reader keeps the reason.
            default: reader.Fail("an object where it does not fit"); return false;
            }
        }
        stack.push_back(std::move(f));
        return true;
    }
    bool Key(const char* str, rapidjson::SizeType length, bool) {
        Frame& f = stack.back();
        // Cleared first, so a key with no matching field leaves its value to be skipped.
        target = nullptr;
        const std::size_t n = f.fields.size();
        for (std::size_t k = 0; k < n; ++k) {
            // The search starts after the last match, so keys in field order are found at the
            // first try. With three fields the hint is 3 after the last one, and the remainder
            // takes it back to 0.
            const std::size_t idx = (f.hint + k) % n;
            const char* name = f.fields[idx].name;
            // The end check keeps the key "id" from matching a field named "idx".
            if (std::strncmp(name, str, length) == 0 && name[length] == '\0') {
                f.hint = idx + 1;
                target = f.fields[idx].value;
                targetType = f.fields[idx].type;
                break;
            }
        }
        return true;
    }
    bool EndObject(rapidjson::SizeType) {
        stack.pop_back();
        // The finished container must not take another value; the next key or list element picks a
        // new target.
        target = nullptr;
        return true;
    }
    bool StartArray() {
        if (!Next()) return false;
        Frame f;
        f.kind = Frame::Skip;
        if (target) {
            if (targetType->kind != engine::FieldKind::List) {
                reader.Fail("an array where it does not fit");
                return false;
            }
            f.kind = Frame::List;
            f.list = target;
            f.listType = targetType;
            // Emptied first, so the text replaces the old elements instead of adding to them, and
            // [] leaves an empty list.
            targetType->listResize(target, 0);
        }
        stack.push_back(std::move(f));
        return true;
    }
    bool EndArray(rapidjson::SizeType) { return EndObject(0); }

private:
    // One open container. A Record frame uses fields and hint, a List frame list, listType and
    // count, and a Skip frame none of them, so no key inside it finds a field.
    struct Frame {
        enum Kind { Record, List, Skip } kind = Skip;
        std::vector<engine::Field> fields; // records and vectors (their parts as float or int fields)
        std::size_t hint = 0;
        void* list = nullptr;
        const engine::FieldType* listType = nullptr;
        std::size_t count = 0;
    };
    class Collector : public engine::FieldVisitor {
    public:
        explicit Collector(std::vector<engine::Field>& out) : fields(out) {}
        void Visit(const engine::Field& f) override { fields.push_back(f); }

    private:
        std::vector<engine::Field>& fields;
    };
    template <typename P> void Parts(Frame& f, P* parts, int n, const char* names) {
        // A field's name must end in a null, which a letter inside names does not, so each is
        // matched to a one-letter string that lasts as long as the program.
        static const char* const kNames[] = {"x", "y", "z", "w", "r", "g", "b", "a"};
        f.kind = Frame::Record;
        for (int i = 0; i < n; ++i) {
            const char* name = nullptr;
            for (const char* k : kNames)
                if (k[0] == names[i]) name = k;
            f.fields.push_back({name, parts + i, &engine::FieldTypeOf<P>()});
        }
    }
    // Points target at the next list element, when a list is being filled.
    bool Next() {
        if (!stack.empty() && stack.back().kind == Frame::List) {
            Frame& f = stack.back();
            // Grown before the address is taken, since growing may move the elements. The list
            // does not grow again until this element is complete, so pointers held for an open
            // inner record stay good.
            f.listType->listResize(f.list, f.count + 1);
            target = f.listType->listAt(f.list, f.count++);
            targetType = f.listType->element;
        } else if (!stack.empty() && stack.back().kind == Frame::Skip) {
            target = nullptr;
        }
        return true;
    }
    bool Store(engine::detail::Scalar& s) {
        Next();
        // A skipped value counts as success, or the parse would stop at the first unknown member.
        if (!target) return true;
        const bool ok = engine::detail::StoreScalar(reader, s, target, *targetType);
        target = nullptr;
        return ok;
    }
    bool Signed(std::int64_t i) {
        engine::detail::Scalar s;
        s.kind = engine::detail::Scalar::Kind::Signed;
        s.i = i;
        return Store(s);
    }
    bool Unsigned(std::uint64_t u) {
        engine::detail::Scalar s;
        s.kind = engine::detail::Scalar::Kind::Unsigned;
        s.u = u;
        return Store(s);
    }

    engine::JsonReader& reader;
    std::vector<Frame> stack;
    // Where the next value goes, with its type beside it; the type means nothing while this is
    // null.
    void* target = nullptr;
    const engine::FieldType* targetType = nullptr;
    std::string text;
};

// A read can fail in two ways, by text that is not JSON or by a value that does not fit its field,
// so both the parser and the reader are asked. Fields stored before a failure keep their new
// values, and members absent from the text keep what the record held. Full precision makes the
// parser round each decimal to the nearest double.
template <typename T> bool Read(const std::string& json, T& record) {
    engine::JsonReader reader("rapidjson");
    Handler handler(&record, engine::FieldTypeOf<T>(), reader);
    rapidjson::Reader parser;
    rapidjson::StringStream in(json.c_str());
    return !parser.Parse<rapidjson::kParseFullPrecisionFlag>(in, handler).IsError() && !reader.failed();
}

} // namespace rapidjson_records
