// The cloud save end to end: the real program's save tools and the running game against the
// real save service on 127.0.0.1 (on SQLite under a temporary folder, and on the PostgreSQL the
// test run started), on real save folders.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <thread>
#include <string>

#include "session/CloudSaveSync.h"
#include "app/CloudTool.h"
#include "app/GameSession.h"
#include "platform/desktop/CurlWebClient.h"
#include "records/CloudSave.h"
#include "records/SaveBackups.h"
#include "records/SaveCode.h"
#include "records/SqliteSaveStore.h"
#include "server/SaveServer.h"

namespace {

namespace fs = std::filesystem;
using records::CloudState;
using records::SqliteSaveStore;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CloudSaveTest : public ::testing::TestWithParam<savetest::Backend> {
  protected:
    struct Run {
        int code = -1;
        std::string out, err;
        std::string all() const { return out + err; }
    };

    void SetUp() override {
        char pattern[] = "/tmp/zephyra-cloud-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        server = std::make_unique<savetest::SaveServer>(GetParam());
        if (!server->skipReason.empty()) GTEST_SKIP() << server->skipReason;
        ASSERT_TRUE(server->ready());
    }
    void TearDown() override {
        server.reset();
        fs::remove_all(dir);
    }

    fs::path folder(const std::string& name) const { return dir / name; }

    // A save as the game leaves it after a little play, with `coins`.
    void makeSave(const std::string& name, float coins) {
        app::GameSession::Config c;
        c.saveDir = folder(name).string();
        c.seed = 5;
        c.start = *engine::DateTime::parse("2026-12-22 10:00:00");
        c.skipTutorials = true;
        std::string why;
        auto session = app::GameSession::create(c, &why);
        ASSERT_TRUE(session) << why;
        for (int i = 0; i < 3; ++i) session->step();
        session->store().writeFloat("playerCoinsPlayer", coins);
        session->step();
    }
    // The save's coins, or another of its floats, read from the file on disk.
    float coins(const std::string& name) {
        std::string error;
        auto store = SqliteSaveStore::open(folder(name).string(), [](const std::string&) {}, &error);
        EXPECT_TRUE(store) << error;
        return store ? store->readFloat("playerCoinsPlayer", -1) : -1;
    }
    void setCoins(const std::string& name, float value) {
        std::string error;
        auto store = SqliteSaveStore::open(folder(name).string(), [](const std::string&) {}, &error);
        ASSERT_TRUE(store) << error;
        store->writeFloat("playerCoinsPlayer", value);
        ASSERT_TRUE(store->flush());
    }
    size_t backups(const std::string& name) const {
        return records::SaveBackups(folder(name).string()).list().size();
    }
    CloudState state(const std::string& name) const {
        std::string error;
        CloudState s = CloudState::load(folder(name).string(), &error);
        EXPECT_EQ(error, "");
        return s;
    }

    // The save tools on folder `name`, against the test's service unless `url` says otherwise.
    Run tool(const std::string& name, const std::string& args, std::string url = "") {
        if (url.empty()) url = server->url();
        const fs::path out = dir / "out.txt", err = dir / "err.txt";
        const std::string cmd = std::string("'") + ZEPHYRA_BIN + "' --save-dir '" +
                                folder(name).string() + "' --cloud " + url + " " + args + " >'" +
                                out.string() + "' 2>'" + err.string() + "'";
        return run(name, cmd, out, err);
    }
    // The game, headless, on folder `name` (its cloud.json names the service).
    Run game(const std::string& name, const std::string& script, const std::string& extra = "") {
        const fs::path out = dir / "out.txt", err = dir / "err.txt", txt = dir / "s.txt";
        std::ofstream(txt) << script;
        const std::string cmd = std::string("'") + ZEPHYRA_BIN + "' --headless --seed 5 " +
                                "--skip-tutorials " + extra + " --save-dir '" + folder(name).string() +
                                "' --script '" + txt.string() + "' >'" + out.string() + "' 2>'" +
                                err.string() + "'";
        return run(name, cmd, out, err);
    }
    // Runs `cmd` (the program on folder `name`, its output sent to `out` and `err`).
    Run run(const std::string& name, const std::string& cmd, const fs::path& out,
            const fs::path& err) {
        const int st = std::system(cmd.c_str());
        Run r;
        r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        r.out = readFile(out);
        r.err = readFile(err);
        // Whatever the program says, the device's secret is never part of it.
        const std::string token = state(name).token;
        if (!token.empty()) {
            EXPECT_EQ(r.all().find(token), std::string::npos) << r.all();
        }
        return r;
    }
    float cloudCoins(const std::string& name) {
        auto entries = records::SaveCode::decode(cloudCopy(name).body.value("code", ""), nullptr);
        if (!entries) return -1;
        for (const auto& e : *entries)
            if (e.key == "playerCoinsPlayer") return e.f;
        return -1;
    }
    std::string linkCode(const std::string& name) {
        Run r = tool(name, "--cloud-link");
        EXPECT_EQ(r.code, 0) << r.all();
        std::smatch m;
        EXPECT_TRUE(std::regex_search(r.out, m, std::regex("Link code: ([A-Z0-9]{8}) ")))
            << r.out;
        return m.size() > 1 ? m[1].str() : "";
    }
    // Two folders sharing one cloud save: "a" turned it on (its coins), "b" joined it.
    void linkTwo(float coinsA = 1000, float coinsB = 5) {
        makeSave("a", coinsA);
        makeSave("b", coinsB);
        Run on = tool("a", "--cloud-on");
        ASSERT_EQ(on.code, 0) << on.all();
        Run join = tool("b", "--cloud-join " + linkCode("a"));
        ASSERT_EQ(join.code, 0) << join.all();
    }
    // The code the service holds for the account of folder `name`.
    savetest::SaveServer::Answer cloudCopy(const std::string& name) {
        return server->post("/save/v1/get", {{"token", state(name).token}});
    }

    fs::path dir;
    std::unique_ptr<savetest::SaveServer> server;
};

TEST_P(CloudSaveTest, TwoSaveFoldersLinkedByACodeShareOneGame) {
    makeSave("a", 1000);
    makeSave("b", 5);
    Run on = tool("a", "--cloud-on");
    ASSERT_EQ(on.code, 0) << on.all();
    EXPECT_NE(on.out.find("Cloud save is on for"), std::string::npos) << on.out;
    EXPECT_NE(on.out.find("Uploaded the save as revision 1."), std::string::npos) << on.out;
    // The token lives in the folder's cloud.json, readable by its owner only.
    struct stat st {};
    ASSERT_EQ(::stat((folder("a") / CloudState::kFileName).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(state("a").token.size(), 64u);
    // ... and never inside the save code the service keeps.
    EXPECT_EQ(cloudCopy("a").body.value("code", "").find(state("a").token), std::string::npos);

    const std::string code = linkCode("a");
    Run join = tool("b", "--cloud-join " + code);
    ASSERT_EQ(join.code, 0) << join.all();
    EXPECT_NE(join.out.find("Took the cloud's save (revision 1"), std::string::npos) << join.out;
    EXPECT_NE(join.out.find("backed up first as"), std::string::npos) << join.out;
    EXPECT_FLOAT_EQ(coins("b"), 1000);
    EXPECT_EQ(backups("b"), 1u);  // the save b had is kept
    EXPECT_NE(state("b").token, state("a").token);

    // The code is used up.
    makeSave("c", 7);
    Run again = tool("c", "--cloud-join " + code);
    EXPECT_EQ(again.code, 1);
    EXPECT_NE(again.err.find("Not linked: the code is wrong or no longer valid. Nothing was "
                             "changed."),
              std::string::npos)
        << again.err;
    EXPECT_FLOAT_EQ(coins("c"), 7);
    EXPECT_FALSE(state("c").linked());
    // A folder with no save yet takes the account's, with no talk of a backup.
    Run fresh = tool("d", "--cloud-join " + linkCode("a"));
    ASSERT_EQ(fresh.code, 0) << fresh.all();
    EXPECT_EQ(fresh.out.find("backed up"), std::string::npos) << fresh.out;
    EXPECT_FLOAT_EQ(coins("d"), 1000);

    // Play on a; its next sync uploads, and b's next one takes it (after a backup).
    setCoins("a", 2000);
    Run up = tool("a", "--cloud-on");
    ASSERT_EQ(up.code, 0) << up.all();
    EXPECT_NE(up.out.find("Uploaded the save as revision 2."), std::string::npos) << up.out;
    Run take = tool("b", "--cloud-on");
    ASSERT_EQ(take.code, 0) << take.all();
    EXPECT_NE(take.out.find("Took the cloud's newer save (revision 2"), std::string::npos)
        << take.out;
    EXPECT_FLOAT_EQ(coins("b"), 2000);
    EXPECT_EQ(backups("b"), 2u);
    Run same = tool("b", "--cloud-on");
    EXPECT_NE(same.out.find("The cloud save is up to date (revision 2)."), std::string::npos)
        << same.out;

    Run status = tool("b", "--cloud-status");
    ASSERT_EQ(status.code, 0) << status.all();
    EXPECT_NE(status.out.find("The cloud holds revision 2"), std::string::npos) << status.out;
    EXPECT_NE(status.out.find("Devices sharing it:"), std::string::npos) << status.out;
    EXPECT_NE(status.out.find("(this one)"), std::string::npos) << status.out;
}

TEST_P(CloudSaveTest, AConflictChangesNeitherSaveAndTheNewerOfTwoIsNeverLost) {
    linkTwo();
    // Both play on after the last sync; a uploads first.
    setCoins("a", 3000);
    setCoins("b", 4000);
    ASSERT_EQ(tool("a", "--cloud-on").code, 0);
    Run b = tool("b", "--cloud-on");
    EXPECT_EQ(b.code, 1);
    EXPECT_NE(b.err.find("changed since the last sync; start the game to choose which to keep. "
                         "Nothing was changed."),
              std::string::npos)
        << b.err;
    EXPECT_FLOAT_EQ(coins("b"), 4000);
    EXPECT_EQ(cloudCopy("a").body.value("revision", 0), 2);
    auto entries = records::SaveCode::decode(cloudCopy("a").body.value("code", ""), nullptr);
    ASSERT_TRUE(entries);
    for (const auto& e : *entries)
        if (e.key == "playerCoinsPlayer") {
            EXPECT_FLOAT_EQ(e.f, 3000);
        }
}

TEST_P(CloudSaveTest, AnUploadFromAnOlderRevisionIsRefusedAndAskedAbout) {
    linkTwo();
    // b uploads (revision 2); a, still at revision 1 and changed too, cannot overwrite it.
    setCoins("b", 50);
    ASSERT_EQ(tool("b", "--cloud-on").code, 0);
    auto stale = server->post("/save/v1/put", {{"token", state("a").token},
                                               {"base", "1"},
                                               {"code", cloudCopy("a").body.value("code", "")}});
    EXPECT_EQ(stale.status, 409);
    setCoins("a", 60);
    EXPECT_EQ(tool("a", "--cloud-on").code, 1);
    EXPECT_FLOAT_EQ(coins("a"), 60);
    EXPECT_EQ(cloudCopy("b").body.value("revision", 0), 2);
}

TEST_P(CloudSaveTest, BadAnswersStolenTokensAndNoServiceChangeNothing) {
    linkTwo();
    // A save the game could not have, uploaded to the account by someone with a's token:
    // b refuses it and keeps its own.
    std::vector<engine::SaveStore::Entry> impossible =
        *records::SaveCode::decode(cloudCopy("a").body.value("code", ""), nullptr);
    for (auto& e : impossible)
        if (e.key == "playerCoinsPlayer") e.f = -50;
    ASSERT_EQ(server
                  ->post("/save/v1/put", {{"token", state("a").token},
                                          {"base", "1"},
                                          {"code", records::SaveCode::encode(impossible)}})
                  .status,
              200);
    const size_t kept = backups("b");
    Run bad = tool("b", "--cloud-on");
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.err.find("The cloud's save is refused: "), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("Nothing was changed."), std::string::npos) << bad.err;
    EXPECT_FLOAT_EQ(coins("b"), 1000);
    EXPECT_EQ(backups("b"), kept);

    // A guessed token (or one the service no longer knows) is refused, and says so.
    CloudState guessed = state("b");
    guessed.token = std::string(64, 'a');
    ASSERT_TRUE(guessed.store(folder("b").string(), nullptr));
    Run stolen = tool("b", "--cloud-on");
    EXPECT_EQ(stolen.code, 1);
    EXPECT_NE(stolen.err.find("no longer linked"), std::string::npos) << stolen.err;
    EXPECT_FLOAT_EQ(coins("b"), 1000);

    // The token never goes in the clear to another machine, nor to an address with a login.
    for (const char* url : {"http://example.com/", "http://127.0.0.1.example.com/",
                            "http://localhost@example.com/", "ftp://127.0.0.1/"}) {
        SCOPED_TRACE(url);
        const std::string before = readFile(folder("a") / CloudState::kFileName);
        Run clear = tool("a", "--cloud-on", url);
        EXPECT_NE(clear.code, 0);
        EXPECT_EQ(readFile(folder("a") / CloudState::kFileName), before);
    }
    EXPECT_NE(tool("a", "--cloud-on", "http://example.com/")
                  .err.find("plain http:// is only for a service on this machine"),
              std::string::npos);

    // No service at that address: the save stays as it is.
    server.reset();
    Run none = tool("a", "--cloud-on", "http://127.0.0.1:1/");
    EXPECT_EQ(none.code, 1);
    EXPECT_NE(none.err.find("The cloud save could not be reached"), std::string::npos) << none.err;
    EXPECT_FLOAT_EQ(coins("a"), 1000);
}

TEST_P(CloudSaveTest, TheGameTakesANewerSaveAtStartAndUploadsItsOwnWhenItQuits) {
    linkTwo();
    setCoins("a", 2000);
    ASSERT_EQ(tool("a", "--cloud-on").code, 0);
    // b has not been played since it joined: its start takes a's newer save, after a backup.
    Run b = game("b", "wait 3\nassert inactive CloudConflict\n");
    ASSERT_EQ(b.code, 0) << b.all();
    EXPECT_NE(b.err.find("The cloud had a newer save of this game"), std::string::npos) << b.err;
    EXPECT_NE(b.err.find("backed up first as"), std::string::npos) << b.err;
    EXPECT_GE(coins("b"), 2000);
    // ... and what b played on its way out went up when it quit; a, unchanged, takes it.
    EXPECT_EQ(cloudCopy("b").body.value("revision", 0), 3);
    EXPECT_FLOAT_EQ(cloudCoins("b"), coins("b"));
    ASSERT_EQ(tool("a", "--cloud-on").code, 0);
    EXPECT_FLOAT_EQ(coins("a"), coins("b"));
}

TEST_P(CloudSaveTest, AConflictAsksAndEitherAnswerLosesNothing) {
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "KEEP THIS DEVICE" : "TAKE THE OTHER");
        server = std::make_unique<savetest::SaveServer>(GetParam());
        fs::remove_all(folder("a"));
        fs::remove_all(folder("b"));
        linkTwo();
        setCoins("a", 3000);
        ASSERT_EQ(tool("a", "--cloud-on").code, 0);
        setCoins("b", 40000);
        const std::string choice = keep ? "Button_KeepThisDevice" : "Button_TakeTheOther";
        Run b = game("b",
                     "wait 3\nassert active CloudConflict\nshot \"" +
                         (dir / "conflict.png").string() + "\"\nassert active " + choice +
                         // The back key leaves the question where it is, and opens nothing
                         // beneath it.
                         "\nback\nwait 1\nassert active CloudConflict\nassert inactive OutPanel\n"
                         "tap " + choice + "\nwait 3\nassert inactive CloudConflict\n"
                         "assert inactive OutPanel\n");
        ASSERT_EQ(b.code, 0) << b.all();
        // The dialog as the player saw it: both saves side by side.
        const std::string png = readFile(dir / "conflict.png");
        EXPECT_GT(png.size(), 1000u);
        EXPECT_EQ(png.substr(0, 4), "\x89PNG");
        if (keep) {
            EXPECT_GE(cloudCoins("a"), 40000);  // b's save is the cloud's now
            EXPECT_EQ(tool("a", "--cloud-on").code, 0);
            EXPECT_GE(coins("a"), 40000);
            // a's own save is not lost: the tool backed it up before replacing it.
            EXPECT_GE(backups("a"), 1u);
        } else {
            EXPECT_LT(coins("b"), 40000);
            EXPECT_GE(coins("b"), 3000);
            EXPECT_NE(b.err.find("The save from "), std::string::npos) << b.err;
            EXPECT_NE(b.err.find("backed up first as"), std::string::npos) << b.err;
        }
    }
}

