// Backups, restores, save codes and the save tools, on real save files with the real game.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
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

// Comparing bit patterns tells -0.0f from 0.0f, which == calls equal, and lets a NaN match itself.
// The memcpy reads the bits without breaking the aliasing rules.
uint32_t bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, not a failure, so a check for equal bytes alone does not show that the file exists.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Order counts: entry n is held against entry n. The ASSERT on the sizes leaves this helper before
// the loop could index past the shorter list, but the calling test goes on after it.
void expectSame(const std::vector<Entry>& got, const std::vector<Entry>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t n = 0; n < got.size(); ++n) {
        SCOPED_TRACE(want[n].key);
        EXPECT_EQ(got[n].key, want[n].key);
        EXPECT_EQ(got[n].kind, want[n].kind);
        EXPECT_EQ(got[n].i, want[n].i);
        EXPECT_EQ(bits(got[n].f), bits(want[n].f));
        // EXPECT_TRUE around == keeps the strings out of the failure text, where one may be
        // thousands of characters long or hold a zero byte. The size is printed instead.
        EXPECT_TRUE(got[n].s == want[n].s) << got[n].s.size() << " bytes";
    }
}

// Gives a test a temporary folder and at most one running game on the save in it. Tests that also
// run the command line append "/save" to dir before the first start, so that the tool, run from
// the parent folder, works on the same save.
class SaveTransferTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/zephyra-transfer-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        // The game must let go of its files before the folder under them is deleted.
        session.reset();
        fs::remove_all(dir);
    }

    // The real game on the save in `dir`, its clock at `now`.
    void start(const char* now = "2026-12-22 10:00:00") {
        // The old game has to close the save before the new one opens it, because a second opener
        // is turned away while the first still holds it. Assigning the new session straight over
        // the old would create it too early.
        session.reset();
        GameSession::Config c;
        c.saveDir = dir;
        // A fixed seed and a fixed start time make the runs repeatable. The tests depend on it,
        // since backup names are built from this clock.
        c.seed = 5;
        c.start = *engine::DateTime::parse(now);
        c.skipTutorials = true;
        std::string why;
        session = GameSession::create(c, &why);
        ASSERT_TRUE(session) << why;
    }
    // Sixty steps are one second on the game's clock, so 60 * 61 steps from 10:00:00 end at
    // 10:01:01, and 3600 steps are a minute.
    void steps(int n) {
        for (int i = 0; i < n; ++i) session->step();
    }
    // Reads the folder through a fresh SaveBackups, newest first, so it also works after
    // session.reset(). With a game running, it waits first, or a backup still being copied could
    // be missed.
    std::vector<std::string> backupNames() const {
        if (session) session->waitForBackup();  // it copies the save on a thread of its own
        std::vector<std::string> out;
        for (const auto& b : SaveBackups(dir).list()) out.push_back(b.name);
        return out;
    }
    std::string save() const { return dir + "/" + SqliteSaveStore::kFileName; }
    // A game with some play in it: crates dropped and opened, coins paid.
    void playAWhile() {
        // Leaves the clock just past 10:01:01 with one backup, named 100100. Later expectations
        // rely on both: a backup made before an import right after this is named 100101.
        start();
        steps(60 * 61);  // its first backup after a minute
        // 1234.5 has an exact binary form, so tests may compare it with == after it has been
        // through the disk or a save code.
        session->store().writeFloat("playerCoinsPlayer", 1234.5f);
        steps(2);
    }

    std::string dir;
    // Null before the first start and after a reset. Tests reset it before they run a tool that
    // must get at the save or before they open the store themselves.
    std::unique_ptr<GameSession> session;
};

