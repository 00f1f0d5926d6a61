// The desktop notifier on a private session bus: first with no notification server (libnotify
// answers ServiceUnknown, said once), then with a capture server of the test's own that writes
// down what it is sent.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/LibnotifyNotifier.h"

// The children inherit this environment, so an address set with setenv before a spawn reaches
// them.
extern char** environ;

namespace {

// Looks the program up on PATH and returns -1 if it cannot start. The arguments are taken by value
// because argv points into these strings, which must stay alive and writable until the spawn call
// returns. A descriptor of 0 or more becomes the child's standard output.
pid_t spawn(std::vector<std::string> args, int stdoutFd = -1) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&fa, stdoutFd, 1);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? pid : -1;
}

// The guard matters because kill treats 0 and -1 as groups of processes, not as one child. Waiting
// reaps the child, and resetting the caller's pid makes a second call do nothing.
void stop(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

// A file that does not exist yet gives an empty list, which lets startServer poll before the
// server has created it.
std::vector<std::string> lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Gives each test its own bus and folder. The capture server is not started by SetUp, so a test
// can first run without one.
class LibnotifyTest : public ::testing::Test {
  protected:
    pid_t bus = -1, server = -1;
    std::string dir, capture;

    void SetUp() override {
        dir = (std::filesystem::temp_directory_path() /
               ("zephyra-notify-" + std::to_string(getpid())))
                  .string();
        std::filesystem::create_directories(dir);
        capture = dir + "/posted.txt";
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        bus = spawn({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"},
                    fds[1]);
        // With the parent's copy of the write end closed, the read loop below sees end of file if
        // the daemon exits without printing an address; otherwise it would block forever.
        close(fds[1]);
        ASSERT_GT(bus, 0) << "dbus-daemon could not be started";
        std::string address;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') address += c;
        close(fds[0]);
        ASSERT_FALSE(address.empty());
        // This process and the server it starts talk on the private bus only.
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }
    // Runs even when an assertion in SetUp failed; pids still at -1 are skipped. The server goes
    // before the bus it is connected to.
    void TearDown() override {
        stop(server);
        stop(bus);
        std::filesystem::remove_all(dir);
    }
    void startServer() {
        server = spawn({NOTIFY_CAPTURE_BIN, capture});
        ASSERT_GT(server, 0);
        // Waits up to 500 times 10 ms, about five seconds, for the first line to read "ready".
        for (int i = 0; i < 500; ++i) {
            auto l = lines(capture);
            if (!l.empty() && l[0] == "ready") return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        FAIL() << "the capture server did not take its name";
    }
    // What the server was sent after "ready".
    std::vector<std::string> posted() {
        // Reads the file as it is now, without waiting, so the tests count on the server having
        // written its lines by the time the notifier's call returns.
        auto l = lines(capture);
        if (!l.empty()) l.erase(l.begin());
        return l;
    }
};

// The time must parse, since the result is dereferenced unchecked. The body is built from the
// title, which is where the longer expected lines below get their text.
engine::LocalNotification note(int id, const std::string& title, const std::string& at) {
    engine::LocalNotification n;
    n.id = id;
    n.channel = "QVDefaultChannel";
    n.title = title;
    n.body = "body of " + title;
    n.at = *engine::DateTime::parse(at);
    return n;
}

TEST_F(LibnotifyTest, WithoutAServerItSaysSoOnceThenPostsEachAtItsTimeAndWithdrawsThem) {
    // Shared by both notifiers, so the final count of 1 also shows that the second one had nothing
    // to report.
    std::vector<std::string> said;
    {
        desktop::LibnotifyNotifier n("Zephyra", [&](const std::string& m) { said.push_back(m); });
        n.schedule(note(1, "first", "2026-12-22 10:00:00"));
        n.schedule(note(2, "second", "2026-12-22 10:00:05"));
        // Both notes, due at 10:00:00 and 10:00:05, are past due in this single poll.
        n.poll(*engine::DateTime::parse("2026-12-22 10:00:10"));
        ASSERT_EQ(said.size(), 1u) << "one word for two failed posts";
        EXPECT_NE(said[0].find("ServiceUnknown"), std::string::npos) << said[0];
        EXPECT_EQ(n.scheduledCount(), 0u) << "the game goes on; the moments have passed";
        EXPECT_EQ(n.postedCount(), 0u);
    }

    startServer();
    desktop::LibnotifyNotifier n("Zephyra", [&](const std::string& m) { said.push_back(m); });
    n.schedule(note(1, "Your Land is full of Kite Crates!", "2026-12-22 10:00:40"));
    n.schedule(note(2, "4X Cash has ended", "2026-12-22 10:00:59"));
    n.schedule(note(3, "Your free gift is ready", "2026-12-22 10:20:00"));
    // One second before the earliest note is due.
    n.poll(*engine::DateTime::parse("2026-12-22 10:00:39"));
    EXPECT_TRUE(posted().empty()) << "nothing is due yet";
    // Passes 10:00:40 and 10:00:59 but not 10:20:00, so two notes are posted and one stays
    // scheduled.
    n.poll(*engine::DateTime::parse("2026-12-22 10:01:00"));
    const auto got = posted();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0],
              "notify\t1\tZephyra\tYour Land is full of Kite Crates!\tbody of Your Land is full "
              "of Kite Crates!\tQVDefaultChannel");
    EXPECT_EQ(got[1],
              "notify\t2\tZephyra\t4X Cash has ended\tbody of 4X Cash has "
              "ended\tQVDefaultChannel");
    EXPECT_EQ(n.scheduledCount(), 1u);

    n.cancelAll();
    const auto after = posted();
    // Two notify lines and two close lines; the note that was still waiting adds none.
    ASSERT_EQ(after.size(), 4u);
    std::vector<std::string> closes(after.begin() + 2, after.end());
    // Sorted because the order in which notices are closed is not part of what is checked.
    std::sort(closes.begin(), closes.end());
    EXPECT_EQ(closes, (std::vector<std::string>{"close\t1", "close\t2"}));
    n.poll(*engine::DateTime::parse("2026-12-22 11:00:00"));
    EXPECT_EQ(posted().size(), 4u) << "the withdrawn gift notice is never posted";
    EXPECT_EQ(said.size(), 1u);
}

TEST_F(LibnotifyTest, QuittingTakesDownWhatWasPosted) {
    startServer();
    {
        desktop::LibnotifyNotifier n("Zephyra");
        n.schedule(note(1, "Your free gift is ready", "2026-12-22 10:00:00"));
        n.schedule(note(2, "4X Cash has ended", "2026-12-22 10:00:01"));
        n.schedule(note(3, "later", "2026-12-22 11:00:00"));
        n.poll(*engine::DateTime::parse("2026-12-22 10:00:10"));
        // Counted inside the block, before the notifier's destructor adds its close lines.
        ASSERT_EQ(posted().size(), 2u);
    }  // the game quits while in the background
    auto after = posted();
    // The two posts plus one close for each; the note due at 11:00:00 was never posted, so nothing
    // is closed for it.
    ASSERT_EQ(after.size(), 4u);
    std::vector<std::string> closes(after.begin() + 2, after.end());
    std::sort(closes.begin(), closes.end());
    EXPECT_EQ(closes, (std::vector<std::string>{"close\t1", "close\t2"}));
}

}  // namespace
