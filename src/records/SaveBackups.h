#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/DateTime.h"

struct sqlite3;

namespace records {

class SqliteSaveStore;

// The rolling copies of a save, in the folder "backups" beside it. Each is a whole SQLite
// database made with SQLite's online backup API from the open save (a file copy of a live WAL
// database can catch it half written), named by the wall-clock time it was made:
// "zephyra-YYYYMMDD-HHMMSS.save" ("-N" added when two fall in one second; times outside the
// years 1 to 9999 are named by the nearest time inside them).
//
// What is kept: the kNewestKept newest, and the newest of each of the last kDaysKept days
// (today included); everything older goes when a backup is made, and so do the partial copies
// ("<name>.part") a backup cut short leaves. The copy of the game a player replaced by an import
// or a restore is named "...-before-import.save" or "...-before-restore.save" and stays out of
// that rotation for kKeptApartSeconds (the player may only notice days later that they want it
// back); after that it counts as an ordinary backup. The caller holds the save's lock
// (SaveLock, or an open SqliteSaveStore) while it uses this.
class SaveBackups {
  public:
    static constexpr const char* kFolderName = "backups";
    static constexpr int kNewestKept = 3;
    static constexpr int kDaysKept = 7;
    // A running game makes one when its newest is this old.
    static constexpr double kIntervalSeconds = 3600;
    static constexpr double kKeptApartSeconds = kDaysKept * 24.0 * 3600;

    // Why a backup was made.
    enum class Kind {
        Rolling,        // the schedule
        BeforeImport,   // the game a save code replaced
        BeforeRestore,  // the game a restored backup replaced
    };

    struct Backup {
        std::string name;  // file name in folder(); what --restore takes
        engine::DateTime time;
        Kind kind = Kind::Rolling;
        int sequence = 1;  // the N of the name (1 without one): the order within one second
    };

    // `saveFolder` is the folder holding the save file.
    explicit SaveBackups(const std::string& saveFolder);

    const std::string& folder() const { return folder_; }
    std::string path(const Backup& b) const { return folder_ + "/" + b.name; }

    // Every backup, newest first. Files of other names in the folder are ignored.
    std::vector<Backup> list() const;
    // The backup called exactly `name` (a bare name from list(), never a path).
    std::optional<Backup> find(const std::string& name) const;

    // Backs up the open save as it is now (its waiting writes first), named by `now` (or a
    // second after the newest backup, if `now` is not after it: a clock put back), then
    // prunes. Nothing (with *error set) if it could not be made; a half-made file never
    // carries a backup's name.
    std::optional<Backup> make(SqliteSaveStore& store, const engine::DateTime& now,
                               std::string* error, Kind kind = Kind::Rolling);
    // Backs up the save file at `file`, named as make() names them, through a connection of its
    // own (the game may be writing the save meanwhile: the copy is one committed moment of it);
    // no pruning.
    std::optional<Backup> keep(const std::string& file, const engine::DateTime& now,
                               std::string* error, Kind kind = Kind::Rolling);
    // Deletes the backups the schedule no longer keeps at `now`, and partial copies.
    void prune(const engine::DateTime& now) const;

    // Whether `b` is still kept out of the rotation at `now`.
    static bool keptApart(const Backup& b, const engine::DateTime& now);
    // Until when a copy made before an import or a restore is kept apart.
    static engine::DateTime keptApartUntil(const Backup& b);
    // What a kept-apart copy holds, for the player ("the game before an import"); empty for
    // an ordinary backup.
    static std::string describe(Kind kind);

    // Copies the database at `from` to the file `to` (replacing it) with the backup API.
    static bool copyDatabase(const std::string& from, const std::string& to, std::string* error);
    // The same from an open connection (the save store's own). The copy is a plain single-file
    // database (no log beside it), written under "<to>.part" and renamed, so `to` is never
    // half written.
    static bool writeCopy(sqlite3* source, const std::string& to, std::string* error);

  private:
    // A name for a backup made at `now` that no file has yet, the folder made; nothing if it
    // cannot be made.
    std::optional<Backup> newBackup(const engine::DateTime& now, Kind kind,
                                    std::string* error) const;
    // Removes "<backup name>.part" files (and their logs) a copy cut short left.
    void removePartialCopies() const;
    std::string folder_;
};

}  // namespace records
