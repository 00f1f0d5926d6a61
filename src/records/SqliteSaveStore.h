#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/SaveStore.h"
#include "records/SaveLock.h"

struct sqlite3;
struct sqlite3_stmt;

namespace records {

// The player's save: one SQLite file, "zephyra.save", in a folder the caller picks.
//
// Every value is loaded at open and every read is answered from memory, so reading in a frame
// costs a hash lookup. Writing the value a key already holds touches no disk. When a changed
// value is committed (WAL journal, synchronous=NORMAL: a committed write survives the program
// being killed) depends on the mode:
//  - at first, every write is committed before it returns;
//  - after batchWritesByFrame() (the game's session), the writes of a frame are committed
//    together at endFrame(), and a frame whose only writes were lazy ones (writeFloatLazily:
//    the coins kites pay) leaves them waiting until the oldest is kLazyDelaySeconds old. So
//    whatever the player does is on disk at the end of its frame, and income costs one commit
//    every few seconds instead of one per payout. flush() commits everything at once.
//
// Nothing the player has done is thrown away because of a bad state:
//  - a second copy of the game on the same save is refused at open (see open()),
//  - an unreadable file is kept under another name and the newest good backup (SaveBackups) is
//    restored, or a fresh save started when there is none (with a notice either way),
//  - a write that cannot reach the disk stays in memory and is written again later (see
//    "Failed writes" below); the player hears once that saving stopped and once that it works
//    again.
// Failed writes: the log is checkpointed and cut to nothing and the commit tried once more at
// once, since on a nearly full disk the log itself is often what fills it (the log is also kept
// small: it is checkpointed every kCheckpointPages pages and cut back to kLogLimitBytes). If
// that fails too, the writes wait: they are tried again with the next write, or, once batching
// by frame, every kRetrySeconds at endFrame() and at flush().
// Not thread-safe: use it from one thread.
class SqliteSaveStore final : public engine::SaveStore {
  public:
    // Receives messages meant for the player (a save was unreadable, saving failed or works
    // again). Called from inside open(), the writes, endFrame(), flush() and the destructor; it
    // must not throw, must not use this store, and whatever it refers to must outlive the store.
    using NoticeSink = std::function<void(const std::string&)>;
    // The game's own check of a save's values: empty when it would run on them, else what is
    // wrong. A backup is restored only if it passes.
    using ValueCheck = std::function<std::string(const std::vector<Entry>&)>;

    // How the save was found at open.
    enum class OpenState {
        Checked,   // a save that passed every check
        Empty,     // no save yet (or one with nothing in it)
        Restored,  // unreadable: kept aside, and a backup restored in its place
        Fresh,     // unreadable and no good backup: kept aside, a fresh save started
    };

    static constexpr const char* kFileName = "zephyra.save";
    static constexpr const char* kLockSuffix = ".lock";  // SaveLock's
    // How long a lazy write may wait for the disk once batching by frame.
    static constexpr double kLazyDelaySeconds = 5.0;
    // How often writes that failed are tried again once batching by frame.
    static constexpr double kRetrySeconds = 10.0;
    // The log is folded into the save every this many pages (SQLite's default is 1000, 4 MB)...
    static constexpr int kCheckpointPages = 64;
    // ... and cut back to this size when it starts over.
    static constexpr int kLogLimitBytes = 256 * 1024;

    // Opens (or starts) the save in `folder`, creating the folder and its parents if missing.
    // Returns null and puts a message for the player in *error (if error is not null) when the
    // save cannot be used: another copy of Zephyra holds it, the folder cannot be created, the
    // file cannot be opened, or it was written by a newer version. The save file itself is left
    // untouched then. An unreadable or damaged file is not an error: it is moved aside to
    // "zephyra.save.corrupt-YYYYMMDD-HHMMSS[-N]" (with its side files), the newest backup that
    // passes checkFile() (with `check`) is restored, or else a fresh save is started, and
    // `sink` is told what happened and where the old file went. `sink` and `check` may be empty.
    static std::unique_ptr<SqliteSaveStore> open(const std::string& folder, NoticeSink sink,
                                                 std::string* error, ValueCheck check = {});

