// A save holding values the game could never have written (a damaged file, a hand edit) is set
// back before the board reads it, and the player is told once.
#include <sqlite3.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "TestGame.h"

namespace {

std::string labelText(engine::Scene& s, const char* name) {
    engine::GameObject* o = s.find(name);
    engine::Text* t = o ? o->getComponent<engine::Text>() : nullptr;
    return t ? t->text : std::string("(no label ") + name + ")";
}

// Open cells of the board as the player sees them: cells that are shown.
int openCells(engine::Scene& s) {
    int n = 0;
    for (int i = 1; i <= 40; ++i) {
        engine::GameObject* c = s.find("GridSlot - (" + std::to_string(i) + ")");
        n += c && c->activeInHierarchy();
    }
    return n;
}

TEST_F(TestGame, SavedValuesTheGameCannotHaveAreSetBackAndThePlayerIsToldOnce) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    using Write = std::function<void(engine::SaveStore&)>;
    struct Case {
        const char* what;
        Write write;
        const char* key;  // the key it wrote
        bool repaired;    // false: a value the game can have, kept as it is
    };
    const std::vector<Case> cases = {
        {"NaN coins", [&](auto& s) { s.writeFloat("playerCoinsPlayer", nan); }, "playerCoinsPlayer",
         true},
        {"infinite coins", [&](auto& s) { s.writeFloat("playerCoinsPlayer", inf); },
         "playerCoinsPlayer", true},
        {"negative coins", [](auto& s) { s.writeFloat("playerCoinsPlayer", -5); },
         "playerCoinsPlayer", true},
        {"coins saved as text", [](auto& s) { s.writeString("playerCoinsPlayer", "lots"); },
         "playerCoinsPlayer", true},
        {"coins", [](auto& s) { s.writeFloat("playerCoinsPlayer", 1500); }, "playerCoinsPlayer",
         false},
        {"coin multiplier -1", [](auto& s) { s.writeInt("playerCoinsMultiplierPlayer", -1); },
         "playerCoinsMultiplierPlayer", true},
        {"coin multiplier 3", [](auto& s) { s.writeInt("playerCoinsMultiplierPlayer", 3); },
         "playerCoinsMultiplierPlayer", true},
        {"coin multiplier 4", [](auto& s) { s.writeInt("playerCoinsMultiplierPlayer", 4); },
         "playerCoinsMultiplierPlayer", false},
        {"no open cell", [](auto& s) { s.writeInt("maxGridSlotsPlayer", 0); }, "maxGridSlotsPlayer",
         true},
        {"-1 open cells", [](auto& s) { s.writeInt("maxGridSlotsPlayer", -1); },
         "maxGridSlotsPlayer", true},
        {"41 open cells", [](auto& s) { s.writeInt("maxGridSlotsPlayer", 41); },
         "maxGridSlotsPlayer", true},
        {"40 open cells", [](auto& s) { s.writeInt("maxGridSlotsPlayer", 40); },
         "maxGridSlotsPlayer", false},
        {"level past the table", [](auto& s) { s.writeInt("currentPlayerLevelIndexPlayer", 999); },
         "currentPlayerLevelIndexPlayer", true},
        {"negative level points", [](auto& s) { s.writeInt("playerLevelValuePlayer", -3); },
         "playerLevelValuePlayer", true},
        {"crate level past the catalogue", [](auto& s) { s.writeInt("currentBoxLevelPlayer", 99); },
         "currentBoxLevelPlayer", true},
        {"highest kite below 0", [](auto& s) { s.writeInt("highestUnitUnlockedPlayer", -1); },
         "highestUnitUnlockedPlayer", true},
        {"crate offer 0", [](auto& s) { s.writeInt("boxIAPMultiplierPlayer", 0); },
         "boxIAPMultiplierPlayer", true},
        {"mystery offer -2", [](auto& s) { s.writeInt("giftProbMultiplierPlayer", -2); },
         "giftProbMultiplierPlayer", true},
        {"no-ads flag 7", [](auto& s) { s.writeInt("removeAdsPlayer", 7); }, "removeAdsPlayer",
         true},
        {"a crate of level -1", [](auto& s) { s.writeInt("boxLevelSlot3", -1); }, "boxLevelSlot3",
         true},
        {"a kite price of NaN", [&](auto& s) { s.writeFloat("unitPrice2", nan); }, "unitPrice2",
         true},
        {"a kite price below its base", [](auto& s) { s.writeFloat("unitPrice2", 0.5f); },
         "unitPrice2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session->takeNotices();
        session->restartScene([&] {
            for (const Case& other : cases) store().deleteKey(other.key);
            c.write(store());
        });
        steps(1);
        const std::vector<std::string> notices = session->takeNotices();
        if (std::string(c.key) == "playerCoinsMultiplierPlayer") {
            // With no booster running, the booster worker's first tick puts any multiplier back
            // to 1: only the notice tells a damaged value from a possible one.
            EXPECT_EQ(store().readInt(c.key, 0), 1);
        } else {
            EXPECT_EQ(store().hasKey(c.key), !c.repaired);
        }
        if (!c.repaired) {
            EXPECT_TRUE(notices.empty());
            continue;
        }
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0], std::string("Some values in your save were damaged and have been set "
                                          "back to their starting values (") +
                                  c.key + ").");
    }

    // Several at once, and a kite the catalogue does not have: one notice, and the player sees
    // a playable board, not "NaNX" and no cells.
    session->restartScene([&] {
        for (const Case& other : cases) store().deleteKey(other.key);
        store().writeFloat("playerCoinsPlayer", nan);
        store().writeInt("maxGridSlotsPlayer", -1);
        store().writeInt("playerCoinsMultiplierPlayer", -1);
        store().writeInt("slotTypeSlot1", 1);
        store().writeInt("slotUnitIDSlot1", 5000);
    });
    steps(1);
    const std::vector<std::string> notices = session->takeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0],
              "Some values in your save were damaged and have been set back to their starting "
              "values (playerCoinsPlayer, playerCoinsMultiplierPlayer, maxGridSlotsPlayer, "
              "slotUnitIDSlot1).");
    EXPECT_EQ(labelText(scene(), "playerCoins_Text"), "0");
    EXPECT_EQ(openCells(scene()), 6);
    EXPECT_EQ(kiteAt(1), -1);
    EXPECT_EQ(store().readInt("slotTypeSlot1", -1), 0) << "the cell is empty";
    EXPECT_EQ(gameData().playerCoinsMultiplier(), 1);
    session->restartScene();
    steps(1);
    EXPECT_TRUE(session->takeNotices().empty()) << "said once";
}

