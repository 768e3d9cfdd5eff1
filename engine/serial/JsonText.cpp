#include "engine/serial/JsonText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <bit>
#include <limits>
#include <memory>
#include <vector>

namespace engine {
namespace detail {
namespace {

// ---------------------------------------------------------------- scalars

enum class NumberRead { Ok, WrongType, OutOfRange };

NumberRead ToInt64(const Scalar& s, std::int64_t& out) {
    switch (s.kind) {
    case Scalar::Kind::Unsigned:
        if (s.u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return NumberRead::OutOfRange;
        out = static_cast<std::int64_t>(s.u);
        return NumberRead::Ok;
    case Scalar::Kind::Signed: out = s.i; return NumberRead::Ok;
    case Scalar::Kind::Float:
        // "3.0" is accepted as 3; "3.5" is no integer.
        if (!std::isfinite(s.d) || s.d != std::trunc(s.d)) return NumberRead::WrongType;
        if (s.d < -9223372036854775808.0 || s.d >= 9223372036854775808.0) return NumberRead::OutOfRange;
        out = static_cast<std::int64_t>(s.d);
        return NumberRead::Ok;
    default: return NumberRead::WrongType;
    }
}

bool ToDouble(const Scalar& s, double& out) {
    switch (s.kind) {
    case Scalar::Kind::Unsigned: out = static_cast<double>(s.u); return true;
    case Scalar::Kind::Signed: out = static_cast<double>(s.i); return true;
    case Scalar::Kind::Float: out = s.d; return true;
    case Scalar::Kind::String:
        // JSON has no numbers for these; the writer spells them out.
        if (*s.s == "Infinity") out = std::numeric_limits<double>::infinity();
        else if (*s.s == "-Infinity") out = -std::numeric_limits<double>::infinity();
        else if (*s.s == "NaN") out = std::numeric_limits<double>::quiet_NaN();
        else return false;
        return true;
    default: return false;
    }
}

const char* Expected(FieldKind kind) {
    switch (kind) {
    case FieldKind::Bool: return "true or false";
    case FieldKind::Int:
    case FieldKind::Int64:
    case FieldKind::Enum: return "an integer";
    case FieldKind::Float:
    case FieldKind::Double: return "a number";
    case FieldKind::String: return "a string";
    case FieldKind::List: return "an array";
    case FieldKind::Record: return "an object";
    default: return "an object";
    }
}

// ---------------------------------------------------------------- writing

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF):
// the length of the sequence at p, or 0.
std::size_t Utf8Length(const unsigned char* p, const unsigned char* end) {
    unsigned char c = p[0];
    auto cont = [&](std::size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
        return p + i < end && p[i] >= lo && p[i] <= hi;
    };
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    if (c == 0xE0) return cont(1, 0xA0) && cont(2) ? 3 : 0;
    if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) return cont(1) && cont(2) ? 3 : 0;
    if (c == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
    if (c == 0xF0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
    if (c == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
    return 0;
}

bool ValidUtf8(std::string_view s) {
    auto p = reinterpret_cast<const unsigned char*>(s.data());
    auto end = p + s.size();
    while (p < end) {
        std::size_t n = Utf8Length(p, end);
        if (!n) return false;
        p += n;
    }
    return true;
}

// Output written through a raw pointer into the string that is handed over at
// the end: appending to a std::string piece by piece costs more than the
// formatting itself, and so would copying a megabyte world out of a buffer of
// our own (the copy's pages are fresh memory, faulted in one by one).
class TextOut {
public:
    TextOut() = default;
    // Writes into reuse's buffer, all of whose capacity it may use.
    explicit TextOut(std::string&& reuse) : buf(std::move(reuse)) { buf.resize(buf.capacity()); }
    char* Need(std::size_t k) {
        if (used + k > buf.size()) Grow(used + k);
        return buf.data() + used;
    }
    void Put(char c) {
        *Need(1) = c;
        ++used;
    }
    void Put(const char* s, std::size_t k) {
        std::memcpy(Need(k), s, k);
        used += k;
    }
    void Put(std::string_view s) { Put(s.data(), s.size()); }
    void Advance(std::size_t k) { used += k; }
    std::string Take() {
        buf.resize(used);
        return std::move(buf);
    }

private:
    void Grow(std::size_t atLeast) { buf.resize(std::max<std::size_t>({buf.size() * 2, atLeast, 4096})); }
    std::string buf;
    std::size_t used = 0;
};

// 0: copied as is; 1: a short escape; 2: \u00XX; 3: the start of a non-ASCII sequence.
const unsigned char* EscapeTable() {
    static const auto table = [] {
        static unsigned char t[256] = {};
        for (int c = 0; c < 0x20; ++c) t[c] = 2;
        for (unsigned char c : {'\b', '\f', '\n', '\r', '\t', '"', '\\'}) t[c] = 1;
        for (int c = 0x80; c < 0x100; ++c) t[c] = 3;
        return t;
    }();
    return table;
}

// The bytes of w (eight, the first in the lowest) that EscapeTable marks: a
// quote, a backslash, a control character or the start of a non-ASCII
// sequence. Only the lowest flagged byte is exact (a borrow reaches the bytes
// above it), which is all a scan needs.
constexpr std::uint64_t MarkedBytes(std::uint64_t w) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    const std::uint64_t quote = w ^ (kOnes * '"');
    const std::uint64_t slash = w ^ (kOnes * '\\');
    return (((quote - kOnes) & ~quote) | ((slash - kOnes) & ~slash) | ((w - kOnes * 0x20) & ~w) | w) & kHighs;
}

// The first byte from q on that EscapeTable marks, or end; with kCopy the
// bytes before it are copied to out (which has room for end - q) and out is
// moved past them. Strings in a saved world run long between marked bytes:
// eight are looked at, and copied, at a time.
template <bool kCopy> const char* PlainRun(const char* q, const char* end, char*& out) {
    if constexpr (std::endian::native == std::endian::little) {
        while (end - q >= 8) {
            std::uint64_t w;
            std::memcpy(&w, q, sizeof w);
            if constexpr (kCopy) std::memcpy(out, &w, sizeof w);
            if (const std::uint64_t hit = MarkedBytes(w)) {
                const int n = std::countr_zero(hit) / 8;
                if constexpr (kCopy) out += n;
                return q + n;
            }
            q += 8;
            if constexpr (kCopy) out += 8;
        }
    }
    const unsigned char* table = EscapeTable();
    for (; q < end && !table[static_cast<unsigned char>(*q)]; ++q)
        if constexpr (kCopy) *out++ = *q;
    return q;
}

const char* PlainEnd(const char* q, const char* end) {
    char* none = nullptr;
    return PlainRun<false>(q, end, none);
}

// Escaped exactly as the document writer does, so both paths give one text.
void PutString(TextOut& out, std::string_view s) {
    const unsigned char* table = EscapeTable();
    char* w = out.Need(s.size() * 6 + 2);
    char* start = w;
    bool checked = false; // the non-ASCII part is known to be well-formed
    *w++ = '"';
    const char* r = s.data();
    const char* end = r + s.size();
    while (r < end) {
        r = PlainRun<true>(r, end, w);
        if (r == end) break;
        auto c = static_cast<unsigned char>(*r++);
        switch (table[c]) {
        case 1:
            *w++ = '\\';
            *w++ = c == '\b' ? 'b' : c == '\f' ? 'f' : c == '\n' ? 'n' : c == '\r' ? 'r' : c == '\t' ? 't' : static_cast<char>(c);
            break;
        case 2: {
            static const char hex[] = "0123456789abcdef";
            *w++ = '\\';
            *w++ = 'u';
            *w++ = '0';
            *w++ = '0';
            *w++ = hex[c >> 4];
            *w++ = hex[c & 15];
            break;
        }
        default:
            if (!checked && !ValidUtf8(std::string_view(r - 1, static_cast<std::size_t>(end - r + 1)))) {
                // Nothing written yet counts: the document writer replaces the bad bytes.
                out.Put(Json(std::string(s)).dump(-1, ' ', false, Json::error_handler_t::replace));
                return;
            }
            checked = true;
            *w++ = static_cast<char>(c);
        }
    }
    *w++ = '"';
    out.Advance(static_cast<std::size_t>(w - start));
}

template <typename I> void PutInt(TextOut& out, I value) {
    char* w = out.Need(24);
    out.Advance(static_cast<std::size_t>(std::to_chars(w, w + 24, value).ptr - w));
}

void PutNonFinite(TextOut& out, double d) {
    out.Put(std::isnan(d) ? std::string_view("\"NaN\"") : d > 0 ? std::string_view("\"Infinity\"")
                                                                : std::string_view("\"-Infinity\""));
}

// The document writer's layout for a number given as digits × 10^exponent:
// plain decimals from 1e-4 up to 1e15 (whole numbers with ".0"), else one
// digit, a point and an exponent with a sign and at least two digits.
char* LayOut(char* buf, int len, int exponent) {
    const int k = len;
    const int n = len + exponent; // where the decimal point goes
    constexpr int kMinExp = -4, kMaxExp = 15;
    if (k <= n && n <= kMaxExp) {
        std::memset(buf + k, '0', static_cast<std::size_t>(n - k));
        buf[n] = '.';
        buf[n + 1] = '0';
        return buf + n + 2;
    }
    if (0 < n && n <= kMaxExp) {
        std::memmove(buf + n + 1, buf + n, static_cast<std::size_t>(k - n));
        buf[n] = '.';
        return buf + k + 1;
    }
    if (kMinExp < n && n <= 0) {
        std::memmove(buf + 2 - n, buf, static_cast<std::size_t>(k));
        buf[0] = '0';
        buf[1] = '.';
        std::memset(buf + 2, '0', static_cast<std::size_t>(-n));
        return buf + 2 - n + k;
    }
    if (k == 1) {
        buf += 1;
    } else {
        std::memmove(buf + 2, buf + 1, static_cast<std::size_t>(k - 1));
        buf[1] = '.';
        buf += 1 + k;
    }
    *buf++ = 'e';
    int e = n - 1;
    *buf++ = e < 0 ? '-' : '+';
    if (e < 0) e = -e;
    if (e >= 100) *buf++ = static_cast<char>('0' + e / 100);
    *buf++ = static_cast<char>('0' + (e / 10) % 10);
    *buf++ = static_cast<char>('0' + e % 10);
    return buf;
}

// The shortest decimal that reads back to the same number, in the document
// writer's layout. (The document writer's own digits are not always the
// shortest: it prints 42.78003 as 42.780029999999996.)
template <typename F> void PutNumber(TextOut& out, F value) {
    if (!std::isfinite(value)) return PutNonFinite(out, static_cast<double>(value));
    char* w = out.Need(64);
    char* start = w;
    if (std::signbit(value)) *w++ = '-';
    if (value == 0) {
        std::memcpy(w, "0.0", 3);
        out.Advance(static_cast<std::size_t>(w + 3 - start));
        return;
    }
    // Scientific gives the fewest significant digits: plain notation would
    // print 123456792 where 123456790 reads back just as well.
    char sci[40];
    char* sciEnd = std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific).ptr;
    int len = 0;
    const char* q = sci;
    for (; q < sciEnd && *q != 'e'; ++q)
        if (*q != '.') w[len++] = *q;
    int exponent = 0;
    std::from_chars(q + 1 + (q[1] == '+' ? 1 : 0), sciEnd, exponent);
    char* end = LayOut(w, len, exponent - (len - 1));
    out.Advance(static_cast<std::size_t>(end - start));
}

void PutFloat(TextOut& out, float f) { PutNumber(out, f); }
void PutDouble(TextOut& out, double d) { PutNumber(out, d); }

template <typename V> void PutVector(TextOut& out, const V& v, int n, const char* const* keys) {
    // keys are the member names with their quotes and colon: "\"x\":"
    out.Put('{');
    for (int i = 0; i < n; ++i) {
        if (i) out.Put(',');
        out.Put(keys[i], 4);
        if constexpr (std::is_same_v<typename V::value_type, float>)
            PutFloat(out, v[i]);
        else
            PutInt(out, v[i]);
    }
    out.Put('}');
}

const char* const kXyzw[] = {"x", "y", "z", "w"};
const char* const kRgba[] = {"r", "g", "b", "a"};
const char* const kXyzwKeys[] = {"\"x\":", "\"y\":", "\"z\":", "\"w\":"};
const char* const kRgbaKeys[] = {"\"r\":", "\"g\":", "\"b\":", "\"a\":"};

void PutValue(TextOut& out, const void* value, const FieldType& t);

class TextFieldWriter : public FieldVisitor {
public:
    explicit TextFieldWriter(TextOut& o) : out(o) {}
    void Visit(const Field& f) override {
        if (!first) out.Put(',');
        first = false;
        // Field names are plain identifiers; anything else takes the long way.
        const unsigned char* table = EscapeTable();
        const char* n = f.name;
        std::size_t len = 0;
        while (n[len] && !table[static_cast<unsigned char>(n[len])]) ++len;
        if (n[len]) {
            PutString(out, n);
            out.Put(':');
        } else {
            char* w = out.Need(len + 3);
            w[0] = '"';
            for (std::size_t i = 0; i < len; ++i) w[i + 1] = n[i];
            w[len + 1] = '"';
            w[len + 2] = ':';
            out.Advance(len + 3);
        }
        PutValue(out, f.value, *f.type);
    }

private:
    TextOut& out;
    bool first = true;
};

void PutValue(TextOut& out, const void* value, const FieldType& t) {
    switch (t.kind) {
    case FieldKind::Bool:
        out.Put(*static_cast<const bool*>(value) ? std::string_view("true") : std::string_view("false"));
        return;
    case FieldKind::Int: PutInt(out, *static_cast<const int*>(value)); return;
    case FieldKind::Int64: {
        std::int64_t n;
        std::memcpy(&n, value, sizeof n);
        PutInt(out, n);
        return;
    }
    case FieldKind::Float: PutFloat(out, *static_cast<const float*>(value)); return;
    case FieldKind::Double: PutDouble(out, *static_cast<const double*>(value)); return;
    case FieldKind::String: PutString(out, *static_cast<const std::string*>(value)); return;
    case FieldKind::Enum: PutInt(out, t.enumGet(value)); return;
    case FieldKind::Vector2: PutVector(out, *static_cast<const Vector2*>(value), 2, kXyzwKeys); return;
    case FieldKind::Vector3: PutVector(out, *static_cast<const Vector3*>(value), 3, kXyzwKeys); return;
    case FieldKind::Vector4: PutVector(out, *static_cast<const Vector4*>(value), 4, kXyzwKeys); return;
    case FieldKind::Vector2Int: PutVector(out, *static_cast<const Vector2Int*>(value), 2, kXyzwKeys); return;
    case FieldKind::Vector3Int: PutVector(out, *static_cast<const Vector3Int*>(value), 3, kXyzwKeys); return;
    case FieldKind::Quaternion: {
        const auto& q = *static_cast<const Quaternion*>(value);
        PutVector(out, Vector4(q.x, q.y, q.z, q.w), 4, kXyzwKeys);
        return;
    }
    case FieldKind::Color: {
        const auto& c = *static_cast<const Color*>(value);
        PutVector(out, Vector4(c.r, c.g, c.b, c.a), 4, kRgbaKeys);
        return;
    }
    case FieldKind::Record: {
        out.Put('{');
        TextFieldWriter w(out);
        t.visit(const_cast<void*>(value), w);
        out.Put('}');
        return;
    }
    case FieldKind::List: {
        out.Put('[');
        void* list = const_cast<void*>(value);
        std::size_t n = t.listSize(list);
        for (std::size_t i = 0; i < n; ++i) {
            if (i) out.Put(',');
            PutValue(out, t.listAt(list, i), *t.element);
        }
        out.Put(']');
        return;
    }
    default:
        // References and curves are rare; the document writer knows their forms.
        out.Put(DumpJson(WriteValue(value, t)));
        return;
    }
}

// ---------------------------------------------------------------- reading

// A field with the length of its name, which is matched against member names
// that may hold anything (a NUL included).
struct Member {
    Field field;
    std::size_t length = 0;
};

// Fills a list kept from one record to the next, so reading a record
// allocates nothing.
class MemberCollector : public FieldVisitor {
public:
    explicit MemberCollector(std::vector<Member>& out) : members(out) {}
    ~MemberCollector() override { members.resize(used); }
    void Visit(const Field& f) override {
        if (used == members.size()) members.emplace_back();
        Member& m = members[used++];
        m.field = f;
        m.length = std::strlen(f.name);
    }

private:
    std::vector<Member>& members;
    std::size_t used = 0;
};

class TextParser {
public:
    TextParser(std::string_view text, JsonReader& r)
        : begin(text.data()), p(text.data()), end(text.data() + text.size()), reader(r) {}