TEST_F(SaveTransferTest, EachStartOnAGoodSaveAndEachHourOfPlayMakesABackup) {
    start();
    steps(60 * 61);  // a new game: its first backup after its first minute
    EXPECT_EQ(backupNames(), std::vector<std::string>{"zephyra-20261222-100100.save"});
    // Here a good save already exists, so the backup comes with the start itself and bears the
    // start time, 10:05:00, with no minute of play before it.
    start("2026-12-22 10:05:00");
    EXPECT_EQ(backupNames(), (std::vector<std::string>{"zephyra-20261222-100500.save",
                                                       "zephyra-20261222-100100.save"}));
    // The clock is moved by seconds: 10:05:00 plus 1800 is 10:35:00, and the 3600 steps make it
    // 10:36:00. That is 31 minutes after the last backup, so none is due.
    session->clock().advance(1800);
    steps(3600);  // 10:36: not yet
    EXPECT_EQ(backupNames().size(), 2u);
    // The jump goes from 10:36:00 to 11:06:00, already past the hour that ended at 11:05:00. The
    // backup is still named 11:07:00, as it is made at the end of the minute of steps that
    // follows.
    session->clock().advance(1800);
    steps(3600);  // 11:07: an hour after the last
    EXPECT_EQ(backupNames().front(), "zephyra-20261222-110700.save");
    EXPECT_EQ(backupNames().size(), 3u);
    // The clock was put back: that must not stop them, nor make the newest look oldest.
    session->clock().advance(-6 * 3600);
    steps(3600);
    // The clock now reads about 05:08, yet the new backup is named one second after the newest,
    // 11:07:00 becoming 11:07:01, so sorting by name still puts it first. It is the fourth, so the
    // oldest, 10:01:00, has been dropped and three remain.
    EXPECT_EQ(backupNames(), (std::vector<std::string>{"zephyra-20261222-110701.save",
                                                       "zephyra-20261222-110700.save",
                                                       "zephyra-20261222-100500.save"}));
}

TEST_F(SaveTransferTest, ADamagedSaveIsRestoredFromTheNewestGoodBackupWithANotice) {
    playAWhile();
    start("2026-12-22 11:00:00");  // backs up the played game
    const std::vector<Entry> played = session->store().entries();
    // The game must be closed before its files are damaged by hand, or it could write to them
    // again.
    session.reset();
    // A later backup that is itself damaged, then the save.
    {
        // Its name makes this the newest backup, but its content is no database. The restore has
        // to look inside the files and pass over this one to reach 11:00:00.
        std::ofstream(dir + "/backups/zephyra-20261222-120000.save") << "not a database at all";
        std::string bytes = readFile(save());
        // Half a file still begins like a real database, so the damage does not show in its first
        // bytes.
        bytes.resize(bytes.size() / 2);
        std::ofstream(save(), std::ios::binary | std::ios::trunc) << bytes;
    }
    start("2026-12-22 13:00:00");
    std::vector<std::string> notices = session->takeNotices();
    ASSERT_EQ(notices.size(), 1u);
    const std::string told = notices[0];
    EXPECT_NE(told.find("Your save could not be read ("), std::string::npos) << told;
    // The reason between the brackets and the ending after "corrupt-" are left open. The backup
    // chosen and the place of the damaged file are pinned down.
    const size_t restored = told.find(
        "), so Zephyra restored your backup from 2026-12-22 "
        "11:00:00. The damaged file was kept as " +
        dir + "/zephyra.save.corrupt-");
    EXPECT_NE(restored, std::string::npos) << told;
    EXPECT_EQ(session->store().readFloat("playerCoinsPlayer"), 1234.5f);
    // For the other entries it is enough that the key came back. The coins above stand for the
    // values.
    for (const Entry& e : played)
        EXPECT_TRUE(session->store().hasKey(e.key)) << e.key << " was lost";
    // The restored start makes no backup of its own: it is one already.
    EXPECT_EQ(backupNames().size(), 3u);
}

