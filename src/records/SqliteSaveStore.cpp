#include "records/SqliteSaveStore.h"

#include "records/SaveBackups.h"
#include "records/SaveLock.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <optional>

namespace fs = std::filesystem;

namespace records {

using engine::ValueKind;

namespace {

// Kind numbers as written in the file. Spelled out rather than taken from the enum so that
// reordering the enum can never reinterpret an existing save.
constexpr int kKindInt = 0;
constexpr int kKindFloat = 1;
constexpr int kKindString = 2;

// Bumped when the table changes shape; a save from a newer version is refused, not damaged.
constexpr int kSchemaVersion = 1;

// A float is kept as its bit pattern in ival, so it comes back bit for bit (-0.0f, denormals,
// NaN payloads). fval holds the same number as a REAL only for people reading the file by hand.
constexpr const char* kCreateSql =
    "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, ival INTEGER, "
    "fval REAL, sval TEXT) WITHOUT ROWID";
constexpr const char* kUpsertSql =
    "INSERT INTO kv(key, kind, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, ival = excluded.ival, "
    "fval = excluded.fval, sval = excluded.sval";

// How long a write waits for a lock held by someone else before it counts as failed. Short,
// because the game is waiting; the write is retried with the next one anyway.
constexpr int kBusyTimeoutMs = 200;

// Side files SQLite may keep next to the database. They belong to that database only: left
// next to a fresh file, SQLite would replay them into it.
constexpr const char* kSideSuffixes[] = {"-wal", "-shm", "-journal"};

uint32_t floatBits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

float floatFromBits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The errors a fuller disk gives: folding the log into the save may make room.
bool mayBeSpace(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_FULL || primary == SQLITE_IOERR;
}

bool isCorruption(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string errorText(sqlite3* db, int rc) {
    // A full disk met while mapping the log's index is only a "disk I/O error" to SQLite.
    if (db && (rc & 0xff) == SQLITE_IOERR) {
        const int why = sqlite3_system_errno(db);
        if (why == ENOSPC || why == EDQUOT) return "the disk is full";
    }
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return text.empty() ? std::string(sqlite3_errstr(rc)) : text;
}

// Steps a statement that returns no rows we need, and resets it for the next use.
int runStatement(sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc;
}

std::string columnText(sqlite3_stmt* stmt, int col) {
    const unsigned char* text = sqlite3_column_text(stmt, col);
    int bytes = sqlite3_column_bytes(stmt, col);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes))
                : std::string();
}

// Runs `sql` and gives each row's columns (as text) to `row`. Returns the SQLite result code.
template <class RowFn>
int query(sqlite3* db, const char* sql, RowFn&& row) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) row(stmt);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string timestampNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

// True for a missing or empty file (SQLite starts a database there) and for one with the
// SQLite header; false for anything else.
bool looksLikeDatabase(const std::string& path) {
    static const char kMagic[] = "SQLite format 3";  // 16 bytes with the terminating NUL
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return true;  // missing; if it cannot be read, SQLite will say why
    char head[sizeof kMagic] = {};
    size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    return got == 0 || (got == sizeof head && std::memcmp(head, kMagic, sizeof head) == 0);
}

// "YYYYMMDD-HHMMSS[-N]" of a set-aside save's name to its time; nothing for anything else (its
// side files, "...-wal", included).
std::optional<engine::DateTime> asideTime(const std::string& stamp) {
    auto digitsAt = [&](size_t from, size_t count) {
        if (from + count > stamp.size()) return false;
        for (size_t n = from; n < from + count; ++n)
            if (stamp[n] < '0' || stamp[n] > '9') return false;
        return true;
    };
    if (stamp.size() < 15 || !digitsAt(0, 8) || stamp[8] != '-' || !digitsAt(9, 6))
        return std::nullopt;
    if (stamp.size() > 15 &&
        (stamp[15] != '-' || stamp.size() == 16 || !digitsAt(16, stamp.size() - 16)))
        return std::nullopt;
    const std::string text = stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" +
                             stamp.substr(6, 2) + " " + stamp.substr(9, 2) + ":" +
                             stamp.substr(11, 2) + ":" + stamp.substr(13, 2);
    return engine::DateTime::parse(text);
}