    bool Document(void* value, const FieldType& type) {
        if (end - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3;
        if (!SkipSpace()) return false;
        if (p == end) return Syntax("no value");
        if (*p == 'n') {
            if (!Literal("null")) return false;
            reader.Fail("expected " + type.name() + ", found null");
            return false;
        }
        if (!Value(value, type)) return false;
        if (!SkipSpace()) return false;
        if (p != end) return Syntax("unexpected text after the value");
        return true;
    }

private:
    bool Syntax(const char* what) {
        reader.Fail("syntax error at byte " + std::to_string(p - begin) + ": " + what);
        return false;
    }

    // Saved text has no white space between tokens: the walk is for hand-written text.
    bool SkipSpace() {
        if (p < end && static_cast<unsigned char>(*p) > ' ' && *p != '/') return true;
        return SkipSpaceAndComments();
    }

    bool SkipSpaceAndComments() {
        while (p < end) {
            char c = *p;
            if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
                ++p;
            } else if (c == '/') {
                if (end - p < 2) return Syntax("invalid comment");
                if (p[1] == '/') {
                    p += 2;
                    while (p < end && *p != '\n') ++p;
                } else if (p[1] == '*') {
                    const char* close = nullptr;
                    for (const char* q = p + 2; q + 1 < end; ++q)
                        if (q[0] == '*' && q[1] == '/') {
                            close = q;
                            break;
                        }
                    if (!close) return Syntax("unterminated comment");
                    p = close + 2;
                } else {
                    return Syntax("invalid comment");
                }
            } else {
                break;
            }
        }
        return true;
    }

