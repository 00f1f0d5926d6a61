// Crate play through the real program: five minutes of it leave a board the game can stand
// behind, which the next run shows exactly; a mystery crate opens on the gift panel.
#include "ProgramTest.h"
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "records/SqliteSaveStore.h"

namespace fs = std::filesystem;

namespace {

class CratesEndToEnd : public ProgramTest {
protected:
    void SetUp() override {
        seed = 5;
        ProgramTest::SetUp();
    }
};

std::string cell(int n) {
    return "\"GridSlot - (" + std::to_string(n) + ")\"";
}

}  // namespace

TEST_F(CratesEndToEnd, FiveMinutesOfTappingCratesAndMergingLeaveAConsistentBoard) {
    // The player taps the crate button, taps every cell (opening crates), merges by dragging
    // between cells, and taps where the gift panel's collect and the new-kite dialog's buttons sit.
    std::ostringstream play;
    uint32_t r = 12345;
    auto next = [&](int n) {
        r = r * 1103515245u + 12345u;
        return static_cast<int>((r >> 16) % static_cast<uint32_t>(n));
    };
    play << "wait 1\n";
    for (int second = 0; second < 300; ++second) {
        play << "tap CreateBox_Button\n";
        for (int n = 1; n <= 6; ++n) play << "tap " << cell(n) << "\n";
        for (int d = 0; d < 3; ++d) {
            int a = 1 + next(6), b = 1 + next(6);
            if (a != b) play << "drag " << cell(a) << " " << cell(b) << "\n";
        }
        play << "pointer down 540 1430\npointer up 540 1430\n";
        // Where the new-kite dialog's GREAT! button sits: a new kite's announcement is closed.
        play << "pointer down 540 1360\npointer up 540 1360\n";
        play << "wait 1\n";
    }
    play << "wait 1\ndump store\nquit\n";
    Outcome first = zephyra(play.str());
    ASSERT_EQ(first.code, 0) << first.err;
    auto kv = parseStore(first.out);
    ASSERT_FALSE(kv.empty()) << first.out.substr(0, 2000);

    const int open = kv.count("maxGridSlotsPlayer") ? std::stoi(kv["maxGridSlotsPlayer"]) : 6;
    const std::set<std::string> kinds = {"Normal", "Mystry", "Gift", "UnitSpawner", "FreeVideo"};
    std::ostringstream check;
    // Checked on the second frame: 0.4 s in, the stuck-board check may change a kite of a full
    // board of all-different kites, which is the game's rule and not a fault of the save.
    check << "frames 2\n";
    int kites = 0, crates = 0;
    for (int n = 1; n <= 40; ++n) {
        const std::string s = "Slot" + std::to_string(n);
        const int type = kv.count("slotType" + s) ? std::stoi(kv["slotType" + s]) : 0;
        if (n > open) {
            EXPECT_EQ(type, 0) << "closed cell " << n << " holds something";
            continue;
        }
        ASSERT_TRUE(type == 0 || type == 1 || type == 2) << s << " type " << type;
        if (type == 1) {
            ASSERT_TRUE(kv.count("slotUnitID" + s)) << s;
            int id = std::stoi(kv["slotUnitID" + s]);
            EXPECT_GE(id, 0);
            EXPECT_LT(id, 45);
            ++kites;
            check << "assert text \"GridSlot - (" << n << ")/Unit/LevelBadge/level_Text\" \""
                  << id + 1 << "\"\n";
        } else if (type == 2) {
            EXPECT_TRUE(kinds.count(kv["slotBox" + s])) << s << " " << kv["slotBox" + s];
            if (kv["slotBox" + s] == "Normal") {
                int level = kv.count("boxLevel" + s) ? std::stoi(kv["boxLevel" + s]) : 0;
                EXPECT_GE(level, 0);
                EXPECT_LT(level, 5);
            }
            ++crates;
            check << "assert active \"GridSlot - (" << n << ")/Box\"\n";
        } else {
            check << "assert inactive \"GridSlot - (" << n << ")/Unit\"\n";
        }
    }
    // Five minutes of play merged kites past the first level and earned coins.
    EXPECT_GE(std::stoi(kv["highestUnitUnlockedPlayer"]), 3);
    EXPECT_GT(std::stof(kv["playerCoinsPlayer"]), 100);
    EXPECT_GT(kites, 0);
    (void)crates;

    // The next run shows exactly the saved board.
    check << "quit\n";
    Outcome second = zephyra(check.str());
    EXPECT_EQ(second.code, 0) << second.err << check.str();
}

TEST_F(CratesEndToEnd, AMysteryCrateOpensOnTheGiftPanelAndItsKiteLandsInTheCell) {
    {
        std::string why;
        auto store = records::SqliteSaveStore::open((dir / "save").string(), {}, &why);
        ASSERT_TRUE(store) << why;
        store->writeInt("slotTypeSlot3", 2);               // a crate ...
        store->writeString("slotBoxSlot3", "Mystry");      // ... of the mystery kind
        store->writeInt("highestUnitUnlockedPlayer", 14);  // so a video can still upgrade it
    }
    // The reveal takes a second; then the kite, the offer and both buttons show.
    Outcome r = zephyra(R"script(wait 0.5
tap "GridSlot - (3)"
wait 1.5
assert active MystryGiftBox
assert active "MystryGiftBox/Card/unit_Image"
assert inactive "MystryGiftBox/Card/giftAnimation"
assert text "MystryGiftBox/Card/message_Text" "WATCH A VIDEO TO UPGRADE IT"
assert active "MystryGiftBox/Card/upgrade_Button"
shot gift.png
tap "MystryGiftBox/Card/Button_Cancel"
wait 0.5
assert inactive MystryGiftBox
assert active "GridSlot - (3)/Unit"
dump store
)script");
    ASSERT_EQ(r.code, 0) << r.err;
    auto kv = parseStore(r.out);
    EXPECT_EQ(kv["slotTypeSlot3"], "1");
    ASSERT_TRUE(kv.count("slotUnitIDSlot3"));
    EXPECT_LT(std::stoi(kv["slotUnitIDSlot3"]), 14);
    expectShot("gift.png");
}