void removeWithSides(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
    for (const char* side : kSideSuffixes) fs::remove(path + side, ec);
}

bool exists(const std::string& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

}  // namespace

SqliteSaveStore::SqliteSaveStore(NoticeSink sink) : sink_(std::move(sink)) {}

std::unique_ptr<SqliteSaveStore> SqliteSaveStore::open(const std::string& folder, NoticeSink sink,
                                                       std::string* error, ValueCheck check) {
    std::string message;
    auto fail = [&](std::string text) {
        if (error) *error = std::move(text);
        return std::unique_ptr<SqliteSaveStore>();
    };
    if (folder.empty()) return fail("No folder was given for the save.");

    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec)) {
        return fail("Cannot create the save folder " + folder + ": " +
                    (ec ? ec.message() : std::string("a file of that name is in the way")));
    }

    std::unique_ptr<SqliteSaveStore> store(new SqliteSaveStore(std::move(sink)));
    store->path_ = (fs::path(folder) / kFileName).string();
    store->check_ = std::move(check);
    store->lock_ = SaveLock::take(store->path_, &message);
    if (!store->lock_ || !store->openDatabase(message)) return fail(message);
    return store;
}

SqliteSaveStore::~SqliteSaveStore() {
    if (db_ && hasUnsavedChanges()) {
        flushPending();
        if (hasUnsavedChanges()) {
            notice("Zephyra is closing without having saved your latest progress: " + path_ +
                   " could not be written.");
        }
    }
    closeDatabase();
}

bool SqliteSaveStore::openDatabase(std::string& error) {
    // A copy a restore was putting in place when it was cut short (killed, or by a full disk)
    // is of a backup that is still there: on a disk that ran full it is room the save needs.
    for (const std::string& copy : {path_ + kRestoringSuffix, path_ + kRestoringSuffix + ".part"})
        removeWithSides(copy);
    std::string reason;
    OpenResult result = tryOpen(reason);
    if (result == OpenResult::Ok) {
        state_ = values_.empty() ? OpenState::Empty : OpenState::Checked;
        return state_ == OpenState::Checked || restoreIntoEmptySave(error);
    }
    if (result == OpenResult::Failed) {
        error = reason;
        closeDatabase();
        return false;
    }
    closeDatabase();
    values_.clear();
    valuesMayHaveGone();
    return replaceDamagedSave(reason, error);
}

bool SqliteSaveStore::replaceDamagedSave(const std::string& reason, std::string& error) {
    const std::string restoring = path_ + kRestoringSuffix;
    std::string copyError;
    std::optional<std::string> restoredFrom = copyNewestGoodBackup(restoring, copyError);
    if (!restoredFrom && !copyError.empty()) {
        // Starting fresh now would put a new game where the next start, with room again,
        // would no longer look for the backup.
        error = "Your save " + path_ + " could not be read (" + reason +
                "), and Zephyra could not put your backup in its place (" + copyError +
                "). Nothing was changed: make room on the disk and start Zephyra again.";
        return false;
    }
    std::string aside;
    if (!moveAside(aside, error)) {
        removeWithSides(restoring);
        return false;
    }
    if (restoredFrom && !putInPlace(restoring, path_, &error)) return false;
    std::string retryReason;
    OpenResult result = tryOpen(retryReason);
    if (restoredFrom && result == OpenResult::Corrupt) {
        // The copy checked good a moment ago; start fresh rather than not at all.
        closeDatabase();
        values_.clear();
        valuesMayHaveGone();
        removeWithSides(path_);
        restoredFrom.reset();
        result = tryOpen(retryReason);
    }
    if (result != OpenResult::Ok) {
        error =
            (restoredFrom ? "Cannot open the restored save " : "Cannot start a fresh save at ") +
            path_ + ": " + retryReason;
        closeDatabase();
        return false;
    }
    if (restoredFrom) {
        state_ = OpenState::Restored;
        notice("Your save could not be read (" + reason +
               "), so Zephyra restored your backup from " + *restoredFrom +
               ". The damaged file was kept as " + aside + ".");
        return true;
    }
    state_ = OpenState::Fresh;
    notice("Your save could not be read (" + reason +
           "), so Zephyra started a fresh one. The old file was kept as " + aside + ".");
    return true;
}

