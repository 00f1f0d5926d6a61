/*
 * Covers the kite catalogue and the starting board, from the data folder to the records a new game
 * is built on. The shipped files are loaded first and held to balance rules that the loaders
 * themselves do not all enforce. After that come the choice of data folder and long lists of
 * damaged JSON, each paired with its full message. The board loader needs the number of kites to
 * check unit ids, so the catalogue is loaded before the board.
 */
#include "content/DataTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "records/GameRecords.h"
#include "records/MemorySaveStore.h"

namespace {

using Zephyra::SlotType;
using Zephyra::UnitStatus;

// The shipped tables are what every new game starts from: they must load, and what they hold
// must keep the economy sound (a merge pays, every price is worth saving up for, no overflow).
TEST(ShippedData, KitesAndBoardLoadAndKeepTheBalance) {
    std::string error;
    auto kites = content::loadKiteCatalogue(content::dataDir() + "/kites.json", &error);
    ASSERT_TRUE(kites) << error;
    // Fatal on purpose: the slot and catalogue checks below rely on the full set of 45 kites, with
    // ids 0 to 44.
    ASSERT_EQ(kites->size(), 45u);

    std::set<std::string> names;
    for (size_t i = 0; i < kites->size(); ++i) {
        const Zephyra::UnitSpec& k = (*kites)[i];
        SCOPED_TRACE("kite " + std::to_string(i));
        // A kite's id is its position in the list, which lets the rest of the code index by id.
        EXPECT_EQ(k.id, static_cast<int32_t>(i));
        EXPECT_EQ(k.status, i == 0 ? UnitStatus::unlocked : UnitStatus::locked);
        // The sprite path is derived from the id by the loader. Writing it in the JSON is an
        // error, as the "stored sprite" case below shows.
        EXPECT_EQ(k.sprite, "kite/" + std::to_string(i));
        EXPECT_FLOAT_EQ(k.rewardTime, 2.5f);
        // `insert` reports false in `second` when the name is already in the set, so a duplicate
        // fails at the later kite.
        EXPECT_TRUE(names.insert(k.name).second) << k.name;
        EXPECT_LE(k.name.size(), 20u) << "too long for a dialog title: " << k.name;
        for (float v : {k.rewardMoney, k.price}) {
            EXPECT_TRUE(std::isfinite(v));
            EXPECT_GT(v, 0.0f);
            // The bound leaves a wide margin under the 32-bit float maximum of about 3.4e38, so
            // sums and multiples of these values have room before they become infinite.
            EXPECT_LT(v, 1e30f);
        }
        // Kite 0 has nothing below it to compare with.
        if (i > 0) {
            const Zephyra::UnitSpec& below = (*kites)[i - 1];
            // Compares income per second, not per payout, so the rule still holds if payout
            // intervals differ. With payouts of 1 and 2 every 2.5 seconds the rates are 0.4 and
            // 0.8, a ratio of 2. Even at 2.5 for all 44 steps income would grow only about 3.2e17
            // times, well inside the bound above.
            const double ratio =
                (k.rewardMoney / k.rewardTime) / (below.rewardMoney / below.rewardTime);
            EXPECT_GE(ratio, 1.9);
            EXPECT_LE(ratio, 2.5);
            EXPECT_GT(k.price, below.price);
        }
    }

    auto board = content::loadBoardStart(content::dataDir() + "/board.json",
                                         static_cast<int>(kites->size()), &error);
    ASSERT_TRUE(board) << error;
    ASSERT_EQ(board->size(), static_cast<size_t>(Zephyra::GameRecords::kSlotCount));
    for (size_t i = 0; i < board->size(); ++i) {
        SCOPED_TRACE("slot " + std::to_string(i + 1));
        // A new game starts with kite 0 in slots 1 and 2 and nothing elsewhere. An empty slot
        // carries the unit id -1, because 0 is a real kite.
        const bool starter = i < 2;
        EXPECT_EQ((*board)[i].tutType, starter ? SlotType::Unit : SlotType::Empty);
        EXPECT_EQ((*board)[i].tutUid, starter ? 0 : -1);
    }

    // The records take exactly what the loader gives.
    records::MemorySaveStore store;
    auto game = Zephyra::GameRecords::create(store, *kites, *board, {}, &error);
    ASSERT_NE(game, nullptr) << error;
    // Compares addresses: the slot must point at the unit held by the records, not at a copy whose
    // state could drift apart.
    EXPECT_EQ(game->slots()[1].unit(), &game->units()[0]);
}

TEST(DataFiles, ReadFromTheFolderTheEnvironmentNamesAndReportAMissingFile) {
    // The value is copied into a string before `setenv` runs, because changing the environment may
    // invalidate the pointer `getenv` returned. The pointer is used afterwards only to tell
    // whether the variable existed.
    const char* before = std::getenv("ZEPHYRA_DATA_DIR");
    const std::string saved = before ? before : "";
    ASSERT_EQ(setenv("ZEPHYRA_DATA_DIR", "/nowhere/zephyra", 1), 0);
    const std::string dir = content::dataDir();
    // Restored before any check, because other tests in the same process find the shipped files
    // through this variable. An unset variable is removed again instead of being set to an empty
    // text, which is a different state.
    if (before)
        setenv("ZEPHYRA_DATA_DIR", saved.c_str(), 1);
    else
        unsetenv("ZEPHYRA_DATA_DIR");
    EXPECT_EQ(dir, "/nowhere/zephyra");

    std::string error;
    EXPECT_FALSE(content::loadKiteCatalogue(dir + "/kites.json", &error));
    // The message starts with the bare file name and then gives the full path that was tried.
    EXPECT_EQ(error, "kites.json: cannot read /nowhere/zephyra/kites.json: no such file");
}

// One refused text: a label printed on failure, the input, and the complete message expected.
struct BadFile {
    const char* what;
    std::string text;
    std::string error;
};

// Two sound kites, to be spliced into the bad cases.
const std::string kKite0 =
    R"({"id": 0, "name": "Paper Diamond", "rewardMoney": 1, "rewardTime": 2.5, "price": 10,)"
    R"( "status": "unlocked"})";
// The id and name are already written, so `fields` must begin with a field and not with a comma.
// Only the closing brace is added after it.
std::string kite1(const std::string& fields) {
    return R"({"id": 1, "name": "Sky Dart", )" + fields + "}";
}
// Sound numbers with no comma or brace at either end, so a case can append one more field or close
// the entry itself.
const std::string kNumbers1 = R"("rewardMoney": 2, "rewardTime": 2.5, "price": 20)";
std::string kites(const std::string& entries) {
    return R"({"kites": [)" + entries + "]}";
}

TEST(KiteCatalogue, RejectsABadFileNamingTheFileAndTheField) {
    // The number cases separate three limits. 1e-50 is above 0 as a double but becomes 0 as a
    // float, so the check has to look at the converted value. 1e39 fits a double but not a float
    // and is refused by field. 1e400 does not even fit a double, so the JSON parser stops first
    // and gives a line and column. An id of 1.0 is refused too, since ids must be written as
    // integers.
    const std::vector<BadFile> cases = {
        {"missing colon", "{\n  \"kites\": [\n    {\"id\": 0,\n     \"name\" \"A\"}]}",
         "kites.json: line 4, column 15: syntax error while parsing object separator - "
         "unexpected string literal; expected ':'"},
        {"raw line break in a name", "{\"kites\": [{\"name\": \"Sky\nDart\"}]}",
         "kites.json: line 1, column 25: syntax error while parsing value - invalid string: "
         "control character U+000A (LF) must be escaped to \\u000A or \\n; last read: "
         "'\"Sky<U+000A>'"},
        {"empty file", "",
         "kites.json: line 1, column 1: syntax error while parsing value - unexpected end of "
         "input; expected '[', '{', or a literal"},
        {"key given twice", kites(kKite0 + ", " + kite1(kNumbers1 + R"(, "price": 30)")),
         "kites.json: kites[1].price: given twice"},
        {"not an object", "[]", R"(kites.json: must hold an object {"kites": [...]})"},
        {"no list", "{}", "kites.json: kites: missing"},
        {"misspelt list", R"({"kite": []})", "kites.json: kite: unknown field (known: kites)"},
        {"empty list", kites(""), "kites.json: kites: must list at least one kite"},
        {"entry not an object", kites(kKite0 + ", 5"), "kites.json: kites[1]: must be an object"},
        {"id out of order", kites(kKite0 + R"(, {"id": 2, "name": "Sky Dart", )" + kNumbers1 + "}"),
         "kites.json: kites[1].id: expected 1 (ids run 0, 1, 2, ... in order)"},
        {"id not whole", kites(kKite0 + R"(, {"id": 1.0, "name": "Sky Dart", )" + kNumbers1 + "}"),
         "kites.json: kites[1].id: expected 1 (ids run 0, 1, 2, ... in order)"},
        {"blank name", kites(kKite0 + R"(, {"id": 1, "name": "  ", )" + kNumbers1 + "}"),
         "kites.json: kites[1].name: must not be empty"},
        {"name taken", kites(kKite0 + R"(, {"id": 1, "name": "Paper Diamond", )" + kNumbers1 + "}"),
         R"(kites.json: kites[1].name: "Paper Diamond" is already the name of kite 0)"},
        {"zero interval",
         kites(kKite0 + ", " + kite1(R"("rewardMoney": 2, "rewardTime": 0, "price": 20)")),
         "kites.json: kites[1].rewardTime: must be a number above 0"},
        {"interval that a float rounds to 0",
         kites(kKite0 + ", " + kite1(R"("rewardMoney": 2, "rewardTime": 1e-50, "price": 20)")),
         "kites.json: kites[1].rewardTime: must be a number above 0"},
        {"interval far below a frame",
         kites(kKite0 + ", " + kite1(R"("rewardMoney": 2, "rewardTime": 0.0025, "price": 20)")),
         "kites.json: kites[1].rewardTime: 0.0025 is below 0.1 (seconds between payouts)"},
        {"name too long for a dialog title",
         kites(kKite0 + R"(, {"id": 1, "name": "Grand Aurora Skyrider X", )" + kNumbers1 + "}"),
         R"(kites.json: kites[1].name: "Grand Aurora Skyrider X" is longer than 20 characters )"
         "(it must fit a dialog title)"},
        {"interval as text",
         kites(kKite0 + ", " + kite1(R"("rewardMoney": 2, "rewardTime": "2.5", "price": 20)")),
         "kites.json: kites[1].rewardTime: must be a number above 0"},
        {"negative income",
         kites(kKite0 + ", " + kite1(R"("rewardMoney": -1, "rewardTime": 2.5, "price": 20)")),
         "kites.json: kites[1].rewardMoney: must be a number, 0 or more"},
        {"price beyond a float",
         kites(kKite0 + ", " + kite1(R"("rewardMoney": 2, "rewardTime": 2.5, "price": 1e39)")),
         "kites.json: kites[1].price: 1e+39 does not fit a 32-bit float (at most about 3.4e38)"},
        {"number beyond a double",
         "{\"kites\": [\n" + kKite0 +
             ",\n  {\"id\": 1, \"name\": \"Sky Dart\", \"rewardMoney\": 2,\n"
             "   \"rewardTime\": 2.5, \"price\": 1e400}]}",
         "kites.json: line 4, column 36: number overflow parsing '1e400'"},
        {"no price", kites(kKite0 + ", " + kite1(R"("rewardMoney": 2, "rewardTime": 2.5)")),
         "kites.json: kites[1].price: missing (must be a number, 0 or more)"},
        {"stored sprite", kites(kKite0 + ", " + kite1(kNumbers1 + R"(, "sprite": "kite/1")")),
         "kites.json: kites[1].sprite: unknown field (known: id, name, rewardMoney, rewardTime, "
         "price, status)"},
        {"unknown status", kites(kKite0 + ", " + kite1(kNumbers1 + R"(, "status": "open")")),
         R"(kites.json: kites[1].status: must be "unlocked" or "locked")"},
        // A hostile file: what the message repeats of a value stays short.
        {"name of ten million letters",
         kites(kKite0 + R"(, {"id": 1, "name": ")" + std::string(10'000'000, 'k') + "\", " +
               kNumbers1 + "}"),
         "kites.json: kites[1].name: \"" + std::string(80, 'k') +
             "...\" is longer than 20 characters (it must fit a dialog title)"},
        {"long unknown field",
         kites(kKite0 + ", " + kite1(kNumbers1 + ", \"" + std::string(1000, 'f') + "\": 1")),
         "kites.json: kites[1]." + std::string(80, 'f') +
             "...: unknown field (known: id, name, rewardMoney, rewardTime, price, status)"},
        {"long name with a raw line break",
         "{\"kites\": [{\"name\": \"" + std::string(500, 'k') + "\n\"}]}",
         "kites.json: line 1, column 522: syntax error while parsing value - invalid string: "
         "control character U+000A (LF) must be escaped to \\u000A or \\n; last read: '..." +
             std::string(72, 'k') + "<U+000A>'"},
        {"first kite locked",
         kites(R"({"id": 0, "name": "A", "rewardMoney": 1, "rewardTime": 2.5, "price": 10})"),
         R"(kites.json: kites[0].status: kite 0 must be "unlocked": every new game starts with it)"},
    };
    // Several rules show only through these inputs. A missing status means locked, which is fine
    // for kite 1 but refused for kite 0. Repeated input is cut at 80 characters: in the raw line
    // break case, 72 letters plus the 8 characters of `<U+000A>` make up that 80. The break sits
    // in column 522, after 21 characters of prefix and 500 letters.
    for (const BadFile& c : cases) {
        std::string error;
        EXPECT_FALSE(content::parseKiteCatalogue(c.text, "kites.json", &error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

TEST(BoardStart, ReadsEveryKindOfSlotAndLeavesTheRestEmpty) {
    std::string error;
    // Slots are numbered from 1 and may come in any order, so slot 40 lands at index 39 and slot 3
    // at index 2. Unit 44 is the highest id that a catalogue of 45 kites allows.
    auto board = content::parseBoardStart(
        R"({"slots": [{"slot": 40, "type": "Box"}, {"slot": 3, "type": "Unit", "unit": 44},
                      {"slot": 1, "type": "Empty"}]})",
        45, "board.json", &error);
    ASSERT_TRUE(board) << error;
    ASSERT_EQ(board->size(), 40u);
    for (size_t i = 0; i < board->size(); ++i) {
        const Zephyra::SlotSpec& s = (*board)[i];
        // Index 39 is the box and index 2 the kite. Slot 1 was given as `Empty` and must look the
        // same as the slots that were left out.
        const SlotType type = i == 39 ? SlotType::Box : i == 2 ? SlotType::Unit : SlotType::Empty;
        EXPECT_EQ(s.tutType, type) << "slot " << i + 1;
        // Only a `Unit` slot names a kite. The box has -1 just like an empty slot.
        EXPECT_EQ(s.tutUid, i == 2 ? 44 : -1) << "slot " << i + 1;
    }
}

TEST(BoardStart, RejectsABadFileNamingTheFileAndTheField) {
    // Wraps entries in the outer object, so a case shows only the slots that matter to it.
    auto board = [](const std::string& entries) { return R"({"slots": [)" + entries + "]}"; };
    // Paths count entries from 0 while slot numbers run from 1, so `slots[0].slot` can be slot 1.
    // A repeated slot is blamed on the later entry and names the earlier one. The `unit` field is
    // required for a `Unit` slot and refused for an `Empty` one.
    const std::vector<BadFile> cases = {
        {"trailing comma", board(R"({"slot": 1, "type": "Empty"},)"),
         "board.json: line 1, column 41: syntax error while parsing value - unexpected ']'; "
         "expected '[', '{', or a literal"},
        {"list not an array", R"({"slots": {}})", "board.json: slots: must be an array"},
        {"slot past the board", board(R"({"slot": 41, "type": "Empty"})"),
         "board.json: slots[0].slot: 41 is not a slot number (1..40)"},
        {"slot 0", board(R"({"slot": 0, "type": "Empty"})"),
         "board.json: slots[0].slot: 0 is not a slot number (1..40)"},
        {"slot as text", board(R"({"slot": "1", "type": "Empty"})"),
         R"(board.json: slots[0].slot: "1" is not a slot number (1..40))"},
        {"slot given twice",
         board(R"({"slot": 1, "type": "Empty"}, {"slot": 1, "type": "Unit", "unit": 0})"),
         "board.json: slots[1].slot: slot 1 is already given by slots[0]"},
        {"no type", board(R"({"slot": 1})"), "board.json: slots[0].type: missing"},
        {"unknown type", board(R"({"slot": 1, "type": "Crate"})"),
         R"(board.json: slots[0].type: must be "Empty", "Unit" or "Box")"},
        {"kite past the catalogue", board(R"({"slot": 1, "type": "Unit", "unit": 52})"),
         "board.json: slots[0].unit: 52 is not a kite id (0..44)"},
        {"negative kite", board(R"({"slot": 1, "type": "Unit", "unit": -1})"),
         "board.json: slots[0].unit: -1 is not a kite id (0..44)"},
        {"kite slot without a kite", board(R"({"slot": 1, "type": "Unit"})"),
         R"(board.json: slots[0].unit: missing (a "Unit" slot names its kite id))"},
        {"kite in an empty slot", board(R"({"slot": 1, "type": "Empty", "unit": 0})"),
         R"(board.json: slots[0].unit: only a "Unit" slot holds a kite)"},
        {"misspelt field", board(R"({"slot": 1, "type": "Unit", "kite": 0})"),
         "board.json: slots[0].kite: unknown field (known: slot, type, unit)"},
    };
    for (const BadFile& c : cases) {
        std::string error;
        // The 45 passed here sets the range 0..44 quoted in the messages about kite ids.
        EXPECT_FALSE(content::parseBoardStart(c.text, 45, "board.json", &error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

}  // namespace