    // Whether the file at `path` is a good save with something in it: SQLite's integrity
    // check, the version, the table's shape, every value's kind, then `check` (if given) on
    // the values. Empty if so (and *entries, if given, gets the values, sorted by key), else
    // what is wrong. The file is only read.
    static std::string checkFile(const std::string& path, std::vector<Entry>* entries,
                                 const ValueCheck& check = {});

    // What checkFile() found, by what open() would do with such a file.
    enum class FileState {
        Good,      // a save with something in it that passes every check
        Empty,     // a database with no save in it yet
        Damaged,   // what open() sets aside: not SQLite, a damaged page, a value of no kind
        Refused,   // a good file whose values `check` refuses
        Unusable,  // what open() refuses untouched: a newer version, a file it cannot read
    };
    // checkFile() with the kind of problem; *problem (if given) gets its text.
    static FileState inspectFile(const std::string& path, std::string* problem,
                                 std::vector<Entry>* entries = nullptr,
                                 const ValueCheck& check = {});
    // Moves the save file at `path` and its side files to "<path>.corrupt-YYYYMMDD-HHMMSS[-N]"
    // (a name no file has); *asidePath gets it. The caller holds the save's lock.
    static bool setAside(const std::string& path, std::string* asidePath, std::string* error);
    // Puts the complete copy at `copy` in place of the save at `path`: the save's side files
    // go (they would be replayed into the copy), then the copy is renamed over it.
    static bool putInPlace(const std::string& copy, const std::string& path, std::string* error);
    // Beside the save file while a backup is copied for it: only a whole copy is renamed in.
    static constexpr const char* kRestoringSuffix = ".restoring";

    // Writes whatever could not be written before, then closes the file and lets go of the
    // save, so another copy may open it.
    ~SqliteSaveStore() override;
    SqliteSaveStore(const SqliteSaveStore&) = delete;
    SqliteSaveStore& operator=(const SqliteSaveStore&) = delete;

    int32_t readInt(std::string_view key, int32_t def = 0) const override;
    float readFloat(std::string_view key, float def = 0.0f) const override;
    std::string readString(std::string_view key, std::string_view def = {}) const override;

    // Each write is visible to reads at once and, if it changes the value, committed as the
    // mode says (above). Floats are kept bit for bit (-0.0f, NaN payloads).
    void writeInt(std::string_view key, int32_t value) override;
    void writeFloat(std::string_view key, float value) override;
    void writeString(std::string_view key, std::string_view value) override;
    void writeFloatLazily(std::string_view key, float value) override;
    void writeStringLazily(std::string_view key, std::string_view value) override;

    bool hasKey(std::string_view key) const override;
    int32_t readInt(const engine::SaveKey& key, int32_t def = 0) const override;
    float readFloat(const engine::SaveKey& key, float def = 0.0f) const override;
    void writeInt(const engine::SaveKey& key, int32_t value) override;
    bool hasKey(const engine::SaveKey& key) const override;
    // Removing a key that is not there does nothing.
    void deleteKey(std::string_view key) override;
    // Removes every key in one transaction.
    void deleteAll() override;

    // From now on commits at endFrame() instead of in each write (see above).
    void batchWritesByFrame();
    // The end of a frame: commits its writes, or the lazy ones that are due, or, after a
    // failure, retries when kRetrySeconds have passed. `now` is in seconds on a clock that never
    // goes back (the session's game time).
    void endFrame(double now);
    // Commits everything waiting, now (the game pauses, goes to the background or quits). False
    // if something is still not on disk afterwards.
    bool flush();

    std::vector<Entry> entries() const override;