bool SqliteSaveStore::restoreIntoEmptySave(std::string& error) {
    const std::optional<std::string> aside = recentlySetAside();
    if (!aside) return true;
    const std::string restoring = path_ + kRestoringSuffix;
    std::string copyError;
    const std::optional<std::string> restoredFrom = copyNewestGoodBackup(restoring, copyError);
    if (!restoredFrom) {
        if (copyError.empty()) return true;  // no backup: the empty save is all there is
        error = "Your save " + path_ + " is empty beside the damaged one kept as " + *aside +
                ", and Zephyra could not put your backup in its place (" + copyError +
                "). Nothing was changed: make room on the disk and start Zephyra again.";
        closeDatabase();
        return false;
    }
    closeDatabase();
    values_.clear();
    valuesMayHaveGone();
    std::string why;
    if (!putInPlace(restoring, path_, &error)) return false;
    if (tryOpen(why) != OpenResult::Ok) {
        error = "Cannot open the restored save " + path_ + ": " + why;
        closeDatabase();
        return false;
    }
    state_ = OpenState::Restored;
    notice("Your save was empty beside the damaged one kept as " + *aside +
           ", so Zephyra restored your backup from " + *restoredFrom + ".");
    return true;
}

std::optional<std::string> SqliteSaveStore::recentlySetAside() const {
    const fs::path save(path_);
    const std::string prefix = save.filename().string() + ".corrupt-";
    const engine::DateTime now = engine::SystemClock().now();
    std::optional<engine::DateTime> newest;
    std::string found;
    std::error_code ec;
    for (fs::directory_iterator it(save.parent_path(), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        std::optional<engine::DateTime> when = asideTime(name.substr(prefix.size()));
        if (!when || now.secondsSince(*when) >= SaveBackups::kDaysKept * 24.0 * 3600) continue;
        if (!newest || *newest < *when) {
            newest = when;
            found = it->path().string();
        }
    }
    if (!newest) return std::nullopt;
    return found;
}

std::optional<std::string> SqliteSaveStore::copyNewestGoodBackup(const std::string& to,
                                                                 std::string& copyError) const {
    copyError.clear();
    SaveBackups backups(fs::path(path_).parent_path().string());
    for (const SaveBackups::Backup& b : backups.list()) {
        // A backup that is itself damaged (or that the game would refuse) is passed over for
        // the next older one; one that is good but cannot be copied is not, as an older one
        // would quietly lose what the newer one holds.
        if (!checkFile(backups.path(b), nullptr, check_).empty()) continue;
        if (SaveBackups::copyDatabase(backups.path(b), to, &copyError)) return b.time.toString();
        if (copyError.empty()) copyError = "the copy failed";
        return std::nullopt;
    }
    return std::nullopt;
}

bool SqliteSaveStore::putInPlace(const std::string& copy, const std::string& path,
                                 std::string* error) {
    std::error_code ec;
    for (const char* side : kSideSuffixes) fs::remove(path + side, ec);
    ec.clear();
    fs::rename(copy, path, ec);
    if (ec) {
        if (error)
            *error = "Cannot put the restored save " + copy + " in place of " + path + ": " +
                     ec.message();
        return false;
    }
    return true;
}

std::string SqliteSaveStore::checkFile(const std::string& path, std::vector<Entry>* entries,
                                       const ValueCheck& check) {
    std::string problem;
    inspectFile(path, &problem, entries, check);
    return problem;
}

SqliteSaveStore::FileState SqliteSaveStore::inspectFile(const std::string& path,
                                                        std::string* problemOut,
                                                        std::vector<Entry>* entries,
                                                        const ValueCheck& check) {
    std::string scratch;
    std::string& problem = problemOut ? *problemOut : scratch;
    problem.clear();
    if (!looksLikeDatabase(path)) {
        problem = "it is not a save file";
        return FileState::Damaged;
    }
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        problem = "it is missing";
        return FileState::Unusable;
    }
    sqlite3* db = nullptr;
    // Read-only: checking a file never changes it.
    int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    std::vector<Entry> loaded;
    int version = 0;
    FileState state = FileState::Good;
    if (rc != SQLITE_OK) {
        problem = errorText(db, rc);
        state = isCorruption(rc) ? FileState::Damaged : FileState::Unusable;
    } else {
        OpenResult result = checkDatabase(db, path, &version, &loaded, problem);
        if (result == OpenResult::Corrupt) {
            state = FileState::Damaged;
        } else if (result == OpenResult::Failed) {
            state = FileState::Unusable;
        } else if (version == 0) {
            problem = "it is empty";
            state = FileState::Empty;
        }
    }
    sqlite3_close(db);
    if (state == FileState::Good && check) {
        problem = check(loaded);
        if (!problem.empty()) state = FileState::Refused;
    }
    if (state == FileState::Good && entries) *entries = std::move(loaded);
    return state;
}

