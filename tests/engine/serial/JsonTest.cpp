/*
 * Checks that objects become JSON text and come back unchanged, and that bad input is refused
 * without altering its target. The records below name their fields in VisitFields, and both
 * writers and both readers work from that one listing. The direct path is ToJson and FromJson; the
 * other goes through a Json document with ToJsonValue, DumpJson, ParseJson and FromJsonValue. Most
 * tests run the same data down both paths and compare the results. The fixture's tw collects log
 * lines, so tests that count errors clear its log just before the call they measure.
 */
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/serial/Json.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {

// Doubles of this size lie 128 apart and this value is no multiple of 128, so a detour through
// floating point would show up as a changed number.
constexpr std::int64_t kTick = 638712345678901234; // above 2^53: a double would round it

// The order of the calls in VisitFields is the order of the members in the text, and the strings
// passed are the member names. Reordering the calls or changing a string changes the saved form,
// while renaming only the C++ member does not.
struct SiteRecord {
    int level = 0;
    std::int64_t readyTick = 0;
    void VisitFields(FieldVisitor& v) {
        v("level", level);
        v("readyTick", readyTick);
    }
};

// Saved as numbers, so Shrub is 1 and FlowerBed is 2 in the texts below. Inserting an enumerator
// ahead of them would change what those texts mean.
enum class CellType { Empty, Shrub, FlowerBed };
// The one-byte underlying type matters: it lets the tests try values such as 256 and -1 that fit
// an int but not the field.
enum class Small : std::uint8_t { A, B };

struct Cell {
    std::string data;
    CellType cellType = CellType::Empty;
    Vector2Int gridPosition{0, 0};
    float executeDuration = 0;
    std::int64_t executeEndTick = 0;
    bool isExecuting = false;
    void VisitFields(FieldVisitor& v) {
        v("data", data);
        v("cellType", cellType);
        v("gridPosition", gridPosition);
        v("executeDuration", executeDuration);
        v("executeEndTick", executeEndTick);
        v("isExecuting", isExecuting);
    }
};

// Holds one field of each kind the tests cover. The defaults are part of the expected text in
// EveryFieldKindHasOneForm, so a changed default or an added field needs the same change there.
struct Everything {
    bool b = true;
    int i = -7;
    std::int64_t tick = kTick;
    float f = 0.25f;
    double d = 0.1;
    std::string s = "a\"b";
    Small e = Small::B;
    Vector2 v2{1, 2};
    Vector3 v3{1.5f, 0, -2};
    Vector4 v4{0, 0, 0, 1};
    Vector2Int i2{3, -4};
    Vector3Int i3{1, 2, 3};
    // The constructor takes w first, but the text form puts it last, so this value is written as x
    // 0, y 0, z 0, w 1.
    Quaternion q{1, 0, 0, 0}; // w, x, y, z
    Color c{1, 0.5f, 0, 1};
    // Keyframe arguments are time, value, inTangent and outTangent, the order in which a key's
    // members are written.
    AnimationCurve curve{Keyframe(0, 0, 0, 1), Keyframe(1, 1, 1, 0)};
    SiteRecord site;
    std::vector<int> ints{1, 2};
    std::vector<std::string> none;
    std::vector<SiteRecord> sites{SiteRecord{}};
    void VisitFields(FieldVisitor& v) {
        v("b", b);
        v("i", i);
        v("tick", tick);
        v("f", f);
        v("d", d);
        v("s", s);
        v("e", e);
        v("v2", v2);
        v("v3", v3);
        v("v4", v4);
        v("i2", i2);
        v("i3", i3);
        v("q", q);
        v("c", c);
        v("curve", curve);
        v("site", site);
        v("ints", ints);
        v("none", none);
        v("sites", sites);
    }
};

// Pairs a float with a double so that one decimal can be tried at both precisions in a single
// text.
struct Numbers {
    float f = 0;
    double d = 0;
    void VisitFields(FieldVisitor& v) {
        v("f", f);
        v("d", d);
    }
};

// Puts a list of records beside a nested record, which lets a test fail in one of them and check
// that the other was left alone.
struct Holder {
    std::vector<Cell> cells;
    SiteRecord site;
    void VisitFields(FieldVisitor& v) {
        v("cells", cells);
        v("site", site);
    }
};

// Reads into a default-made T, so members absent from the text keep their defaults. It uses
// EXPECT_TRUE because the ASSERT macros return without a value and cannot stand in a function that
// returns T; after a failure the caller still gets an object to compare.
template <typename T> T FromText(const std::string& text) {
    T t;
    EXPECT_TRUE(FromJson(text, t, "test")) << text;
    return t;
}

class JsonTest : public ::testing::Test {
protected:
    // Googletest builds a new fixture for each test, so no log lines carry over from one test to
    // the next.
    testing_support::TestWorld tw;
};

} // namespace