// Keys of every kind beside the game's, with the values a careless code loses.
void putEdgeValues(SaveStore& s) {
    // Despite its name, nanLike holds a denormal: the exponent bits of 0x00123456 are all zero and
    // its fraction is not. Code that flushes such tiny numbers to zero would lose it.
    float nanLike;
    const uint32_t denormal = 0x00123456u;
    std::memcpy(&nanLike, &denormal, sizeof nanLike);
    // The smallest int has no positive counterpart, so a reader that parses the digits first and
    // negates them afterwards would overflow.
    s.writeInt("edge.intMin", std::numeric_limits<int32_t>::min());
    s.writeInt("edge.intMax", std::numeric_limits<int32_t>::max());
    s.writeFloat("edge.negZero", -0.0f);
    s.writeFloat("edge.denormal", nanLike);
    // 0.1f has no exact binary form, so writing it as text with too few digits would bring back a
    // neighbouring float.
    s.writeFloat("edge.tenth", 0.1f);
    s.writeFloat("edge.inf", std::numeric_limits<float>::infinity());
    s.writeString("edge.empty", "");
    // The explicit length 3 keeps the zero byte and the b. Built from the literal alone, the
    // string would end after the a.
    s.writeString("edge.nul", std::string("a\0b", 3));
    s.writeString("edge.utf8", "Drachen \xe5\x87\xa7");
    // The key itself holds a zero byte and is 8 characters long. Code that treats keys as C
    // strings would cut it to "edge".
    s.writeString(std::string("edge\0key", 8), std::string(5000, 'z'));
}

TEST_F(SaveTransferTest, ExportThenImportGivesBackExactlyTheSameStore) {
    playAWhile();
    putEdgeValues(session->store());
    steps(1);
    // The entries and the code are taken with no step between them, so both describe the same
    // moment.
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
              "zephyra-20261222-100101-before-import.save.");
    // Compared before the next step, because a running game may change its own values.
    expectSame(session->store().entries(), exported);
    steps(5);
    // At least the exported amount, not exactly it: the game has run five steps since and may have
    // paid out coins.
    EXPECT_EQ(session->store().readFloat("playerCoinsPlayer") >= 1234.5f, true);
    // And on the disk, as the next start reads it.
    session.reset();
    std::string why;
    // Opens the store without a game, so what is read is what lies on disk, with nothing added by
    // a start.
    auto reopened = SqliteSaveStore::open(dir, nullptr, &why);
    ASSERT_TRUE(reopened) << why;
    for (const Entry& e : exported) {
        // The game's own values may have moved during the five steps. The edge keys are left alone
        // by it, so they must still match exactly.
        if (e.key.rfind("edge", 0) != 0) continue;
        SCOPED_TRACE(e.key);
        EXPECT_TRUE(reopened->hasKey(e.key));
        // The three reads check the kind as well as the value, since a read of the wrong kind
        // gives the fallback. For edge.intMax, readFloat must give 7.0f, readString "-" and
        // readInt the largest int.
        EXPECT_EQ(bits(reopened->readFloat(e.key, 7.0f)),
                  bits(e.kind == ValueKind::Float ? e.f : 7.0f));
        EXPECT_TRUE(reopened->readString(e.key, "-") == (e.kind == ValueKind::String ? e.s : "-"));
        EXPECT_EQ(reopened->readInt(e.key, 7), e.kind == ValueKind::Int ? e.i : 7);
    }
    // This key was written after the export, so finding it would mean the import had merged into
    // the store instead of replacing it.
    EXPECT_FALSE(reopened->hasKey("edge.later"));
}