SqliteSaveStore::OpenResult SqliteSaveStore::checkDatabase(sqlite3* db, const std::string& path,
                                                           int* version,
                                                           std::vector<Entry>* entries,
                                                           std::string& error) {
    // A damaged file gets a short reason for the player's notice; anything else is an error
    // that says what could not be done.
    auto failed = [&](int rc, const std::string& what) {
        if (isCorruption(rc)) {
            error = errorText(db, rc);
            return OpenResult::Corrupt;
        }
        error = what + ": " + errorText(db, rc);
        return OpenResult::Failed;
    };
    std::vector<std::string> problems;
    int rc = query(db, "PRAGMA integrity_check",
                   [&](sqlite3_stmt* s) { problems.push_back(columnText(s, 0)); });
    if (rc != SQLITE_OK) return failed(rc, "Cannot check the save " + path);
    if (problems.size() != 1 || problems[0] != "ok") {
        error = "it is damaged: " + (problems.empty() ? std::string("no report") : problems[0]);
        return OpenResult::Corrupt;
    }

    int tables = 0;
    rc = query(db, "PRAGMA user_version",
               [&](sqlite3_stmt* s) { *version = sqlite3_column_int(s, 0); });
    if (rc == SQLITE_OK) {
        rc = query(db, "SELECT count(*) FROM sqlite_master",
                   [&](sqlite3_stmt* s) { tables = sqlite3_column_int(s, 0); });
    }
    if (rc != SQLITE_OK) return failed(rc, "Cannot read the save " + path);
    if (*version > kSchemaVersion) {
        error = "The save " + path +
                " was written by a newer version of Zephyra; please use that version.";
        return OpenResult::Failed;
    }
    if (*version == 0 && tables != 0) {
        error = "it holds something other than a Zephyra save";
        return OpenResult::Corrupt;
    }
    entries->clear();
    if (*version == 0) return OpenResult::Ok;

    std::string shape;
    rc = query(db, "PRAGMA table_info(kv)", [&](sqlite3_stmt* s) {
        shape += columnText(s, 1) + ":" + columnText(s, 2) + ":" + columnText(s, 5) + ",";
    });
    if (rc != SQLITE_OK) return failed(rc, "Cannot read the save " + path);
    if (shape != "key:TEXT:1,kind:INTEGER:0,ival:INTEGER:0,fval:REAL:0,sval:TEXT:0,") {
        error = "its table has an unexpected shape";
        return OpenResult::Corrupt;
    }

    std::string bad;
    rc = query(db, "SELECT key, kind, ival, sval FROM kv ORDER BY key", [&](sqlite3_stmt* s) {
        if (!bad.empty()) return;
        Entry e;
        e.key = columnText(s, 0);
        int kind = sqlite3_column_int(s, 1);
        bool intPresent = sqlite3_column_type(s, 2) == SQLITE_INTEGER;
        sqlite3_int64 ival = sqlite3_column_int64(s, 2);
        if (kind == kKindInt && intPresent && ival >= std::numeric_limits<int32_t>::min() &&
            ival <= std::numeric_limits<int32_t>::max()) {
            e.kind = ValueKind::Int;
            e.i = static_cast<int32_t>(ival);
        } else if (kind == kKindFloat && intPresent && ival >= 0 &&
                   ival <= std::numeric_limits<uint32_t>::max()) {
            e.kind = ValueKind::Float;
            e.f = floatFromBits(static_cast<uint32_t>(ival));
        } else if (kind == kKindString && sqlite3_column_type(s, 3) == SQLITE_TEXT) {
            e.kind = ValueKind::String;
            e.s = columnText(s, 3);
        } else {
            bad = e.key;
            return;
        }
        entries->push_back(std::move(e));
    });
    if (rc != SQLITE_OK) return failed(rc, "Cannot read the save " + path);
    if (!bad.empty()) {
        error = "the value of \"" + bad + "\" is damaged";
        return OpenResult::Corrupt;
    }
    return OpenResult::Ok;
}