TEST_F(JsonTest, WritesTheSavedFormInFieldOrder) {
    SiteRecord site{3, kTick};
    Cell cell;
    // The record goes in as text inside a string field, so its quotes appear escaped in the outer
    // text. Reading it back takes two passes: the first undoes the escapes, the second parses the
    // inner record.
    cell.data = ToJson(site);
    cell.cellType = CellType::Shrub;
    cell.gridPosition = {4, 7};
    cell.executeDuration = 0.1f;
    cell.executeEndTick = kTick;
    cell.isExecuting = true;
    // The float 0.1f appears as 0.1, the enum as its number, and the integer vector without
    // decimal points.
    const std::string expected = "{\"data\":\"{\\\"level\\\":3,\\\"readyTick\\\":638712345678901234}\","
                                 "\"cellType\":1,\"gridPosition\":{\"x\":4,\"y\":7},\"executeDuration\":0.1,"
                                 "\"executeEndTick\":638712345678901234,\"isExecuting\":true}";
    EXPECT_EQ(ToJson(cell), expected);
    EXPECT_EQ(DumpJson(ToJsonValue(cell)), expected);

    Cell back = FromText<Cell>(expected);
    EXPECT_EQ(back.executeEndTick, kTick);
    EXPECT_EQ(back.cellType, CellType::Shrub);
    SiteRecord inner = FromText<SiteRecord>(back.data);
    EXPECT_EQ(inner.readyTick, kTick);
    EXPECT_EQ(inner.level, 3);
}

// A site's record is kept nested in its cell for as long as the world is
// open, one per cell: the text holds its own bytes and not a writer's buffer,
// while a text written into a buffer handed in keeps that buffer for reuse.
TEST_F(JsonTest, WrittenTextKeepsNoMoreRoomThanItFills) {
    // This text is 42 bytes long, so the limit below is 2 * 42 + 32 = 116. The slack leaves room
    // for a string's usual growth and its minimum inline storage, but not for a large working
    // buffer.
    const std::string small = ToJson(SiteRecord{3, kTick});
    EXPECT_LT(small.capacity(), 2 * small.size() + 32) << small.size() << " bytes in " << small.capacity();

    // Starts with 65536 spaces, so the later comparison also proves that old contents are replaced
    // and not appended to. The capacity is asked for because a string may hold more room than its
    // size.
    std::string reused(1 << 16, ' ');
    const std::size_t room = reused.capacity();
    ToJsonInto(reused, SiteRecord{3, kTick});
    EXPECT_EQ(reused, small);
    EXPECT_EQ(reused.capacity(), room);
}

TEST_F(JsonTest, EveryFieldKindHasOneForm) {
    const std::string expected =
        "{\"b\":true,\"i\":-7,\"tick\":638712345678901234,\"f\":0.25,\"d\":0.1,\"s\":\"a\\\"b\",\"e\":1,"
        "\"v2\":{\"x\":1.0,\"y\":2.0},\"v3\":{\"x\":1.5,\"y\":0.0,\"z\":-2.0},"
        "\"v4\":{\"x\":0.0,\"y\":0.0,\"z\":0.0,\"w\":1.0},\"i2\":{\"x\":3,\"y\":-4},\"i3\":{\"x\":1,\"y\":2,\"z\":3},"
        "\"q\":{\"x\":0.0,\"y\":0.0,\"z\":0.0,\"w\":1.0},\"c\":{\"r\":1.0,\"g\":0.5,\"b\":0.0,\"a\":1.0},"
        "\"curve\":{\"keys\":[{\"time\":0.0,\"value\":0.0,\"inTangent\":0.0,\"outTangent\":1.0},"
        "{\"time\":1.0,\"value\":1.0,\"inTangent\":1.0,\"outTangent\":0.0}]},"
        "\"site\":{\"level\":0,\"readyTick\":0},\"ints\":[1,2],\"none\":[],\"sites\":[{\"level\":0,\"readyTick\":0}]}";
    // A default object is enough here, since its values were chosen to be the ones in the expected
    // text.
    Everything e;
    EXPECT_EQ(ToJson(e), expected);
    EXPECT_EQ(DumpJson(ToJsonValue(e)), expected);

    // Fields are moved off their defaults before reading. Without this, a reader that skipped them
    // would still end with the expected text.
    Everything changed;
    changed.b = false;
    changed.tick = -1;
    changed.s = "x";
    changed.q = Quaternion(0, 0, 0, 0); // a saved rotation may be all zero; it must stay so
    changed.curve = AnimationCurve();
    changed.ints.clear();
    ASSERT_TRUE(FromJson(expected, changed, "test"));
    EXPECT_EQ(ToJson(changed), expected);
}

