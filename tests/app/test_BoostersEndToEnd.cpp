// Time away through the real program on a SQLite save: the game is played, quit and started
// again five hours later, or paused for two hours, and the welcome-back dialog pays what the
// kites earned meanwhile; a video then starts the 2X booster.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "ProgramTest.h"
#include "records/SqliteSaveStore.h"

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

// The phone ends the game while the welcome-back dialog is open (no quit, no pause): the offer
// was saved when it was made, so the next start offers the same coins again, once.
TEST_F(BoostersEndToEnd, KilledWithTheWelcomeBackDialogOpenTheNextStartOffersItAgain) {
    Outcome first = zephyra(std::string(kPlay) + "quit\n");
    ASSERT_EQ(first.code, 0) << first.err;

    // Two hours later, played live on standard input and killed once the dialog shows.
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[1]);
        close(out[0]);
        if (chdir(dir.c_str()) != 0) _exit(127);
        execl(ZEPHYRA_BIN, ZEPHYRA_BIN, "--headless", "--save-dir", "save", "--seed", "7",
              "--skip-tutorials", "--now", "2026-12-22 12:00:11", "--script", "-",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    const std::string live = "wait 1\nassert active WelcomeBack\ndump store\n";
    ASSERT_EQ(write(in[1], live.data(), live.size()), static_cast<ssize_t>(live.size()));
    // The dump's answer ends with an empty line: the frames before it are on disk.
    std::string answer;
    char buf[4096];
    while (answer.find("\n\n") == std::string::npos) {
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        answer.append(buf, static_cast<size_t>(n));
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(in[1]);
    close(out[0]);
    auto killed = parseStore(answer);
    ASSERT_TRUE(killed.count("welcomeBackOffer")) << answer;
    const float offered = std::stof(killed["welcomeBackOffer"]);
    EXPECT_NEAR(offered, 7200 * 0.86f, 2);  // two hours at 0.86 coins a second

    Outcome again = zephyra(R"script(wait 1
assert active WelcomeBack
assert text "WelcomeBack/Card/awayText" "Away 2 h - all of it paid"
dump store
tap "WelcomeBack/Card/Button_Cancel"
wait 0.5
assert inactive WelcomeBack
quit
)script",
                            "--now \"2026-12-22 12:00:20\"");
    ASSERT_EQ(again.code, 0) << again.err << again.out;
    auto shown = parseStore(again.out);
    EXPECT_EQ(shown["welcomeBackOffer"], killed["welcomeBackOffer"]);
    // Taken once: the next start offers nothing and the coins are the killed run's plus the
    // offer (and the kites' few seconds of payouts).
    Outcome third = zephyra("wait 1\nassert inactive WelcomeBack\ndump store\nquit\n",
                            "--now \"2026-12-22 12:00:40\"");
    ASSERT_EQ(third.code, 0) << third.err << third.out;
    auto after = parseStore(third.out);
    EXPECT_EQ(after.count("welcomeBackOffer"), 0u);
    const float gained =
        std::stof(after["playerCoinsPlayer"]) - std::stof(killed["playerCoinsPlayer"]);
    // (A killed run loses the last few seconds of the kites' own payouts.)
    EXPECT_GE(gained, offered - 10);
    EXPECT_LT(gained, offered + 40);
}

// Summer time begins or ends while the game is away: the saved times carry the UTC offset
// they were written in, so the time away is the real time that went by, not the difference of
// the two clock readings.
TEST_F(BoostersEndToEnd, TimeAwayAcrossASummerTimeChangeIsRealTime) {
    struct Case {
        const char* name;
        const char* leave;  // --now of the first run, which lasts a second
        const char* back;
        const char* awayLine;
    };
    const Case cases[] = {
        // 01:30 winter time to 04:30 summer time: three hours on the clock, two of them real.
        {"spring forward", "2026-03-29 01:29:59", "2026-03-29 04:30:00",
         "Away 2 h - all of it paid"},
        // 02:20 summer time (the hour's first pass) to 03:10 winter time: 50 minutes on the
        // clock, 1 h 50 min real.
        {"fall back", "2026-10-25 02:19:59", "2026-10-25 03:10:00",
         "Away 1 h 50 min - all of it paid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir / "save");
        const std::string tz = "TZ=Europe/Berlin";
        Outcome first = zephyra("wait 1\nquit\n", std::string("--now \"") + c.leave + "\"", tz);
        ASSERT_EQ(first.code, 0) << first.err;
        Outcome back = zephyra(
            "wait 1\nassert active WelcomeBack\nassert text "
            "\"WelcomeBack/Card/awayText\" \"" +
                std::string(c.awayLine) + "\"\nquit\n",
            std::string("--now \"") + c.back + "\"", tz);
        EXPECT_EQ(back.code, 0) << back.err << back.out;
    }
    // A save written before the offset was kept has the text alone, read as it always was.
    std::filesystem::remove_all(dir / "save");
    Outcome old = zephyra("wait 1\nquit\n", "--now \"2026-03-29 01:29:59\"", "TZ=Europe/Berlin");
    ASSERT_EQ(old.code, 0) << old.err;
    {
        std::string why;
        auto store = records::SqliteSaveStore::open((dir / "save").string(), {}, &why);
        ASSERT_TRUE(store) << why;
        ASSERT_TRUE(store->hasKey("currentTime2XUtcOffset"));
        store->deleteKey("currentTime2XUtcOffset");
    }
    Outcome back = zephyra(R"script(wait 1
assert active WelcomeBack
assert text "WelcomeBack/Card/awayText" "Away 3 h - all of it paid"
quit
)script",
                           "--now \"2026-03-29 04:30:00\"", "TZ=Europe/Berlin");
    EXPECT_EQ(back.code, 0) << back.err << back.out;
}

}  // namespace