TEST_P(CloudSaveTest, WithConsentRefusedTheGameSendsNothing) {
    linkTwo();
    setCoins("a", 2000);
    ASSERT_EQ(tool("a", "--cloud-on").code, 0);
    {
        std::string error;
        auto store = SqliteSaveStore::open(folder("b").string(), [](const std::string&) {}, &error);
        ASSERT_TRUE(store) << error;
        store->writeInt("USERCONSENT", 0);
        ASSERT_TRUE(store->flush());
    }
    Run b = game("b",
                 "wait 3\ntap settingsButton\ntap Button_OpenCloudSave\nassert text "
                 "cloudStatus_Text \"cloud save: paused (nothing is shared)\"\n",
                 "--now \"2026-12-22 10:00:00\"");
    ASSERT_EQ(b.code, 0) << b.all();
    EXPECT_LT(coins("b"), 2000);
    EXPECT_EQ(cloudCopy("a").body.value("revision", 0), 2);
}

TEST_P(CloudSaveTest, SettingsTurnsCloudSaveOnAndShowsALinkCodeWithItsCountdown) {
    makeSave("a", 100);
    Run a = game("a",
                 "wait 1\ntap settingsButton\ntap Button_OpenCloudSave\n"
                 "assert text cloudStatus_Text \"cloud save: off\"\n"
                 "assert active Button_EnterCode\nassert inactive Button_LinkDevice\n"
                 "assert text linkCode_Text \"\"\n"
                 "tap cloudSaveToggle\nwait 2\n"
                 "assert text cloudStatus_Text \"cloud save: synced at 10:00\"\n"
                 "assert active Button_LinkDevice\nassert inactive Button_EnterCode\n"
                 "tap Button_LinkDevice\nwait 1\n"
                 // The back key closes the page, and only the page.
                 "back\nwait 1\nassert inactive CloudSave\nassert active Button_OpenCloudSave\n"
                 "tap Button_OpenCloudSave\n"
                 "assert inactive \"linkCode_Text\"\n",
                 "--now \"2026-12-22 10:00:00\" --cloud " + server->url());
    // The last assert is there to fail: the code is shown (its text is the code, unknown here).
    EXPECT_EQ(a.code, 1) << a.all();
    EXPECT_NE(a.err.find("assert inactive linkCode_Text: it is active"), std::string::npos)
        << a.err;
    EXPECT_TRUE(state("a").linked());
    EXPECT_GE(cloudCopy("a").body.value("revision", 0), 1);
}

