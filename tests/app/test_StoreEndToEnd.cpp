// The unit store through the real program on a SQLite save: open it, buy a kite, see its crate
// on the board and in the saved store; the badge and the new price come back the next run.
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "ProgramTest.h"
#include "records/SqliteSaveStore.h"

namespace {

class StoreEndToEnd : public ProgramTest {};

const char* kBuyAKite = R"script(
wait 1
assert active storeChangeIcon
tap storeButton
wait 0.5
assert active Store
assert inactive storeChangeIcon
assert active giftBoxItem
assert active cash4xBooster
assert text "Item_UnitStore - (1)/itemName_Text" "SKY DART"
assert text "Item_UnitStore - (1)/buy_Button/Price/price_Text" "7.51K"
assert text "Item_UnitStore - (9)/itemName_Text" "????"
shot store.png
tap "Item_UnitStore - (1)/buy_Button"
wait 0.5
assert text "Item_UnitStore - (1)/buy_Button/Price/price_Text" "8.64K"
wheel 540 1200 -6
wait 0.2
shot store_scrolled.png
back
wait 0.5
assert inactive Store
shot board.png
dump store
)script";

TEST_F(StoreEndToEnd, BuyingAKitePutsItsCrateOnTheBoardAndInTheSave) {
    {
        std::string why;
        auto store = records::SqliteSaveStore::open((dir / "save").string(), {}, &why);
        ASSERT_TRUE(store) << why;
        store->writeFloat("playerCoinsPlayer", 20000);
        for (int id = 1; id <= 7; ++id) store->writeInt("unitStatus" + std::to_string(id), 0);
        store->writeInt("highestUnitUnlockedPlayer", 7);
        store->writeInt("currentPlayerLevelIndexPlayer", 2);  // level 3: every entry shows
        store->writeInt("storeItemStatus", 1);                // the badge of the last run
        for (int n = 1; n <= 3; ++n) {
            store->writeInt("slotTypeSlot" + std::to_string(n), 1);
            store->writeInt("slotUnitIDSlot" + std::to_string(n), n + 1);
        }
    }
    Outcome r = zephyra(kBuyAKite);
    ASSERT_EQ(r.code, 0) << r.err;
    auto kv = parseStore(r.out);
    EXPECT_EQ(kv["unitPrice1"], "8644.84473");  // 7510 x 5180 / 4500
    EXPECT_EQ(kv.count("storeItemStatus"), 0u) << "opening the store lowered the badge";
    // The coins went down by the price; the kites kept paying meanwhile, so a little more.
    const double coins = std::stod(kv["playerCoinsPlayer"]);
    EXPECT_GE(coins, 20000 - 7510);
    EXPECT_LT(coins, 20000 - 7510 + 200);
    // Exactly one cell holds the bought kite's crate, saved as such.
    int crates = 0, crateCell = 0;
    for (int n = 1; n <= 40; ++n) {
        const std::string slot = "Slot" + std::to_string(n);
        if (kv["slotBox" + slot] == "UnitSpawner") {
            ++crates;
            crateCell = n;
            EXPECT_EQ(kv["slotTypeSlot" + std::to_string(n)], "2") << slot;
            EXPECT_EQ(kv["slotUnitID" + slot], "1") << slot;
        }
    }
    EXPECT_EQ(crates, 1) << r.out;
    expectShot("store.png");
    expectShot("store_scrolled.png");
    expectShot("board.png");

    // The next run shows the crate on the board, and opening it gives the kite.
    ASSERT_GT(crateCell, 0);
    const std::string cellPath = "GridSlot - (" + std::to_string(crateCell) + ")";
    Outcome again = zephyra(R"script(
wait 1
assert inactive storeChangeIcon
tap storeButton
wait 0.3
assert text "Item_UnitStore - (1)/buy_Button/Price/price_Text" "8.64K"
back
wait 0.5
assert active ")script" + cellPath +
                            R"script(/Box"
tap ")script" + cellPath + R"script("
wait 1
dump store
)script");
    ASSERT_EQ(again.code, 0) << again.err << again.out;
    auto opened = parseStore(again.out);
    const std::string slot = "Slot" + std::to_string(crateCell);
    EXPECT_EQ(opened["slotType" + slot], "1") << "the cell holds a kite now";
    EXPECT_EQ(opened["slotUnitID" + slot], "1");
}

}  // namespace