    bool Literal(std::string_view word) {
        const std::size_t n = word.size();
        if (static_cast<std::size_t>(end - p) < n || std::memcmp(p, word.data(), n) != 0) return Syntax("invalid literal");
        p += n;
        return true;
    }

    bool Expect(char c, const char* what) {
        if (!SkipSpace()) return false;
        if (p == end || *p != c) return Syntax(what);
        ++p;
        return true;
    }

    static int Hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    static bool Hex4(const char*& r, const char* stop, unsigned& out) {
        if (stop - r < 4) return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            int h = Hex(r[i]);
            if (h < 0) return false;
            out = out * 16 + static_cast<unsigned>(h);
        }
        r += 4;
        return true;
    }

    static char* PutUtf8(char* w, unsigned cp) {
        if (cp < 0x80) {
            *w++ = static_cast<char>(cp);
        } else if (cp < 0x800) {
            *w++ = static_cast<char>(0xC0 | (cp >> 6));
            *w++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *w++ = static_cast<char>(0xE0 | (cp >> 12));
            *w++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *w++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *w++ = static_cast<char>(0xF0 | (cp >> 18));
            *w++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *w++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *w++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
        return w;
    }

    // p at the opening quote. Most strings hold nothing to decode: one copy.
    bool String(std::string& out) {
        ++p;
        const char* plain = PlainEnd(p, end);
        if (plain < end && *plain == '"') {
            out.assign(p, plain);
            p = plain + 1;
            return true;
        }
        return Decode(plain, out);
    }

    // More room in buf, which w writes into up to roomEnd, for k more bytes.
    static void Grow(std::string& buf, char*& w, char*& roomEnd, std::size_t k) {
        const auto used = static_cast<std::size_t>(w - buf.data());
        buf.resize(std::max<std::size_t>({buf.size() * 2, used + k, 256}));
        w = buf.data() + used;
        roomEnd = buf.data() + buf.size();
    }

    // The rest of a string from r (p just past its opening quote, the bytes
    // before r plain) decoded into out, in one pass. A string that never
    // closes is "unterminated" whatever it holds before the end.
    bool Decode(const char* r, std::string& out) {
        // `decoded` is the room written into, kept from one string to the next.
        if (decoded.size() < decoded.capacity()) decoded.resize(decoded.capacity());
        char* w = decoded.data();
        char* roomEnd = w + decoded.size();
        auto room = [&](std::size_t k) {
            if (static_cast<std::size_t>(roomEnd - w) < k) Grow(decoded, w, roomEnd, k);
            return static_cast<std::size_t>(roomEnd - w);
        };
        room(static_cast<std::size_t>(r - p));
        std::memcpy(w, p, static_cast<std::size_t>(r - p));
        w += r - p;
        // unit: where the escape or sequence being decoded starts.
        auto fail = [&](const char* unit, const char* at, const char* what) {
            // The closing quote, stepping over escapes as a scan from the
            // opening quote would (every unit starts where such a scan is).
            const char* close = unit;
            while (close < end && *close != '"') close += (*close == '\\') ? 2 : 1;
            if (close >= end) {
                p = end;
                return Syntax("unterminated string");
            }
            p = at;
            return Syntax(what);
        };
        while (true) {
            if (r == end) return fail(r, r, "");
            auto c = static_cast<unsigned char>(*r);
            if (c == '"') break;
            if (c == '\\') {
                const char* unit = r;
                if (end - r < 2) return fail(unit, r, "");
                room(4);
                char e = r[1];
                r += 2;
                switch (e) {
                case '"': *w++ = '"'; break;
                case '\\': *w++ = '\\'; break;
                case '/': *w++ = '/'; break;
                case 'b': *w++ = '\b'; break;
                case 'f': *w++ = '\f'; break;
                case 'n': *w++ = '\n'; break;
                case 'r': *w++ = '\r'; break;
                case 't': *w++ = '\t'; break;
                case 'u': {
                    unsigned cp = 0;
                    if (!Hex4(r, end, cp)) return fail(unit, r, "invalid \\u escape");
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        unsigned low = 0;
                        if (end - r < 2 || r[0] != '\\' || r[1] != 'u') return fail(unit, r, "unpaired surrogate");
                        r += 2;
                        if (!Hex4(r, end, low)) return fail(unit, r, "invalid \\u escape");
                        if (low < 0xDC00 || low > 0xDFFF) return fail(unit, r, "unpaired surrogate");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        return fail(unit, r, "unpaired surrogate");
                    }
                    w = PutUtf8(w, cp);
                    break;
                }
                default: return fail(unit, r - 1, "invalid escape");
                }
                continue;
            }
            if (c < 0x20) return fail(r, r, "control character in a string");
            if (c >= 0x80) {
                std::size_t n = Utf8Length(reinterpret_cast<const unsigned char*>(r),
                                           reinterpret_cast<const unsigned char*>(end));
                if (!n) return fail(r, r, "invalid UTF-8 in a string");
                room(n);
                std::memcpy(w, r, n);
                w += n;
                r += n;
                continue;
            }
            // A plain run, as far as the room goes (then the room grows).
            const std::size_t free = room(64);
            r = PlainRun<true>(r, r + std::min(free, static_cast<std::size_t>(end - r)), w);
        }
        out.assign(decoded.data(), static_cast<std::size_t>(w - decoded.data()));
        p = r + 1;
        return true;
    }

