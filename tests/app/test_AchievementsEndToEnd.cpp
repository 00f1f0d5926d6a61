// Achievements through the real program: merges on a saved board reach the first merge tier,
// whose popup shows and closes itself; the list then offers the reward, and claiming it adds
// the coins to the save.
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "ProgramTest.h"
#include "records/SqliteSaveStore.h"

namespace {

class AchievementsEndToEnd : public ProgramTest {};

// The coins saved in one "dump store" of `out` (the `which`-th dump, from 0).
double coinsInDump(const std::string& out, int which) {
    std::regex coins(R"re(\{"key":"playerCoinsPlayer","kind":"float","value":([0-9.e+-]+)\})re");
    int seen = 0;
    for (std::sregex_iterator it(out.begin(), out.end(), coins), end; it != end; ++it)
        if (seen++ == which) return std::stod((*it)[1]);
    return -1;
}

// Twelve open cells of the first kite on level 2 (the level that shows the achievements button),
// with kites 1 to 3 already known so no new-kite dialog comes between the merges. Six merges
// make six kites of level 1, three more make level 2 and the tenth makes a kite of level 3:
// ten merges, the first tier of the merge set. The level points (15) stay inside level 2.
const char* kMergeAndClaim = R"script(wait 1
assert active achievementsButton
assert inactive achievementsButton/Badge
drag "GridSlot - (1)/Unit" "GridSlot - (2)"
drag "GridSlot - (3)/Unit" "GridSlot - (4)"
drag "GridSlot - (5)/Unit" "GridSlot - (6)"
drag "GridSlot - (7)/Unit" "GridSlot - (8)"
drag "GridSlot - (9)/Unit" "GridSlot - (10)"
drag "GridSlot - (11)/Unit" "GridSlot - (12)"
drag "GridSlot - (2)/Unit" "GridSlot - (4)"
drag "GridSlot - (6)/Unit" "GridSlot - (8)"
drag "GridSlot - (10)/Unit" "GridSlot - (12)"
assert inactive AchievementUnlocked
drag "GridSlot - (4)/Unit" "GridSlot - (8)"
wait 0.5
assert active AchievementUnlocked
assert text achievementsButton/Badge/Text "1"
shot popup.png
wait 1.5
assert inactive AchievementUnlocked
tap achievementsButton
wait 0.5
assert active Achievements
assert text "gridRoot/10/Text_AchievementName" "Perfect Pair"
assert text "gridRoot/10/Text_Label_Progress" "10 / 10"
assert text "gridRoot/10/Button_Reward/Amount" "1.05K"
assert text "gridRoot/1/Text_Label_Progress" "1 / 4"
shot list.png
dump store
tap "gridRoot/10/Button_Reward"
dump store
wait 0.3
assert text "gridRoot/11/Text_AchievementName" "Master Merger"
assert text "gridRoot/11/Text_Label_Progress" "10 / 500"
assert inactive achievementsButton/Badge
back
wait 0.3
assert inactive Achievements
)script";

TEST_F(AchievementsEndToEnd, TenMergesShowThePopupAndTheClaimAddsTheRewardToTheSave) {
    {
        std::string why;
        auto store = records::SqliteSaveStore::open((dir / "save").string(), {}, &why);
        ASSERT_TRUE(store) << why;
        for (int n = 1; n <= 12; ++n) {
            store->writeInt("slotTypeSlot" + std::to_string(n), 1);
            store->writeInt("slotUnitIDSlot" + std::to_string(n), 0);
        }
        for (int id = 1; id <= 3; ++id) store->writeInt("unitStatus" + std::to_string(id), 0);
        store->writeInt("maxGridSlotsPlayer", 12);
        store->writeInt("currentPlayerLevelIndexPlayer", 1);
    }
    Outcome r = zephyra(kMergeAndClaim);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find(R"({"key":"ACH_DATA_MERGES","kind":"int","value":10})"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(R"({"key":"isAchievementMerge1Achieved","kind":"int","value":1})"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(R"({"key":"isAchievementMerge1Reported","kind":"int","value":1})"),
              std::string::npos)
        << r.out;
    // The reward is 180 s of the income when the list was opened: a kite of level 3 and one of
    // level 2 pay (9.94 + 4.62) / 2.5 coins a second, 1048.32 coins. The tap's two frames may
    // add one payout of each kite on top.
    const double before = coinsInDump(r.out, 0), after = coinsInDump(r.out, 1);
    ASSERT_GE(before, 0) << r.out;
    EXPECT_GE(after - before, 1048.3);
    EXPECT_LE(after - before, 1048.4 + 9.94 + 4.62);
    expectShot("popup.png");
    expectShot("list.png");
}

}  // namespace

namespace {

TEST_F(AchievementsEndToEnd, ABadAchievementTableStopsTheStartNamingTheFileAndTheField) {
    namespace fs = std::filesystem;
    fs::path data = dir / "data";
    fs::copy(ZEPHYRA_DATA_DIR, data, fs::copy_options::recursive);
    std::string text = slurp(fs::path(ZEPHYRA_DATA_DIR) / "achievements.json");
    const std::string from = R"("record": "Tap1")";
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, from.size(), R"("record": "Merge1")");
    std::ofstream(data / "achievements.json", std::ios::trunc) << text;

    Outcome r = zephyra("wait 0.1\n", "", "ZEPHYRA_DATA_DIR='" + data.string() + "'");
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find("achievements.json: sets[4].ACHIEVEMENTS[0].record: \"Merge1\" is "
                         "already the record of sets[3].ACHIEVEMENTS[0]"),
              std::string::npos)
        << r.err;
}

}  // namespace
