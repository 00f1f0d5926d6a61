// A first start from an empty save through both tutorials, played by a script through the real
// program, with a screenshot of every step.
#include <string>

#include "ProgramTest.h"

namespace {

class TutorialsEndToEnd : public ProgramTest {};

TEST_F(TutorialsEndToEnd, AFirstStartPlaysBothTutorialsToAPlayableBoard) {
    skipTutorials = false;
    // Seed 7 drops the tutorial's crate into cell 5. After the tutorial the script opens the
    // crates that drop until the board is full, waits for the coins of a kite, and merges two
    // kites to free a cell.
    std::string s =
        "assert active ConsentPopUpPortrait\n"
        "tap \"ConsentPopUpPortrait/Card/Button_ConsentYes\"\n"
        "wait 2.5\n"  // the start's logo, then the first step
        "assert inactive StartOverlay\n"
        "assert active \"Tut1_Panel - (1)\"\n"
        "shot tut1_1_crate_button.png\n"
        "back\n"
        "tap CreateBox_Button\n"
        "wait 0.5\n"
        "shot tut1_2_open_crate.png\n"
        "back\n"
        "tap PosTempGridSlot\n"
        "wait 1\n"
        "shot tut1_3_merge.png\n"
        "back\n"
        "drag \"GridSlot - (1)\" \"GridSlot - (2)\"\n"
        "wait 1.5\n"
        "shot tut1_4_new_kite.png\n"
        "back\n"
        "tap \"NewUnit/Card/Button_Back\"\n"
        "wait 0.5\n"
        "shot tut1_5_closing.png\n"
        "back\n"
        "assert active \"Tut1_Panel - (4)\"\n"
        "tap \"Tut1_Panel - (4)/Card/CompleteTask_TUT1\"\n"
        "assert inactive \"MainMenu/BottomBar/storeButton\"\n";
    for (int k = 0; k < 10; ++k) {
        s += "wait 10\n";
        for (int n = 1; n <= 6; ++n) s += "tap \"GridSlot - (" + std::to_string(n) + ")\"\n";
    }
    s += "wait 2700\n"
         "assert inactive \"Tut2_Panel - (1)\"\n"
         "drag \"GridSlot - (3)\" \"GridSlot - (4)\"\n"
         "wait 0.5\n"
         "shot tut2_1_open_store.png\n"
         "back\n"
         "tap \"Tut2_Panel - (1)/Focus/CompleteTask_TUT2\"\n"
         "wait 0.5\n"
         "shot tut2_2_buy.png\n"
         "back\n"
         "tap \"Tut2_Panel - (2)/Focus/CompleteTask_TUT2\"\n"
         "wait 0.5\n"
         "shot tut2_3_close_store.png\n"
         "back\n"
         "tap \"Tut2_Panel - (3)/Focus/CompleteTask_TUT2\"\n"
         "wait 1\n"
         "assert active \"MainMenu/BottomBar/storeButton\"\n"
         "shot tut_done.png\n"
         "dump store\n";
    Outcome r = zephyra(s);
    ASSERT_EQ(r.code, 0) << r.err;
    for (const char* shot : {"tut1_1_crate_button.png", "tut1_2_open_crate.png", "tut1_3_merge.png",
                             "tut1_4_new_kite.png", "tut1_5_closing.png", "tut2_1_open_store.png",
                             "tut2_2_buy.png", "tut2_3_close_store.png", "tut_done.png"})
        expectShot(shot);
    auto has = [&](const std::string& line) { return r.out.find(line) != std::string::npos; };
    EXPECT_TRUE(has(R"({"key":"TUT_1_COMPLETE","kind":"int","value":1})")) << r.out;
    EXPECT_TRUE(has(R"({"key":"TUT_2_COMPLETE","kind":"int","value":1})"));
    // The board as the tutorials left it: the kite of the merges, the crate the store sold in
    // cell 3, the kites of the opened crates.
    EXPECT_TRUE(has(R"({"key":"slotTypeSlot3","kind":"int","value":2})"));
    EXPECT_TRUE(has(R"({"key":"slotUnitIDSlot4","kind":"int","value":1})"));
    EXPECT_TRUE(has(R"({"key":"highestUnitUnlockedPlayer","kind":"int","value":1})"));
    EXPECT_TRUE(has(R"({"key":"ACH_DATA_ITEMSBOUGHT","kind":"int","value":1})"));

    // The next start goes straight to the board the tutorials left.
    r = zephyra(
        "wait 1\nassert inactive \"Tut1_Panel - (1)\"\nassert active "
        "\"MainMenu/BottomBar/storeButton\"\ndump store\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(has(R"({"key":"slotTypeSlot3","kind":"int","value":2})"));
}

}  // namespace