TEST_F(JsonTest, NumbersRoundTripExactly) {
    // The set covers the largest and smallest positive floats, negative zero, both infinities, and
    // 16777216, which is 2^24, where neighbouring floats begin to lie more than 1 apart.
    const float floats[] = {0.1f,
                            1.0f / 3.0f,
                            1e-8f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::denorm_min(),
                            -0.0f,
                            123456.789f,
                            16777216.0f,
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    for (float f : floats) {
        Everything e;
        e.f = f;
        // Dividing by 3 in double gives most samples a double that no float can hold, so reading d
        // through a float would lose digits and fail.
        e.d = static_cast<double>(f) / 3.0;
        for (const std::string& text : {ToJson(e), DumpJson(ToJsonValue(e))}) {
            Everything back;
            ASSERT_TRUE(FromJson(text, back, "test")) << text;
            // Bits are compared because -0.0f == 0.0f is true, and a lost sign would otherwise
            // pass.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(back.f), std::bit_cast<std::uint32_t>(f)) << text;
            EXPECT_EQ(back.d, e.d) << text;
        }
    }
    // The shortest form that reads back, not the double's long tail.
    Everything e;
    e.f = 0.1f;
    // The comma belongs to the search: it pins the end of the number, so 0.10000000149011612 would
    // not match.
    EXPECT_NE(ToJson(e).find("\"f\":0.1,"), std::string::npos) << ToJson(e);
    e.f = std::nanf("");
    EXPECT_NE(ToJson(e).find("\"f\":\"NaN\""), std::string::npos);
    // NaN is unequal to itself, so the value read back can only be tested with isnan.
    EXPECT_TRUE(std::isnan(FromText<Everything>(ToJson(e)).f));

    for (std::int64_t n : {kTick, std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min(),
                           std::int64_t{0}, std::int64_t{-1}}) {
        SiteRecord s{0, n};
        EXPECT_EQ(FromText<SiteRecord>(ToJson(s)).readyTick, n);
        SiteRecord viaDocument;
        // The same number goes through a document without becoming text, which shows that the
        // document keeps 64-bit integers whole as well.
        ASSERT_TRUE(FromJsonValue(ToJsonValue(s), viaDocument, "test"));
        EXPECT_EQ(viaDocument.readyTick, n);
    }
}

// The saved text holds the fewest digits that read back to the same bits.
// The document writer's printer is not always that short, but must read back
// to the same value.
TEST_F(JsonTest, NumberTextIsShortestAndReadsBackExactly) {
    // Writes one pair of numbers by both writers, requires the direct text to be no longer than
    // the document's, then reads both texts back and compares bits. An ASSERT in a lambda leaves
    // only the lambda, so the calling loop carries on after a failure.
    auto check = [](float f, double d) {
        Numbers n{f, d};
        const std::string text = ToJson(n);
        const std::string viaDocument = DumpJson(ToJsonValue(n));
        ASSERT_LE(text.size(), viaDocument.size()) << text << " " << viaDocument;
        for (const std::string& t : {text, viaDocument}) {
            Numbers back;
            ASSERT_TRUE(FromJson(t, back, "numbers"));
            ASSERT_EQ(std::bit_cast<std::uint32_t>(back.f), std::bit_cast<std::uint32_t>(f)) << t;
            ASSERT_EQ(std::bit_cast<std::uint64_t>(back.d), std::bit_cast<std::uint64_t>(d)) << t;
        }
    };
    // The fixed seed makes each run try the same numbers, so a failure can be repeated.
    std::mt19937_64 rng(12345);
    for (int i = 0; i < 20000; ++i) {
        // Random bits taken as a float or double spread over all exponents, which evenly drawn
        // values would not.
        float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
        double d = std::bit_cast<double>(rng());
        // Infinities and NaNs are replaced by 1. The text "NaN" has no place for a NaN's payload
        // bits, so a bit comparison could not hold for it.
        check(std::isfinite(f) ? f : 1.0f, std::isfinite(d) ? d : 1.0);
        // Values with at most six significant digits print as written.
        int k = static_cast<int>(rng() % 200000) - 100000;
        char expected[32];
        // Builds the expected text independently of the writer. Trailing zeros are then cut but
        // one digit stays after the point: 150 gives 1.50 and then 1.5, while 200 gives 2.00 and
        // then 2.0.
        std::snprintf(expected, sizeof expected, "%.2f", k / 100.0);
        std::string e = expected;
        while (e.back() == '0' && e[e.size() - 2] != '.') e.pop_back();
        if (e == "-0.0") e = "0.0";
        Numbers n{static_cast<float>(k / 100.0), k / 100.0};
        ASSERT_EQ(ToJson(n), "{\"f\":" + e + ",\"d\":" + e + "}");
        check(n.f, n.d);
    }
    struct Case {
        float f;
        const char* text;
    };
    // Pins where plain digits give way to an exponent: 0.0001 and 1e14 are written out, 1e-05 and
    // 1e+15 are not. In the first row floats lie 8 apart, so 123456790 is near enough to read back
    // as 123456792, and the last digit is filled with a zero.
    const Case layout[] = {{123456792.0f, "123456790.0"}, {42.78003f, "42.78003"}, {1e-4f, "0.0001"},
                           {1e-5f, "1e-05"},          {1e14f, "100000000000000.0"}, {1e15f, "1e+15"},
                           {-0.0f, "-0.0"},           {3.4028235e38f, "3.4028235e+38"}};
    for (const Case& c : layout) EXPECT_EQ(ToJson(Numbers{c.f, 0}), std::string("{\"f\":") + c.text + ",\"d\":0.0}");
}

TEST_F(JsonTest, ReadingMatchesMembersByName) {
    Cell cell;
    // Gives the fields values that differ from the defaults, so a member left alone can be told
    // from one that was reset.
    cell.data = "kept";
    cell.gridPosition = {9, 9};
    // Out of order, unknown members of every shape, a null, one vector component missing.
    ASSERT_TRUE(FromJson(R"({"isExecuting":true,"unknown":{"a":[1,{"b":null}]},"more":[[]],
                             "cellType":2,"gridPosition":{"y":5},"data":null,"executeEndTick":5})",
                         cell, "test"));
    EXPECT_EQ(cell.data, "kept");
    EXPECT_EQ(cell.cellType, CellType::FlowerBed);
    // Only y was in the text, so x keeps the 9 it had before the call.
    EXPECT_EQ(cell.gridPosition, Vector2Int(9, 5));
    EXPECT_EQ(cell.executeEndTick, 5);
    EXPECT_TRUE(cell.isExecuting);

    Holder h;
    h.cells.resize(1);
    h.cells[0].data = "old";
    // The list had one element and the text has two, the second of them empty. The text decides
    // the length, and an empty object gives an element with default values.
    ASSERT_TRUE(FromJson(R"({"cells":[{"cellType":1},{}]})", h, "test"));
    ASSERT_EQ(h.cells.size(), 2u);
    EXPECT_EQ(h.cells[0].data, ""); // list elements are read fresh
    EXPECT_EQ(h.cells[0].cellType, CellType::Shrub);
    EXPECT_EQ(ToJson(h.site), ToJson(SiteRecord{})); // absent nested record keeps its defaults
}

