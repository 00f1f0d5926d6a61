// Runs the real program headless, as a script author would.
#include "ProgramTest.h"
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class EndToEnd : public ProgramTest {
};

}  // namespace

TEST_F(EndToEnd, ExitCodesSayHowTheScriptEnded) {
    struct Case {
        const char* script;
        int code;
        const char* errPart;
    } cases[] = {
        {"wait 0.1\n", 0, ""},
        {"quit\nbogus line that is never reached\n", 2, "s.txt: script line 2"},
        {"quit\ntap NoSuchButton\n", 0, ""},
        {"assert text \"GridSlot - (1)/Unit/LevelBadge/level_Text\" \"1\"\n", 0, ""},
        {"wait 0.1\nassert text playerCoins_Text \"lots\"\n", 1, "script line 2: assert text"},
        {"tap NoSuchButton\n", 2, "script line 1: PATH \"NoSuchButton\" matches no active object"},
        {"frobnicate\n", 2, "script line 1: unknown command"},
    };
    for (const auto& c : cases) {
        Outcome r = zephyra(c.script);
        EXPECT_EQ(r.code, c.code) << c.script << r.err;
        EXPECT_NE(r.err.find(c.errPart), std::string::npos) << c.script << r.err;
    }
}

TEST_F(EndToEnd, HeadlessScreenshotIsARealPngOfTheCanvas) {
    Outcome r = zephyra("wait 0.2\nshot shot.png\n");
    ASSERT_EQ(r.code, 0) << r.err;
    std::string png = slurp(dir / "shot.png");
    ASSERT_GT(png.size(), 1000u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // IHDR: width and height, big-endian, at bytes 16..23.
    auto be32 = [&](size_t at) {
        return (unsigned(static_cast<unsigned char>(png[at])) << 24) |
               (unsigned(static_cast<unsigned char>(png[at + 1])) << 16) |
               (unsigned(static_cast<unsigned char>(png[at + 2])) << 8) |
               unsigned(static_cast<unsigned char>(png[at + 3]));
    };
    EXPECT_EQ(be32(16), 1080u);
    EXPECT_EQ(be32(20), 1920u);
}

TEST_F(EndToEnd, TheSaveOutlivesTheRunAndASecondCopyIsRefused) {
    Outcome r = zephyra("dump store\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir / "save" / "zephyra.save"));
    // Hold the save with a first copy, then start a second on it.
    // Headless with no script and no frame limit runs until it is stopped.
    std::string first = std::string("cd '") + dir.string() + "' && exec '" + ZEPHYRA_BIN +
                        "' --headless --save-dir save";
    FILE* p = popen((first + " >/dev/null 2>&1 & echo $!").c_str(), "r");
    ASSERT_NE(p, nullptr);
    int pid = 0;
    ASSERT_EQ(fscanf(p, "%d", &pid), 1);
    pclose(p);
    // Give the first copy a moment to take the lock.
    for (int i = 0; i < 100 && !fs::exists(dir / "save" / "zephyra.save.lock"); ++i)
        usleep(10000);
    usleep(200000);
    Outcome second = zephyra("wait 0.1\n");
    kill(pid, SIGKILL);
    EXPECT_EQ(second.code, 3);
    EXPECT_NE(second.err.find("already running"), std::string::npos) << second.err;
}

TEST_F(EndToEnd, HelpListsEveryOptionAndBadOptionsAreNamed) {
    std::string help = std::string("'") + ZEPHYRA_BIN + "' --help > '" + (dir / "h.txt").string() + "'";
    ASSERT_EQ(std::system(help.c_str()), 0);
    std::string text = slurp(dir / "h.txt");
    for (const char* opt : {"--headless", "--save-dir", "--seed", "--now", "--frames", "--script",
                            "--record", "--skip-tutorials", "--test-scene", "--window"})
        EXPECT_NE(text.find(opt), std::string::npos) << opt;
    Outcome r = zephyra("wait 0\n", "--now \"yesterday\"");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("--now: \"yesterday\" is not a time"), std::string::npos) << r.err;
}

TEST_F(EndToEnd, AMergeIsSavedAndTheBoardComesBackAfterARestart) {
    Outcome first = zephyra(
        "wait 1\n"
        "drag \"GridSlot - (1)\" \"GridSlot - (2)\"\n"
        "wait 0.5\n"
        "dump store\n"
        "quit\n");
    ASSERT_EQ(first.code, 0) << first.err;
    for (const char* line : {"{\"key\":\"slotTypeSlot2\",\"kind\":\"int\",\"value\":1}",
                             "{\"key\":\"slotUnitIDSlot2\",\"kind\":\"int\",\"value\":1}",
                             "{\"key\":\"slotTypeSlot1\",\"kind\":\"int\",\"value\":0}",
                             "{\"key\":\"highestUnitUnlockedPlayer\",\"kind\":\"int\",\"value\":1}",
                             "{\"key\":\"unitStatus1\",\"kind\":\"int\",\"value\":0}"})
        EXPECT_NE(first.out.find(line), std::string::npos) << line << "\n" << first.out;
    auto boardLines = [](const std::string& dump) {
        std::string keep;
        std::istringstream in(dump);
        for (std::string l; std::getline(in, l);)
            if (l.find("\"slot") != std::string::npos || l.find("unitStatus") != std::string::npos)
                keep += l + "\n";
        return keep;
    };
    Outcome second = zephyra(
        "assert text \"GridSlot - (2)/Unit/LevelBadge/level_Text\" \"2\"\n"
        "dump store\n"
        "dump tree\n");
    ASSERT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(boardLines(second.out), boardLines(first.out));
    // Cell 1 shows nothing but its (hidden) markers: no kite came back there.
    size_t at = second.out.find("GridSlot - (1)\n");
    ASSERT_NE(at, std::string::npos);
    size_t next = second.out.find("GridSlot - (2)\n", at);
    EXPECT_EQ(second.out.substr(at, next - at).find("Unit"), std::string::npos);
}

// The game closes (the quit command, the window's close box) or is stopped (SIGTERM) while the
// player holds a kite: the next run finds the kite in the cell it was lifted from.
TEST_F(EndToEnd, AKiteInTheHandWhenTheGameStopsIsOnTheBoardNextTime) {
    const std::string holdKite =
        "wait 1\n"
        "press \"GridSlot - (1)\"\n"
        "pointer move 540 1000\n"
        "pointer move 560 1100\n"
        "wait 0.5\n";
    // Quitting: the program ends the run itself.
    Outcome quit = zephyra(holdKite + "quit\n");
    ASSERT_EQ(quit.code, 0) << quit.err;
    const std::string checkBoard =
        "assert text \"GridSlot - (1)/Unit/LevelBadge/level_Text\" \"1\"\n"
        "assert text \"GridSlot - (2)/Unit/LevelBadge/level_Text\" \"1\"\n"
        "dump store\n";
    Outcome after = zephyra(checkBoard);
    ASSERT_EQ(after.code, 0) << after.err;
    EXPECT_NE(after.out.find("{\"key\":\"slotTypeSlot1\",\"kind\":\"int\",\"value\":1}"),
              std::string::npos)
        << after.out;

    // Stopped: SIGTERM once the kite has been in the hand for a while.
    fs::remove_all(dir / "save");
    std::ofstream(dir / "s.txt") << holdKite << "dump tree\nwait 100000\n";
    std::string run = std::string("cd '") + dir.string() + "' && exec '" + ZEPHYRA_BIN +
                      "' --headless --save-dir save --seed 7 --now \"2026-12-22 10:00:00\" "
                      "--skip-tutorials --script s.txt >out.txt 2>err.txt";
    FILE* p = popen((run + " & echo $!").c_str(), "r");
    ASSERT_NE(p, nullptr);
    int pid = 0;
    ASSERT_EQ(fscanf(p, "%d", &pid), 1);
    pclose(p);
    // The tree dump says the kite has been in the hand for half a second.
    for (int i = 0; i < 6000 && slurp(dir / "out.txt").empty(); ++i) usleep(10000);
    const bool held = !slurp(dir / "out.txt").empty();
    kill(pid, SIGTERM);
    for (int i = 0; i < 6000 && kill(pid, 0) == 0; ++i) usleep(10000);
    ASSERT_TRUE(held) << slurp(dir / "err.txt");
    Outcome stopped = zephyra(checkBoard);
    EXPECT_EQ(stopped.code, 0) << stopped.err;
}
