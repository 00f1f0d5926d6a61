// The player level through the real program: merges on a saved board raise the level, which
// opens a cell and shows the level-up dialog; a bad level table stops the start, named.
#include "ProgramTest.h"
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "records/SqliteSaveStore.h"

namespace fs = std::filesystem;

namespace {

class LevelUpEndToEnd : public ProgramTest {
};

// A saved game whose six open cells each hold a kite of level 3 (kite 4 already known, so no
// new-kite dialog comes between the merges). Each merge sends 4 level points; level 1 starts
// at 1 of 10, so the third merge's points raise the player to level 2.
const char* kMergeToLevelUp = R"script(wait 6
drag "GridSlot - (1)/Unit" "GridSlot - (2)"
drag "GridSlot - (3)/Unit" "GridSlot - (4)"
wait 1
assert text levelVal_Text "9/10"
assert inactive "GridSlot - (7)"
drag "GridSlot - (5)/Unit" "GridSlot - (6)"
wait 1.2
assert active LevelUp
assert active "GridSlot - (7)"
assert text "LevelUp/Card/LevelBadge/levelNo_Text" "2"
assert text "MainMenu/TopBar/PlayerLevel/LevelNoObject/levelNo_Text" "2"
assert text levelVal_Text "3/26"
shot levelup.png
tap "LevelUp/Card/Button_ConfirmClickedFromLevelUp"
wait 0.3
assert inactive LevelUp
dump store
)script";

TEST_F(LevelUpEndToEnd, MergesRaiseTheLevelOpenACellAndShowTheDialog) {
    {
        std::string why;
        auto store = records::SqliteSaveStore::open((dir / "save").string(), {}, &why);
        ASSERT_TRUE(store) << why;
        for (int n = 1; n <= 6; ++n) {
            store->writeInt("slotTypeSlot" + std::to_string(n), 1);
            store->writeInt("slotUnitIDSlot" + std::to_string(n), 3);
        }
        store->writeInt("unitStatus4", 0);
    }
    Outcome r = zephyra(kMergeToLevelUp);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find(R"({"key":"currentPlayerLevelIndexPlayer","kind":"int","value":1})"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(R"({"key":"maxGridSlotsPlayer","kind":"int","value":7})"),
              std::string::npos)
        << r.out;
    expectShot("levelup.png");
}

TEST_F(LevelUpEndToEnd, ABadLevelTableStopsTheStartNamingTheFileAndTheField) {
    fs::path data = dir / "data";
    fs::copy(ZEPHYRA_DATA_DIR, data, fs::copy_options::recursive);
    std::string text = slurp(fs::path(ZEPHYRA_DATA_DIR) / "levels.json");
    const std::string from = R"({"levelNo": 5, "MaxRange": 110})";
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, from.size(), R"({"levelNo": 5, "MaxRange": 0})");
    std::ofstream(data / "levels.json", std::ios::trunc) << text;

    Outcome r = zephyra("wait 0.1\n", "", "ZEPHYRA_DATA_DIR='" + data.string() + "'");
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find("levels.json: levels[4].MaxRange: 0 must be a whole number above 0"),
              std::string::npos)
        << r.err;
}

}  // namespace