TEST_F(JsonTest, HandWrittenFormsAreAccepted) {
    // Covers looser forms that the writer does not produce: a whole number with a decimal point
    // for an int, arrays for vectors and the quaternion, a bare list of keys for a curve, and a
    // hex string for a colour.
    Everything e = FromText<Everything>(R"({
        // comments are allowed in hand-written data
        "i": 3.0, "v3": [1, 2, 3], "c": "#FF800080", "i2": [5, 6],
        "curve": [{"time": 0, "value": 1}, {"time": 2, "value": 3, "inTangent": "Infinity"}],
        "f": "-Infinity", "q": [0, 0, 0, 1]
    })");
    EXPECT_EQ(e.i, 3);
    EXPECT_EQ(e.v3, Vector3(1, 2, 3));
    // The hex pairs are red, green, blue and alpha. In #FF800080 green and alpha are both 80,
    // which is 128, hence 128 / 255 for each.
    EXPECT_FLOAT_EQ(e.c.g, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(e.c.a, 128.0f / 255.0f);
    EXPECT_EQ(e.i2, Vector2Int(5, 6));
    ASSERT_EQ(e.curve.length(), 2u);
    EXPECT_TRUE(std::isinf(e.curve[1].inTangent));
    EXPECT_EQ(e.f, -std::numeric_limits<float>::infinity());
    // The array form follows the text order x, y, z, w, not the constructor's order, so the last
    // number is w.
    EXPECT_EQ(e.q.w, 1.0f);
}

TEST_F(JsonTest, MalformedInputFailsWholeAndLogsOnce) {
    struct Case {
        const char* text;
        const char* mentions; // part of the single error line
    };
    // Several rows hold a good level before the fault, so they fail only after a usable value has
    // been seen. The name rows show that members the record does not have are still checked. A
    // null in place of the whole value is an error, although a null member is passed over.
    const Case cases[] = {
        {R"({"level":3,"readyTick":)", "syntax error"},
        {R"({"level":3} trailing)", "after the value"},
        {R"({"level":"three"})", "level: expected an integer, found a string"},
        {R"({"level":2147483648})", "out of range"},
        {R"({"level":3.5})", "expected an integer"},
        {R"({"level":true})", "expected an integer"},
        {R"({"readyTick":18446744073709551615})", "out of range"},
        {R"([1,2])", "expected an object"},
        {R"(null)", "found null"},
        {"{\"level\":1,\"name\":\"\xC3\x28\"}", "UTF-8"},
        {R"({"name":"\uD800"})", "surrogate"},
        {R"({"level":01})", "syntax error"},
        {"", "no value"},
    };
    for (const Case& c : cases) {
        tw.log.Clear();
        // The starting values 42 and 7 differ from the defaults and from the numbers in the texts,
        // so both a partial store and a reset would be noticed.
        SiteRecord s{42, 7};
        EXPECT_FALSE(FromJson(c.text, s, "key gardenGrid")) << c.text;
        EXPECT_EQ(s.level, 42) << c.text;
        EXPECT_EQ(s.readyTick, 7) << c.text;
        ASSERT_EQ(tw.log.Count(LogLevel::Error), 1) << c.text << "\n" << tw.log.Dump();
        // The label passed to FromJson must appear in the log line, so that whoever reads the log
        // can tell which data was bad.
        EXPECT_TRUE(tw.log.Contains("key gardenGrid")) << tw.log.Dump();
        EXPECT_TRUE(tw.log.Contains(c.mentions)) << c.text << "\n" << tw.log.Dump();
    }

    // A misfit deep inside names where it is and leaves everything untouched.
    Holder h;
    h.site.level = 5;
    tw.log.Clear();
    // The site and the first cell are good and come before the misfit, so this passes only if
    // nothing is stored until the whole text has been accepted. It also shows that an enum is not
    // read from its name.
    EXPECT_FALSE(FromJson(R"({"site":{"level":1},"cells":[{},{"cellType":"Shrub"}]})", h, "key gardenGrid"));
    EXPECT_EQ(h.site.level, 5);
    EXPECT_TRUE(h.cells.empty());
    EXPECT_TRUE(tw.log.Contains("cells[1].cellType")) << tw.log.Dump();

    Small small = Small::A;
    // A bare value can be read without an object around it. 300 is above the 255 that one byte
    // holds; cutting it down would have stored 44.
    EXPECT_FALSE(FromJson("300", small, "small"));
    EXPECT_EQ(small, Small::A);
}

