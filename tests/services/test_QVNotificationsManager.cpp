// Local notifications on the real scene with a recording notifier and the hand-set clock that
// starts at 2026-12-22 10:00:00: what going to the background schedules from a saved state, that
// the game posts each in the background at its time, and that coming back or turning the setting
// off withdraws them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "economy/Coin2XManager.h"
#include "game/FakePlatform.h"
#include "game/TestGame.h"
#include "services/QVNotificationsManager.h"

using N = Zephyra::QVNotificationsManager;

namespace {

// Swaps in a notifier that only records, so the tests can read what is scheduled, posted and
// cancelled without a platform behind it.
class NotificationsTest : public TestGame {
  protected:
    RecordingNotifier notes;
    // The notifier is set before the base SetUp, so the game is set up with the recorder already
    // in place.
    void SetUp() override {
        notifier = &notes;
        TestGame::SetUp();
    }
    // What the notifier holds after going to the background: (kind, time) earliest first.
    std::vector<std::pair<int, std::string>> scheduledAtPause() {
        // The session stays paused on return; the caller resumes it, or lets time pass in the
        // background first.
        session->setPaused(true);
        std::vector<std::pair<int, std::string>> out;
        for (auto& [id, n] : notes.scheduled) out.emplace_back(id, n.at.toString());
        // Comparing the times as text is enough, because date and time are zero-padded from the
        // year down to the second. Entries with equal times keep the notifier's order.
        std::stable_sort(out.begin(), out.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
        return out;
    }
};

using Store = engine::SaveStore;
// One saved state and the notifications it must lead to. expected is compared as a whole list, so
// its rows have to stand in time order and an extra notification fails the case as much as a
// missing one.
struct Case {
    const char* what;
    std::vector<int> kites;  // the saved board, 6 cells open
    std::function<void(Store&, Zephyra::GameData&)> saved;
    std::vector<std::pair<int, std::string>> expected;
};

// For cases that need nothing saved beyond the board.
void none(Store&, Zephyra::GameData&) {}

// The times follow from a crate every 10 seconds: four free cells fill in 40 seconds, at 10:00:40,
// and six in 60. A full board has no such moment. Earnings stop three hours after the pause, at
// 13:00:00, whatever the number of kites, and an empty board has none to cap.
std::vector<Case> cases() {
    return {
        {"four free cells, two kites earning",
         {0, 0},
         none,
         {{N::BoardFull, "2026-12-22 10:00:40"}, {N::EarningsCapped, "2026-12-22 13:00:00"}}},
        {"a full board only reaches its earnings cap",
         {0, 1, 0, 1, 0, 1},
         none,
         {{N::EarningsCapped, "2026-12-22 13:00:00"}}},
        {"an empty board earns nothing: only the crates",
         {},
         none,
         {{N::BoardFull, "2026-12-22 10:01:00"}}},
        {"faster crates that outlast the fill (99 s left)",
         {0, 0},
         [](Store& s, Zephyra::GameData&) {
             // Faster crates halve the pace to 5 seconds, so four cells take 20. One of the 100
             // saved seconds is used up by the pause, which puts the end at 10:01:39.
             s.writeString("FasterCratesUpgrade", "True");
             s.writeFloat("rTymFasterCrates", 100);
         },
         {{N::BoardFull, "2026-12-22 10:00:20"},
          {N::FasterCratesEnded, "2026-12-22 10:01:39"},
          {N::EarningsCapped, "2026-12-22 13:00:00"}}},
        {"faster crates that end first: the fill takes the normal pace",
         {0, 0},
         [](Store& s, Zephyra::GameData&) {
             // Nine seconds are left, less than the 20 a fast fill would need. The whole fill is
             // then reckoned at the normal 10 seconds a crate, 40 in all, not as a mix of both
             // paces.
             s.writeString("FasterCratesUpgrade", "True");
             s.writeFloat("rTymFasterCrates", 10);
         },
         {{N::FasterCratesEnded, "2026-12-22 10:00:09"},
          {N::BoardFull, "2026-12-22 10:00:40"},
          {N::EarningsCapped, "2026-12-22 13:00:00"}}},
        {"crates twice as fast from the shop",
         {0, 0},
         [](Store&, Zephyra::GameData& g) { g.setBoxIAPMultiplier(2); },
         {{N::BoardFull, "2026-12-22 10:00:20"}, {N::EarningsCapped, "2026-12-22 13:00:00"}}},
        {"2X, 4X and better crates running",
         {0, 0},
         [](Store& s, Zephyra::GameData&) {
             // 2X is saved as the moment it ends, while 4X and better crates are saved as seconds
             // left: 60 and 30 become 10:00:59 and 10:00:29 after the one second already used.
             // None of the three changes the pace of the fill.
             s.writeString("targetTime2X", "2026-12-22 11:30:00");
             s.writeString("coin4xOverride", "True");
             s.writeFloat("rTym4X", 60);
             s.writeString("BatterCratesUpgrade", "True");
             s.writeFloat("rTymCrates", 30);
         },
         {{N::BetterCratesEnded, "2026-12-22 10:00:29"},
          {N::BoardFull, "2026-12-22 10:00:40"},
          {N::Coins4XEnded, "2026-12-22 10:00:59"},
          {N::Coins2XEnded, "2026-12-22 11:30:00"},
          {N::EarningsCapped, "2026-12-22 13:00:00"}}},
        {"the free gift at level 5",
         {0, 1, 0, 1, 0, 1},
         [](Store& s, Zephyra::GameData& g) {
             // The index counts from zero, so 4 is level 5, the first with a free gift.
             g.setCurrentPlayerLevelIndex(4);
             s.writeString("giftboxTime", "2026-12-22 10:20:00");
         },
         {{N::FreeGiftReady, "2026-12-22 10:20:00"}, {N::EarningsCapped, "2026-12-22 13:00:00"}}},
        {"no free gift below level 5, none already waiting",
         {0, 1, 0, 1, 0, 1},
         [](Store& s, Zephyra::GameData& g) {
             // Index 3 is level 4: the same gift time as in the case before, but no notification.
             g.setCurrentPlayerLevelIndex(3);
             s.writeString("giftboxTime", "2026-12-22 10:20:00");
         },
         {{N::EarningsCapped, "2026-12-22 13:00:00"}}},
        {"a gift ready already is no news",
         {0, 1, 0, 1, 0, 1},
         [](Store& s, Zephyra::GameData& g) {
             // Forty minutes before the clock's start, so the gift is already waiting and there is
             // no moment left to announce.
             g.setCurrentPlayerLevelIndex(4);
             s.writeString("giftboxTime", "2026-12-22 09:20:00");
         },
         {{N::EarningsCapped, "2026-12-22 13:00:00"}}},
        {"before the second tutorial nothing is paid while away",
         {0, 0},
         [](Store& s, Zephyra::GameData&) { s.deleteKey("TUT_2_COMPLETE"); },
         {{N::BoardFull, "2026-12-22 10:00:40"}}},
    };
}

// All cases share one store and one game, so what a case saves has to be undone before the next
// one begins.
TEST_F(NotificationsTest, GoingToTheBackgroundSchedulesTheMomentsTheSavedStateForetells) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        // The callback writes the case's state while the board is being laid.
        layBoard(c.kites, 6, [&] { c.saved(store(), gameData()); });
        EXPECT_EQ(scheduledAtPause(), c.expected);
        // Back to the foreground first, then each key and value a case may have set is put back. A
        // leftover boost would add its own notification to the next case. TUT_2_COMPLETE is
        // written, not deleted, because one case removes it.
        session->setPaused(false);
        store().deleteKey("FasterCratesUpgrade");
        store().deleteKey("BatterCratesUpgrade");
        store().deleteKey("coin4xOverride");
        store().deleteKey("targetTime2X");
        store().deleteKey("giftboxTime");
        store().writeInt("TUT_2_COMPLETE", 1);
        gameData().setBoxIAPMultiplier(1);
        gameData().setCurrentPlayerLevelIndex(0);
    }
}

