#include "records/SaveBackups.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

#include "records/SqliteSaveStore.h"

namespace fs = std::filesystem;

namespace records {

namespace {

// timeOf() matches these exactly, so after a change list() would no longer see existing backups,
// and prune() would never delete them.
constexpr const char* kPrefix = "zephyra-";
constexpr const char* kSuffix = ".save";

// Zero-padded to fixed widths, because timeOf() reads the fields by position: 5 March 2024,
// 07:08:09 becomes "20240305-070809".
std::string stamp(const engine::DateTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return buf;
}

bool digits(const std::string& s, size_t from, size_t count) {
    if (from + count > s.size()) return false;
    for (size_t n = from; n < from + count; ++n)
        if (s[n] < '0' || s[n] > '9') return false;
    return true;
}

// Call only after digits() has accepted the same range; std::stoi throws on text that is not a
// number.
int number(const std::string& s, size_t from, size_t count) {
    return std::stoi(s.substr(from, count));
}

struct KindName {
    SaveBackups::Kind kind;
    const char* tail;  // before kSuffix
};
constexpr KindName kKindNames[] = {
    {SaveBackups::Kind::BeforeImport, "-before-import"},
    {SaveBackups::Kind::BeforeRestore, "-before-restore"},
};

std::string tailOf(SaveBackups::Kind kind) {
    for (const KindName& k : kKindNames)
        if (k.kind == kind) return k.tail;
    return {};
}

// The first and last moment a name can hold ("%04d" of the year).
const engine::DateTime kFirstNamed{1, 1, 1};
const engine::DateTime kLastNamed{9999, 12, 31, 23, 59, 59};

engine::DateTime nameable(engine::DateTime t) {
    if (t < kFirstNamed) return kFirstNamed;
    if (kLastNamed < t) return kLastNamed;
    return t;
}

// "zephyra-YYYYMMDD-HHMMSS[-N][-before-import|-before-restore].save" to what it names; nothing
// for any other name.
std::optional<SaveBackups::Backup> parseName(const std::string& name) {
    const std::string prefix = kPrefix, suffix = kSuffix;
    if (name.size() < prefix.size() + 15 + suffix.size()) return std::nullopt;
    if (name.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return std::nullopt;
    std::string mid = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    SaveBackups::Kind kind = SaveBackups::Kind::Rolling;
    for (const KindName& k : kKindNames) {
        const std::string tail = k.tail;
        if (mid.size() > tail.size() &&
            mid.compare(mid.size() - tail.size(), tail.size(), tail) == 0) {
            kind = k.kind;
            mid.resize(mid.size() - tail.size());
            break;
        }
    }
    if (!digits(mid, 0, 8) || mid.size() < 15 || mid[8] != '-' || !digits(mid, 9, 6))
        return std::nullopt;
    if (mid.size() != 15 && (mid.size() < 17 || mid[15] != '-' || mid[16] == '0' ||
                             !digits(mid, 16, mid.size() - 16) || mid.size() > 20))
        return std::nullopt;
    char text[20];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", number(mid, 0, 4),
                  number(mid, 4, 2), number(mid, 6, 2), number(mid, 9, 2), number(mid, 11, 2),
                  number(mid, 13, 2));
    std::optional<engine::DateTime> time = engine::DateTime::parse(text);  // checks the ranges
    if (!time) return std::nullopt;
    const int sequence = mid.size() == 15 ? 1 : number(mid, 16, mid.size() - 16);
    return SaveBackups::Backup{name, *time, kind, sequence};
}

// The empty suffix stands for the file itself. Errors are ignored, and a file that is not there is
// not an error.
void removeWithSides(const std::string& path) {
    std::error_code ec;
    for (const char* side : {"", "-journal", "-wal", "-shm"}) fs::remove(path + side, ec);
}

// Drops the time of day, so two times on one date give the same number and dates can be compared
// by subtraction.
int64_t dayNumber(const engine::DateTime& t) {
    engine::DateTime midnight{t.year, t.month, t.day};
    return midnight.ticksMs() / (24LL * 3600 * 1000);
}

}  // namespace

SaveBackups::SaveBackups(const std::string& saveFolder)
    : folder_((fs::path(saveFolder) / kFolderName).string()) {}

std::vector<SaveBackups::Backup> SaveBackups::list() const {
    std::vector<Backup> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string name = it->path().filename().string();
        if (std::optional<Backup> b = parseName(name)) found.push_back(std::move(*b));
    }
    std::sort(found.begin(), found.end(), [](const Backup& a, const Backup& b) {
        if (!(a.time == b.time)) return b.time < a.time;
        // Within one second the later one has the larger N.
        return a.sequence != b.sequence ? a.sequence > b.sequence : a.name > b.name;
    });
    return found;
}