// A record holding a list of itself nests as deep as its input does.
TEST_F(JsonTest, DeepNestingFailsInsteadOfExhaustingTheStack) {
    struct Tree {
        std::vector<Tree> kids;
        void VisitFields(FieldVisitor& v) { v("kids", kids); }
    };
    // Each round opens an object and a list and closes neither, so a reader that recursed without
    // a limit would go 200000 levels down before reaching the end.
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "{\"kids\":[";
    Tree tree;
    EXPECT_FALSE(FromJson(deep, tree, "tree"));
    std::optional<Json> doc = ParseJson("{\"kids\":[" + std::string(2000, '{') , "tree"); // malformed: nothing to read
    EXPECT_FALSE(doc);
    // This text is well formed, so depth is the only reason left to refuse it.
    std::string balanced;
    for (int i = 0; i < 1000; ++i) balanced += "{\"kids\":[";
    balanced += "{}";
    for (int i = 0; i < 1000; ++i) balanced += "]}";
    // Cleared so that the count below covers only the two balanced reads and not the failures
    // above.
    tw.log.Clear();
    EXPECT_FALSE(FromJson(balanced, tree, "tree"));
    // Parsing into a document succeeds at this depth. The limit shows when a typed value is
    // filled, once from text and once from the document, which makes the two log lines counted
    // below.
    doc = ParseJson(balanced, "tree");
    ASSERT_TRUE(doc);
    EXPECT_FALSE(FromJsonValue(*doc, tree, "tree"));
    EXPECT_EQ(tw.log.CountContaining("nested more than"), 2) << tw.log.Dump();
    EXPECT_TRUE(tree.kids.empty());
}

// The text reader and the document reader are two paths to one result.
TEST_F(JsonTest, TextAndDocumentReadersAgree) {
    // The rows mix plain values with ones at or past a field's limits. No row says whether it
    // should be accepted; the test asks only that both readers decide alike. Each row must be
    // well-formed JSON, because ParseJson has to succeed before the readers can be compared.
    const char* inputs[] = {
        R"({"i":-3,"f":1e-3,"d":-0.0,"s":"tab\there \u00e9 \ud83d\ude00","e":0})",
        R"({"tick":-9223372036854775808,"v2":{"x":-1e30},"v4":[1,2,3,4],"c":[0.5,0.5,0.5]})",
        R"({"i":1e2,"ints":[1,null,3],"sites":[null,{"level":2}]})",
        R"({"f":3.5e38})",
        R"({"v3":{"x":1,"y":3.5e38}})",
        R"({"v2":{"x":-3.4028235e38,"y":3.4028236e38}})",
        R"({"d":1.7976931348623157e308,"f":-3.4028235e38})",
        R"({"e":2,"i":1})",
        R"({"s":5})",
        R"({"v3":{"x":"a"}})",
        R"({"ints":[1,2.5]})",
        R"({"tick":9223372036854775807,"i":-0})",
        R"({"tick":9223372036854775808})",
        R"({"tick":18446744073709551616})",
        R"({"tick":123456789012345678901234})",
        R"({"d":123456789012345678901234})",
    };
    for (const char* text : inputs) {
        Everything viaText, viaDocument;
        bool a = FromJson(text, viaText, "text");
        std::optional<Json> doc = ParseJson(text, "doc");
        ASSERT_TRUE(doc) << text;
        bool b = FromJsonValue(*doc, viaDocument, "doc");
        EXPECT_EQ(a, b) << text;
        // Comparing the whole object as text covers all its fields, and also rows that fail, where
        // both targets must be left in the same state.
        EXPECT_EQ(ToJson(viaText), ToJson(viaDocument)) << text;
    }
    // Strings with every escape and bad UTF-8 are written the same way by both writers.
    Everything e;
    e.s = "q\" b\\ \b\f\n\r\t \x01\x1f \x7f caf\xC3\xA9 \xF0\x9F\x98\x80";
    EXPECT_EQ(ToJson(e), DumpJson(ToJsonValue(e)));
    EXPECT_NE(ToJson(e).find("\\u0001\\u001f"), std::string::npos);
    EXPECT_EQ(FromText<Everything>(ToJson(e)).s, e.s);
    // Here only the two writers are compared. Reading back is not tried, since the original bytes
    // are not valid UTF-8: C0 AF, for one, is a two-byte spelling of a slash, which UTF-8 forbids.
    e.s = "bad \xFF\xC3 and overlong \xC0\xAF";
    EXPECT_EQ(ToJson(e), DumpJson(ToJsonValue(e)));
}

TEST_F(JsonTest, FieldsCanBeListedAndSetForTheDebugMenu) {
    Cell cell;
    cell.gridPosition = {2, 3};
    // The fields refer to this cell and do not copy it, so setting one below changes the cell
    // itself. They come in VisitFields order, which is what the indexes 1 and 2 rely on.
    std::vector<Field> fields = FieldsOf(cell);
    std::vector<std::string> names, types;
    for (const Field& f : fields) {
        names.push_back(f.name);
        types.push_back(f.type->name());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"data", "cellType", "gridPosition", "executeDuration",
                                                "executeEndTick", "isExecuting"}));
    EXPECT_EQ(types, (std::vector<std::string>{"string", "CellType", "Vector2Int", "float", "int64", "bool"}));
    EXPECT_EQ(FieldValueText(fields[2]), "{\"x\":2,\"y\":3}");
    EXPECT_EQ(FieldTypeOf<std::vector<SiteRecord>>().name(), "List<SiteRecord>");

    EXPECT_TRUE(SetFieldValueText(fields[1], "2"));
    EXPECT_EQ(cell.cellType, CellType::FlowerBed);
    tw.log.Clear();
    // The x is good and the y is not. The cell must keep both old components, not take the new x
    // alone.
    EXPECT_FALSE(SetFieldValueText(fields[2], R"({"x":1,"y":"no"})", "debug menu"));
    EXPECT_EQ(cell.gridPosition, Vector2Int(2, 3));
    EXPECT_EQ(tw.log.Count(LogLevel::Error), 1);
}

