// Runs the real program headless, as a script author would.
#include "ProgramTest.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <regex>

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
        // Too large to wait for: refused before anything runs, not ended at once with 0.
        {"wait 1e308\nquit\n", 2, "script line 1: SECONDS must be at most 86400"},
        {"frames 1e19\n", 2, "script line 1: N must be at most 5184000"},
        // An editor's byte-order mark before the first command.
        {"\xEF\xBB\xBFtap \"GridSlot - (1)\"\nwait 0.1\n", 0, ""},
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

TEST_F(EndToEnd, AFolderGivenAsTheScriptIsRefused) {
    fs::create_directory(dir / "scripts");
    std::string cmd = "cd '" + dir.string() + "' && '" + ZEPHYRA_BIN +
                      "' --headless --save-dir save --script scripts 2>err.txt";
    int st = std::system(cmd.c_str());
    EXPECT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : -1, 2);
    EXPECT_EQ(slurp(dir / "err.txt"),
              "zephyra: cannot read script scripts: it is a folder, not a file\n");
    EXPECT_FALSE(fs::exists(dir / "save")) << "nothing ran";
}

TEST_F(EndToEnd, MessagesRepeatAtMost80CharactersOfAHostileValue) {
    const std::string huge(10'000'000, 'k');
    Outcome r = zephyra("tap " + huge + "\n");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err,
              "script line 1: PATH \"" + std::string(80, 'k') + "...\" matches no active object\n");
    r = zephyra("assert text playerCoins_Text \"" + huge + "\"\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "script line 1: assert text playerCoins_Text: expected \"" +
                         std::string(80, 'k') + "...\", shows \"0\"\n");
}