    static bool Digit(char c) { return c >= '0' && c <= '9'; }

    bool Number(Scalar& s) {
        const char* start = p;
        bool negative = false;
        if (*p == '-') {
            negative = true;
            ++p;
        }
        if (p == end) return Syntax("invalid number");
        // Integer digits are added up as they are checked; 19 digits always fit.
        std::uint64_t acc = 0;
        int digits = 0;
        if (*p == '0') {
            ++p;
            digits = 1;
        } else if (*p >= '1' && *p <= '9') {
            while (p < end && Digit(*p)) {
                if (digits < 19) acc = acc * 10 + static_cast<std::uint64_t>(*p - '0');
                ++digits;
                ++p;
            }
        } else {
            return Syntax("invalid number");
        }
        bool isFloat = false;
        // All the digits as one integer while they are few, and how many follow the point.
        std::uint64_t mantissa = acc;
        int significant = digits;
        int fraction = 0;
        if (p < end && *p == '.') {
            isFloat = true;
            ++p;
            if (p == end || !Digit(*p)) return Syntax("invalid number");
            for (; p < end && Digit(*p); ++p)
                if (++significant <= 15) {
                    mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
                    ++fraction;
                }
        }
        bool exponent = false;
        if (p < end && (*p == 'e' || *p == 'E')) {
            isFloat = true;
            exponent = true;
            ++p;
            if (p < end && (*p == '+' || *p == '-')) ++p;
            if (p == end || !Digit(*p)) return Syntax("invalid number");
            while (p < end && Digit(*p)) ++p;
        }
        if (!isFloat) {
            bool overflow = false;
            if (digits == 20) {
                // The twentieth digit may still fit below 2^64.
                auto last = static_cast<std::uint64_t>(p[-1] - '0');
                if (acc > (std::numeric_limits<std::uint64_t>::max() - last) / 10) overflow = true;
                else acc = acc * 10 + last;
            } else if (digits > 20) {
                overflow = true;
            }
            if (!overflow) {
                if (!negative) {
                    s.kind = Scalar::Kind::Unsigned;
                    s.u = acc;
                    return true;
                }
                if (acc <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1) {
                    s.kind = Scalar::Kind::Signed;
                    s.i = acc == 0 ? 0 : static_cast<std::int64_t>(0 - acc);
                    return true;
                }
            }
            // Integers too large for 64 bits are read as doubles, like the document reader does.
        }
        if (isFloat && !exponent && significant <= 15) {
            // Both the digits and the power of ten are exact doubles, so one
            // division rounds correctly: what from_chars would give.
            static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
            const double d = static_cast<double>(mantissa) / kPowers[fraction];
            s.kind = Scalar::Kind::Float;
            s.d = negative ? -d : d;
            return true;
        }
        double d = 0;
        auto r = std::from_chars(start, p, d);
        if (r.ec == std::errc::result_out_of_range) {
            // from_chars refuses underflow too; strtod gives the tiny value or zero.
            std::string copy(start, p);
            d = std::strtod(copy.c_str(), nullptr);
        } else if (r.ec != std::errc()) {
            return Syntax("invalid number");
        }
        if (!std::isfinite(d)) return Syntax("number out of range");
        s.kind = Scalar::Kind::Float;
        s.d = d;
        return true;
    }