// Strings are scanned several bytes at a time: quotes, backslashes, control
// characters and non-ASCII text must read back the same wherever they fall
// against those steps, through the text reader and the document reader alike.
TEST_F(JsonTest, StringsReadBackWhereverTheirSpecialBytesFall) {
    // The NUL is built with a count because the literal "\0" would convert to an empty string. The
    // last piece is JSON text itself, so it brings many quotes close together.
    const std::string pieces[] = {"\"", "\\", "\x01", "\x1f", "\x7f", "\n\t", "/", "\xC3\xA9", "\xE2\x82\xAC",
                                  "\xF0\x9F\x98\x80", std::string(1, '\0'), ToJson(SiteRecord{3, kTick})};
    for (const std::string& piece : pieces)
        for (std::size_t before = 0; before < 18; ++before)
            for (std::size_t after : {0u, 1u, 7u, 8u, 9u, 40u}) {
                Cell cell;
                cell.data = std::string(before, 'a') + piece + std::string(after, 'b') + piece;
                const std::string text = ToJson(cell);
                Cell viaText, viaDocument;
                ASSERT_TRUE(FromJson(text, viaText, "cell")) << text;
                EXPECT_EQ(viaText.data, cell.data) << text;
                std::optional<Json> doc = ParseJson(text, "cell");
                ASSERT_TRUE(doc) << text;
                ASSERT_TRUE(FromJsonValue(*doc, viaDocument, "cell"));
                EXPECT_EQ(viaDocument.data, cell.data) << text;
            }
    // Escapes the writer never makes, read by both readers to one string.
    const char* handWritten[] = {R"({"data":"\/\b\f\r\u0041\u00e9\u20AC\uD83D\uDE00\u0000x"})",
                                 R"({"data":"0123456\u00411234567\"\\abcdefg\n"})"};
    for (const char* text : handWritten) {
        Cell viaText, viaDocument;
        ASSERT_TRUE(FromJson(text, viaText, "cell")) << text;
        ASSERT_TRUE(FromJsonValue(*ParseJson(text, "cell"), viaDocument, "cell"));
        EXPECT_EQ(viaText.data, viaDocument.data) << text;
    }
}

// A bad string names its fault and the byte it is at, whether it is a field's
// value, a member nobody reads, or a member name; a string that never closes
// is unterminated whatever it holds before the end.
TEST_F(JsonTest, BadStringsNameTheirFaultAndByte) {
    struct Case {
        const char* body; // the string's text after its opening quote
        int at;           // the byte named, counted from the opening quote; -1: the end of the text
        const char* fault;
    };
    const Case cases[] = {
        {"abc\x01xyz\"", 4, "control character in a string"},
        {"abcdefghijk\x1f\"", 12, "control character in a string"},
        {"ab\\\"cdefghij\\q\"", 14, "invalid escape"},
        {"ab\\q", -1, "unterminated string"},
        {"abc\\", -1, "unterminated string"},
        {"abc\\\"", -1, "unterminated string"},
        {"abcdefghijklmnop", -1, "unterminated string"},
        {"\\u12\"", 3, "invalid \\u escape"},
        {"\\u12", -1, "unterminated string"},
        {"x\\uD800\\u0041\"", 14, "unpaired surrogate"},
        {"x\\uD800\"", 8, "unpaired surrogate"},
        {"x\\uDC00\"", 8, "unpaired surrogate"},
        {"x\\uD800\\uZZZZ\"", 10, "invalid \\u escape"},
        {"abcdefgh\xC3\"", 9, "invalid UTF-8 in a string"},
        {"\xED\xA0\x80\"", 1, "invalid UTF-8 in a string"},
        {"abcdefghi\xFF\"", 10, "invalid UTF-8 in a string"},
    };
    for (const Case& c : cases) {
        const std::string body = c.body;
        const struct {
            std::string text;
            std::size_t quote; // where the string opens
        } places[] = {
            {"{\"data\":\"" + body + "}", 8},
            {"{\"unknown\":\"" + body + "}", 11},
            {"{\"cellType\":1,\"" + body + ":1}", 14},
        };
        for (const auto& place : places) {
            tw.log.Clear();
            Cell cell;
            cell.data = "kept";
            EXPECT_FALSE(FromJson(place.text, cell, "cell")) << place.text;
            EXPECT_EQ(cell.data, "kept");
            // For the first case in the first place this is 8 + 4 = 12. An unterminated string
            // swallows the closing brace too, so the byte named is the length of the whole text.
            const std::size_t at = c.at < 0 ? place.text.size() : place.quote + static_cast<std::size_t>(c.at);
            const std::string line = "syntax error at byte " + std::to_string(at) + ": " + c.fault;
            EXPECT_EQ(tw.log.CountContaining(line), 1) << place.text << "\n" << tw.log.Dump();
        }
    }
}