// Checks the foretold time against the board itself: the crates that really land after an absence
// must fill the last cell at that time and not a second sooner.
TEST_F(NotificationsTest, TheBoardIsFullOfCratesOnComingBackExactlyFromTheForetoldTime) {
    struct Away {
        const char* what;
        std::function<void(Store&, Zephyra::GameData&)> saved;
        double predictedAfter;  // seconds after the pause
    };
    const Away aways[] = {
        {"normal pace", none, 40},
        {"faster crates",
         [](Store& s, Zephyra::GameData&) {
             s.writeString("FasterCratesUpgrade", "True");
             s.writeFloat("rTymFasterCrates", 100);
         },
         20},
    };
    for (const Away& a : aways)
        for (double shortBy : {1.0, 0.0}) {
            SCOPED_TRACE(std::string(a.what) + (shortBy > 0 ? ", a second early" : ", on time"));
            layBoard({0, 0}, 6, [&] { a.saved(store(), gameData()); });
            // The full board comes first in both cases: the earnings cap is hours away, and the
            // faster crates last longer than the fill.
            ASSERT_EQ(scheduledAtPause().front().first, N::BoardFull);
            // Counted from the booster worker's last tick, where the game counts the time away.
            const engine::DateTime lastTick =
                *engine::DateTime::parse(store().readString("currentTime2X"));
            EXPECT_EQ(notes.scheduled[N::BoardFull].at, lastTick.addSeconds(a.predictedAfter));
            // With the normal pace this is 39 or 40 seconds away. After 39 only three of the four
            // crates are due and one cell stays free; after 40 the board is full.
            wait(a.predictedAfter - shortBy);
            session->setPaused(false);
            wait(0.4);  // the crates of the time away land a moment after the return
            if (shortBy > 0)
                EXPECT_EQ(grid().FREESLOTS(), 1);
            else
                EXPECT_EQ(grid().FREESLOTS(), 0);
            store().deleteKey("FasterCratesUpgrade");
            // The booster worker saves the time of its next tick only a second after the
            // return; the next case starts after it.
            wait(1.2);
        }
}

