// Backups, restores, save codes and the save tools, on real save files with the real game.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "records/SaveBackups.h"
#include "records/SaveCode.h"
#include "records/SqliteSaveStore.h"

namespace {

namespace fs = std::filesystem;
using app::GameSession;
using engine::SaveStore;
using engine::ValueKind;
using records::SaveBackups;
using records::SaveCode;
using records::SqliteSaveStore;
using Entry = SaveStore::Entry;

uint32_t bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void expectSame(const std::vector<Entry>& got, const std::vector<Entry>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t n = 0; n < got.size(); ++n) {
        SCOPED_TRACE(want[n].key);
        EXPECT_EQ(got[n].key, want[n].key);
        EXPECT_EQ(got[n].kind, want[n].kind);
        EXPECT_EQ(got[n].i, want[n].i);
        EXPECT_EQ(bits(got[n].f), bits(want[n].f));
        EXPECT_TRUE(got[n].s == want[n].s) << got[n].s.size() << " bytes";
    }
}

class SaveTransferTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/zephyra-transfer-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        session.reset();
        fs::remove_all(dir);
    }

    // The real game on the save in `dir`, its clock at `now`.
    void start(const char* now = "2026-12-22 10:00:00") {
        session.reset();
        GameSession::Config c;
        c.saveDir = dir;
        c.seed = 5;
        c.start = *engine::DateTime::parse(now);
        c.skipTutorials = true;
        std::string why;
        session = GameSession::create(c, &why);
        ASSERT_TRUE(session) << why;
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) session->step();
    }
    std::vector<std::string> backupNames() const {
        if (session) session->waitForBackup();  // it copies the save on a thread of its own
        std::vector<std::string> out;
        for (const auto& b : SaveBackups(dir).list()) out.push_back(b.name);
        return out;
    }
    std::string save() const { return dir + "/" + SqliteSaveStore::kFileName; }
    // A game with some play in it: crates dropped and opened, coins paid.
    void playAWhile() {
        start();
        steps(60 * 61);  // its first backup after a minute
        session->store().writeFloat("playerCoinsPlayer", 1234.5f);
        steps(2);
    }

    std::string dir;
    std::unique_ptr<GameSession> session;
};

TEST_F(SaveTransferTest, EachStartOnAGoodSaveAndEachHourOfPlayMakesABackup) {
    start();
    steps(60 * 61);  // a new game: its first backup after its first minute
    EXPECT_EQ(backupNames(), std::vector<std::string>{"zephyra-20261222-100100.save"});
    start("2026-12-22 10:05:00");
    EXPECT_EQ(backupNames(), (std::vector<std::string>{"zephyra-20261222-100500.save",
                                                       "zephyra-20261222-100100.save"}));
    session->clock().advance(1800);
    steps(3600);  // 10:36: not yet
    EXPECT_EQ(backupNames().size(), 2u);
    session->clock().advance(1800);
    steps(3600);  // 11:07: an hour after the last
    EXPECT_EQ(backupNames().front(), "zephyra-20261222-110700.save");
    EXPECT_EQ(backupNames().size(), 3u);
    // The clock was put back: that must not stop them, nor make the newest look oldest.
    session->clock().advance(-6 * 3600);
    steps(3600);
    EXPECT_EQ(backupNames(), (std::vector<std::string>{"zephyra-20261222-110701.save",
                                                       "zephyra-20261222-110700.save",
                                                       "zephyra-20261222-100500.save"}));
}

TEST_F(SaveTransferTest, ADamagedSaveIsRestoredFromTheNewestGoodBackupWithANotice) {
    playAWhile();
    start("2026-12-22 11:00:00");  // backs up the played game
    const std::vector<Entry> played = session->store().entries();
    session.reset();
    // A later backup that is itself damaged, then the save.
    {
        std::ofstream(dir + "/backups/zephyra-20261222-120000.save") << "not a database at all";
        std::string bytes = readFile(save());
        bytes.resize(bytes.size() / 2);
        std::ofstream(save(), std::ios::binary | std::ios::trunc) << bytes;
    }
    start("2026-12-22 13:00:00");
    std::vector<std::string> notices = session->takeNotices();
    ASSERT_EQ(notices.size(), 1u);
    const std::string told = notices[0];
    EXPECT_NE(told.find("Your save could not be read ("), std::string::npos) << told;
    const size_t restored = told.find(
        "), so Zephyra restored your backup from 2026-12-22 "
        "11:00:00. The damaged file was kept as " +
        dir + "/zephyra.save.corrupt-");
    EXPECT_NE(restored, std::string::npos) << told;
    EXPECT_EQ(session->store().readFloat("playerCoinsPlayer"), 1234.5f);
    for (const Entry& e : played)
        EXPECT_TRUE(session->store().hasKey(e.key)) << e.key << " was lost";
    // The restored start makes no backup of its own: it is one already.
    EXPECT_EQ(backupNames().size(), 3u);
}

