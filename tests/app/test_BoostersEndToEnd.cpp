// Time away through the real program on a SQLite save: the game is played, quit and started
// again five hours later, or paused for two hours, and the welcome-back dialog pays what the
// kites earned meanwhile; a video then starts the 2X booster.
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "ProgramTest.h"

namespace {

class BoostersEndToEnd : public ProgramTest {};

// A few seconds of play: the crate button, the crates it drops and a merge.
const char* kPlay = R"script(wait 1
tap CreateBox_Button
tap CreateBox_Button
tap CreateBox_Button
wait 8
tap "GridSlot - (3)"
tap "GridSlot - (4)"
wait 0.5
drag "GridSlot - (1)" "GridSlot - (2)"
wait 1
)script";

TEST_F(BoostersEndToEnd, QuitAndComeBackFiveHoursLaterToThreeHoursOfEarnings) {
    Outcome first = zephyra(std::string(kPlay) + "dump store\nquit\n");
    ASSERT_EQ(first.code, 0) << first.err;
    auto kv = parseStore(first.out);
    ASSERT_EQ(kv["currentTime2X"], "2026-12-22 10:00:11");
    const float before = std::stof(kv["playerCoinsPlayer"]);

    // Five hours after the last second the game ran (a later --now wins over the first).
    Outcome second = zephyra(R"script(wait 1
assert active WelcomeBack
assert text "WelcomeBack/Card/awayText" "Away 5 h - paid for 3 h, the most"
assert text "WelcomeBack/Card/coinText" "YOU EARNED: 9.29K"
assert text "WelcomeBack/Card/doubleButton/Button_Confirm/doubleCoinText" "18.58K"
assert active "GridSlot - (6)/Box"
shot welcome.png
tap "WelcomeBack/Card/Button_Cancel"
wait 0.5
assert inactive WelcomeBack
dump store
quit
)script",
                             "--now \"2026-12-22 15:00:11\"");
    ASSERT_EQ(second.code, 0) << second.err << second.out;
    kv = parseStore(second.out);
    const float after = std::stof(kv["playerCoinsPlayer"]);
    // 10800 s at 0.86 coins a second, and the kites' own payouts of the second run.
    EXPECT_GE(after - before, 9288.0f);
    EXPECT_LT(after - before, 9300.0f);
    EXPECT_EQ(kv["currentTime2X"], "2026-12-22 15:00:12");
    expectShot("welcome.png");
}

TEST_F(BoostersEndToEnd, PauseTwoHoursResumeTakeTheEarningsAndWatchA2XVideo) {
    Outcome r = zephyra(std::string(kPlay) + R"script(dump store
pause
clock +7200
resume
wait 1
assert active NewUnit
assert inactive WelcomeBack
tap "NewUnit/Card/Button_Back"
wait 0.5
assert active WelcomeBack
assert text "WelcomeBack/Card/awayText" "Away 2 h - all of it paid"
tap "WelcomeBack/Card/Button_Cancel"
wait 0.5
assert inactive WelcomeBack
dump store
tap Button_OpenDoubleCoin
wait 0.5
assert text "DoubleCoin/Card/text_label_timer2x" "00:00:00"
tap "DoubleCoin/Card/DoubleCoins"
wait 6
tap HouseAd_Close
wait 1.5
assert active Cash2X
tap "DoubleCoin/Card/Button_Back"
wait 2
assert inactive DoubleCoin
shot twox.png
dump store
quit
)script");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    // Three dumps: before the pause, after taking the earnings, with the 2X running. Each
    // lists its keys in order, so a key smaller than the one before starts the next.
    std::vector<std::string> parts;
    std::istringstream in(r.out);
    std::string l, lastKey;
    while (std::getline(in, l)) {
        const size_t k = l.find("{\"key\":\"");
        if (k != 0) continue;
        const std::string key = l.substr(8, l.find('"', 8) - 8);
        if (parts.empty() || key < lastKey) parts.emplace_back();
        parts.back() += l + "\n";
        lastKey = key;
    }
    std::vector<std::map<std::string, std::string>> dumps;
    for (const std::string& p : parts) dumps.push_back(parseStore(p));
    ASSERT_EQ(dumps.size(), 3u);
    const float before = std::stof(dumps[0]["playerCoinsPlayer"]);
    const float taken = std::stof(dumps[1]["playerCoinsPlayer"]);
    // Two hours (and the part of a second since the last tick) at 0.86 coins a second.
    EXPECT_GE(taken - before, 7200 * 0.86f - 1);
    EXPECT_LT(taken - before, 7202 * 0.86f + 5);
    EXPECT_EQ(dumps[2]["playerCoinsMultiplierPlayer"], "2");
    EXPECT_TRUE(dumps[2].count("targetTime2X"));
    expectShot("twox.png");
}

}  // namespace