// The game in this process on folder `name`, its clock hand-set from 10:00, talking to the
// test's service through the real web client; its clipboard is `clipboard`.
class CloudGameTest : public CloudSaveTest {
  protected:
    void open(const std::string& name) {
        session.reset();
        app::GameSession::Config c;
        c.saveDir = folder(name).string();
        c.seed = 5;
        c.start = *engine::DateTime::parse("2026-12-22 10:00:00");
        c.skipTutorials = true;
        c.web = &web;
        c.cloudUrl = server->url() + "/";
        c.getClipboard = [this] { return clipboard; };
        std::string why;
        session = app::GameSession::create(c, &why);
        ASSERT_TRUE(session) << why;
        ASSERT_TRUE(session->cloudSave());
    }
    // Steps until `done` (game time runs; real time too while a request is out), at most
    // `seconds` of game time.
    template <typename F>
    bool stepUntil(F done, double seconds = 10) {
        for (int n = 0; n < seconds * 60; ++n) {
            if (done()) return true;
            session->step();
            if (session->cloudSave()->busy()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    void play(double seconds) {
        stepUntil([] { return false; }, seconds);
    }
    void TearDown() override {
        session.reset();
        CloudSaveTest::TearDown();
    }
    desktop::CurlWebClient web;
    std::string clipboard;
    std::unique_ptr<app::GameSession> session;
};

TEST_P(CloudGameTest, EnterACodeFromTheClipboardTakesTheAccountsSaveAndUnlinkingForgetsIt) {
    makeSave("a", 1000);
    ASSERT_EQ(tool("a", "--cloud-on").code, 0);
    const std::string code = linkCode("a");
    makeSave("b", 5);
    open("b");
    session::CloudSaveSync& cloud = *session->cloudSave();
    EXPECT_EQ(cloud.status(), "cloud save: off");
    clipboard = "not a code";
    cloud.enterCodeFromClipboard();
    play(1);
    EXPECT_FALSE(cloud.linked());
    // As the other device shows it, with a space between its halves.
    clipboard = code.substr(0, 4) + " " + code.substr(4) + "\n";
    cloud.enterCodeFromClipboard();
    ASSERT_TRUE(stepUntil([&] { return session->store().readFloat("playerCoinsPlayer") >= 1000; }));
    EXPECT_TRUE(cloud.linked());
    EXPECT_EQ(cloud.status(), "cloud save: synced at 10:00");
    EXPECT_GE(backups("b"), 2u);  // the start's own, and the one before the join replaced it
    EXPECT_EQ(server->post("/save/v1/devices", {{"token", state("a").token}})
                  .body["devices"]
                  .size(),
              2u);

    const std::string token = state("b").token;
    cloud.unlink();
    play(1);
    EXPECT_FALSE(cloud.linked());
    EXPECT_EQ(cloud.status(), "cloud save: off");
    EXPECT_EQ(state("b").token, "");
    EXPECT_EQ(server->post("/save/v1/get", {{"token", token}}).status, 401);
    EXPECT_EQ(server->post("/save/v1/devices", {{"token", state("a").token}})
                  .body["devices"]
                  .size(),
              1u);
}

TEST_P(CloudGameTest, WithoutTheServiceTheGamePlaysOnSaysSinceWhenAndTriesAgainLater) {
    makeSave("a", 1000);
    ASSERT_EQ(tool("a", "--cloud-on").code, 0);
    open("a");
    session::CloudSaveSync& cloud = *session->cloudSave();
    ASSERT_TRUE(stepUntil([&] { return cloud.status() == "cloud save: synced at 10:00"; }));
    const long long revision = cloud.state().revision;

    server->stopServing();
    session->store().writeFloat("playerCoinsPlayer", 5000);
    // The next sync is due five minutes on; it fails and the game goes on.
    ASSERT_TRUE(stepUntil([&] { return cloud.status() != "cloud save: synced at 10:00"; }, 320));
    EXPECT_EQ(cloud.status(), "cloud save: not synced since 10:00");
    play(5);
    EXPECT_GT(session->store().readFloat("playerCoinsPlayer"), 5000);  // kites still pay

    // Back again: a retry within the next minute puts the save up.
    server->resumeServing();
    ASSERT_TRUE(stepUntil([&] { return cloud.status() == "cloud save: synced at 10:05"; }, 60));
    EXPECT_GT(cloud.state().revision, revision);
    EXPECT_GE(cloudCoins("a"), 5000);
}

TEST_P(CloudSaveTest, AKillInTheMiddleOfAnUploadLosesNothingAndAsksNothing) {
    linkTwo();
    setCoins("b", 4000);
    server->holdingUploads = true;
    const std::string dirArg = folder("b").string(), url = server->url();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {  // only what is safe between fork and exec in a process with threads
        const int null = ::open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(ZEPHYRA_BIN, ZEPHYRA_BIN, "--save-dir", dirArg.c_str(), "--cloud", url.c_str(),
              "--cloud-on", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The upload has reached the service: the tool waits for its answer, and dies there.
    for (int n = 0; n < 10000 && server->heldUploads == 0; ++n)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(server->heldUploads, 1);
    kill(pid, SIGKILL);
    int st = 0;
    waitpid(pid, &st, 0);
    server->holdingUploads = false;
    // The service took the upload; the dead tool never wrote that down.
    for (int n = 0; n < 10000 && cloudCopy("a").body.value("revision", 0) != 2; ++n)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(cloudCopy("a").body.value("revision", 0), 2);
    EXPECT_EQ(state("b").revision, 1);
    EXPECT_FLOAT_EQ(coins("b"), 4000);

    // b's next sync finds its own save in the cloud and carries on; a takes it.
    Run b = tool("b", "--cloud-on");
    EXPECT_EQ(b.code, 0) << b.all();
    EXPECT_EQ(state("b").revision, 2);
    EXPECT_FLOAT_EQ(coins("b"), 4000);
    ASSERT_EQ(tool("a", "--cloud-on").code, 0);
    EXPECT_FLOAT_EQ(coins("a"), 4000);
}

TEST_P(CloudSaveTest, SettingsListsTheOtherDevicesAndUnlinksOne) {
    linkTwo();
    Run a = game("a",
                 "wait 1\ntap settingsButton\ntap Button_OpenCloudSave\nwait 1\n"
                 "assert text otherDevices_Text \"OTHER DEVICES\"\n"
                 "assert text \"Device1/deviceName_Text\" \"" + app::cloudDeviceName() + "\"\n"
                 "assert inactive Device2\nshot \"" + (dir / "devices.png").string() + "\"\n"
                 "tap \"Device1/Button_UnlinkDevice\"\nwait 1\n"
                 "assert inactive Device1\n"
                 "assert text otherDevices_Text \"NO OTHER DEVICE SHARES IT YET\"\n",
                 "--now \"2026-12-22 10:00:00\"");
    ASSERT_EQ(a.code, 0) << a.all();
    // b keeps its save as it is; the service no longer knows it.
    Run b = tool("b", "--cloud-on");
    EXPECT_EQ(b.code, 1);
    EXPECT_NE(b.err.find("no longer linked"), std::string::npos) << b.err;
    EXPECT_FLOAT_EQ(coins("b"), 1000);
}

TEST_P(CloudGameTest, GoingToTheBackgroundPutsAChangedSaveUpAtOnce) {
    makeSave("a", 1000);
    ASSERT_EQ(tool("a", "--cloud-on").code, 0);
    open("a");
    session::CloudSaveSync& cloud = *session->cloudSave();
    ASSERT_TRUE(stepUntil([&] { return cloud.status() == "cloud save: synced at 10:00"; }));
    const long long revision = cloudCopy("a").body.value("revision", 0);
    session->store().writeFloat("playerCoinsPlayer", 7777);
    session->setPaused(true);
    // No step since: the upload went with the pause itself.
    EXPECT_EQ(cloudCopy("a").body.value("revision", 0), revision + 1);
    EXPECT_GE(cloudCoins("a"), 7777);
    EXPECT_EQ(cloud.state().revision, revision + 1);
    session->setPaused(false);
}

std::string backendName(const ::testing::TestParamInfo<savetest::Backend>& info) {
    return info.param == savetest::Backend::Sqlite ? "Sqlite" : "Postgres";
}
INSTANTIATE_TEST_SUITE_P(Backends, CloudSaveTest,
                         ::testing::Values(savetest::Backend::Sqlite, savetest::Backend::Postgres),
                         backendName);
INSTANTIATE_TEST_SUITE_P(Backends, CloudGameTest,
                         ::testing::Values(savetest::Backend::Sqlite, savetest::Backend::Postgres),
                         backendName);

}  // namespace