TEST_F(SaveTransferTest, ACodeThatIsCutEditedForeignNewerOrImpossibleChangesNothing) {
    playAWhile();
    const std::string code = session->exportSaveCode();
    std::string edited = code;
    // Swaps one character in the middle, choosing R if a Q stands there already, so that the code
    // is sure to differ.
    edited[code.size() / 2] = edited[code.size() / 2] == 'Q' ? 'R' : 'Q';
    std::string impossible;
    {
        std::vector<Entry> entries = session->store().entries();
        for (Entry& e : entries)
            if (e.key == "playerCoinsPlayer") e.f = -50.0f;
        // The code is encoded afresh around the bad value and is therefore whole. The refusal has
        // to come from checking the value, not from finding damage.
        impossible = SaveCode::encode(entries);
    }
    std::string noPlayer;
    {
        std::vector<Entry> entries = session->store().entries();
        std::erase_if(entries, [](const Entry& e) { return e.key.ends_with("Player"); });
        // Makes sure enough other entries remain that this case differs from the empty one: a
        // well-filled code that still holds no player.
        ASSERT_GT(entries.size(), 10u);
        noPlayer = SaveCode::encode(entries);
    }
    struct Case {
        const char* name;
        std::string code;
        const char* message;
    };
    // The messages are compared in full, so a case fails if it is refused for the wrong reason.
    // For "newer", substr(6) drops the six characters "ZEPH1:" and a higher number takes their
    // place.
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
        {"empty", SaveCode::encode({}),
         "This save code holds no game: it has none of the player's values. Nothing was "
         "changed."},
        {"settings and a board but no player", noPlayer,
         "This save code holds no game: it has none of the player's values. Nothing was "
         "changed."},
    };
    // Taken once for the whole loop: a refused import must not even make the backup that goes
    // before an accepted one, or the list would grow from case to case.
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
    // Empties the notices left from the start, so that the checks below see just what the buttons
    // cause.
    session->takeNotices();
    session->services().exportSave();
    EXPECT_EQ(session->ownClipboard().rfind("ZEPH1:", 0), 0u);
    EXPECT_TRUE(session->takeNotices().empty()) << "said on a card in the game, not in a box";
    session->store().writeFloat("playerCoinsPlayer", 3.0f);
    // The button only asks for the import. The next step carries it out, which is why the coins
    // still read 3 here and 1234.5 after step().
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
    // Stays -1 when the program did not exit by itself, for example when a signal ended it, so a
    // crash cannot pass for one of the expected exit codes.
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
    session->waitForBackup();      // made on a thread of its own: whole before the tools look
    const std::string parent = fs::path(dir).parent_path().string();
    const std::string bytes = readFile(save());
    // Written while the game is open, for two uses: the import that is refused in the loop, and
    // the one that succeeds near the end.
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
    // Frees the save. From here on the same tools are expected to work.
    session.reset();

    ToolRun listed = zephyra(parent, "--list-backups");
    EXPECT_EQ(listed.code, 0) << listed.err;
    EXPECT_EQ(listed.out,
              "Backups in save/backups, newest first:\n"
              "zephyra-20261222-110000.save  2026-12-22 11:00:00  good\n"
              "zephyra-20261222-100100.save  2026-12-22 10:01:00  good\n");
    // The first three point to files by a path, two of them real files of this save, and the last
    // has the right form but no such backup exists. A bare name from the list is what the tool
    // accepts.
    for (const char* name : {"../zephyra.save", "save/backups/zephyra-20261222-110000.save",
                             "/etc/passwd", "zephyra-20261222-110001.save"}) {
        ToolRun r = zephyra(parent, std::string("--restore '") + name + "'");
        EXPECT_EQ(r.code, 2) << name;
        EXPECT_EQ(r.err, std::string("zephyra: \"") + name +
                             "\" is not one of the save's backups (--list-backups shows them).\n");
    }
    // --now sets the tool's clock, which gives the backup made before the restore a name the test
    // can know.
    ToolRun restored =
        zephyra(parent, "--restore zephyra-20261222-100100.save --now '2026-12-23 09:00:00'");
    EXPECT_EQ(restored.code, 0) << restored.err;
    EXPECT_EQ(
        restored.out,
        "Restored the backup zephyra-20261222-100100.save from 2026-12-22 10:01:00.\n"
        "The save you had was backed up first as zephyra-20261223-090000-before-restore.save.\n");
    ToolRun imported = zephyra(parent, "--import code.txt --now '2026-12-23 09:30:00'");
    EXPECT_EQ(imported.code, 0) << imported.err;
    EXPECT_EQ(
        imported.out,
        "Imported the save code from code.txt.\n"
        "The save you had was backed up first as zephyra-20261223-093000-before-import.save.\n");
    start("2026-12-23 10:00:00");
    // The restore before it had gone back to the 10:01:00 backup, so these coins show that the
    // import took effect after it.
    EXPECT_EQ(session->store().readFloat("playerCoinsPlayer") >= 1234.5f, true);
}

