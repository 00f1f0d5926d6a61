/*
 * Checks the achievement table in two ways: the shipped JSON must load with the expected shape,
 * and damaged text must be refused with an exact message. Most damaged cases are the shipped text
 * with one fragment swapped, so they also depend on what the shipped data holds. Changing its
 * targets, rewards, ids or record names can require edits here.
 */
#include "content/AchievementTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "content/DataTables.h"

namespace {

std::string shippedText() {
    std::ifstream in(content::dataDir() + "/achievements.json");
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The shipped table with the first `from` replaced by `to`.
std::string edited(const std::string& from, const std::string& to) {
    std::string s = shippedText();
    const size_t at = s.find(from);
    // A fatal assertion cannot be used in a function that returns a value, so a missing fragment
    // is recorded as a failure and the text goes back unchanged.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

TEST(AchievementTable, TheShippedTableHasSevenSetsOfThreeRisingTiersInTypeOrder) {
    std::string error;
    auto t = content::loadAchievementTable(content::dataDir() + "/achievements.json", &error);
    ASSERT_TRUE(t) << error;
    ASSERT_EQ(t->size(), 7u);
    for (size_t i = 0; i < t->size(); ++i) {
        const auto& set = (*t)[i];
        // The set's type doubles as its index in the table, so code may look a set up by casting
        // the type.
        EXPECT_EQ(static_cast<size_t>(set.TYPE), i);
        ASSERT_EQ(set.ACHIEVEMENTS.size(), 3u);
        for (size_t k = 0; k < 3; ++k) {
            // A tier has no `TYPE` field of its own in the JSON, as the list of known fields below
            // shows. The loader has to copy it from the set.
            EXPECT_EQ(set.ACHIEVEMENTS[k].TYPE, set.TYPE);
            if (k > 0) {
                EXPECT_GT(set.ACHIEVEMENTS[k].TARGET, set.ACHIEVEMENTS[k - 1].TARGET);
            }
        }
    }
    // The balance rule: three, fifteen and sixty minutes of the board's income.
    EXPECT_EQ((*t)[3].ACHIEVEMENTS[0].record, "Merge1");
    // The rewards equal those minutes counted in seconds: 3 × 60 = 180, 15 × 60 = 900 and 60 × 60
    // = 3600.
    EXPECT_FLOAT_EQ((*t)[3].ACHIEVEMENTS[0].REWARD, 180);
    EXPECT_FLOAT_EQ((*t)[3].ACHIEVEMENTS[1].REWARD, 900);
    EXPECT_FLOAT_EQ((*t)[3].ACHIEVEMENTS[2].REWARD, 3600);
}

TEST(AchievementTable, RejectsABadFileNamingTheFileAndTheField) {
    // The path in a message shows where the first match of the swapped fragment lies. Turning the
    // first 500 target into 5, for instance, hits `sets[3].ACHIEVEMENTS[1]`, whose lower tier asks
    // for 10, so the rising order breaks there.
    struct Case {
        const char* what;
        std::string text;
        std::string error;
    } cases[] = {
        {"a record given twice", edited(R"("record": "Merge2")", R"("record": "Buy1")"),
         "achievements.json: sets[3].ACHIEVEMENTS[1].record: \"Buy1\" is already the record of "
         "sets[2].ACHIEVEMENTS[0] (records form the saved keys)"},
        {"a target of 0", edited(R"("TARGET": 10, "REWARD": 900)", R"("TARGET": 0, "REWARD": 900)"),
         "achievements.json: sets[0].ACHIEVEMENTS[1].TARGET: must be a number above 0"},
        {"a falling target",
         edited(R"("TARGET": 500, "REWARD": 900)", R"("TARGET": 5, "REWARD": 900)"),
         "achievements.json: sets[3].ACHIEVEMENTS[1].TARGET: 5 must be above the tier before (10)"},
        {"sets out of order", edited(R"("TYPE": "REACH")", R"("TYPE": "BUY")"),
         "achievements.json: sets[1].TYPE: \"BUY\" should be \"REACH\" (the sets run UNLOCK, "
         "REACH, BUY, MERGE, TAP, OPENCRATE, OPENMYSTERY)"},
        {"an ID given twice", edited(R"("ID": 5,)", R"("ID": 4,)"),
         "achievements.json: sets[1].ACHIEVEMENTS[1].ID: 4 is already the ID of "
         "sets[1].ACHIEVEMENTS[0] (the ID names the tier's list item)"},
        {"a misspelt field", edited(R"("REWARD": 180})", R"("REWARDS": 180})"),
         "achievements.json: sets[0].ACHIEVEMENTS[0].REWARDS: unknown field (known: record, ID, "
         "NAME, DESCRIPTION, TARGET, REWARD)"},
        {"two tiers", R"({"sets": [{"TYPE": "UNLOCK", "ACHIEVEMENTS": []}]})",
         "achievements.json: sets[0].ACHIEVEMENTS: must list 3 tiers, easiest first"},
        {"a set short", R"({"sets": []})",
         "achievements.json: sets: must list 7 sets (UNLOCK, REACH, BUY, MERGE, TAP, OPENCRATE, "
         "OPENMYSTERY), found 0"},
    };
    for (const Case& c : cases) {
        std::string error;
        // The second argument is only a name to put in front of messages here, since the text is
        // passed in directly.
        EXPECT_FALSE(content::parseAchievementTable(c.text, "achievements.json", &error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

}  // namespace