SqliteSaveStore::OpenResult SqliteSaveStore::tryOpen(std::string& error) {
    auto failed = [&](int rc, const std::string& what) {
        if (isCorruption(rc)) {
            error = errorText(db_, rc);
            return OpenResult::Corrupt;
        }
        error = what + ": " + errorText(db_, rc);
        return OpenResult::Failed;
    };

    // A file that is not SQLite at all is recognised before SQLite sees it: SQLite would
    // otherwise treat a -wal beside it as its own and may truncate it on close.
    if (!looksLikeDatabase(path_)) {
        error = "it is not a save file";
        return OpenResult::Corrupt;
    }

    int rc =
        sqlite3_open_v2(path_.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) return failed(rc, "Cannot open the save " + path_);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);

    // Nothing is written before every check has passed, so a file that is refused or moved
    // aside keeps exactly the bytes it had.
    int version = 0;
    std::vector<Entry> loaded;
    OpenResult checked = checkDatabase(db_, path_, &version, &loaded, error);
    if (checked != OpenResult::Ok) return checked;
    values_.clear();
    valuesMayHaveGone();
    values_.reserve(loaded.size());
    for (Entry& e : loaded)
        values_.emplace(std::move(e.key), Value{e.kind, e.i, e.f, std::move(e.s)});

    // Only now, with the file known to be a good save (or empty), is anything written to it.
    rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failed(rc, "Cannot open the save " + path_);
    rc = sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failed(rc, "Cannot open the save " + path_);
    // A small log: the save is a few kilobytes, and a log grown to SQLite's 4 MB default is
    // what fills a nearly full disk first.
    const std::string limit = "PRAGMA journal_size_limit=" + std::to_string(kLogLimitBytes);
    rc = sqlite3_exec(db_, limit.c_str(), nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_wal_autocheckpoint(db_, kCheckpointPages);
    if (rc != SQLITE_OK) return failed(rc, "Cannot open the save " + path_);

    if (version == 0) {
        // The table and the version mark go in together, so a crash leaves either a complete
        // save or an empty file.
        std::string sql = std::string("BEGIN IMMEDIATE; ") + kCreateSql +
                          "; PRAGMA user_version=" + std::to_string(kSchemaVersion) + "; COMMIT";
        rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            OpenResult r = failed(rc, "Cannot start the save " + path_);
            if (!sqlite3_get_autocommit(db_)) {
                sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            }
            return r;
        }
    }

    struct Prepared {
        const char* sql;
        sqlite3_stmt** stmt;
    };
    const Prepared statements[] = {
        {kUpsertSql, &upsert_},
        {"DELETE FROM kv WHERE key = ?1", &delete_},
        {"DELETE FROM kv", &deleteAll_},
        {"BEGIN IMMEDIATE", &begin_},
        {"COMMIT", &commit_},
        {"ROLLBACK", &rollback_},
    };
    for (const Prepared& p : statements) {
        rc = sqlite3_prepare_v3(db_, p.sql, -1, SQLITE_PREPARE_PERSISTENT, p.stmt, nullptr);
        if (rc != SQLITE_OK) return failed(rc, "Cannot prepare the save " + path_);
    }
    return OpenResult::Ok;
}