// The real save file under the real scene.
class SavingGame : public TestGame {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/zephyra-saving-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        saveDir = pattern;
        start();
        ASSERT_EQ(sqlite3_open((saveDir + "/zephyra.save").c_str(), &file_), SQLITE_OK);
    }
    void TearDown() override {
        sqlite3_close(file_);
        TestGame::TearDown();
        std::filesystem::remove_all(saveDir);
    }
    // What another program reading the file finds: the first column of the first row.
    double query(const std::string& sql) {
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(file_, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
        double v = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_double(stmt, 0) : -1;
        sqlite3_finalize(stmt);
        return v;
    }
    double onDisk(const std::string& key) {
        return query("SELECT coalesce(fval, ival) FROM kv WHERE key = '" + key + "'");
    }
    // No key reads as no coins, as in the game.
    double coinsOnDisk() {
        return query("SELECT coalesce((SELECT fval FROM kv WHERE key = 'playerCoinsPlayer'), 0)");
    }
    // Moves whenever the game commits.
    long commits() { return static_cast<long>(query("PRAGMA data_version")); }

    sqlite3* file_ = nullptr;
};

TEST_F(SavingGame, AnActionIsOnDiskAtTheEndOfItsFrameAndIncomeAtMostFiveSecondsLate) {
    layBoard(std::vector<int>(40, 3), 40);  // a full board pays many times a second
    const long before = commits();
    std::vector<float> coinsByFrame;  // what the player saw, frame by frame
    for (int frame = 0; frame < 60 * 60; ++frame) {
        steps(1);
        coinsByFrame.push_back(gameData().playerCoins());
        if (frame >= 5 * 60) {
            ASSERT_GE(coinsOnDisk(), coinsByFrame[frame - 5 * 60]) << "frame " << frame;
        }
    }
    EXPECT_GT(coinsByFrame.back(), coinsByFrame.front() + 1000) << "the board paid";
    EXPECT_LE(commits() - before, 60 / 5 + 1) << "a minute of income";

    // A merge: both cells are on disk when the frame of the drop ends.
    drag(1, 2);
    ASSERT_EQ(kiteAt(2), 4);
    EXPECT_EQ(onDisk("slotTypeSlot1"), 0);
    EXPECT_EQ(onDisk("slotUnitIDSlot2"), 4);
    EXPECT_EQ(coinsOnDisk(), gameData().playerCoins()) << "with the coins";

    // Pausing writes the income at once.
    steps(60);
    EXPECT_LT(coinsOnDisk(), gameData().playerCoins());
    session->setPaused(true);
    EXPECT_EQ(coinsOnDisk(), gameData().playerCoins());
    EXPECT_TRUE(session->takeNotices().empty());
}

}  // namespace