// Keys of every kind beside the game's, with the values a careless code loses.
void putEdgeValues(SaveStore& s) {
    float nanLike;
    const uint32_t denormal = 0x00123456u;
    std::memcpy(&nanLike, &denormal, sizeof nanLike);
    s.writeInt("edge.intMin", std::numeric_limits<int32_t>::min());
    s.writeInt("edge.intMax", std::numeric_limits<int32_t>::max());
    s.writeFloat("edge.negZero", -0.0f);
    s.writeFloat("edge.denormal", nanLike);
    s.writeFloat("edge.tenth", 0.1f);
    s.writeFloat("edge.inf", std::numeric_limits<float>::infinity());
    s.writeString("edge.empty", "");
    s.writeString("edge.nul", std::string("a\0b", 3));
    s.writeString("edge.utf8", "Drachen \xe5\x87\xa7");
    s.writeString(std::string("edge\0key", 8), std::string(5000, 'z'));
}

TEST_F(SaveTransferTest, ExportThenImportGivesBackExactlyTheSameStore) {
    playAWhile();
    putEdgeValues(session->store());
    steps(1);
    const std::vector<Entry> exported = session->store().entries();
    const std::string code = session->exportSaveCode();
    // Play on and change things, so the import has something to undo.
    session->store().writeFloat("playerCoinsPlayer", 1.0f);
    session->store().deleteKey("edge.tenth");
    session->store().writeString("edge.later", "x");

    const GameSession::ImportResult result = session->importSaveCode(code);
    ASSERT_TRUE(result.imported) << result.message;
    EXPECT_EQ(result.message,
              "Your save code was imported. The game you had was backed up first as "
              "zephyra-20261222-100101.save.");
    expectSame(session->store().entries(), exported);
    steps(5);
    EXPECT_EQ(session->store().readFloat("playerCoinsPlayer") >= 1234.5f, true);
    // And on the disk, as the next start reads it.
    session.reset();
    std::string why;
    auto reopened = SqliteSaveStore::open(dir, nullptr, &why);
    ASSERT_TRUE(reopened) << why;
    for (const Entry& e : exported) {
        if (e.key.rfind("edge", 0) != 0) continue;
        SCOPED_TRACE(e.key);
        EXPECT_TRUE(reopened->hasKey(e.key));
        EXPECT_EQ(bits(reopened->readFloat(e.key, 7.0f)),
                  bits(e.kind == ValueKind::Float ? e.f : 7.0f));
        EXPECT_TRUE(reopened->readString(e.key, "-") == (e.kind == ValueKind::String ? e.s : "-"));
        EXPECT_EQ(reopened->readInt(e.key, 7), e.kind == ValueKind::Int ? e.i : 7);
    }
    EXPECT_FALSE(reopened->hasKey("edge.later"));
}

TEST_F(SaveTransferTest, ACodeThatIsCutEditedForeignNewerOrImpossibleChangesNothing) {
    playAWhile();
    const std::string code = session->exportSaveCode();
    std::string edited = code;
    edited[code.size() / 2] = edited[code.size() / 2] == 'Q' ? 'R' : 'Q';
    std::string impossible;
    {
        std::vector<Entry> entries = session->store().entries();
        for (Entry& e : entries)
            if (e.key == "playerCoinsPlayer") e.f = -50.0f;
        impossible = SaveCode::encode(entries);
    }
    struct Case {
        const char* name;
        std::string code;
        const char* message;
    };
    const Case cases[] = {
        {"cut short", code.substr(0, code.size() * 2 / 3),
         "This save code is damaged or incomplete (copy all of it, from \"ZEPH\" to its last "
         "character). Nothing was changed."},
        {"edited", edited,
         "This save code is damaged or incomplete (copy all of it, from \"ZEPH\" to its last "
         "character). Nothing was changed."},
        {"foreign", "{\"coins\": 99999999}",
         "This is not a Zephyra save code. Nothing was changed."},
        {"newer", "ZEPH2:" + code.substr(6),
         "This save code was made by a newer version of Zephyra; import it with that version. "
         "Nothing was changed."},
        {"a value the game cannot have", impossible,
         "This save code holds a value Zephyra cannot have (playerCoinsPlayer). Nothing was "
         "changed."},
    };
    const std::vector<std::string> backupsBefore = backupNames();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Entry> before = session->store().entries();
        const std::string bytesBefore = readFile(save());
        const GameSession::ImportResult result = session->importSaveCode(c.code);
        EXPECT_FALSE(result.imported);
        EXPECT_EQ(result.message, c.message);
        expectSame(session->store().entries(), before);
        EXPECT_TRUE(readFile(save()) == bytesBefore);
        EXPECT_EQ(backupNames(), backupsBefore);
    }
}