bool SqliteSaveStore::moveAside(std::string& asidePath, std::string& error) {
    return setAside(path_, &asidePath, &error);
}

bool SqliteSaveStore::setAside(const std::string& path, std::string* asideOut,
                               std::string* errorOut) {
    std::string asidePath, scratch;
    std::string& error = errorOut ? *errorOut : scratch;
    // We hold the save's lock, so nobody else can take the name between the check and rename.
    const std::string base = path + ".corrupt-" + timestampNow();
    auto taken = [](const std::string& candidate) {
        if (exists(candidate)) return true;
        for (const char* side : kSideSuffixes) {
            if (exists(candidate + side)) return true;
        }
        return false;
    };
    asidePath = base;
    for (int n = 2; taken(asidePath); ++n) asidePath = base + "-" + std::to_string(n);
    if (asideOut) *asideOut = asidePath;

    std::error_code ec;
    fs::rename(path, asidePath, ec);
    if (ec) {
        error = "The save " + path + " cannot be read and cannot be moved aside (" + ec.message() +
                "); it was left as it is.";
        return false;
    }
    for (const char* side : kSideSuffixes) {
        if (!exists(path + side)) continue;
        fs::rename(path + side, asidePath + side, ec);
        if (ec) {
            error = "The save " + path + " cannot be read and its file " + path + side +
                    " cannot be moved aside (" + ec.message() + "); the save was kept as " +
                    asidePath + ".";
            return false;
        }
    }
    return true;
}

void SqliteSaveStore::closeDatabase() {
    for (sqlite3_stmt** stmt : {&upsert_, &delete_, &deleteAll_, &begin_, &commit_, &rollback_}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

int32_t SqliteSaveStore::readInt(std::string_view key, int32_t def) const {
    auto it = values_.find(key);
    return it != values_.end() && it->second.kind == ValueKind::Int ? it->second.i : def;
}

float SqliteSaveStore::readFloat(std::string_view key, float def) const {
    auto it = values_.find(key);
    return it != values_.end() && it->second.kind == ValueKind::Float ? it->second.f : def;
}

std::string SqliteSaveStore::readString(std::string_view key, std::string_view def) const {
    auto it = values_.find(key);
    if (it != values_.end() && it->second.kind == ValueKind::String) return it->second.s;
    return std::string(def);
}

bool SqliteSaveStore::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

const SqliteSaveStore::Value* SqliteSaveStore::place(const engine::SaveKey& key) const {
    return placeIn(key, values_, epoch_);
}

int32_t SqliteSaveStore::readInt(const engine::SaveKey& key, int32_t def) const {
    const Value* v = place(key);
    return v && v->kind == ValueKind::Int ? v->i : def;
}

float SqliteSaveStore::readFloat(const engine::SaveKey& key, float def) const {
    const Value* v = place(key);
    return v && v->kind == ValueKind::Float ? v->f : def;
}

bool SqliteSaveStore::hasKey(const engine::SaveKey& key) const {
    return place(key) != nullptr;
}

void SqliteSaveStore::writeInt(const engine::SaveKey& key, int32_t value) {
    // Most writes write what is there already (a cell's record, every frame): they end here.
    if (const Value* v = place(key); v && v->kind == ValueKind::Int && v->i == value) return;
    writeInt(std::string_view(key.name()), value);
}

SqliteSaveStore::Value& SqliteSaveStore::slotFor(std::string_view key, ValueMap::iterator it) {
    if (it == values_.end()) return values_.emplace(std::string(key), Value{}).first->second;
    Value& v = it->second;
    v.i = 0;
    v.f = 0.0f;
    v.s.clear();
    return v;
}

void SqliteSaveStore::writeInt(std::string_view key, int32_t value) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second.kind == ValueKind::Int && it->second.i == value) return;
    Value& v = slotFor(key, it);
    v.kind = ValueKind::Int;
    v.i = value;
    persist(key, &v);
}