TEST_F(SaveTransferTest, TheGameBeforeAnImportOutlastsTheRotationAndIsListedAsSuch) {
    dir += "/save";
    playAWhile();
    const std::string code = session->exportSaveCode();
    session->store().writeFloat("playerCoinsPlayer", 77.0f);  // the game the import replaces
    const GameSession::ImportResult result = session->importSaveCode(code);
    ASSERT_TRUE(result.imported) << result.message;
    EXPECT_NE(result.message.find("backed up first as zephyra-20261222-100101-before-import.save"),
              std::string::npos)
        << result.message;
    // With the one at 10:01:00, these four starts make five ordinary backups. Three are kept, so
    // 10:01:00 and 11:00:00 go, while the older one made before the import stays outside that
    // count.
    for (const char* when : {"2026-12-22 11:00:00", "2026-12-22 12:00:00", "2026-12-22 13:00:00",
                             "2026-12-22 14:00:00"})
        start(when);  // each start backs up: more than the rotation keeps
    EXPECT_EQ(backupNames(), (std::vector<std::string>{
                                 "zephyra-20261222-140000.save",
                                 "zephyra-20261222-130000.save",
                                 "zephyra-20261222-120000.save",
                                 "zephyra-20261222-100101-before-import.save",
                             }));
    session.reset();
    const std::string parent = fs::path(dir).parent_path().string();
    // The listing is asked for a day later, within the time the backup is kept: seven days from
    // 2026-12-22 10:01:01 is 2026-12-29 10:01:01.
    ToolRun listed = zephyra(parent, "--list-backups --now '2026-12-23 08:00:00'");
    EXPECT_EQ(listed.code, 0) << listed.err;
    EXPECT_EQ(listed.out,
              "Backups in save/backups, newest first:\n"
              "zephyra-20261222-140000.save  2026-12-22 14:00:00  good\n"
              "zephyra-20261222-130000.save  2026-12-22 13:00:00  good\n"
              "zephyra-20261222-120000.save  2026-12-22 12:00:00  good\n"
              "zephyra-20261222-100101-before-import.save  2026-12-22 10:01:01  good  (the game "
              "before an import, kept until 2026-12-29 10:01:01)\n");
    ToolRun restored = zephyra(parent, "--restore zephyra-20261222-100101-before-import.save");
    EXPECT_EQ(restored.code, 0) << restored.err;
    std::string why;
    auto store = SqliteSaveStore::open(dir, nullptr, &why);
    ASSERT_TRUE(store) << why;
    // 77 was the value just before the import, so the special backup holds the replaced game and
    // not the imported one. No game has run since the restore, so the value is exact.
    EXPECT_EQ(store->readFloat("playerCoinsPlayer"), 77.0f);
}

// A save of a newer version is readable, only not by this one: it is neither set aside nor
// replaced, and the restore is refused.
TEST_F(SaveTransferTest, RestoringOverTheSaveOfANewerVersionIsRefused) {
    dir += "/save";
    playAWhile();
    start("2026-12-22 11:00:00");
    session.reset();
    {
        // Changes the version number through SQLite itself, so the file remains a sound database
        // and differs only in the version it claims.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(save().c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "PRAGMA user_version=99", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    const std::string bytes = readFile(save());
    const std::vector<std::string> before = backupNames();
    ToolRun r =
        zephyra(fs::path(dir).parent_path().string(), "--restore zephyra-20261222-110000.save");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err,
              "zephyra: The save you have cannot be read (The save save/zephyra.save was written "
              "by a newer version of Zephyra; please use that version.); nothing was changed.\n");
    EXPECT_TRUE(readFile(save()) == bytes);
    EXPECT_EQ(backupNames(), before);
    // Looks for what a half-done restore could leave behind: a copy being prepared, or the present
    // save moved aside.
    for (const auto& item : fs::directory_iterator(dir)) {
        const std::string name = item.path().filename();
        EXPECT_EQ(name.find(".restoring"), std::string::npos) << name;
        EXPECT_EQ(name.find(".corrupt-"), std::string::npos) << name;
    }
}

