#include <string>

#include "content/DataTables.h"
#include "content/LevelTable.h"
#include "crates/GiftBoxTimer.h"
#include "game/LocalZone.h"
#include "game/TestGame.h"
#include "progression/LevelManager.h"

using Zephyra::GiftBoxTimer;

namespace {

// The store's free gift button and its countdown, with the player at a chosen level.
class GiftTimerTest : public TestGame {
  protected:
    void SetUp() override {
        TestGame::SetUp();
        atLevel(5);
    }

    // Puts the player at level `levelNo` (the saved position in the level table).
    void atLevel(int levelNo) {
        ensureLevelManager();
        gameData().setCurrentPlayerLevelIndex(levelNo - 1);
    }
    // The level bar is another part of the scene; a scene without it gets one, so the timer can
    // read the player level.
    void ensureLevelManager() {
        if (Zephyra::LevelManager::instance) return;
        std::string why;
        auto levels = content::loadLevelTable(content::dataDir() + "/levels.json", &why);
        ASSERT_TRUE(levels) << why;
        scene().createObject("TestLevels")->addComponent<Zephyra::LevelManager>(*levels);
    }
    // Opens the game anew on the same save, as the next start-up does.
    void restart(const std::function<void()>& whileClosed = {}) {
        session->restartScene(whileClosed);
        ensureLevelManager();
        steps(1);
    }

    GiftBoxTimer& timer() { return *GiftBoxTimer::instance.get(); }
    std::string label() {
        return scene().find("giftBoxItem")->find("giftBoxText")->getComponent<engine::Text>()->text;
    }
    bool buttonEnabled() {
        return scene().find("Button_FreeGiftBox")->getComponent<engine::Button>()->interactable();
    }
    // One step of the once-a-second countdown: a second of game time.
    void second() { wait(1); }
};

TEST_F(GiftTimerTest, WithNoSavedTimeTheGiftIsFreeAtOnce) {
    ASSERT_FALSE(store().hasKey(GiftBoxTimer::kGiftboxTime));
    second();
    EXPECT_TRUE(timer().giftAvailable);
    EXPECT_TRUE(buttonEnabled());
    EXPECT_EQ(label(), "");
}

TEST_F(GiftTimerTest, AResetCountsAnHourDownOneSecondAStep) {
    second();
    timer().ResetTimer();
    // Saved as local date-time text that reads back to the same second.
    EXPECT_EQ(store().readString(GiftBoxTimer::kGiftboxTime), "2026-12-22 11:00:01");
    EXPECT_EQ(timer().remaingSeconds, 3600);
    EXPECT_FALSE(timer().giftAvailable);

    // Game time runs a minute per second of play, so every frame is one step of the countdown.
    scene().time().timeScale = 60;
    std::string last = label();
    int stepsCounted = 0;
    for (int frame = 0; frame < 4000 && !timer().giftAvailable; ++frame) {
        steps(1);
        if (label() != last) {
            ++stepsCounted;
            last = label();
            if (stepsCounted == 1) {
                EXPECT_EQ(last, "00:59:59");
            }
            EXPECT_FALSE(buttonEnabled());
        }
    }
    EXPECT_TRUE(timer().giftAvailable);
    EXPECT_EQ(stepsCounted, 3600);
    EXPECT_EQ(last, "00:00:00");
    steps(2);
    EXPECT_TRUE(buttonEnabled());
    EXPECT_EQ(label(), "");
}

// Summer time begins between the reset and the next start: the gift's hour is an hour of real
// time, not of the clock, which jumps an hour ahead.
TEST_F(GiftTimerTest, AnHourAcrossTheStartOfSummerTimeIsARealHour) {
    LocalZone berlin("Europe/Berlin");
    session->clock().set(*engine::DateTime::parse("2026-03-29 01:30:00"));
    timer().ResetTimer();
    EXPECT_EQ(store().readString(GiftBoxTimer::kGiftboxTime), "2026-03-29 02:30:00");
    EXPECT_EQ(store().readInt(std::string(GiftBoxTimer::kGiftboxTime) + "UtcOffset"), 3600);
    // 45 minutes later the clock reads 03:15 summer time: 15 minutes are left.
    restart([&] { session->clock().set(*engine::DateTime::parse("2026-03-29 03:15:00")); });
    EXPECT_NEAR(timer().remaingSeconds, 15 * 60, 2);
    EXPECT_FALSE(timer().giftAvailable);
    // A save from before the offset was kept reads the text alone, as it always did.
    restart([&] { store().deleteKey(std::string(GiftBoxTimer::kGiftboxTime) + "UtcOffset"); });
    EXPECT_TRUE(timer().giftAvailable);
}

TEST_F(GiftTimerTest, BelowLevelFiveTheTimerLeavesTheButtonAlone) {
    atLevel(4);
    timer().ResetTimer();
    const std::string before = label();
    const bool enabled = buttonEnabled();
    for (int i = 0; i < 10; ++i) second();
    EXPECT_EQ(timer().remaingSeconds, 3600);
    EXPECT_EQ(label(), before);
    EXPECT_EQ(buttonEnabled(), enabled);

    atLevel(5);  // from level 5 on it counts
    second();
    EXPECT_LT(timer().remaingSeconds, 3600);
    EXPECT_FALSE(buttonEnabled());
}

TEST_F(GiftTimerTest, SavedTimesAreReadAtStartUp) {
    const struct {
        const char* saved;
        bool available;
    } cases[] = {
        {"2026-12-22 10:30:00", false},  // half an hour to go
        {"2026-12-22 09:59:59", true},   // passed
        {"tomorrow", true},              // not a date-time: as if none were saved
        {"2026-13-40 99:00:00", true},
        {"", true},
    };
    for (const auto& c : cases) {
        restart([&] { store().writeString(GiftBoxTimer::kGiftboxTime, c.saved); });
        atLevel(5);
        second();
        EXPECT_EQ(timer().giftAvailable, c.available) << c.saved;
        EXPECT_EQ(buttonEnabled(), c.available) << c.saved;
        EXPECT_EQ(store().readString(GiftBoxTimer::kGiftboxTime), c.saved) << "kept as it was";
    }
}

TEST_F(GiftTimerTest, TimeAwayIsCountedOnlyAtTheNextStartUp) {
    timer().ResetTimer();
    for (int i = 0; i < 10; ++i) second();
    const std::string before = label();
    ASSERT_EQ(before, "00:59:50");

    session->setPaused(true);
    session->clock().advance(2 * 3600);
    session->setPaused(false);
    second();
    EXPECT_EQ(label(), "00:59:49") << "the countdown goes on from where it stopped";
    EXPECT_FALSE(buttonEnabled());

    restart();
    second();
    EXPECT_TRUE(timer().giftAvailable);
    EXPECT_TRUE(buttonEnabled());
    EXPECT_EQ(label(), "");
}

}  // namespace