    // Full path of the save file.
    const std::string& path() const { return path_; }
    // The last message given to the sink, or empty if none was.
    const std::string& lastNotice() const { return lastNotice_; }
    OpenState openState() const { return state_; }
    // Writes a copy of the save as it is now (waiting writes first) to the file `to`, with
    // SQLite's online backup API (SaveBackups::writeCopy). False with *error set if it failed.
    bool backupTo(const std::string& to, std::string* error);
    // True while some write has not reached the disk yet.
    bool hasUnsavedChanges() const { return dirtyAll_ || !dirty_.empty(); }

  private:
    struct Value {
        engine::ValueKind kind = engine::ValueKind::Int;
        int32_t i = 0;
        float f = 0.0f;
        std::string s;
    };
    // Hashing string_view lets find() take a string_view without building a std::string.
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const noexcept {
            return std::hash<std::string_view>{}(key);
        }
    };
    using ValueMap = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;
    using KeySet = std::unordered_set<std::string, KeyHash, std::equal_to<>>;
    enum class OpenResult { Ok, Corrupt, Failed };

    explicit SqliteSaveStore(NoticeSink sink);

    bool openDatabase(std::string& error);
    OpenResult tryOpen(std::string& error);
    static OpenResult checkDatabase(sqlite3* db, const std::string& path, int* version,
                                    std::vector<Entry>* entries, std::string& error);
    // An unreadable save: the newest good backup is copied beside it, and only once that copy is
    // whole is the save set aside and the copy put in its place; with no good backup the save is
    // set aside and a fresh one started. A copy that fails (a full disk) changes nothing.
    bool replaceDamagedSave(const std::string& reason, std::string& error);
    // An empty save beside one set aside lately is what a start cut short (killed, or on a full
    // disk, by an older version) left: the newest good backup takes its place.
    bool restoreIntoEmptySave(std::string& error);
    // The newest save set aside in the last SaveBackups::kDaysKept days, if there is one.
    std::optional<std::string> recentlySetAside() const;
    // Copies the newest backup that passes checkFile() to `to`. Its time, or nothing: with
    // *copyError set if there was one and it could not be copied, empty if there was none.
    std::optional<std::string> copyNewestGoodBackup(const std::string& to,
                                                    std::string& copyError) const;
    bool moveAside(std::string& asidePath, std::string& error);
    void closeDatabase();

    Value& slotFor(std::string_view key, ValueMap::iterator it);
    // Where `key`'s value is, kept in the key; null when the store holds no such key. A value
    // stays where it is until it leaves values_, which takes a new epoch.
    const Value* place(const engine::SaveKey& key) const;
    void valuesMayHaveGone() { epoch_ = newEpoch(); }
    void persist(std::string_view key, const Value* value, bool lazy = false);
    void writeFloatValue(std::string_view key, float value, bool lazy);
    void writeStringValue(std::string_view key, std::string_view value, bool lazy);
    int writeRow(std::string_view key, const Value* value);
    bool flushPending();
    int commitPending(std::string& what);
    void reportFailure(const std::string& what);
    void reportRecovery();
    void notice(std::string message);

    NoticeSink sink_;
    std::string path_;
    std::string lastNotice_;
    ValueCheck check_;
    OpenState state_ = OpenState::Empty;
    std::unique_ptr<SaveLock> lock_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;

    ValueMap values_;
    std::uint64_t epoch_ = newEpoch();
    // Keys whose value in values_ (or absence from it) has not been committed yet.
    KeySet dirty_;
    // A deleteAll() has not been committed yet: the next flush rewrites the whole table.
    bool dirtyAll_ = false;
    // A failure was reported and no write has succeeded since: stay quiet until one does.
    bool failing_ = false;

    // Batching by frame: set by batchWritesByFrame().
    bool batching_ = false;
    // Some waiting write is not lazy: it goes with the end of the frame.
    bool urgent_ = false;
    // The end of the frame before the oldest waiting lazy write; negative while none waits.
    double lazySince_ = -1;
    // The last endFrame() time.
    double now_ = 0;
    // After a failure while batching: no retry before this time.
    double retryAt_ = 0;
};

}  // namespace records