void SqliteSaveStore::writeFloat(std::string_view key, float value) {
    writeFloatValue(key, value, false);
}

void SqliteSaveStore::writeFloatLazily(std::string_view key, float value) {
    writeFloatValue(key, value, true);
}

void SqliteSaveStore::writeFloatValue(std::string_view key, float value, bool lazy) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second.kind == ValueKind::Float &&
        floatBits(it->second.f) == floatBits(value)) {
        return;
    }
    Value& v = slotFor(key, it);
    v.kind = ValueKind::Float;
    v.f = value;
    persist(key, &v, lazy);
}

void SqliteSaveStore::writeString(std::string_view key, std::string_view value) {
    writeStringValue(key, value, false);
}

void SqliteSaveStore::writeStringLazily(std::string_view key, std::string_view value) {
    writeStringValue(key, value, true);
}

void SqliteSaveStore::writeStringValue(std::string_view key, std::string_view value, bool lazy) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second.kind == ValueKind::String && it->second.s == value) {
        return;
    }
    Value& v = slotFor(key, it);
    v.kind = ValueKind::String;
    v.s.assign(value);
    persist(key, &v, lazy);
}

void SqliteSaveStore::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    // The node keeps the key alive for the statement after it leaves the map.
    auto node = values_.extract(it);
    valuesMayHaveGone();
    persist(node.key(), nullptr);
}

void SqliteSaveStore::deleteAll() {
    if (values_.empty() && !hasUnsavedChanges()) return;
    values_.clear();
    valuesMayHaveGone();
    dirty_.clear();
    dirtyAll_ = true;
    if (batching_)
        urgent_ = true;
    else
        flushPending();
}

std::vector<SqliteSaveStore::Entry> SqliteSaveStore::entries() const {
    std::vector<Entry> out;
    out.reserve(values_.size());
    for (const auto& [key, v] : values_) out.push_back(Entry{key, v.kind, v.i, v.f, v.s});
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return out;
}

void SqliteSaveStore::persist(std::string_view key, const Value* value, bool lazy) {
    if (batching_) {
        if (!dirtyAll_) dirty_.emplace(key);
        if (!lazy)
            urgent_ = true;
        else if (lazySince_ < 0)
            lazySince_ = now_;
        return;
    }
    if (hasUnsavedChanges()) {
        // Earlier writes are still waiting: send them together with this one.
        if (!dirtyAll_) dirty_.emplace(key);
        flushPending();
        return;
    }
    int rc = writeRow(key, value);
    if (rc == SQLITE_OK) {
        reportRecovery();
        return;
    }
    dirty_.emplace(key);
    if (mayBeSpace(rc)) {
        flushPending();  // makes room if it can, and reports
        return;
    }
    reportFailure(errorText(db_, rc));
}