TEST_F(SaveTransferTest, TheSettingsButtonsCopyTheCodeAndImportItAfterTheFrame) {
    playAWhile();
    session->takeNotices();
    session->services().exportSave();
    EXPECT_EQ(session->ownClipboard().rfind("ZEPH1:", 0), 0u);
    EXPECT_TRUE(session->takeNotices().empty()) << "said on a card in the game, not in a box";
    session->store().writeFloat("playerCoinsPlayer", 3.0f);
    session->services().importSave();
    EXPECT_EQ(session->store().readFloat("playerCoinsPlayer"), 3.0f) << "not inside the frame";
    session->step();
    EXPECT_EQ(session->store().readFloat("playerCoinsPlayer"), 1234.5f);
    const std::vector<std::string> told = session->takeNotices();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind("Your save code was imported. The game you had was backed up first "
                            "as zephyra-",
                            0),
              0u)
        << told[0];
    steps(60);  // the game plays on on the imported save
}

// --- the save tools of the command line -----------------------------------------------------

struct ToolRun {
    int code = -1;
    std::string out, err;
};

ToolRun zephyra(const std::string& dir, const std::string& args) {
    const std::string cmd =
        "cd '" + dir + "' && '" + ZEPHYRA_BIN + "' --save-dir save " + args + " >out.txt 2>err.txt";
    int st = std::system(cmd.c_str());
    ToolRun r;
    r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.out = readFile(dir + "/out.txt");
    r.err = readFile(dir + "/err.txt");
    return r;
}

TEST_F(SaveTransferTest, TheSaveToolsRefuseWhileTheGameHasTheSaveOpen) {
    dir += "/save";
    playAWhile();
    start("2026-12-22 11:00:00");  // a backup to restore
    const std::string parent = fs::path(dir).parent_path().string();
    const std::string bytes = readFile(save());
    std::ofstream(parent + "/code.txt") << session->exportSaveCode();
    for (const std::string& args :
         {std::string("--list-backups"), std::string("--restore zephyra-20261222-110000.save"),
          std::string("--export out.code"), std::string("--import code.txt")}) {
        SCOPED_TRACE(args);
        ToolRun r = zephyra(parent, args);
        EXPECT_EQ(r.code, 3);
        EXPECT_EQ(r.err,
                  "zephyra: Another copy of Zephyra is already running on this save (save/"
                  "zephyra.save)\n");
    }
    EXPECT_TRUE(readFile(save()) == bytes);
    EXPECT_FALSE(fs::exists(parent + "/out.code"));
    session.reset();

    ToolRun listed = zephyra(parent, "--list-backups");
    EXPECT_EQ(listed.code, 0) << listed.err;
    EXPECT_EQ(listed.out,
              "Backups in save/backups, newest first:\n"
              "zephyra-20261222-110000.save  2026-12-22 11:00:00  good\n"
              "zephyra-20261222-100100.save  2026-12-22 10:01:00  good\n");
    for (const char* name : {"../zephyra.save", "save/backups/zephyra-20261222-110000.save",
                             "/etc/passwd", "zephyra-20261222-110001.save"}) {
        ToolRun r = zephyra(parent, std::string("--restore '") + name + "'");
        EXPECT_EQ(r.code, 2) << name;
        EXPECT_EQ(r.err, std::string("zephyra: \"") + name +
                             "\" is not one of the save's backups (--list-backups shows them).\n");
    }
    ToolRun restored =
        zephyra(parent, "--restore zephyra-20261222-100100.save --now '2026-12-23 09:00:00'");
    EXPECT_EQ(restored.code, 0) << restored.err;
    EXPECT_EQ(restored.out,
              "Restored the backup zephyra-20261222-100100.save from 2026-12-22 10:01:00.\n"
              "The save you had was backed up first as zephyra-20261223-090000.save.\n");
    ToolRun imported = zephyra(parent, "--import code.txt --now '2026-12-23 09:30:00'");
    EXPECT_EQ(imported.code, 0) << imported.err;
    EXPECT_EQ(imported.out,
              "Imported the save code from code.txt.\n"
              "The save you had was backed up first as zephyra-20261223-093000.save.\n");
    start("2026-12-23 10:00:00");
    EXPECT_EQ(session->store().readFloat("playerCoinsPlayer") >= 1234.5f, true);
}

}  // namespace