TEST_F(SaveTransferTest, RestoringOverADamagedSaveSetsItAsideInsteadOfBackingItUp) {
    dir += "/save";
    playAWhile();
    start("2026-12-22 11:00:00");  // a backup to restore
    session.reset();
    const std::string parent = fs::path(dir).parent_path().string();
    const std::string good = readFile(save());
    // The loop below writes into the second block of 4096 bytes, so the file must have one.
    ASSERT_GE(good.size(), 2u * 4096);
    std::string pageDamaged = good;
    // Overwrites 200 bytes at the start of the second page, taking SQLite's default page size of
    // 4096. The first page with the file header stays whole, so the file still opens as a database
    // and the damage must be found deeper in.
    for (size_t n = 4096; n < 4096 + 200; ++n) pageDamaged[n] = static_cast<char>(n * 37);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"not a database", std::string(20000, 'j')},
        {"a damaged page", pageDamaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // On the second round this replaces the save that the first round restored.
        std::ofstream(save(), std::ios::binary | std::ios::trunc) << c.bytes;
        const std::vector<std::string> before = backupNames();
        ToolRun r = zephyra(parent, "--restore zephyra-20261222-110000.save");
        EXPECT_EQ(r.code, 0) << r.err;
        const std::string restored =
            "Restored the backup zephyra-20261222-110000.save from 2026-12-22 11:00:00.\n"
            "The save you had could not be read (";
        EXPECT_EQ(r.out.substr(0, restored.size()), restored) << r.out;
        const size_t at = r.out.find("); it was kept as save/zephyra.save.corrupt-");
        ASSERT_NE(at, std::string::npos) << r.out;
        // The 18 is the length of "); it was kept as ", so the path starts right after it, and the
        // 2 drops the full stop and the newline. The path is relative to parent, where the tool
        // ran.
        const std::string aside = r.out.substr(at + 18, r.out.size() - at - 18 - 2);  // no ".\n"
        EXPECT_TRUE(readFile(parent + "/" + aside) == c.bytes) << aside;
        EXPECT_EQ(backupNames(), before) << "the damaged save is no backup";
        EXPECT_TRUE(readFile(save()) != c.bytes);
        // checkFile answers with an empty string when it finds nothing wrong. The line after it
        // makes sure the temporary copy was not left beside the save.
        EXPECT_EQ(SqliteSaveStore::checkFile(save(), nullptr), "");
        EXPECT_FALSE(fs::exists(save() + SqliteSaveStore::kRestoringSuffix));
    }
}

}  // namespace