TEST_F(EndToEnd, HelpListsEveryOptionAndBadOptionsAreNamed) {
    std::string help =
        std::string("'") + ZEPHYRA_BIN + "' --help > '" + (dir / "h.txt").string() + "'";
    ASSERT_EQ(std::system(help.c_str()), 0);
    std::string text = slurp(dir / "h.txt");
    for (const char* opt :
         {"--headless", "--save-dir", "--seed", "--now", "--frames", "--script", "--script -",
          "--record", "--skip-tutorials", "--test-scene", "--window", "--event-log", "--ad-control",
          "--log-view"})
        EXPECT_NE(text.find(opt), std::string::npos) << opt;
    // Every script command with its arguments, at the start of a line of the list.
    for (const char* cmd :
         {"wait SECONDS", "frames N", "tap PATH", "press PATH", "release", "drag PATH PATH",
          "pointer down|move|up X Y", "wheel X Y NOTCHES", "back", "pause", "resume",
          "clock +SECONDS", "shot FILE.png", "dump store", "dump tree", "assert text PATH \"TEXT\"",
          "assert active PATH", "assert inactive PATH", "quit"})
        EXPECT_TRUE(text.find(std::string("\n  ") + cmd + " ") != std::string::npos ||
                    text.find(std::string("\n  ") + cmd + "\n") != std::string::npos)
            << cmd;
    EXPECT_NE(text.find("PATH names one object: its name (\"Button_Confirm\"), or its name "
                        "after those of\nits parent, that one's parent and so on, joined by '/'"),
              std::string::npos);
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
    fs::remove(dir / "out.txt");
    std::ofstream(dir / "s.txt") << holdKite << "dump tree\nwait 80000\n";
    const std::string save = (dir / "save").string(), script = (dir / "s.txt").string(),
                      out = (dir / "out.txt").string();
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        close(fd);
        execl(ZEPHYRA_BIN, ZEPHYRA_BIN, "--headless", "--save-dir", save.c_str(), "--seed", "7",
              "--now", "2026-12-22 10:00:00", "--skip-tutorials", "--script", script.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // The tree dump says the kite has been in the hand for half a second.
    for (int i = 0; i < 6000 && slurp(dir / "out.txt").empty(); ++i) usleep(10000);
    const bool held = !slurp(dir / "out.txt").empty();
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(held);
    // The run ended itself between two steps, closing the save as a quit does, and says it was
    // stopped.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    Outcome stopped = zephyra(checkBoard);
    EXPECT_EQ(stopped.code, 0) << stopped.err;
}

// Another program plays the game live: it sends a command, reads the answer and decides the next
// one from what it saw, with the game waiting for it in between.
TEST_F(EndToEnd, AProgramPlaysLiveThroughStandardInput) {
    int toGame[2], fromGame[2];
    ASSERT_EQ(pipe(toGame), 0);
    ASSERT_EQ(pipe(fromGame), 0);
    const std::string save = (dir / "save").string();
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(toGame[0], 0);
        dup2(fromGame[1], 1);
        for (int fd : {toGame[0], toGame[1], fromGame[0], fromGame[1]}) close(fd);
        execl(ZEPHYRA_BIN, ZEPHYRA_BIN, "--headless", "--save-dir", save.c_str(), "--seed", "7",
              "--now", "2026-12-22 10:00:00", "--skip-tutorials", "--script", "-",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(toGame[0]);
    close(fromGame[1]);
    auto send = [&](const std::string& lines) {
        ASSERT_EQ(write(toGame[1], lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    };
    // One dump's answer: the lines up to the empty one, while the game still has our pipe open.
    std::string pending;
    auto answer = [&] {
        while (true) {
            if (size_t end = pending.find("\n\n"); end != std::string::npos) {
                std::string a = pending.substr(0, end + 1);
                pending.erase(0, end + 2);
                return a;
            }
            pollfd p{fromGame[0], POLLIN, 0};
            if (poll(&p, 1, 60000) <= 0) return std::string("(no answer within a minute)");
            char buf[4096];
            ssize_t n = read(fromGame[0], buf, sizeof buf);
            if (n <= 0) return "(the game closed its output: " + pending + ")";
            pending.append(buf, static_cast<size_t>(n));
        }
    };
    // Kite id per cell, from a dump of the store.
    auto board = [](const std::string& dump) {
        std::map<int, int> type, unit, kites;
        static const std::regex line(
            R"re(\{"key":"slot(Type|UnitID)Slot(\d+)","kind":"int","value":(-?\d+)\})re");
        for (std::sregex_iterator m(dump.begin(), dump.end(), line), e; m != e; ++m)
            ((*m)[1] == "Type" ? type : unit)[std::stoi((*m)[2])] = std::stoi((*m)[3]);
        for (auto [cell, t] : type)
            if (t == 1) kites[cell] = unit[cell];
        return kites;
    };

    send("wait 1\ndump store\n");
    std::map<int, int> seen = board(answer());
    // Find two equal kites and merge them.
    int from = 0, to = 0;
    for (auto [a, ka] : seen)
        for (auto [b, kb] : seen)
            if (a < b && ka == kb && !from) from = a, to = b;
    ASSERT_NE(from, 0) << "no two equal kites on the first board";
    const int merged = seen[to] + 1;
    send("drag \"GridSlot - (" + std::to_string(from) + ")\" \"GridSlot - (" + std::to_string(to) +
         ")\"\nwait 0.5\ndump store\n");
    std::map<int, int> after = board(answer());
    EXPECT_EQ(after.count(from), 0u);
    EXPECT_EQ(after[to], merged);
    send("dump tree\n");
    EXPECT_NE(answer().find("GridSlot - (" + std::to_string(to) + ")\n"), std::string::npos);
    send("assert text \"GridSlot - (" + std::to_string(to) + ")/Unit/LevelBadge/level_Text\" \"" +
         std::to_string(merged + 1) + "\"\n");
    close(toGame[1]);  // the end of the input ends the script
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    close(fromGame[0]);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << pending;
}

// A recording made in the window replays, by the command its header gives, to what the player saw.
TEST_F(EndToEnd, ARecordingsHeaderGivesACommandThatReplaysIt) {
    // A window on no screen, drawn in software as on a machine without a GPU driver (the GL
    // driver SDL would load is not ours, and leaks at exit where the sanitizer run cannot name it).
    const std::string env =
        "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software "
        "SDL_VIDEO_EGL_DRIVER=/nonexistent/libEGL.so XDG_CACHE_HOME='" +
        (dir / "cache").string() + "' ";
    std::string cmd = "cd '" + dir.string() + "' && " + env + "'" + ZEPHYRA_BIN +
                      "' --save-dir played --seed 5 --skip-tutorials --record rec.txt --frames 30 "
                      ">out.txt 2>err.txt";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << slurp(dir / "err.txt");
    std::string rec = slurp(dir / "rec.txt");
    // The line after "#   " is the command; COPY is a copy of the save as it was at the start
    // (here: none yet), FILE the recording itself.
    const std::string tag = "\n#   zephyra ";
    size_t at = rec.find(tag);
    ASSERT_NE(at, std::string::npos) << rec;
    std::string replay = rec.substr(at + tag.size(), rec.find('\n', at + 1) - at - tag.size());
    EXPECT_NE(replay.find("--skip-tutorials"), std::string::npos) << replay;
    size_t copy = replay.find("COPY");
    ASSERT_NE(copy, std::string::npos) << replay;
    replay.replace(copy, 4, "copy");
    // What the player saw: the first two kites on the board.
    std::ofstream(dir / "rec.txt", std::ios::app)
        << "assert active \"GridSlot - (1)/Unit\"\nassert active \"GridSlot - (2)/Unit\"\n";
    cmd = "cd '" + dir.string() + "' && '" + ZEPHYRA_BIN + "' " + replay + " >out.txt 2>err.txt";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << replay << "\n" << slurp(dir / "err.txt");
}

// The service library's lines reach the terminal without markup: yellow on a terminal that
// shows colour (a pseudo-terminal, as a person's shell gives), plain text in a file.
TEST_F(EndToEnd, ServiceLinesAreColouredOnlyOnATerminal) {
    Outcome plain = zephyra("wait 1\n");
    ASSERT_EQ(plain.code, 0) << plain.err;
    EXPECT_NE(plain.err.find("QVINFO - \""), std::string::npos) << plain.err;
    EXPECT_EQ(plain.err.find("<color"), std::string::npos) << plain.err;
    EXPECT_EQ(plain.err.find('\x1b'), std::string::npos) << "no escapes in a file";

    std::ofstream(dir / "s.txt") << "wait 1\n";
    const std::string inner = "'" + std::string(ZEPHYRA_BIN) +
                              "' --headless --save-dir save2 --seed 7 --skip-tutorials "
                              "--script s.txt";
    const std::string cmd = "cd '" + dir.string() +
                            "' && env -u NO_COLOR TERM=xterm script -qec \"" + inner + "\" /dev/null >tty.txt 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string tty = slurp(dir / "tty.txt");
    EXPECT_NE(tty.find("\x1b[33mQVINFO - \""), std::string::npos) << tty;
    EXPECT_EQ(tty.find("<color"), std::string::npos) << tty;
}