std::optional<SaveBackups::Backup> SaveBackups::find(const std::string& name) const {
    for (Backup& b : list())
        if (b.name == name) return std::move(b);
    return std::nullopt;
}

std::optional<SaveBackups::Backup> SaveBackups::newBackup(const engine::DateTime& now, Kind kind,
                                                          std::string* error) const {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) {
        if (error) *error = "cannot create " + folder_ + ": " + ec.message();
        return std::nullopt;
    }
    // A clock put back must not make the newest backup look older than the ones before it
    // (it would be pruned at once, and a restore would pick an older one).
    engine::DateTime when = now;
    const std::vector<Backup> all = list();
    if (!all.empty() && !(all.front().time < now)) when = all.front().time.addSeconds(1);
    // A clock past the year 9999 (or before the year 1) names it by the last (first) second a
    // name holds; the N keeps such names apart and in order.
    when = nameable(when);
    const std::string base = kPrefix + stamp(when);
    // One N per second across the kinds, so the N orders every backup of that second.
    auto taken = [&](const std::string& stem) {
        if (fs::exists(folder_ + "/" + stem + kSuffix, ec)) return true;
        for (const KindName& k : kKindNames)
            if (fs::exists(folder_ + "/" + stem + k.tail + kSuffix, ec)) return true;
        return false;
    };
    // Past every N that second has had: at the end of time the lower ones may have been pruned
    // already, and a name freed that way would make the newest backup the oldest.
    int n = 1;
    for (const Backup& b : all)
        if (b.time == when) n = std::max(n, b.sequence + 1);
    auto stemOf = [&](int sequence) {
        return sequence == 1 ? base : base + "-" + std::to_string(sequence);
    };
    std::string stem = stemOf(n);
    while (taken(stem)) stem = stemOf(++n);
    std::optional<Backup> made = parseName(stem + tailOf(kind) + kSuffix);
    if (!made) {
        if (error) *error = "no backup name is left for " + when.toString();
        return std::nullopt;
    }
    return made;
}

std::optional<SaveBackups::Backup> SaveBackups::make(SqliteSaveStore& store,
                                                     const engine::DateTime& now,
                                                     std::string* error, Kind kind) {
    std::optional<Backup> made = newBackup(now, kind, error);
    if (!made || !store.backupTo(path(*made), error)) return std::nullopt;
    prune(made->time < now ? now : made->time);
    return made;
}

std::optional<SaveBackups::Backup> SaveBackups::keep(const std::string& file,
                                                     const engine::DateTime& now,
                                                     std::string* error, Kind kind) {
    std::optional<Backup> made = newBackup(now, kind, error);
    if (!made || !copyDatabase(file, path(*made), error)) return std::nullopt;
    return made;
}

bool SaveBackups::keptApart(const Backup& b, const engine::DateTime& now) {
    return b.kind != Kind::Rolling && now.secondsSince(b.time) < kKeptApartSeconds;
}

engine::DateTime SaveBackups::keptApartUntil(const Backup& b) {
    return b.time.addSeconds(kKeptApartSeconds);
}

std::string SaveBackups::describe(Kind kind) {
    switch (kind) {
        case Kind::BeforeImport:
            return "the game before an import";
        case Kind::BeforeRestore:
            return "the game before a restore";
        case Kind::Rolling:
            break;
    }
    return {};
}