namespace {

// A save the game and the tools open, then export as a code no import would take.
TEST_F(SaveTransferTest, NoExportHandsOutACodeThatAnImportWouldRefuse) {
    dir += "/save";
    const std::string parent = fs::path(dir).parent_path().string();
    struct Case {
        const char* name;
        std::function<void(SaveStore&)> change;
        const char* why;
    };
    // 13 << 19 is 6,815,744 bytes. A code is about a third longer than its data, which gives some
    // 9.09 million characters, or 8.7 MB at 1,048,576 bytes each, just over the limit.
    const Case cases[] = {
        // Only an import can put a string this long in a save; the code of it is over 8 MB.
        {"too large", [](SaveStore& s) { s.writeString("note", std::string(13 << 19, 'n')); },
         "it would be 8.7 MB long, and an import takes at most 8 MB"},
        {"no game",
         [](SaveStore& s) {
             for (const Entry& e : s.entries())
                 if (e.key.ends_with("Player")) s.deleteKey(e.key);
         },
         "it holds no game"},
        {"a value the game cannot have", [](SaveStore& s) { s.writeInt("maxGridSlotsPlayer", 99); },
         "the value of \"maxGridSlotsPlayer\" is one Zephyra cannot have"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins with a new game, so one change cannot carry over into the next. The
        // session is already closed here, by the reset further down in the round before.
        fs::remove_all(dir);
        playAWhile();
        c.change(session->store());
        // In the game: the Settings button copies nothing, and says why.
        session->takeNotices();
        session->services().exportSave();
        EXPECT_EQ(session->ownClipboard(), "");
        EXPECT_EQ(
            session->takeNotices(),
            std::vector<std::string>{std::string("Your save cannot be made into a save code (") +
                                     c.why + "). Nothing was copied."});
        // With the game still open, the tool would stop at the running copy with code 3 and never
        // reach the reason under test.
        session.reset();
        // And the tool, on the same save.
        const std::string bytes = readFile(save());
        ToolRun r = zephyra(parent, "--export out.code");
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, std::string("zephyra: The save cannot be exported as a save code (") +
                             c.why + "); nothing was written.\n");
        EXPECT_FALSE(fs::exists(parent + "/out.code"));
        EXPECT_TRUE(readFile(save()) == bytes);
    }
}

// What the tool's import refuses changes nothing, and a code just under the limit goes both ways.
TEST_F(SaveTransferTest, TheToolImportsWhatItExportsAndRefusesACodeWithNoGame) {
    dir += "/save";
    const std::string parent = fs::path(dir).parent_path().string();
    playAWhile();
    // 5 << 20 is 5,242,880 bytes, and a third more makes about 6.7 MB, which stays under the 8 MB
    // limit.
    session->store().writeString("note", std::string(5 << 20, 'n'));  // a 6.7 MB code
    steps(1);
    session.reset();
    ToolRun exported = zephyra(parent, "--export big.code");
    ASSERT_EQ(exported.code, 0) << exported.err;
    {
        std::string why;
        auto store = SqliteSaveStore::open(dir, nullptr, &why);
        ASSERT_TRUE(store) << why;
        // Shortens the note so that the import has something to bring back. The block closes the
        // store before the tool needs it.
        store->writeString("note", "short");
    }
    ToolRun imported = zephyra(parent, "--import big.code --now '2026-12-23 09:30:00'");
    EXPECT_EQ(imported.code, 0) << imported.err;
    {
        std::string why;
        auto store = SqliteSaveStore::open(dir, nullptr, &why);
        ASSERT_TRUE(store) << why;
        EXPECT_EQ(store->readString("note").size(), size_t{5} << 20);
    }
    // Into a folder with no save yet: there is no game to back up first.
    {
        const std::string other = parent + "/other";
        fs::create_directory(other);
        fs::copy_file(parent + "/big.code", other + "/big.code");
        ToolRun r = zephyra(other, "--import big.code");
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "Imported the save code from big.code.\n");
        // Checks the folder as well as the output: no backup was announced and none was made.
        EXPECT_TRUE(SaveBackups(other + "/save").list().empty());
        std::string why;
        auto store = SqliteSaveStore::open(other + "/save", nullptr, &why);
        ASSERT_TRUE(store) << why;
        EXPECT_EQ(store->readString("note").size(), size_t{5} << 20);
    }
    // Both files hold well-formed codes, one with no entries and one with a single setting. They
    // are refused for lacking a player, not for damage.
    std::ofstream(parent + "/empty.code") << SaveCode::encode({}) << "\n";
    std::ofstream(parent + "/settings.code")
        << SaveCode::encode({Entry{"VIBRATION", ValueKind::Int, 1, 0, ""}});
    const std::vector<std::string> backups = backupNames();
    const std::string bytes = readFile(save());
    for (const char* file : {"empty.code", "settings.code"}) {
        SCOPED_TRACE(file);
        ToolRun r = zephyra(parent, std::string("--import ") + file);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, std::string("zephyra: ") + file +
                             ": This save code holds no game: it has none of the player's "
                             "values. Nothing was changed.\n");
        EXPECT_TRUE(readFile(save()) == bytes);
        EXPECT_EQ(backupNames(), backups);
    }
}

}  // namespace

