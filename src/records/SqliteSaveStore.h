#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/SaveStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace records {

// The player's save: one SQLite file, "zephyra.save", in a folder the caller picks.
//
// Every value is loaded at open and every read is answered from memory, so reading in a frame
// costs a hash lookup. Every write that changes a value is committed before it returns (WAL
// journal, synchronous=NORMAL: a committed write survives the program being killed). Writing
// the value a key already holds touches no disk.
//
// Nothing the player has done is thrown away because of a bad state:
//  - a second copy of the game on the same save is refused at open (see open()),
//  - an unreadable file is kept under another name and a fresh save is started (with a notice),
//  - a write that cannot reach the disk stays in memory, is reported once, and is written again
//    with the next write (and at close).
// Not thread-safe: use it from one thread.
class SqliteSaveStore final : public engine::SaveStore {
  public:
    // Receives messages meant for the player (a save was unreadable, saving failed). Called
    // from inside open(), the writes and the destructor; it must not throw, must not use this
    // store, and whatever it refers to must outlive the store.
    using NoticeSink = std::function<void(const std::string&)>;

    static constexpr const char* kFileName = "zephyra.save";
    static constexpr const char* kLockSuffix = ".lock";

    // Opens (or starts) the save in `folder`, creating the folder and its parents if missing.
    // Returns null and puts a message for the player in *error (if error is not null) when the
    // save cannot be used: another copy of Zephyra holds it, the folder cannot be created, the
    // file cannot be opened, or it was written by a newer version. The save file itself is left
    // untouched then. An unreadable or damaged file is not an error: it is moved aside to
    // "zephyra.save.corrupt-YYYYMMDD-HHMMSS[-N]" (with its side files), a fresh save is started
    // and `sink` is told where the old file went. `sink` may be empty.
    static std::unique_ptr<SqliteSaveStore> open(const std::string& folder, NoticeSink sink,
                                                 std::string* error);

    // Writes whatever could not be written before, then closes the file and lets go of the
    // save, so another copy may open it.
    ~SqliteSaveStore() override;
    SqliteSaveStore(const SqliteSaveStore&) = delete;
    SqliteSaveStore& operator=(const SqliteSaveStore&) = delete;

    int32_t readInt(std::string_view key, int32_t def = 0) const override;
    float readFloat(std::string_view key, float def = 0.0f) const override;
    std::string readString(std::string_view key, std::string_view def = {}) const override;

    // Each write is visible to reads at once. If it changes the value it is committed before it
    // returns; if the commit fails the value is kept, the player is told once, and the commit is
    // tried again with the next write. Floats are kept bit for bit (-0.0f, NaN payloads).
    void writeInt(std::string_view key, int32_t value) override;
    void writeFloat(std::string_view key, float value) override;
    void writeString(std::string_view key, std::string_view value) override;

    bool hasKey(std::string_view key) const override;
    // Removing a key that is not there does nothing.
    void deleteKey(std::string_view key) override;
    // Removes every key in one transaction.
    void deleteAll() override;

    std::vector<Entry> entries() const override;

    // Full path of the save file.
    const std::string& path() const { return path_; }
    // The last message given to the sink, or empty if none was.
    const std::string& lastNotice() const { return lastNotice_; }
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

    bool takeLock(std::string& error);
    bool openDatabase(std::string& error);
    OpenResult tryOpen(std::string& error);
    OpenResult loadValues(std::string& error);
    bool moveAside(std::string& asidePath, std::string& error);
    void closeDatabase();

    Value& slotFor(std::string_view key, ValueMap::iterator it);
    void persist(std::string_view key, const Value* value);
    int writeRow(std::string_view key, const Value* value);
    void flushPending();
    void reportFailure(const std::string& what);
    void notice(std::string message);

    NoticeSink sink_;
    std::string path_;
    std::string lastNotice_;
    int lockFd_ = -1;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;

    ValueMap values_;
    // Keys whose value in values_ (or absence from it) has not been committed yet.
    KeySet dirty_;
    // A deleteAll() has not been committed yet: the next flush rewrites the whole table.
    bool dirtyAll_ = false;
    // A failure was reported and no write has succeeded since: stay quiet until one does.
    bool failing_ = false;
};

}  // namespace records
