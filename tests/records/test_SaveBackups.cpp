/*
 * Checks how backups of a save are made, named, listed, pruned and restored, using real database
 * files in throwaway folders. A test opens a store on its folder, writes a value that marks the
 * moment, and passes the store to SaveBackups with a made-up clock time, so the rotation of many
 * days runs at once. The outcome is read back from the names in the list, the files in the backup
 * folder and the entries inside a backup. Restoring is driven from the other end: the save and
 * some backups are spoiled on disk, then the store is opened again. A store must be closed before
 * its file is spoiled or opened anew.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "records/SaveBackups.h"
#include "records/SqliteSaveStore.h"

namespace {

namespace fs = std::filesystem;
using engine::DateTime;
using records::SaveBackups;
using records::SqliteSaveStore;

// Owns one folder for one test. Declare it before the store that uses it: locals are destroyed in
// reverse order, so the store closes its file before the folder is removed.
class TempDir {
  public:
    TempDir() {
        // mkdtemp writes the chosen name over the six X's, so this must be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/zephyra-backups-XXXXXX";
        if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        // With an error code remove_all reports a failed removal here instead of throwing, which
        // inside a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string save() const { return path_ + "/" + SqliteSaveStore::kFileName; }

  private:
    std::string path_;
};

// The parse result is dereferenced unchecked, so the text must be a valid time such as "2026-12-22
// 10:00:00".
DateTime at(const char* text) {
    return *DateTime::parse(text);
}

// A file that can't be opened gives an empty string, not an error; callers that need content check
// the size themselves.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary, closed at the end of the statement, so the bytes are written out
// before a caller reads or opens the file again.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Keeps the order of the list, newest first, so comparing against a vector checks order as well as
// content.
std::vector<std::string> names(const SaveBackups& backups) {
    std::vector<std::string> out;
    for (const auto& b : backups.list()) out.push_back(b.name);
    return out;
}

// The callback holds the bare pointer, so a vector passed as notices must outlive its use. A
// failed open is reported with EXPECT, since ASSERT can't be used in a function that returns a
// value; the caller then gets null.
std::unique_ptr<SqliteSaveStore> openSave(const std::string& folder,
                                          std::vector<std::string>* notices = nullptr,
                                          SqliteSaveStore::ValueCheck check = {}) {
    std::string error;
    auto store = SqliteSaveStore::open(
        folder,
        [notices](const std::string& m) {
            if (notices) notices->push_back(m);
        },
        &error, std::move(check));
    EXPECT_NE(store, nullptr) << error;
    return store;
}

// Overwrites the middle of a database file, as a failing card or a cut-off copy does.
void damage(const std::string& path) {
    std::string bytes = readFile(path);
    // Over 4096 bytes leaves at least 2048 after halving, so the whole range overwritten below
    // exists. A failure here returns from this helper only; the calling test goes on.
    ASSERT_GT(bytes.size(), 4096u);
    bytes.resize(bytes.size() / 2);
    // Starts at 100 because SQLite's file header fills bytes 0 to 99: the file still looks like a
    // database, but its content is broken. Byte 100, for example, becomes 3100 mod 256 = 28.
    for (size_t n = 100; n < 400 && n < bytes.size(); ++n) bytes[n] = static_cast<char>(n * 31);
    writeFile(path, bytes);
}

TEST(SaveBackups, AreKeptAsTheNewestThreeAndOnePerDayForAWeek) {
    TempDir dir;
    auto store = openSave(dir.path());
    SaveBackups backups(dir.path());
    // Starts at 08:00 and 20:00 for ten days, and three more on the last evening.
    std::vector<DateTime> times;
    // Day d gives writes 2d-1 and 2d, so the number stored in a backup tells which start it came
    // from.
    for (int day = 1; day <= 10; ++day) {
        char morning[32], evening[32];
        std::snprintf(morning, sizeof morning, "2026-12-%02d 08:00:00", day);
        std::snprintf(evening, sizeof evening, "2026-12-%02d 20:00:00", day);
        times.push_back(at(morning));
        times.push_back(at(evening));
    }
    times.push_back(at("2026-12-10 21:00:00"));
    times.push_back(at("2026-12-10 21:00:00"));  // the same second: the next one
    times.push_back(at("2026-12-10 22:30:00"));
    int n = 0;
    for (const DateTime& t : times) {
        store->writeInt("start", ++n);  // each backup holds what the save held then
        std::string error;
        ASSERT_TRUE(backups.make(*store, t, &error)) << error;
    }
    // Of 23 backups nine stay: the newest three, all of December 10, then the last one of each day
    // from the 9th back to the 4th, which with the 10th makes seven days. December 10 at 20:00
    // goes, being neither among the newest three nor the last of its day.
    EXPECT_EQ(names(backups), (std::vector<std::string>{
                                  "zephyra-20261210-223000.save",
                                  "zephyra-20261210-210001.save",
                                  "zephyra-20261210-210000.save",
                                  "zephyra-20261209-200000.save",
                                  "zephyra-20261208-200000.save",
                                  "zephyra-20261207-200000.save",
                                  "zephyra-20261206-200000.save",
                                  "zephyra-20261205-200000.save",
                                  "zephyra-20261204-200000.save",
                              }));
    // Each is a whole save of its own moment, readable with the game closed on it.
    std::vector<SqliteSaveStore::Entry> held;
    // Position 3 is the first backup after the newest three, so it is one kept by the daily rule.
    // An empty string from checkFile means the file is good.
    ASSERT_EQ(SqliteSaveStore::checkFile(backups.path(backups.list()[3]), &held), "");
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].key, "start");
    EXPECT_EQ(held[0].i, 18);  // Dec 9, 20:00: the 18th
    for (const auto& item : fs::directory_iterator(backups.folder()))
        EXPECT_EQ(item.path().extension(), ".save") << item.path();  // no logs, no part files
}

TEST(SaveBackups, NamesThatAreNotBackupsAreNeitherListedNorFound) {
    TempDir dir;
    SaveBackups backups(dir.path());
    fs::create_directories(backups.folder());
    // Each name misses in its own way: a partial copy's ending, an unrelated file, a month 13, and
    // a count of 0 after the time.
    for (const char* name : {"zephyra-20261222-100000.save.part", "notes.txt",
                             "zephyra-20261322-100000.save", "zephyra-20261222-100000-0.save"})
        writeFile(backups.folder() + "/" + name, "x");
    EXPECT_TRUE(backups.list().empty());
    EXPECT_FALSE(backups.find("../zephyra.save"));
    // This file does exist in the backup folder, so it is turned down for its name and not for
    // being absent.
    EXPECT_FALSE(backups.find("notes.txt"));
}

// A save holding `coins`, backed up at `when`.
void backUpWith(const TempDir& dir, int coins, const char* when) {
    // The store is local, so the save is closed when this returns and the next call or damage()
    // works on a closed file. Calls on one folder share the save: each replaces the coins of the
    // call before.
    auto store = openSave(dir.path());
    store->writeInt("coins", coins);
    // 300 values of 60 characters are 18,000 bytes, which puts the file well over the 4096 bytes
    // damage() asks for.
    for (int n = 0; n < 300; ++n)
        store->writeString("pad" + std::to_string(n), std::string(60, 'p'));
    std::string error;
    ASSERT_TRUE(SaveBackups(dir.path()).make(*store, at(when), &error)) << error;
}

TEST(SaveBackups, ADamagedSaveIsReplacedByTheNewestGoodBackup) {
    struct Case {
        const char* name;
        std::vector<int> damagedBackups;  // positions, newest first
        int refusedCoins;                 // a backup the game's check refuses (0: none)
        int restoredCoins;                // 0: none is good, a fresh save
        const char* restoredFrom;
    };
    // In the fourth case, for example, position 0 (30 coins) is damaged and the check refuses 20,
    // so the search has to go on to the backup with 10.
    const Case cases[] = {
        {"the newest is good", {}, 0, 30, "2026-12-22 12:00:00"},
        {"the newest is damaged", {0}, 0, 20, "2026-12-22 11:00:00"},
        {"the newest fails the game's check", {}, 30, 20, "2026-12-22 11:00:00"},
        {"the two newest are damaged and fail", {0}, 20, 10, "2026-12-22 10:00:00"},
        {"none is good", {0, 1, 2}, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        backUpWith(dir, 10, "2026-12-22 10:00:00");
        backUpWith(dir, 20, "2026-12-22 11:00:00");
        backUpWith(dir, 30, "2026-12-22 12:00:00");
        SaveBackups backups(dir.path());
        // Damage rewrites a file under its own name, so the positions in the list stay the same
        // from one round to the next.
        for (int at : c.damagedBackups)
            damage(backups.path(backups.list()[static_cast<size_t>(at)]));
        damage(dir.save());
        // Taken before the store is opened, because opening moves the damaged save aside and puts
        // another in its place.
        const std::string damagedBytes = readFile(dir.save());

        std::vector<std::string> notices;
        // An empty string accepts the entries. A refusedCoins of 0 refuses no backup here, as they
        // hold 10, 20 and 30.
        auto check = [&](const std::vector<SqliteSaveStore::Entry>& entries) -> std::string {
            for (const auto& e : entries)
                if (e.key == "coins" && e.i == c.refusedCoins) return "coins out of range";
            return "";
        };
        auto store = openSave(dir.path(), &notices, check);
        ASSERT_NE(store, nullptr);
        // One notice is expected however many backups were passed over on the way to a good one.
        ASSERT_EQ(notices.size(), 1u);
        std::string aside;
        for (const auto& item : fs::directory_iterator(dir.path())) {
            std::string file = item.path().filename().string();
            // SQLite's -wal and -shm files can stand beside the database under the same prefix, so
            // they are skipped to find the database itself.
            if (file.rfind("zephyra.save.corrupt-", 0) == 0 &&
                file.find("-wal") == std::string::npos && file.find("-shm") == std::string::npos)
                aside = item.path().string();
        }
        ASSERT_FALSE(aside.empty());
        EXPECT_EQ(readFile(aside), damagedBytes);
        if (c.restoredCoins) {
            EXPECT_EQ(store->openState(), SqliteSaveStore::OpenState::Restored);
            EXPECT_EQ(store->readInt("coins"), c.restoredCoins);
            // What comes before "), so" depends on the damage found, so only the rest is compared.
            // If that marker were absent, substr would throw and the test would fail.
            EXPECT_EQ(notices[0].substr(notices[0].find("), so")),
                      std::string("), so Zephyra restored your backup from ") + c.restoredFrom +
                          ". The damaged file was kept as " + aside + ".");
        } else {
            EXPECT_EQ(store->openState(), SqliteSaveStore::OpenState::Fresh);
            EXPECT_TRUE(store->entries().empty());
            EXPECT_NE(notices[0].find("started a fresh one"), std::string::npos) << notices[0];
        }
        EXPECT_EQ(backups.list().size(), 3u);  // restoring uses a backup up, it keeps it
        // The restored save is a save like any other: it takes writes and opens again.
        store->writeInt("after", 1);
        // Closes the save so that the next open reads it from disk; the state Checked then shows
        // it needed no second restore.
        store.reset();
        auto again = openSave(dir.path());
        EXPECT_EQ(again->openState(), SqliteSaveStore::OpenState::Checked);
        EXPECT_EQ(again->readInt("after"), 1);
    }
}

}  // namespace

namespace {

TEST(SaveBackups, AClockAtTheEndOfTimeStillNamesBackupsThatAreListedAndPruned) {
    TempDir dir;
    auto store = openSave(dir.path());
    SaveBackups backups(dir.path());
    // The last second a name can hold, then later: each must still be a backup the list shows.
    const DateTime last = at("9999-12-31 23:59:59");
    // More of them than the rotation keeps, so the first names of that second are pruned.
    const DateTime times[] = {last,
                              last,
                              last.addSeconds(3600),
                              last.addSeconds(86400 * 400),
                              last,
                              at("2026-12-22 10:00:00")};
    int n = 0;
    // The first name takes the last second there is. No later second is left to move on to, as
    // happens with two backups at 21:00:00 on an ordinary day, so the names that follow carry a
    // count instead.
    for (const DateTime& t : times) {
        store->writeInt("start", ++n);
        std::string error;
        auto made = backups.make(*store, t, &error);
        ASSERT_TRUE(made) << error;
        // Holds even for the sixth, asked for in 2026: its time becomes that of the newest backup,
        // so a clock set back doesn't sort a new backup behind older ones.
        EXPECT_EQ(made->time, last);
        EXPECT_EQ(backups.list().front().name, made->name) << "the newest is the one just made";
    }
    // All six fall on one day, so the daily rule saves none beyond the newest three.
    EXPECT_EQ(names(backups), (std::vector<std::string>{
                                  "zephyra-99991231-235959-6.save",
                                  "zephyra-99991231-235959-5.save",
                                  "zephyra-99991231-235959-4.save",
                              }));
    std::vector<SqliteSaveStore::Entry> held;
    ASSERT_EQ(SqliteSaveStore::checkFile(backups.path(backups.list().front()), &held), "");
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].i, 6);
    std::set<std::string> files;
    for (const auto& item : fs::directory_iterator(backups.folder()))
        files.insert(item.path().filename().string());
    EXPECT_EQ(files.size(), 3u) << "nothing the list cannot see";
}

TEST(SaveBackups, PruningRemovesThePartialCopiesOfABackupThatWasCutShort) {
    TempDir dir;
    auto store = openSave(dir.path());
    SaveBackups backups(dir.path());
    fs::create_directories(backups.folder());
    // Each begins with a full backup name followed by .part, with or without the ending of an
    // SQLite side file. Their times differ from the backup made below, so pruning clears the
    // leftovers of other backups too.
    const std::vector<std::string> stray = {
        "zephyra-20261222-100000.save.part", "zephyra-20261222-100000.save.part-journal",
        "zephyra-20261221-090000-2.save.part", "zephyra-20261221-090000-2.save.part-wal"};
    // These also lie in the backup folder, two of them even ending in .save.part, but none starts
    // with a backup name, so they must survive.
    const std::vector<std::string> others = {"notes.txt", "zephyra.save.part", "mine.save.part"};
    for (const std::string& name : stray) writeFile(backups.folder() + "/" + name, "half");
    for (const std::string& name : others) writeFile(backups.folder() + "/" + name, "mine");
    std::string error;
    ASSERT_TRUE(backups.make(*store, at("2026-12-22 11:00:00"), &error)) << error;
    for (const std::string& name : stray)
        EXPECT_FALSE(fs::exists(backups.folder() + "/" + name)) << name;
    for (const std::string& name : others)
        EXPECT_TRUE(fs::exists(backups.folder() + "/" + name)) << name;
    EXPECT_EQ(names(backups), std::vector<std::string>{"zephyra-20261222-110000.save"});
}

// A save whose page went bad while the game ran on it: the hourly copy of it is no backup.
TEST(SaveBackups, ACopyOfADamagedSaveIsNotKeptAndPushesNoGoodBackupOut) {
    TempDir dir;
    SaveBackups backups(dir.path());
    {
        // The block closes the store before the bytes of its file are changed; an open one could
        // still hold pages in memory or write over the change.
        auto store = openSave(dir.path());
        for (int n = 0; n < 200; ++n)
            store->writeString("key" + std::to_string(n), std::string(100, 'k'));
        std::string error;
        for (const char* t : {"2026-12-22 08:00:00", "2026-12-22 09:00:00", "2026-12-22 10:00:00"})
            ASSERT_TRUE(backups.make(*store, at(t), &error)) << error;
    }
    std::string bytes = readFile(dir.save());
    ASSERT_GT(bytes.size(), 4u * 4096);
    // Spoils 284 bytes from offset 12304, past the first three blocks of 4096, and leaves the size
    // as it was. Byte 12304, for example, becomes 80.
    for (size_t n = 3 * 4096 + 16; n < 3 * 4096 + 300; ++n) bytes[n] = static_cast<char>(n * 37);
    writeFile(dir.save(), bytes);
    // Makes sure the damage is one the check can see; otherwise the refusal below would prove
    // nothing.
    ASSERT_NE(SqliteSaveStore::checkFile(dir.save(), nullptr), "");
    // Three backups of one day fill the rotation. Had the 11:00 copy been kept, the good one of
    // 08:00 would have been pruned.
    const std::vector<std::string> before = names(backups);
    std::string error;
    EXPECT_FALSE(backups.keep(dir.save(), at("2026-12-22 11:00:00"), &error));
    EXPECT_NE(error.find("what it copied is damaged (it is damaged: "), std::string::npos) << error;
    EXPECT_EQ(names(backups), before);
    for (const auto& item : fs::directory_iterator(backups.folder()))
        EXPECT_EQ(item.path().extension(), ".save") << item.path();  // no part file left
    for (const SaveBackups::Backup& b : backups.list())
        EXPECT_EQ(SqliteSaveStore::checkFile(backups.path(b), nullptr), "") << b.name;
}

}  // namespace

namespace {

TEST(SaveBackups, TheGameBeforeAnImportOrARestoreStaysOutOfTheRotationForAWeek) {
    TempDir dir;
    auto store = openSave(dir.path());
    SaveBackups backups(dir.path());
    using Kind = SaveBackups::Kind;
    // ASSERT returns from this lambda only, so after a failed backup the test runs on to its
    // comparisons.
    auto make = [&](const char* when, Kind kind = Kind::Rolling) {
        std::string error;
        ASSERT_TRUE(backups.make(*store, at(when), &error, kind)) << error;
    };
    make("2026-12-01 08:00:00");
    make("2026-12-01 09:00:00", Kind::BeforeImport);
    make("2026-12-01 09:30:00", Kind::BeforeRestore);
    for (const char* when : {"2026-12-01 10:00:00", "2026-12-01 11:00:00", "2026-12-01 12:00:00",
                             "2026-12-01 13:00:00"})
        make(when);
    // The two kept apart take no place among the newest three, which are 13:00, 12:00 and 11:00.
    // The ordinary ones of 08:00 and 10:00 are gone, though 10:00 is newer than both kept apart.
    EXPECT_EQ(names(backups), (std::vector<std::string>{
                                  "zephyra-20261201-130000.save",
                                  "zephyra-20261201-120000.save",
                                  "zephyra-20261201-110000.save",
                                  "zephyra-20261201-093000-before-restore.save",
                                  "zephyra-20261201-090000-before-import.save",
                              }));
    const std::vector<SaveBackups::Backup> all = backups.list();
    EXPECT_EQ(all[3].kind, Kind::BeforeRestore);
    EXPECT_EQ(all[4].kind, Kind::BeforeImport);
    EXPECT_EQ(all[4].time, at("2026-12-01 09:00:00"));
    // The limit is the backup's own time plus seven days, so each one has its own: 09:00 for this
    // one and 09:30 for the one before the restore.
    EXPECT_EQ(SaveBackups::keptApartUntil(all[4]), at("2026-12-08 09:00:00"));
    ASSERT_TRUE(backups.find("zephyra-20261201-090000-before-import.save"));

    make("2026-12-08 08:59:59");  // a week less a second: still kept apart
    // The new backup takes one of the three places, which pushes out 11:00 of December 1.
    EXPECT_EQ(names(backups), (std::vector<std::string>{
                                  "zephyra-20261208-085959.save",
                                  "zephyra-20261201-130000.save",
                                  "zephyra-20261201-120000.save",
                                  "zephyra-20261201-093000-before-restore.save",
                                  "zephyra-20261201-090000-before-import.save",
                              }));
    // 09:45 is past both limits, so one pruning drops both, and 12:00 of December 1 leaves the
    // newest three.
    make("2026-12-08 09:45:00");  // then ordinary backups, and too old for the rotation
    EXPECT_EQ(names(backups), (std::vector<std::string>{
                                  "zephyra-20261208-094500.save",
                                  "zephyra-20261208-085959.save",
                                  "zephyra-20261201-130000.save",
                              }));
}

}  // namespace