// Member names are matched whole: one that shares a start with a field's, is
// a field's name with more after it (a NUL included), or names a field only
// once its escapes are decoded, reads as the document reader reads it.
TEST_F(JsonTest, MemberNamesMatchWholeNamesOnly) {
    // The fields are visited in neither alphabetical nor length order, so a match that stopped at
    // a shared start such as a or ab would put a value in the wrong field.
    struct Prefixed {
        int a = 0, ab = 0, abc = 0, b = 0;
        Vector2Int pos{0, 0};
        void VisitFields(FieldVisitor& v) {
            v("ab", ab);
            v("abc", abc);
            v("a", a);
            v("b", b);
            v("pos", pos);
        }
    };
    struct Case {
        const char* text;
        int a, ab, abc, b;
        Vector2Int pos;
    };
    const Case cases[] = {
        {R"({"a":1,"ab":2,"abc":3,"b":4})", 1, 2, 3, 4, {0, 0}},
        {R"({"abc":3,"ab":2,"a":1,"abcd":9,"":9,"ba":9})", 1, 2, 3, 0, {0, 0}},
        {R"({"\u0061b":5,"a\u0062c":6,"\u0062":7})", 0, 5, 6, 7, {0, 0}},
        {R"({"a\u0000":8,"ab\u0000c":8,"b\u0000":8})", 0, 0, 0, 0, {0, 0}},
        {R"({"a":1,"a":2,"b":3,"ab":4,"b":5})", 2, 4, 0, 5, {0, 0}},
        {R"({"pos":{"xx":9,"y":2,"x":1,"\u0078":3,"x\u0000":9,"":9}})", 0, 0, 0, 0, {3, 2}},
    };
    for (const Case& c : cases) {
        Prefixed viaText, viaDocument;
        ASSERT_TRUE(FromJson(c.text, viaText, "prefixed")) << c.text;
        ASSERT_TRUE(FromJsonValue(*ParseJson(c.text, "prefixed"), viaDocument, "prefixed")) << c.text;
        for (const Prefixed& read : {viaText, viaDocument}) {
            EXPECT_EQ(read.a, c.a) << c.text;
            EXPECT_EQ(read.ab, c.ab) << c.text;
            EXPECT_EQ(read.abc, c.abc) << c.text;
            EXPECT_EQ(read.b, c.b) << c.text;
            EXPECT_EQ(read.pos, c.pos) << c.text;
        }
    }
}

// Integers are stored straight from the text when they fit their field; at
// and past the edges of each field they read as they always have.
TEST_F(JsonTest, IntegersAtTheEdgesOfTheirFields) {
    // The fields start at 1, so the rows that read 0 prove that a store took place, and the
    // failing rows prove that none did.
    struct Edges {
        int i = 1;
        std::int64_t tick = 1;
        Small small = Small::B;
        CellType cell = CellType::Shrub;
        void VisitFields(FieldVisitor& v) {
            v("i", i);
            v("tick", tick);
            v("small", small);
            v("cell", cell);
        }
    };
    struct Case {
        const char* text;
        const char* fault; // nullptr: reads
        int i;
        std::int64_t tick;
        int small;
    };
    constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();
    // Enum limits come from the underlying type and not from the listed names: small accepts 255
    // though only A and B exist, and cell, being an int underneath, refuses -2147483649. Numbers
    // written as 3.0, 1e3 or 2E0 count as integers because their value is whole.
    const Case cases[] = {
        {R"({"i":2147483647,"tick":9223372036854775807,"small":255})", nullptr, 2147483647, kMax64, 255},
        {R"({"i":-2147483648,"tick":-9223372036854775808,"small":0})", nullptr, -2147483647 - 1, kMin64, 0},
        {R"({"i":-0,"tick":0,"small":-0})", nullptr, 0, 0, 0},
        {R"({"i":3.0,"tick":1e3,"small":2E0})", nullptr, 3, 1000, 2},
        {R"({"i":2147483648})", "integer out of range for int", 1, 1, 1},
        {R"({"i":-2147483649})", "integer out of range for int", 1, 1, 1},
        {R"({"tick":9223372036854775808})", "integer out of range for int64", 1, 1, 1},
        {R"({"tick":18446744073709551615})", "integer out of range for int64", 1, 1, 1},
        {R"({"tick":99999999999999999999})", "integer out of range for int64", 1, 1, 1},
        {R"({"small":256})", "integer out of range for", 1, 1, 1},
        {R"({"small":-1})", "integer out of range for", 1, 1, 1},
        {R"({"cell":-2147483649})", "integer out of range for", 1, 1, 1},
        {R"({"i":1.5})", "i: expected an integer, found a number", 1, 1, 1},
        {R"({"i":"1"})", "i: expected an integer, found a string", 1, 1, 1},
        {R"({"i":-})", "invalid number", 1, 1, 1},
        {R"({"i":1x})", "expected ',' or '}'", 1, 1, 1},
    };
    for (const Case& c : cases) {
        tw.log.Clear();
        Edges e;
        const bool read = FromJson(c.text, e, "edges");
        EXPECT_EQ(read, c.fault == nullptr) << c.text << "\n" << tw.log.Dump();
        if (c.fault) {
            EXPECT_TRUE(tw.log.Contains(c.fault)) << c.text << "\n" << tw.log.Dump();
        }
        EXPECT_EQ(e.i, c.i) << c.text;
        EXPECT_EQ(e.tick, c.tick) << c.text;
        EXPECT_EQ(static_cast<int>(e.small), c.small) << c.text;
        Edges viaDocument;
        std::optional<Json> doc = ParseJson(c.text, "edges");
        // Broken syntax already fails in ParseJson, while a value that does not fit fails in
        // FromJsonValue. Either one counts as a refusal, and && keeps an empty document from being
        // used.
        EXPECT_EQ(doc && FromJsonValue(*doc, viaDocument, "edges"), read) << c.text;
    }
}