    // A scalar token, or the kind of container that starts here (not consumed).
    bool ScalarToken(Scalar& s) {
        if (p == end) return Syntax("unexpected end of text");
        switch (*p) {
        case '"':
            if (!String(text)) return false;
            s.kind = Scalar::Kind::String;
            s.s = &text;
            return true;
        case 't':
            s.kind = Scalar::Kind::Bool;
            s.b = true;
            return Literal("true");
        case 'f':
            s.kind = Scalar::Kind::Bool;
            s.b = false;
            return Literal("false");
        case 'n': s.kind = Scalar::Kind::Null; return Literal("null");
        case '{': s.kind = Scalar::Kind::Object; return true;
        case '[': s.kind = Scalar::Kind::Array; return true;
        default:
            if (*p == '-' || Digit(*p)) return Number(s);
            return Syntax("unexpected character");
        }
    }

    // Passes over one value, checking it as strictly as reading it would.
    bool Skip() {
        std::string stack; // open containers
        while (true) {
            if (!SkipSpace()) return false;
            if (p == end) return Syntax("unexpected end of text");
            if (*p == '{') {
                ++p;
                if (!SkipSpace()) return false;
                if (p < end && *p == '}') {
                    ++p;
                } else {
                    stack += '{';
                    if (!Key()) return false;
                    continue;
                }
            } else if (*p == '[') {
                ++p;
                if (!SkipSpace()) return false;
                if (p < end && *p == ']') {
                    ++p;
                } else {
                    stack += '[';
                    continue;
                }
            } else {
                Scalar s;
                if (!ScalarToken(s)) return false;
            }
            // After a complete value: close containers or move to the next member.
            while (true) {
                if (stack.empty()) return true;
                if (!SkipSpace()) return false;
                if (p == end) return Syntax("unexpected end of text");
                char c = *p++;
                if (c == ',') {
                    if (stack.back() == '{' && !Key()) return false;
                    break;
                }
                if ((c == '}' && stack.back() == '{') || (c == ']' && stack.back() == '[')) {
                    stack.pop_back();
                    continue;
                }
                --p;
                return Syntax(stack.back() == '{' ? "expected ',' or '}'" : "expected ',' or ']'");
            }
        }
    }