void SaveBackups::removePartialCopies() const {
    std::error_code ec;
    std::vector<std::string> partial;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const size_t at = name.rfind(".part");
        if (at == std::string::npos || !parseName(name.substr(0, at))) continue;
        const std::string side = name.substr(at + 5);
        if (side.empty() || side == "-journal" || side == "-wal" || side == "-shm")
            partial.push_back(it->path().string());
    }
    for (const std::string& file : partial) fs::remove(file, ec);
}

void SaveBackups::prune(const engine::DateTime& now) const {
    // The only writer of this folder holds the save's lock and is here: a ".part" is never one
    // being written, only one a kill or a full disk cut short.
    removePartialCopies();
    const std::vector<Backup> all = list();
    std::set<std::string> keep;
    std::vector<const Backup*> rotation;  // newest first
    for (const Backup& b : all) {
        if (keptApart(b, now))
            keep.insert(b.name);
        else
            rotation.push_back(&b);
    }
    for (size_t n = 0; n < rotation.size() && n < static_cast<size_t>(kNewestKept); ++n)
        keep.insert(rotation[n]->name);
    const int64_t today = dayNumber(now);
    std::set<int64_t> daysSeen;
    for (const Backup* b : rotation) {  // newest first: the first of each day is its newest
        const int64_t day = dayNumber(b->time);
        if (day > today - kDaysKept && day <= today && daysSeen.insert(day).second)
            keep.insert(b->name);
    }
    for (const Backup& b : all)
        if (!keep.count(b.name)) removeWithSides(path(b));
}

bool SaveBackups::writeCopy(sqlite3* source, const std::string& to, std::string* error) {
    const std::string part = to + ".part";
    removeWithSides(part);
    sqlite3* dest = nullptr;
    int rc =
        sqlite3_open_v2(part.c_str(), &dest,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup* copy = sqlite3_backup_init(dest, "main", source, "main");
        if (!copy) {
            rc = sqlite3_errcode(dest);
        } else {
            // One step copies everything: the save is a few pages and holding its read lock a
            // moment is cheaper than restarting on every write of the game.
            rc = sqlite3_backup_step(copy, -1);
            int done = sqlite3_backup_finish(copy);
            rc = rc == SQLITE_DONE ? done : rc;
        }
    }
    // The copy carries the save's WAL mark; a backup is one file that reads on its own.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(dest, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    std::string why = rc == SQLITE_OK ? "" : (dest ? sqlite3_errmsg(dest) : sqlite3_errstr(rc));
    if (sqlite3_close(dest) != SQLITE_OK && rc == SQLITE_OK) {
        rc = SQLITE_ERROR;
        why = "cannot close the copy";
    }
    // The backup API copies pages as they are: a damaged page of the save comes along, and
    // such a copy must not take a backup's name (nor push a good one out of the rotation).
    std::string problem;
    if (rc == SQLITE_OK &&
        SqliteSaveStore::inspectFile(part, &problem) == SqliteSaveStore::FileState::Damaged) {
        rc = SQLITE_CORRUPT;
        why = "what it copied is damaged (" + problem + ")";
    }
    std::error_code ec;
    if (rc == SQLITE_OK) {
        // A log of an older file of that name must not be replayed into this one.
        for (const char* side : {"-journal", "-wal", "-shm"}) fs::remove(to + side, ec);
        ec.clear();
        fs::rename(part, to, ec);
        if (ec) why = ec.message();
    }
    if (rc != SQLITE_OK || ec) {
        removeWithSides(part);
        if (error) *error = "cannot write " + to + ": " + why;
        return false;
    }
    return true;
}

bool SaveBackups::copyDatabase(const std::string& from, const std::string& to, std::string* error) {
    sqlite3* source = nullptr;
    int rc =
        sqlite3_open_v2(from.c_str(), &source, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error = "cannot read " + from + ": " +
                     (source ? sqlite3_errmsg(source) : sqlite3_errstr(rc));
        // SQLite can hand back a handle even when the open fails, and it must be closed. Closing
        // null does nothing.
        sqlite3_close(source);
        return false;
    }
    bool ok = writeCopy(source, to, error);
    sqlite3_close(source);
    return ok;
}

}  // namespace records