// Three moments are scheduled: the full board at 10:00:40, the end of 4X at 10:00:59 and the
// earnings cap at 13:00:00. The waits stop at about 39.5, 40.5 and 59.5 seconds, half a second to
// either side of a due time, so each check sees just the notifications that are due.
TEST_F(NotificationsTest, InTheBackgroundEachIsPostedAtItsTimeAndComingBackWithdrawsThem) {
    layBoard({0, 0}, 6, [&] {
        store().writeString("coin4xOverride", "True");
        store().writeFloat("rTym4X", 60);
    });
    session->setPaused(true);
    ASSERT_EQ(notes.scheduled.size(), 3u);
    wait(39.5);
    EXPECT_TRUE(notes.posted.empty()) << "nothing is due before 10:00:40";
    wait(1);
    ASSERT_EQ(notes.posted.size(), 1u);
    EXPECT_EQ(notes.posted[0].note.id, N::BoardFull);
    EXPECT_EQ(notes.posted[0].postedAt, "2026-12-22 10:00:40");
    EXPECT_EQ(notes.posted[0].note.channel, "QVDefaultChannel");
    EXPECT_EQ(notes.posted[0].note.title, "Your Land is full of Kite Crates!");
    EXPECT_EQ(notes.posted[0].note.body, "Come back and open them into new Kites.");
    wait(19);
    ASSERT_EQ(notes.posted.size(), 2u);
    EXPECT_EQ(notes.posted[1].note.id, N::Coins4XEnded);
    EXPECT_EQ(notes.posted[1].postedAt, "2026-12-22 10:00:59");
    EXPECT_EQ(notes.posted[1].note.title, "4X Cash has ended");

    // The count is taken just before the return, because going to the background may have
    // cancelled as well. One cancel has to clear both the posted and the waiting ones.
    const int cancels = notes.cancels;
    session->setPaused(false);
    EXPECT_EQ(notes.cancels, cancels + 1);
    EXPECT_TRUE(notes.posted.empty()) << "posted ones are taken down";
    EXPECT_TRUE(notes.scheduled.empty()) << "the earnings cap is not posted any more";
}

