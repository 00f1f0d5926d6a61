/*
 * Checks the text code that carries a whole save: what encode writes, decode must give back
 * exactly, and text that is not a whole code of this version must be refused with the right
 * message. One list with entries of each kind and with awkward values feeds both tests. The first
 * sends it through encode and decode, the second cuts, edits or relabels its code and compares the
 * error text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "records/SaveCode.h"

namespace {

using engine::SaveStore;
using engine::ValueKind;
using records::SaveCode;
using Entry = SaveStore::Entry;

uint32_t bits(float f) {
    // Floats are compared by their bits because a NaN is unequal to itself and -0.0f equals 0.0f.
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

float fromBits(uint32_t b) {
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

// Every kind, with the values a careless encoding loses.
std::vector<Entry> everyKindAndEdge() {
    using IL = std::numeric_limits<int32_t>;
    using FL = std::numeric_limits<float>;
    std::vector<Entry> e;
    auto i = [&](std::string k, int32_t v) {
        e.push_back({std::move(k), ValueKind::Int, v, 0, {}});
    };
    auto f = [&](std::string k, float v) {
        e.push_back({std::move(k), ValueKind::Float, 0, v, {}});
    };
    auto s = [&](std::string k, std::string v) {
        e.push_back({std::move(k), ValueKind::String, 0, 0, std::move(v)});
    };
    i("", 17);
    // The explicit length, 3 + 1 + 3 = 7, keeps the bytes after the NUL, where a plain C string
    // would end.
    i(std::string("key\0nul", 7), 18);
    i("int.min", IL::min());
    i("int.max", IL::max());
    i("int.minus1", -1);
    i("int.zero", 0);
    i("int.127", 127);
    i("int.128", 128);
    f("float.tenth", 0.1f);
    f("float.negzero", -0.0f);
    f("float.denormal", FL::denorm_min());
    f("float.max", FL::max());
    f("float.inf", FL::infinity());
    f("float.neginf", -FL::infinity());
    // A NaN with payload bits of its own, which a trip through text would drop.
    f("float.nan", fromBits(0x7fc12345u));
    s("string.empty", "");
    s("string.nul", std::string("a\0b", 3));
    s("string.utf8", "Drachen \xe5\x87\xa7 \xf0\x9f\xaa\x81");
    // 70000 is more than 65535, so a 16-bit length field could not hold it.
    s("string.long", std::string(70000, 'k'));
    s("string.code", "ZEPH1:AAAA==");
    // Sorted by key, as decode gives them.
    std::sort(e.begin(), e.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return e;
}

void expectSame(const std::vector<Entry>& got, const std::vector<Entry>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t n = 0; n < got.size(); ++n) {
        SCOPED_TRACE(want[n].key);
        EXPECT_EQ(got[n].key, want[n].key);
        EXPECT_EQ(got[n].kind, want[n].kind);
        EXPECT_EQ(got[n].i, want[n].i);
        EXPECT_EQ(bits(got[n].f), bits(want[n].f));
        EXPECT_TRUE(got[n].s == want[n].s) << got[n].s.size() << " bytes";  // long: not printed
    }
}

TEST(SaveCode, GivesBackEveryKindAndEdgeValueBitForBit) {
    std::vector<Entry> want = everyKindAndEdge();
    // Encoded in reverse key order, so the sorted result cannot come from the input's order.
    std::vector<Entry> shuffled(want.rbegin(), want.rend());
    const std::string code = SaveCode::encode(shuffled);
    EXPECT_EQ(code.rfind("ZEPH1:", 0), 0u);
    EXPECT_EQ(code.find_first_of(" \n\t\""), std::string::npos);  // one word to copy
    std::string error;
    auto got = SaveCode::decode(code, &error);
    ASSERT_TRUE(got) << error;
    expectSame(*got, want);
    // Wrapped over lines by a mail program, with spaces around: still the same code.
    std::string wrapped = "  \n";
    for (size_t n = 0; n < code.size(); n += 76) wrapped += code.substr(n, 76) + "\r\n";
    auto rewrapped = SaveCode::decode(wrapped, &error);
    ASSERT_TRUE(rewrapped) << error;
    expectSame(*rewrapped, want);
    // The empty save too.
    auto none = SaveCode::decode(SaveCode::encode({}), &error);
    ASSERT_TRUE(none) << error;
    EXPECT_TRUE(none->empty());
}

TEST(SaveCode, RefusesWhatIsNotAWholeCodeOfThisVersion) {
    const std::string code = SaveCode::encode(everyKindAndEdge());
    // ZEPH1: is six characters long, so body is the part after the version.
    const std::string body = code.substr(6);
    std::string edited = code;
    // Picks a letter that differs from the one there, so the code changes whatever it held.
    edited[code.size() / 2] = edited[code.size() / 2] == 'A' ? 'B' : 'A';
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    // The cut to a multiple of four keeps a valid base64 length: a body of 1004 gives 1004 / 2 =
    // 502, then 502 / 4 * 4 = 500. The version 99999999999 is too large for 32 bits and must still
    // count as newer.
    const Case cases[] = {
        {"cut short", code.substr(0, code.size() - 8), SaveCode::kDamaged},
        {"cut to a multiple of four", code.substr(0, 6 + (body.size() / 2) / 4 * 4),
         SaveCode::kDamaged},
        {"one character edited", edited, SaveCode::kDamaged},
        {"a character that is not base64", code.substr(0, 20) + "*" + code.substr(21),
         SaveCode::kDamaged},
        {"only the prefix", "ZEPH1:", SaveCode::kDamaged},
        {"empty", "", SaveCode::kForeign},
        {"another game's code", "SAVE1:" + body, SaveCode::kForeign},
        {"no version", "ZEPH:" + body, SaveCode::kForeign},
        {"version 0", "ZEPH0:" + body, SaveCode::kForeign},
        {"a sentence", "Hello, this is my save", SaveCode::kForeign},
        {"a newer version", "ZEPH2:" + body, SaveCode::kNewer},
        {"a much newer version", "ZEPH99999999999:" + body, SaveCode::kNewer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(SaveCode::decode(c.text, &error));
        EXPECT_EQ(error, c.message);
    }
}

}  // namespace