    // A member name and its colon. The name is looked at in place unless it
    // holds escapes.
    bool Key() {
        if ((p == end || *p != '"') && !SkipSpace()) return false;
        if (p == end || *p != '"') return Syntax("expected a member name");
        const char* q = PlainEnd(p + 1, end);
        if (q < end && *q == '"') {
            keyView = std::string_view(p + 1, static_cast<std::size_t>(q - p - 1));
            p = q + 1;
        } else {
            if (!String(key)) return false;
            keyView = key;
        }
        if (p < end && *p == ':') {
            ++p;
            return true;
        }
        return Expect(':', "expected ':'");
    }

    bool Fallback(void* value, const FieldType& type) {
        const char* start = p;
        if (!Skip()) return false;
        Json fragment = Json::parse(start, p, nullptr, false, true);
        if (fragment.is_discarded()) return Syntax("invalid value");
        return reader.ReadValue(fragment, value, type);
    }

    bool Value(void* value, const FieldType& type) {
        if (reader.TooDeep()) return false;
        // Saved text has no white space; only hand-written text needs the walk.
        if (p < end && (static_cast<unsigned char>(*p) <= ' ' || *p == '/') && !SkipSpace()) return false;
        if (p == end) return Syntax("unexpected end of text");
        if (*p == 'n') return Literal("null"); // as if absent
        switch (type.kind) {
        case FieldKind::Bool:
        case FieldKind::Int:
        case FieldKind::Int64:
        case FieldKind::Enum:
        case FieldKind::Float:
        case FieldKind::Double:
        case FieldKind::String: {
            // Straight into the field: a cell's nested record is copied once.
            if (type.kind == FieldKind::String && *p == '"') return String(*static_cast<std::string*>(value));
            Scalar s;
            if (*p == '-' || Digit(*p)) {
                if (!Number(s)) return false;
                if (StoreNumber(s, value, type)) return true;
                return StoreScalar(reader, s, value, type);
            }
            if (!ScalarToken(s)) return false;
            return StoreScalar(reader, s, value, type);
        }
        case FieldKind::Record:
            if (*p != '{') return Fallback(value, type);
            return Record(value, type);
        case FieldKind::List:
            if (*p != '[') return Fallback(value, type);
            return List(value, type);
        case FieldKind::Vector2:
        case FieldKind::Vector3:
        case FieldKind::Vector4:
        case FieldKind::Vector2Int:
        case FieldKind::Vector3Int:
        case FieldKind::Quaternion:
        case FieldKind::Color:
            if (*p != '{') return Fallback(value, type);
            return VectorObject(value, type);
        default: return Fallback(value, type);
        }
    }