namespace {

// A 1 MB tmpfs in a folder of its own, filled to its last byte, so a disk runs full without
// filling the machine.
class FullDisk {
  public:
    // Mounting needs rights that a test run may not have. A failure is therefore kept in why_ for
    // the test to skip with, and path_ stays empty if even the folder could not be made.
    FullDisk() {
        char pattern[] = "/tmp/zephyra-disk-XXXXXX";
        if (!mkdtemp(pattern)) return;
        path_ = pattern;
        mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=1m") == 0;
        if (!mounted_) why_ = std::strerror(errno);
    }
    ~FullDisk() {
        // The unmount must come before remove_all, as a mount point cannot be removed. MNT_DETACH
        // lets it go through even if something still has a file open there.
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
        if (!path_.empty()) fs::remove_all(path_);
    }
    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    const std::string& path() const { return path_; }
    void fill() const {
        std::FILE* f = std::fopen((path_ + "/filler").c_str(), "wb");
        if (!f) return;
        // Without a buffer, a short fwrite means that the disk is full now. With one, writes would
        // seem to succeed until a later flush.
        std::setvbuf(f, nullptr, _IONBF, 0);
        const std::string chunk(4096, 'x');
        // Large blocks fill most of the space quickly. The single bytes that follow use up
        // whatever a 4096-byte block no longer fits into.
        while (std::fwrite(chunk.data(), 1, chunk.size(), f) == chunk.size()) {
        }
        while (std::fwrite("x", 1, 1, f) == 1) {
        }
        std::fclose(f);
    }
    void makeRoom() const { fs::remove(path_ + "/filler"); }

  private:
    std::string path_, why_;
    bool mounted_ = false;
};

TEST_F(SaveTransferTest, AnExportThatDoesNotFitLeavesTheCodeThatWasThere) {
    dir += "/save";
    const std::string parent = fs::path(dir).parent_path().string();
    playAWhile();
    session.reset();
    FullDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small disk here: " << disk.why();
    const std::string file = disk.path() + "/mine.code";
    const std::string old = "ZEPH1:the code the player kept\n";
    // The temporary stream closes at the end of this statement, so the old code is on the disk
    // before fill() takes the rest.
    std::ofstream(file) << old;
    disk.fill();
    ToolRun r = zephyra(parent, "--export " + file);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "zephyra: Cannot write " + file +
                         " (No space left on device); it was not changed.\n");
    EXPECT_EQ(readFile(file), old);
    std::vector<std::string> there;
    for (const auto& item : fs::directory_iterator(disk.path()))
        there.push_back(item.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(there.begin(), there.end());
    EXPECT_EQ(there, (std::vector<std::string>{"filler", "mine.code"})) << "no partial file";
    disk.makeRoom();
    // The same command now succeeds, which shows that the lack of space was what stopped it
    // before.
    r = zephyra(parent, "--export " + file);
    EXPECT_EQ(r.code, 0) << r.err;
    std::string error;
    const std::string code = readFile(file);
    auto entries = SaveCode::decode(code, &error);
    ASSERT_TRUE(entries) << error;
    std::string why;
    auto store = SqliteSaveStore::open(dir, nullptr, &why);
    ASSERT_TRUE(store) << why;
    // No game has run since the export, so the decoded file and the store must agree to the last
    // bit.
    expectSame(*entries, store->entries());
}

}  // namespace