TEST_F(NotificationsTest, EveryKindReadsInTheGamesThemeWords) {
    // A state in which each of the seven kinds has a moment to come: free cells and kites on the
    // board, a gift due at level 5, and all four timed boosts running.
    layBoard({0, 0}, 6, [&] {
        gameData().setCurrentPlayerLevelIndex(4);
        store().writeString("giftboxTime", "2026-12-22 10:20:00");
        store().writeString("targetTime2X", "2026-12-22 11:30:00");
        store().writeString("coin4xOverride", "True");
        store().writeString("BatterCratesUpgrade", "True");
        store().writeString("FasterCratesUpgrade", "True");
    });
    session->setPaused(true);
    const std::vector<std::pair<int, std::pair<std::string, std::string>>> texts = {
        {N::BoardFull,
         {"Your Land is full of Kite Crates!", "Come back and open them into new Kites."}},
        {N::EarningsCapped,
         {"Your Kites have earned all the Cash they can",
          "Earnings while you are away stop after 3 hours: come back and collect them."}},
        {N::FreeGiftReady,
         {"Your free gift is ready", "A free crate of Kites is waiting in the store."}},
        {N::Coins2XEnded, {"2X Cash has ended", "Watch a video for another hour of double Cash."}},
        {N::Coins4XEnded, {"4X Cash has ended", "Your Kites earn at their usual rate again."}},
        {N::BetterCratesEnded,
         {"Better Kite Crates have ended", "Come back and start them again in the shop."}},
        {N::FasterCratesEnded,
         {"Faster Kite Crates have ended", "Come back and start them again in the shop."}},
    };
    // With the same number on both sides and each listed id checked below, no kind beyond these
    // can be scheduled unnoticed. The three hours in the earnings text match the cap at 13:00:00
    // in the cases above.
    ASSERT_EQ(notes.scheduled.size(), texts.size());
    for (const auto& [id, tb] : texts) {
        SCOPED_TRACE(id);
        EXPECT_EQ(notes.scheduled[id].title, tb.first);
        EXPECT_EQ(notes.scheduled[id].body, tb.second);
    }
}

TEST_F(NotificationsTest, BeforeTheFirstTutorialTheBackgroundTouchesNeitherSettingsNorStore) {
    layBoard({0, 0}, 6, [&] { store().deleteKey("TUT_1_COMPLETE"); });
    // Deleted after the board is laid, so that the key can only be there later if the pause wrote
    // it.
    store().deleteKey("LOCALNOTIFICATION");
    session->setPaused(true);
    EXPECT_FALSE(store().hasKey("LOCALNOTIFICATION"));
    EXPECT_TRUE(notes.scheduled.empty());
    // Before the first tutorial the pause does not even withdraw older notifications.
    EXPECT_EQ(notes.cancels, 0);
    session->setPaused(false);

    // After it, the first background stores the default and schedules.
    store().writeInt("TUT_1_COMPLETE", 1);
    session->setPaused(true);
    // The fallback of -1 tells a missing key from a stored 0, which means off; the default written
    // is 1, on.
    EXPECT_EQ(store().readInt("LOCALNOTIFICATION", -1), 1);
    EXPECT_FALSE(notes.scheduled.empty());
}

// The setting is present before the pause, so the default must not replace the stored 0.
TEST_F(NotificationsTest, WithTheSettingOffNothingIsScheduled) {
    layBoard({0, 0}, 6, [&] { store().writeInt("LOCALNOTIFICATION", 0); });
    session->setPaused(true);
    EXPECT_TRUE(notes.scheduled.empty());
}

}  // namespace
