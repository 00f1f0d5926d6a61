/*
 * Checks the level table: the shipped JSON must load with 35 levels, and damaged tables must be
 * refused with an exact message. A small builder writes a sound table of a chosen length and can
 * swap one entry for a broken one. The final check parses the builder's plain output, which shows
 * that the refusals come from the swapped entry or the wrong length.
 */
#include "content/LevelTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/DataTables.h"

namespace {

// "levels.json" text with entries 1..n, entry `at` replaced by `odd` when given.
std::string levels(int n, int at = 0, const std::string& odd = "") {
    // Entry i gets a `MaxRange` of i * 10, so level 8 has 80. Counting starts at 1, which means
    // the default `at` of 0 matches no entry and leaves the table sound.
    std::string s = "{\"levels\": [";
    for (int i = 1; i <= n; ++i) {
        if (i > 1) s += ", ";
        s += i == at ? odd
                     : "{\"levelNo\": " + std::to_string(i) +
                           ", \"MaxRange\": " + std::to_string(i * 10) + "}";
    }
    return s + "]}";
}

TEST(LevelTable, TheShippedTableLoads) {
    std::string error;
    auto t = content::loadLevelTable(content::dataDir() + "/levels.json", &error);
    ASSERT_TRUE(t) << error;
    // The length must be right before `front` and `back` are called, as both are undefined on an
    // empty list.
    ASSERT_EQ(t->size(), 35u);
    EXPECT_EQ(t->front().MaxRange, 10);
    EXPECT_EQ(t->back().levelNo, 35);
}

TEST(LevelTable, RejectsABadFileNamingTheFileAndTheField) {
    // The builder counts from 1 but messages count from 0, so an entry swapped at 5 is reported as
    // `levels[4]`. A range of 3000000000 is a valid whole number in JSON but exceeds 2147483647,
    // and it has to be refused instead of wrapping to a negative value.
    struct Case {
        const char* what;
        std::string text;
        std::string error;
    } cases[] = {
        {"a level short", levels(34),
         "levels.json: levels: must list 35 levels (levelNo 1..35), found 34"},
        {"a level too many", levels(36),
         "levels.json: levels: must list 35 levels (levelNo 1..35), found 36"},
        {"zero range", levels(35, 5, R"({"levelNo": 5, "MaxRange": 0})"),
         "levels.json: levels[4].MaxRange: 0 must be a whole number above 0"},
        {"negative range", levels(35, 2, R"({"levelNo": 2, "MaxRange": -3})"),
         "levels.json: levels[1].MaxRange: -3 must be a whole number above 0"},
        {"range as text", levels(35, 2, R"({"levelNo": 2, "MaxRange": "30"})"),
         R"(levels.json: levels[1].MaxRange: "30" must be a whole number above 0)"},
        {"range beyond 32 bits", levels(35, 2, R"({"levelNo": 2, "MaxRange": 3000000000})"),
         "levels.json: levels[1].MaxRange: 3000000000 does not fit a 32-bit integer (at most "
         "2147483647)"},
        {"no range", levels(35, 3, R"({"levelNo": 3})"),
         "levels.json: levels[2].MaxRange: missing (must be a whole number above 0)"},
        {"out of order", levels(35, 8, R"({"levelNo": 9, "MaxRange": 80})"),
         "levels.json: levels[7].levelNo: 9 should be 8 (levels are numbered 1, 2, 3, ... in "
         "order)"},
        {"misspelt field", levels(35, 1, R"({"levelNo": 1, "MaxRange": 10, "maxRange": 10})"),
         "levels.json: levels[0].maxRange: unknown field (known: levelNo, MaxRange)"},
        {"given twice", levels(35, 1, R"({"levelNo": 1, "MaxRange": 10, "MaxRange": 20})"),
         "levels.json: levels[0].MaxRange: given twice"},
        {"no list", "{}", "levels.json: levels: missing"},
        {"broken text", "{\"levels\": [\n  {\"levelNo\" 1}]}",
         "levels.json: line 2, column 14: syntax error while parsing object separator - "
         "unexpected number literal; expected ':'"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(content::parseLevelTable(c.text, "levels.json", &error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
    std::string error;
    // A sound table of 35 levels must pass, otherwise the cases above could be failing for some
    // unrelated reason.
    EXPECT_TRUE(content::parseLevelTable(levels(35), "levels.json", &error)) << error;
}

}  // namespace