    // The common cases of StoreScalar, inline: a decimal that fits a float or
    // double field, an integer that fits an int, int64 or enum field. Anything
    // else (and every misfit) is left to StoreScalar.
    static bool StoreNumber(const Scalar& s, void* value, const FieldType& type) {
        if (s.kind == Scalar::Kind::Float) {
            if (type.kind == FieldKind::Double) {
                *static_cast<double*>(value) = s.d;
                return true;
            }
            if (type.kind != FieldKind::Float) return false;
            const auto f = static_cast<float>(s.d);
            if (std::isinf(f)) return false; // beyond the largest float: StoreScalar says so
            *static_cast<float*>(value) = f;
            return true;
        }
        std::int64_t n;
        if (s.kind == Scalar::Kind::Unsigned && s.u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            n = static_cast<std::int64_t>(s.u);
        else if (s.kind == Scalar::Kind::Signed)
            n = s.i;
        else
            return false;
        switch (type.kind) {
        case FieldKind::Int:
            if (!std::in_range<int>(n)) return false;
            *static_cast<int*>(value) = static_cast<int>(n);
            return true;
        case FieldKind::Int64: std::memcpy(value, &n, sizeof n); return true;
        case FieldKind::Enum: return type.enumSet(value, n);
        default: return false;
        }
    }

    bool Record(void* value, const FieldType& type) {
        ++p;
        // One field list per nesting level, reused from record to record.
        if (fieldLists.size() <= depth) fieldLists.emplace_back();
        {
            MemberCollector collect(fieldLists[depth]);
            type.visit(value, collect);
        }
        ++depth;
        bool ok = Members([&](std::string_view name) {
            std::vector<Member>& fields = fieldLists[depth - 1];
            std::size_t n = fields.size();
            std::size_t& hint = hints[depth - 1 < kHints ? depth - 1 : kHints - 1];
            // Members usually come in field order: try the next one first.
            for (std::size_t k = 0, idx = hint < n ? hint : n ? hint % n : 0; k < n; ++k, idx = idx + 1 < n ? idx + 1 : 0) {
                const Member& m = fields[idx];
                if (m.length == name.size() && std::memcmp(m.field.name, name.data(), name.size()) == 0) {
                    hint = idx + 1;
                    Field f = m.field;
                    reader.PushKey(f.name);
                    bool good = Value(f.value, *f.type);
                    reader.Pop();
                    return good;
                }
            }
            return Skip();
        });
        --depth;
        return ok;
    }

    // Walks the members of an object (p just past '{'), calling read(name)
    // with p at each value.
    template <typename Fn> bool Members(Fn&& read) {
        if (depth < kHints) hints[depth - 1] = 0;
        if (!SkipSpace()) return false;
        if (p < end && *p == '}') {
            ++p;
            return true;
        }
        while (true) {
            if (!Key()) return false;
            if (!read(keyView)) return false;
            if (p < end && *p == ',') {
                ++p;
                continue;
            }
            if (!SkipSpace()) return false;
            if (p == end) return Syntax("unexpected end of text");
            char c = *p++;
            if (c == ',') continue;
            if (c == '}') return true;
            --p;
            return Syntax("expected ',' or '}'");
        }
    }

    bool List(void* value, const FieldType& type) {
        ++p;
        type.listResize(value, 0);
        if (!SkipSpace()) return false;
        if (p < end && *p == ']') {
            ++p;
            return true;
        }
        // Lists side by side are mostly alike (the grid's columns): room for
        // as many as the one before held, never more than the text can hold.
        if (lastLists.size() <= depth) lastLists.resize(depth + 1);
        LastList& last = lastLists[depth];
        if (last.type == &type && last.count > 1)
            type.listReserve(value, std::min(last.count, static_cast<std::size_t>(end - p) / 2 + 1));
        for (std::size_t i = 0;; ++i) {
            type.listResize(value, i + 1);
            reader.PushIndex(i);
            bool ok = Value(type.listAt(value, i), *type.element);
            reader.Pop();
            if (!ok) return false;
            if (p < end && *p == ',') {
                ++p;
                continue;
            }
            if (!SkipSpace()) return false;
            if (p == end) return Syntax("unexpected end of text");
            char c = *p++;
            if (c == ',') continue;
            if (c == ']') {
                lastLists[depth] = {&type, i + 1};
                return true;
            }
            --p;
            return Syntax("expected ',' or ']'");
        }
    }

    bool VectorObject(void* value, const FieldType& type) {
        void* parts[4] = {};
        int n = 0;
        bool ints = false;
        const char* const* names = kXyzw;
        auto set = [&](auto&... c) {
            n = 0;
            ((parts[n++] = static_cast<void*>(&c)), ...);
        };
        switch (type.kind) {
        case FieldKind::Vector2: {
            auto& v = *static_cast<Vector2*>(value);
            set(v.x, v.y);
            break;
        }
        case FieldKind::Vector3: {
            auto& v = *static_cast<Vector3*>(value);
            set(v.x, v.y, v.z);
            break;
        }
        case FieldKind::Vector4: {
            auto& v = *static_cast<Vector4*>(value);
            set(v.x, v.y, v.z, v.w);
            break;
        }
        case FieldKind::Vector2Int: {
            auto& v = *static_cast<Vector2Int*>(value);
            set(v.x, v.y);
            ints = true;
            break;
        }
        case FieldKind::Vector3Int: {
            auto& v = *static_cast<Vector3Int*>(value);
            set(v.x, v.y, v.z);
            ints = true;
            break;
        }
        case FieldKind::Quaternion: {
            auto& q = *static_cast<Quaternion*>(value);
            set(q.x, q.y, q.z, q.w);
            break;
        }
        default: {
            auto& c = *static_cast<Color*>(value);
            set(c.r, c.g, c.b, c.a);
            names = kRgba;
            break;
        }
        }
        const FieldType& part = ints ? FieldTypeOf<int>() : FieldTypeOf<float>();
        ++p;
        ++depth;
        bool ok = Members([&](std::string_view name) {
            for (int i = 0; i < n; ++i)
                if (name.size() == 1 && name[0] == names[i][0]) {
                    if (!SkipSpace()) return false;
                    Scalar s;
                    if (!ScalarToken(s)) return false;
                    reader.PushKey(names[i]);
                    bool good = StoreNumber(s, parts[i], part) || StoreScalar(reader, s, parts[i], part);
                    reader.Pop();
                    return good;
                }
            return Skip();
        });
        --depth;
        return ok;
    }

    static constexpr std::size_t kHints = 32;
    const char* begin;
    const char* p;
    const char* end;
    JsonReader& reader;
    std::string key;  // the member name being read, when it had to be decoded
    std::string_view keyView;
    std::string text; // the string value being read, when it is no string field's
    std::string decoded; // a string with escapes, decoded; its room is kept from one to the next
    std::vector<std::vector<Member>> fieldLists;
    // The last list read at each nesting level: its type and length.
    struct LastList {
        const FieldType* type = nullptr;
        std::size_t count = 0;
    };
    std::vector<LastList> lastLists;
    std::size_t hints[kHints] = {};
    std::size_t depth = 0;
};

} // namespace

// ---------------------------------------------------------------- shared

Scalar ScalarOf(const Json& j, std::string& storage) {
    Scalar s;
    switch (j.type()) {
    case Json::value_t::boolean: s.kind = Scalar::Kind::Bool; s.b = j.get<bool>(); break;
    case Json::value_t::number_unsigned: s.kind = Scalar::Kind::Unsigned; s.u = j.get<std::uint64_t>(); break;
    case Json::value_t::number_integer: s.kind = Scalar::Kind::Signed; s.i = j.get<std::int64_t>(); break;
    case Json::value_t::number_float: s.kind = Scalar::Kind::Float; s.d = j.get<double>(); break;
    case Json::value_t::string:
        s.kind = Scalar::Kind::String;
        storage = j.get<std::string>();
        s.s = &storage;
        break;
    case Json::value_t::object: s.kind = Scalar::Kind::Object; break;
    case Json::value_t::array: s.kind = Scalar::Kind::Array; break;
    default: s.kind = Scalar::Kind::Null; break;
    }
    return s;
}

const char* ScalarTypeName(const Scalar& s) {
    switch (s.kind) {
    case Scalar::Kind::Null: return "null";
    case Scalar::Kind::Bool: return "a boolean";
    case Scalar::Kind::String: return "a string";
    case Scalar::Kind::Object: return "an object";
    case Scalar::Kind::Array: return "an array";
    default: return "a number";
    }
}

bool StoreScalar(JsonReader& r, Scalar& s, void* value, const FieldType& t) {
    if (s.kind == Scalar::Kind::Null) return true;
    auto wrong = [&] {
        r.Fail(std::string("expected ") + Expected(t.kind) + ", found " + ScalarTypeName(s));
        return false;
    };
    switch (t.kind) {
    case FieldKind::Bool:
        if (s.kind != Scalar::Kind::Bool) return wrong();
        *static_cast<bool*>(value) = s.b;
        return true;
    case FieldKind::Int:
    case FieldKind::Int64:
    case FieldKind::Enum: {
        std::int64_t n = 0;
        NumberRead res = ToInt64(s, n);
        if (res == NumberRead::WrongType) return wrong();
        if (res == NumberRead::Ok) {
            if (t.kind == FieldKind::Int64) {
                std::memcpy(value, &n, sizeof n);
                return true;
            }
            if (t.kind == FieldKind::Int && std::in_range<int>(n)) {
                *static_cast<int*>(value) = static_cast<int>(n);
                return true;
            }
            if (t.kind == FieldKind::Enum && t.enumSet(value, n)) return true;
        }
        r.Fail("integer out of range for " + t.name());
        return false;
    }
    case FieldKind::Float:
    case FieldKind::Double: {
        double d = 0;
        if (!ToDouble(s, d)) return wrong();
        if (t.kind == FieldKind::Double) {
            *static_cast<double*>(value) = d;
            return true;
        }
        // Beyond the largest float by more than rounding covers.
        if (std::isfinite(d) && std::isinf(static_cast<float>(d))) {
            r.Fail("number out of range for float");
            return false;
        }
        *static_cast<float*>(value) = static_cast<float>(d);
        return true;
    }
    case FieldKind::String:
        if (s.kind != Scalar::Kind::String) return wrong();
        *static_cast<std::string*>(value) = std::move(*s.s);
        return true;
    default: return wrong();
    }
}

void AppendJsonText(std::string& out, const void* value, const FieldType& t) {
    TextOut o;
    PutValue(o, value, t);
    out += o.Take();
}

} // namespace detail

std::string WriteText(const void* value, const FieldType& type) {
    detail::TextOut out;
    detail::PutValue(out, value, type);
    // The text outlives the writer (a site's record nested in each of tens of
    // thousands of cells): it keeps no more room than it fills.
    std::string text = out.Take();
    text.shrink_to_fit();
    return text;
}

void WriteTextInto(std::string& out, const void* value, const FieldType& type) {
    detail::TextOut text(std::move(out));
    detail::PutValue(text, value, type);
    out = text.Take();
}

bool ReadText(std::string_view text, void* value, const FieldType& type, JsonReader& reader) {
    detail::TextParser parser(text, reader);
    return parser.Document(value, type) && !reader.failed();
}

} // namespace engine