int SqliteSaveStore::writeRow(std::string_view key, const Value* value) {
    // The key and string bytes outlive the step; SQLITE_STATIC saves a copy per write.
    const int keyLen = static_cast<int>(key.size());
    if (!value) {
        sqlite3_bind_text(delete_, 1, key.data(), keyLen, SQLITE_STATIC);
        return runStatement(delete_);
    }
    sqlite3_bind_text(upsert_, 1, key.data(), keyLen, SQLITE_STATIC);
    switch (value->kind) {
        case ValueKind::Int:
            sqlite3_bind_int(upsert_, 2, kKindInt);
            sqlite3_bind_int64(upsert_, 3, value->i);
            sqlite3_bind_null(upsert_, 4);
            sqlite3_bind_null(upsert_, 5);
            break;
        case ValueKind::Float:
            sqlite3_bind_int(upsert_, 2, kKindFloat);
            sqlite3_bind_int64(upsert_, 3, static_cast<sqlite3_int64>(floatBits(value->f)));
            sqlite3_bind_double(upsert_, 4, static_cast<double>(value->f));
            sqlite3_bind_null(upsert_, 5);
            break;
        case ValueKind::String:
            sqlite3_bind_int(upsert_, 2, kKindString);
            sqlite3_bind_null(upsert_, 3);
            sqlite3_bind_null(upsert_, 4);
            sqlite3_bind_text(upsert_, 5, value->s.data(), static_cast<int>(value->s.size()),
                              SQLITE_STATIC);
            break;
    }
    return runStatement(upsert_);
}

int SqliteSaveStore::commitPending(std::string& what) {
    int rc = runStatement(begin_);
    if (rc == SQLITE_OK && dirtyAll_) {
        rc = runStatement(deleteAll_);
        for (auto it = values_.begin(); rc == SQLITE_OK && it != values_.end(); ++it) {
            rc = writeRow(it->first, &it->second);
        }
    } else if (rc == SQLITE_OK) {
        for (auto it = dirty_.begin(); rc == SQLITE_OK && it != dirty_.end(); ++it) {
            auto found = values_.find(*it);
            rc = writeRow(*it, found == values_.end() ? nullptr : &found->second);
        }
    }
    if (rc == SQLITE_OK) rc = runStatement(commit_);
    if (rc != SQLITE_OK) {
        what = errorText(db_, rc);  // before the rollback replaces the message
        if (!sqlite3_get_autocommit(db_)) runStatement(rollback_);
    }
    return rc;
}

bool SqliteSaveStore::flushPending() {
    std::string what;
    int rc = commitPending(what);
    if (rc != SQLITE_OK && mayBeSpace(rc)) {
        // On a nearly full disk the log is often what fills it: fold it into the save, cut it
        // to nothing, and try once more.
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        rc = commitPending(what);
    }
    if (rc != SQLITE_OK) {
        reportFailure(what);
        return false;
    }
    dirty_.clear();
    dirtyAll_ = false;
    urgent_ = false;
    lazySince_ = -1;
    reportRecovery();
    return true;
}

void SqliteSaveStore::batchWritesByFrame() {
    batching_ = true;
}

void SqliteSaveStore::endFrame(double now) {
    now_ = now;
    if (!batching_ || !hasUnsavedChanges()) return;
    if (failing_) {
        if (now < retryAt_) return;
    } else if (!urgent_ && lazySince_ >= 0 && now - lazySince_ < kLazyDelaySeconds - 1e-6) {
        // (The margin: frame times are sums of 1/60 and five seconds of them may add up to
        // a hair less.)
        return;
    }
    if (!flushPending()) retryAt_ = now + kRetrySeconds;
}

bool SqliteSaveStore::flush() {
    if (!hasUnsavedChanges()) return true;
    if (flushPending()) return true;
    retryAt_ = now_ + kRetrySeconds;
    return false;
}

bool SqliteSaveStore::backupTo(const std::string& to, std::string* error) {
    // What the game has written goes into the copy too, if the disk takes it.
    if (hasUnsavedChanges()) flush();
    return SaveBackups::writeCopy(db_, to, error);
}

void SqliteSaveStore::reportFailure(const std::string& what) {
    if (failing_) return;
    failing_ = true;
    notice("Zephyra could not save your progress (" + what +
           "). Your game goes on and Zephyra keeps trying; you will be told when saving works "
           "again.");
}

void SqliteSaveStore::reportRecovery() {
    if (!failing_) return;
    failing_ = false;
    notice("Zephyra is saving your progress again.");
}

void SqliteSaveStore::notice(std::string message) {
    lastNotice_ = std::move(message);
    if (sink_) sink_(lastNotice_);
}

}  // namespace records