// Short decimals are worked out without the general number parser: every one
// must come out as the nearest double, as the general parser gives it, with
// its digits on either side of the point and at the length where the short
// way stops.
TEST_F(JsonTest, DecimalsReadAsTheNearestDouble) {
    // 9007199254740993 is 2^53 + 1, exactly halfway between two doubles, so it tests the rounding
    // of a tie. Other rows sit on either side of 15 digits, or have many zeros after the point.
    std::vector<std::string> texts = {"0.1", "-0.0", "0.0", "-0.5", "0.30000000000000004", "9007199254740993.0",
                                      "123456789012345.6", "12345678901234.5", "0.000000000000001",
                                      "0.0000000000000001", "99999999999999.9", "999999999999999.9", "1.7976931348623157",
                                      "3.4028235", "0.02020202", "42.78003", "-7.0000000000000001"};
    std::mt19937_64 rng(777);
    for (int i = 0; i < 5000; ++i) {
        const int length = 1 + static_cast<int>(rng() % 17);
        std::string digits;
        for (int k = 0; k < length; ++k) digits += static_cast<char>('0' + rng() % 10);
        // The point falls after at least one digit. When it falls after the last one, a 0 is
        // added, because JSON needs a digit there: 57 becomes 57.0.
        const std::size_t point = 1 + rng() % static_cast<std::size_t>(length);
        std::string text = digits.substr(0, point) + "." + (point < digits.size() ? digits.substr(point) : "0");
        while (text.size() > 1 && text[0] == '0' && text[1] != '.') text.erase(0, 1); // JSON has no leading zeros
        texts.push_back(rng() % 2 ? "-" + text : text);
    }
    for (const std::string& text : texts) {
        double expected = 0;
        // std::from_chars is the reference, as it rounds to the nearest double independently of
        // the reader being tested.
        ASSERT_EQ(std::from_chars(text.data(), text.data() + text.size(), expected).ec, std::errc()) << text;
        Numbers n;
        ASSERT_TRUE(FromJson("{\"f\":" + text + ",\"d\":" + text + "}", n, "numbers")) << text;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(n.d), std::bit_cast<std::uint64_t>(expected)) << text;
        // The expected float is the nearest double narrowed to float, not the decimal rounded
        // straight to a float.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(n.f), std::bit_cast<std::uint32_t>(static_cast<float>(expected))) << text;
    }
}

// Each list is read with room for as many elements as the list before it at
// its level: lists of other lengths side by side still read exactly their own
// elements, and a short list after a long one holds no room the text could
// not fill.
TEST_F(JsonTest, ListsSideBySideReadTheirOwnElements) {
    struct Column {
        std::vector<Cell> column;
        std::vector<int> counts;
        void VisitFields(FieldVisitor& v) {
            v("column", column);
            v("counts", counts);
        }
    };
    struct Grid {
        std::vector<Column> grid;
        void VisitFields(FieldVisitor& v) { v("grid", grid); }
    };
    Grid g;
    // The lengths grow, shrink, repeat and include an empty list, so room taken from the previous
    // list is at times too small, too large or exactly right.
    for (std::size_t length : {3u, 1u, 0u, 5u, 5u, 2u, 40u, 1u}) {
        Column c;
        for (std::size_t i = 0; i < length; ++i) {
            Cell cell;
            cell.data = "cell " + std::to_string(i);
            // Each cell records its column and its place in it, so a cell that ended up in the
            // wrong list would change the text. The column index is the grid's size because the
            // column is added only after it has been filled.
            cell.gridPosition = {static_cast<int>(g.grid.size()), static_cast<int>(i)};
            c.column.push_back(cell);
            c.counts.push_back(static_cast<int>(i));
        }
        g.grid.push_back(c);
    }
    const std::string text = ToJson(g);
    Grid back;
    // The target starts with two columns, the second holding 7 cells where the text has 1.
    // Elements left over from before would show in the comparison.
    back.grid.resize(2);
    back.grid[1].column.resize(7);
    ASSERT_TRUE(FromJson(text, back, "grid"));
    EXPECT_EQ(ToJson(back), text);
    ASSERT_EQ(back.grid.size(), g.grid.size());
    for (std::size_t x = 0; x < g.grid.size(); ++x) {
        EXPECT_EQ(back.grid[x].column.size(), g.grid[x].column.size()) << x;
        EXPECT_EQ(back.grid[x].counts, g.grid[x].counts) << x;
    }

    std::string longThenShort = "[[";
    // Adds 0 to 999, each with a comma, and the closing 0 makes 1001 elements.
    for (int i = 0; i < 1000; ++i) longThenShort += std::to_string(i) + ",";
    longThenShort += "0],[7]]";
    std::vector<std::vector<int>> lists;
    ASSERT_TRUE(FromJson(longThenShort, lists, "lists"));
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].size(), 1001u);
    EXPECT_EQ(lists[1], std::vector<int>{7});
    // Room for 1001 elements carried over from the first list would break this limit, while
    // ordinary growth for a single element stays well below it.
    EXPECT_LT(lists[1].capacity(), 16u);
}
