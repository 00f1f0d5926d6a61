/*
 * Checks a key-value save store through its public calls. A typed suite runs the same expectations
 * against an in-memory and an SQLite-backed store, and a second fixture covers what the file adds:
 * reopening, a killed process, damaged files, a second opener, failing commits, batching by frame,
 * full disks and writes that change nothing. Helpers build entries, send them to the write call of
 * their kind and compare the results, floats by their bits. File tests mostly open a store on a
 * temporary folder, write, close it by a scope or reset(), then reopen and compare. The closing
 * matters, because a second open of the same folder is refused while the first store lives.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "records/MemorySaveStore.h"
#include "records/SaveBackups.h"
#include "records/SqliteSaveStore.h"

namespace {

namespace fs = std::filesystem;
using engine::SaveStore;
using engine::ValueKind;
using records::MemorySaveStore;
using records::SqliteSaveStore;
using Entry = SaveStore::Entry;

// ---------------------------------------------------------------------------------------------
// Helpers

// A fresh folder under /tmp, removed with everything in it when the test ends.
class TempDir {
  public:
    // mkdtemp replaces the six X characters in place, so the pattern has to be a writable array
    // and not a string literal. The name it leaves there belongs to a folder it has just created,
    // so tests running side by side do not share one.
    TempDir() {
        char pattern[] = "/tmp/zephyra-store-XXXXXX";
        if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    // The error_code overload keeps a failed removal from throwing out of a destructor. The forked
    // children in these tests end by _exit or by a signal, so this does not run in them and the
    // parent's folder stays.
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // A copy would remove the same folder when it is destroyed, while the other object still uses
    // it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    std::string save() const { return file(SqliteSaveStore::kFileName); }

  private:
    std::string path_;
};

struct Notices {
    std::vector<std::string> got;
    // The returned function holds `this`, so the Notices object must stay where it is and outlive
    // the store it is given to. That includes the store's closing, which can itself save waiting
    // writes and report it.
    SqliteSaveStore::NoticeSink sink() {
        return [this](const std::string& message) { got.push_back(message); };
    }
};

// Comparing representations instead of values tells apart what == does not: 0.0f and -0.0f are
// equal but have the bits 0x00000000 and 0x80000000. It also lets a NaN match itself, which ==
// never does. memcpy is the defined way to read a float's bytes as an integer.
uint32_t bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

float fromBits(uint32_t b) {
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

// A missing file gives an empty string just like an empty one, so a test that needs the difference
// asks fs::exists as well.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Compares file contents without printing them (they are mostly binary).
::testing::AssertionResult sameBytes(const std::string& got, const std::string& want) {
    if (got == want) return ::testing::AssertionSuccess();
    // Stops at the end of the shorter string, so when one is a prefix of the other this is the
    // shorter length: "abc" against "abcd" reports byte 3.
    size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
    return ::testing::AssertionFailure()
           << "contents differ: " << got.size() << " bytes vs " << want.size()
           << " expected, first difference at byte " << at;
}

// These three builders set the fields of the other kinds to 0, 0.0f and an empty string.
// expectSameEntries compares every field, so entries() has to return the same neutral values, and
// a leftover from an earlier kind shows up as a difference.
Entry intEntry(std::string key, int32_t v) {
    return Entry{std::move(key), ValueKind::Int, v, 0.0f, {}};
}
Entry floatEntry(std::string key, float v) {
    return Entry{std::move(key), ValueKind::Float, 0, v, {}};
}
Entry stringEntry(std::string key, std::string v) {
    return Entry{std::move(key), ValueKind::String, 0, 0.0f, std::move(v)};
}

void put(SaveStore& store, const Entry& e) {
    switch (e.kind) {
        case ValueKind::Int:
            store.writeInt(e.key, e.i);
            break;
        case ValueKind::Float:
            store.writeFloat(e.key, e.f);
            break;
        case ValueKind::String:
            store.writeString(e.key, e.s);
            break;
    }
}

// Checks that `key` holds exactly `e`: its own kind reads back (floats bit for bit) and the
// other kinds read as the default they are given.
void expectHolds(const SaveStore& store, const Entry& e) {
    SCOPED_TRACE("key \"" + e.key + "\"");
    // The defaults need to differ from what the tests store. If one equalled the stored value, a
    // store that found the key but ignored its kind would pass: an int 7 read as a float has to
    // give 12345.5, not 7.
    const int32_t noInt = 0x5eed;
    const float noFloat = 12345.5f;
    const std::string noString = "<default>";
    EXPECT_TRUE(store.hasKey(e.key));
    EXPECT_EQ(store.readInt(e.key, noInt), e.kind == ValueKind::Int ? e.i : noInt);
    EXPECT_EQ(bits(store.readFloat(e.key, noFloat)),
              bits(e.kind == ValueKind::Float ? e.f : noFloat));
    EXPECT_EQ(store.readString(e.key, noString), e.kind == ValueKind::String ? e.s : noString);
}

// The order counts: entries are compared position by position. The size check comes first because
// the loop indexes both vectors. Being an ASSERT in a helper, it ends this function and not the
// calling test, which goes on with its next statement.
void expectSameEntries(const std::vector<Entry>& got, const std::vector<Entry>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t n = 0; n < got.size(); ++n) {
        SCOPED_TRACE("entry " + std::to_string(n) + " \"" + want[n].key + "\"");
        EXPECT_EQ(got[n].key, want[n].key);
        EXPECT_EQ(got[n].kind, want[n].kind);
        EXPECT_EQ(got[n].i, want[n].i);
        EXPECT_EQ(bits(got[n].f), bits(want[n].f));
        EXPECT_EQ(got[n].s, want[n].s);
    }
}

// Values where a careless store loses something: extremes, floats that a decimal or double
// round trip would change, bytes that C strings or text handling would cut.
std::vector<Entry> edgeValues() {
    using IL = std::numeric_limits<int32_t>;
    using FL = std::numeric_limits<float>;
    // Strings with a NUL inside are built with an explicit length, since the plain constructor
    // would stop there and turn "a\0b" into "a". 1e-38f is already below the smallest normal
    // float, about 1.18e-38. The NaNs carry payload bits, and 0xffa00001 has its quiet bit clear,
    // which a conversion to double and back would set. SQLite stores a NaN bound as a REAL as
    // NULL, so these come back only if the file keeps their bits in some other way.
    return {
        intEntry("int.min", IL::min()),
        intEntry("int.max", IL::max()),
        intEntry("int.zero", 0),
        floatEntry("float.tenth", 0.1f),
        floatEntry("float.tiny", 1e-38f),
        floatEntry("float.huge", 3.4e38f),
        floatEntry("float.negzero", -0.0f),
        floatEntry("float.denormal", FL::denorm_min()),
        floatEntry("float.denormal2", fromBits(0x00123456u)),
        floatEntry("float.inf", FL::infinity()),
        floatEntry("float.neginf", -FL::infinity()),
        floatEntry("float.nan", fromBits(0x7fc12345u)),
        floatEntry("float.negnan", fromBits(0xffa00001u)),
        stringEntry("string.empty", ""),
        stringEntry("string.nul", std::string("a\0b", 3)),
        stringEntry("string.utf8", "Drachen \xe5\x87\xa7 \xf0\x9f\xaa\x81"),
        stringEntry("string.quotes", "it's \"a\" kite; DROP TABLE kv; --"),
        stringEntry("string.long", std::string(20000, 'k')),
        intEntry("", 17),
        intEntry(std::string("key\0with nul", 12), 18),
    };
}

// A function that returns a value cannot use ASSERT, so a failed open is recorded here with its
// error text and null is returned. Callers that go on to use the store have to check it first.
std::unique_ptr<SqliteSaveStore> openSave(const std::string& folder, Notices* notices = nullptr) {
    std::string error;
    auto store = SqliteSaveStore::open(folder, notices ? notices->sink() : nullptr, &error);
    EXPECT_NE(store, nullptr) << error;
    return store;
}

// A second connection to the save, as another program (or a stuck backup tool) would have.
class RawConnection {
  public:
    // sqlite3_open makes a database where no file exists yet, which the damage cases use to put a
    // foreign one in the save's place.
    explicit RawConnection(const std::string& path) {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
            throw std::runtime_error("cannot open " + path);
        }
    }
    ~RawConnection() { sqlite3_close(db_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // Runs several statements separated by semicolons, in order, and stops at the first that
    // fails. SQLite allocates the message, so it is copied into `text` and freed before the throw;
    // sqlite3_free accepts the null left by a success.
    void exec(const std::string& sql) {
        char* message = nullptr;
        int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
        std::string text = message ? message : "";
        sqlite3_free(message);
        if (rc != SQLITE_OK) throw std::runtime_error(sql + ": " + text);
    }
    // Gives the first column of the first row, or -1 when there is no row, which lets a test read
    // -1 as "this key is gone". Finalizing the statement ends its read transaction, so the next
    // query sees commits made in between instead of an old snapshot.
    int64_t queryInt(const std::string& sql) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
        }
        int64_t v = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
        sqlite3_finalize(stmt);
        return v;
    }

  private:
    sqlite3* db_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// The behaviour every SaveStore promises, run against both backends.

struct MemoryBackend {
    // The folder means nothing in memory; the parameter is there so that the fixture can call
    // Backend::make(path) for both backends.
    static std::unique_ptr<SaveStore> make(const std::string&) {
        return std::make_unique<MemorySaveStore>();
    }
};
struct SqliteBackend {
    static std::unique_ptr<SaveStore> make(const std::string& folder) { return openSave(folder); }
};
// GoogleTest calls GetName with each type of the list, so results read SaveStoreContract/Sqlite
// instead of carrying a bare index.
struct BackendNames {
    template <class T>
    static std::string GetName(int) {
        return std::is_same_v<T, MemoryBackend> ? "Memory" : "Sqlite";
    }
};

template <class Backend>
class SaveStoreContract : public ::testing::Test {
  protected:
    // The store is made here and not in a constructor because ASSERT needs a function returning
    // void, and a fatal failure in SetUp makes GoogleTest skip the test body that would use a null
    // store.
    void SetUp() override {
        store_ = Backend::make(dir_.path());
        ASSERT_NE(store_, nullptr);
    }
    // Declared before store_, so the folders are destroyed after it: the store closes its file
    // before the folder under it is removed. The second folder is for a test that needs two stores
    // open at once.
    TempDir dir_, dir_other_;
    std::unique_ptr<SaveStore> store_;
};

using Backends = ::testing::Types<MemoryBackend, SqliteBackend>;
TYPED_TEST_SUITE(SaveStoreContract, Backends, BackendNames);

TYPED_TEST(SaveStoreContract, AbsentKeyReadsTheDefault) {
    // `this->` is required in these tests: the fixture is a base class that depends on the type
    // parameter, and the compiler does not look up plain names there.
    SaveStore& s = *this->store_;
    s.writeInt("other", 3);
    EXPECT_FALSE(s.hasKey("missing"));
    EXPECT_EQ(s.readInt("missing"), 0);
    EXPECT_EQ(s.readInt("missing", -42), -42);
    EXPECT_EQ(bits(s.readFloat("missing")), bits(0.0f));
    EXPECT_EQ(bits(s.readFloat("missing", 2.5f)), bits(2.5f));
    EXPECT_EQ(s.readString("missing"), "");
    EXPECT_EQ(s.readString("missing", "fallback"), "fallback");
    // The one entry is "other". Asking for a missing key, even with a default, must not create it.
    EXPECT_EQ(s.entries().size(), 1u);
}

TYPED_TEST(SaveStoreContract, EachWriteReplacesValueAndKind) {
    // One key written again and again: after each write it holds exactly that value, and the
    // kind it held before reads as the default.
    const std::vector<Entry> steps = {
        intEntry("k", 5),           floatEntry("k", 1.5f),     stringEntry("k", "kite"),
        intEntry("k", -3),          stringEntry("k", ""),      floatEntry("k", -0.0f),
        floatEntry("k", 0.0f),      intEntry("k", 0),          intEntry("k", 0),
        stringEntry("k", "string"), stringEntry("k", "strin"), floatEntry("k", 7.0f),
        intEntry("k", 7),
    };
    SaveStore& s = *this->store_;
    // The order of the steps matters. From -0.0f to 0.0f, a store that skips unchanged values by
    // == would keep the old sign. From "string" to "strin" leaves a prefix of the old value, and
    // from 7.0f to 7 the number stays while the kind changes. Two writes of 0 in a row must leave
    // the entry as it is. Comparing entries() as well shows that the key is replaced and not
    // listed twice.
    for (size_t n = 0; n < steps.size(); ++n) {
        SCOPED_TRACE("step " + std::to_string(n));
        put(s, steps[n]);
        expectHolds(s, steps[n]);
        expectSameEntries(s.entries(), {steps[n]});
    }
}

TYPED_TEST(SaveStoreContract, EdgeValuesComeBackExactly) {
    SaveStore& s = *this->store_;
    // Everything is written before anything is read, so an entry that overwrites another one,
    // through the empty key or a key with a NUL in it, is noticed.
    for (const Entry& e : edgeValues()) put(s, e);
    for (const Entry& e : edgeValues()) expectHolds(s, e);
}

TYPED_TEST(SaveStoreContract, DeleteKeyAndDeleteAll) {
    SaveStore& s = *this->store_;
    s.writeInt("a", 1);
    s.writeFloat("b", 2.0f);
    s.writeString("c", "three");

    s.deleteKey("b");
    EXPECT_FALSE(s.hasKey("b"));
    EXPECT_EQ(bits(s.readFloat("b", 9.0f)), bits(9.0f));
    s.deleteKey("b");      // already gone
    s.deleteKey("never");  // never there
    expectSameEntries(s.entries(), {intEntry("a", 1), stringEntry("c", "three")});

    s.writeFloat("b", 4.0f);  // a deleted key can come back, with any kind
    expectHolds(s, floatEntry("b", 4.0f));

    s.deleteAll();
    EXPECT_TRUE(s.entries().empty());
    for (const char* key : {"a", "b", "c"}) EXPECT_FALSE(s.hasKey(key)) << key;
    s.deleteAll();  // on an empty store

    s.writeInt("a", 5);
    expectSameEntries(s.entries(), {intEntry("a", 5)});
}

TYPED_TEST(SaveStoreContract, AKeptKeyAlwaysReadsWhatItsNameReads) {
    // The game keeps its hottest keys (a board cell's kind, the coins): whatever happens to a
    // value meanwhile, by name or through the key, by another key or by a wipe, the kept key
    // reads, writes and finds exactly what its name does.
    SaveStore& s = *this->store_;
    // Both keys are made before the first write, so the first lookup through them finds nothing
    // and later ones have to notice that the name has appeared.
    const engine::SaveKey kind("slotTypeSlot1"), coins("playerCoinsPlayer");
    // Compares the key with the name instead of with a fixed value, so the same check fits after
    // every step. The defaults -7 and -1.0f are not among the values written, which keeps an
    // absent entry apart from a stored one.
    auto same = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(s.hasKey(kind), s.hasKey("slotTypeSlot1"));
        EXPECT_EQ(s.readInt(kind, -7), s.readInt("slotTypeSlot1", -7));
        EXPECT_EQ(bits(s.readFloat(coins, -1.0f)), bits(s.readFloat("playerCoinsPlayer", -1.0f)));
    };
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"absent", [] {}},
        {"written by name", [&] { s.writeInt("slotTypeSlot1", 2); }},
        {"written through the key", [&] { s.writeInt(kind, 3); }},
        {"the same value again", [&] { s.writeInt(kind, 3); }},
        {"other keys come and go",
         [&] {
             // Adding 500 keys and then deleting every second one makes a container grow and
             // rearrange itself, which is when a position remembered for a kept key could go
             // stale.
             for (int i = 0; i < 500; ++i) s.writeInt("filler" + std::to_string(i), i);
             for (int i = 0; i < 500; i += 2) s.deleteKey("filler" + std::to_string(i));
         }},
        {"another kind by name", [&] { s.writeString("slotTypeSlot1", "crate"); }},
        {"an int again through the key", [&] { s.writeInt(kind, 1); }},
        {"coins written", [&] { s.writeFloat("playerCoinsPlayer", 12.5f); }},
        {"deleted by name", [&] { s.deleteKey("slotTypeSlot1"); }},
        {"back through the key", [&] { s.writeInt(kind, 4); }},
        {"everything wiped", [&] { s.deleteAll(); }},
        {"written after the wipe", [&] {
             s.writeInt("slotTypeSlot1", 5);
             s.writeFloatLazily("playerCoinsPlayer", 3.0f);
         }},
    };
    for (const auto& [when, step] : steps) {
        step();
        same(when);
    }
    // `same` would also pass if the key and the name were wrong in the same way, so the final
    // value is checked against a literal.
    EXPECT_EQ(s.readInt(kind), 5);
    // The same key with a second store reads that store's value, not the first one's place.
    auto other = TypeParam::make(this->dir_other_.path());
    // The second store has its own folder, because the SQLite backend refuses a second open of the
    // first one. `kind` was last used with `s`, so the reads that follow switch the same key
    // object from one store to the other and back.
    ASSERT_NE(other, nullptr);
    other->writeInt("slotTypeSlot1", 9);
    EXPECT_EQ(other->readInt(kind), 9);
    EXPECT_EQ(s.readInt(kind), 5);
}

TYPED_TEST(SaveStoreContract, EntriesAreSortedByKey) {
    SaveStore& s = *this->store_;
    // The order is by bytes: "Alpha" comes before "alpha" because 'A' is 0x41 and 'a' is 0x61, a
    // prefix comes before the longer key, and "alpha.b" comes before "alpha2" because '.' is 0x2e
    // and '2' is 0x32.
    const std::vector<Entry> sorted = {
        intEntry("", 0),           stringEntry("Alpha", "upper case sorts first"),
        floatEntry("alpha", 0.5f), intEntry("alpha.b", 2),
        intEntry("alpha2", 3),     stringEntry("beta", "b"),
        floatEntry("zeta", -1.0f),
    };
    // A shuffled order in which each of the seven indexes occurs once, so a store that lists keys
    // as they were written fails.
    for (size_t n : {6, 3, 0, 5, 1, 4, 2}) put(s, sorted[n]);
    expectSameEntries(s.entries(), sorted);
}

// ---------------------------------------------------------------------------------------------
// What only the file-backed store does.

class SqliteSaveStoreTest : public ::testing::Test {
  protected:
    // The tests keep their stores in local variables, so these are closed before the fixture's
    // notices and folder go away.
    TempDir dir_;
    Notices notices_;
};

TEST_F(SqliteSaveStoreTest, ReopenGivesBackEveryValueBitExact) {
    // The in-memory store, given the same writes, says what the file must give back.
    MemorySaveStore model;
    {
        auto store = openSave(dir_.path(), &notices_);
        ASSERT_NE(store, nullptr);
        // Both stores take the same calls through the base class. After the edge values come
        // changes of kind and deletions, so the file also has to drop what an overwritten or
        // deleted key held before.
        for (SaveStore* s : std::initializer_list<SaveStore*>{store.get(), &model}) {
            for (const Entry& e : edgeValues()) put(*s, e);
            s->writeString("int.max", "now a string");
            s->writeInt("float.tenth", 10);
            s->writeFloat("string.empty", 0.25f);
            s->deleteKey("int.zero");
            s->writeInt("gone", 1);
            s->deleteKey("gone");
        }
        // Without batching, a write is committed by the time its call returns, so nothing may be
        // waiting here even though the store is still open.
        EXPECT_FALSE(store->hasUnsavedChanges());
    }
    auto reopened = openSave(dir_.path(), &notices_);
    ASSERT_NE(reopened, nullptr);
    expectSameEntries(reopened->entries(), model.entries());
    EXPECT_TRUE(notices_.got.empty());
}

TEST_F(SqliteSaveStoreTest, MissingFolderIsCreatedWithItsParents) {
    const std::string folder = dir_.file("a/b/c");
    {
        auto store = openSave(folder);
        ASSERT_NE(store, nullptr);
        store->writeInt("x", 1);
        // The file name is written out here instead of taken from kFileName. Changing the constant
        // would leave existing saves unfound, and this line makes such a change visible.
        EXPECT_EQ(store->path(), folder + "/zephyra.save");
    }
    EXPECT_TRUE(fs::is_regular_file(folder + "/zephyra.save"));
    auto reopened = openSave(folder);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->readInt("x"), 1);
}

TEST_F(SqliteSaveStoreTest, FolderThatCannotBeCreatedIsAClearError) {
    // With a regular file as its parent the folder cannot be created even by root, whom permission
    // bits would not stop.
    writeFile(dir_.file("plain-file"), "keep me");
    const std::string folder = dir_.file("plain-file/save");
    std::string error;
    auto store = SqliteSaveStore::open(folder, notices_.sink(), &error);
    EXPECT_EQ(store, nullptr);
    EXPECT_NE(error.find("Cannot create the save folder " + folder), std::string::npos) << error;
    EXPECT_EQ(readFile(dir_.file("plain-file")), "keep me");
}

TEST_F(SqliteSaveStoreTest, SaveFromANewerVersionIsRefusedUntouched) {
    {
        auto store = openSave(dir_.path());
        ASSERT_NE(store, nullptr);
        store->writeInt("x", 1);
    }
    // The unnamed connection closes at the end of this statement. As the last one on the database
    // it folds the log into the main file, so the bytes read next contain the new version number.
    // 2 is one above the user_version=1 that the game's own table carries.
    RawConnection(dir_.save()).exec("PRAGMA user_version=2");
    const std::string before = readFile(dir_.save());

    std::string error;
    auto store = SqliteSaveStore::open(dir_.path(), notices_.sink(), &error);
    EXPECT_EQ(store, nullptr);
    EXPECT_NE(error.find("newer version of Zephyra"), std::string::npos) << error;
    EXPECT_TRUE(sameBytes(readFile(dir_.save()), before));
    EXPECT_TRUE(notices_.got.empty());
}

// --- kill -9 ----------------------------------------------------------------------------------

// The n-th write of the crash test: the kinds take turns.
Entry nthWrite(uint32_t n) {
    // Key and value follow from n alone, so the parent can work out what the child wrote from
    // nothing more than a count. For n = 4, 4 % 3 is 1, which gives the float 4.1 under "w4".
    const std::string key = "w" + std::to_string(n);
    switch (n % 3) {
        case 0:
            return intEntry(key, static_cast<int32_t>(n) * 7);
        case 1:
            return floatEntry(key, static_cast<float>(n) + 0.1f);
        default:
            return stringEntry(key, "kite " + std::to_string(n));
    }
}

// Reads exactly one four-byte count, going on after short reads and interrupted calls. Returns
// false at the end of the pipe or on an error, when `out` may be partly overwritten. That is why
// callers read into `count` and copy it to `reported` only after a success.
bool readCount(int fd, uint32_t& out) {
    char* p = reinterpret_cast<char*>(&out);
    size_t got = 0;
    while (got < sizeof out) {
        ssize_t r = ::read(fd, p + got, sizeof out - got);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        got += static_cast<size_t>(r);
    }
    return true;
}

TEST_F(SqliteSaveStoreTest, EveryWriteReportedBeforeSigkillSurvives) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child opens its store after the fork, because an SQLite connection must not be carried
    // into a child process. It leaves by _exit, which skips the destructors and exit handlers it
    // inherited from the test program.
    if (pid == 0) {
        // Child: writes until killed, telling the parent after each write returned.
        ::close(fds[0]);
        std::string error;
        auto store = SqliteSaveStore::open(dir_.path(), nullptr, &error);
        if (!store) _exit(2);
        // `done` is the number of finished writes: after write 0 the child reports 1. A reported
        // count of N therefore promises writes 0 to N - 1, the range the parent checks after the
        // kill.
        for (uint32_t done = 1;; ++done) {
            put(*store, nthWrite(done - 1));
            // Four bytes are well under the size up to which a pipe write is atomic, so the kill
            // cannot leave half a count in the pipe. A full pipe makes the child wait until the
            // parent reads.
            if (::write(fds[1], &done, sizeof done) != static_cast<ssize_t>(sizeof done)) _exit(3);
        }
    }
    ::close(fds[1]);
    // The parent's own write end had to be closed first. While it stayed open, the loop that
    // drains the pipe after the kill would never see the end and would block for good.
    uint32_t reported = 0;
    uint32_t count = 0;
    while (reported < 600 && readCount(fds[0], count)) reported = count;
    ::kill(pid, SIGKILL);
    // Reports already in the pipe when the kill landed count too.
    while (readCount(fds[0], count)) reported = count;
    ::close(fds[0]);
    int status = 0;
    // The child has to be gone before the save is opened again, since its lock lasts as long as
    // the process. The status then shows that it died from the kill and did not leave early with
    // its own exit code 2 or 3.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
    ASSERT_GE(reported, 600u);

    // The kernel dropped the dead copy's lock, so this open must work.
    auto store = openSave(dir_.path(), &notices_);
    ASSERT_NE(store, nullptr);
    for (uint32_t n = 0; n < reported; ++n) {
        Entry e = nthWrite(n);
        ASSERT_TRUE(store->hasKey(e.key)) << "write " << n << " of " << reported << " was lost";
        expectHolds(*store, e);
    }
    EXPECT_TRUE(notices_.got.empty());
}

// The same with the game's batching: the actions of every frame that ended before the kill are
// on disk, and the income (a lazy write every frame) at most five seconds behind.
TEST_F(SqliteSaveStoreTest,
       EveryFrameEndedBeforeSigkillSurvivesWithItsIncomeAtMostFiveSecondsLate) {
    // Time is simulated: the child passes frame * kFrame to endFrame, so 2000 frames stand for
    // about 33 seconds without taking that long.
    constexpr double kFrame = 1.0 / 60;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(fds[0]);
        std::string error;
        auto store = SqliteSaveStore::open(dir_.path(), nullptr, &error);
        if (!store) _exit(2);
        store->batchWritesByFrame();
        // Frames 1 to 199 write an entry, 200 to 399 only move the income, 400 to 599 write again,
        // and so on. The report goes out after endFrame has returned, because a batched write is
        // promised from then on and not from its own call.
        for (uint32_t frame = 1;; ++frame) {
            // Stretches of frames with no action, where only the income moves.
            if (frame % 400 < 200) put(*store, nthWrite(frame));
            // The coins hold the frame number, so the distance between the value on disk and the
            // last reported frame is the delay counted in frames.
            store->writeFloatLazily("coins", static_cast<float>(frame));
            store->endFrame(frame * kFrame);
            if (::write(fds[1], &frame, sizeof frame) != static_cast<ssize_t>(sizeof frame))
                _exit(3);
        }
    }
    ::close(fds[1]);
    uint32_t reported = 0;
    uint32_t count = 0;
    while (reported < 2000 && readCount(fds[0], count)) reported = count;
    ::kill(pid, SIGKILL);
    while (readCount(fds[0], count)) reported = count;
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
    ASSERT_GE(reported, 2000u);

    auto store = openSave(dir_.path(), &notices_);
    ASSERT_NE(store, nullptr);
    for (uint32_t frame = 1; frame <= reported; ++frame) {
        // The counterpart of the child's condition: these frames wrote no entry of their own.
        if (frame % 400 >= 200) continue;
        Entry e = nthWrite(frame);
        ASSERT_TRUE(store->hasKey(e.key)) << "frame " << frame << " of " << reported << " was lost";
        expectHolds(*store, e);
    }
    // Five seconds are 5 * 60 = 300 frames, so with 2000 frames reported the coins must be at
    // least 1700. A higher value than reported is fine, because the child may have ended one more
    // frame before it died.
    EXPECT_GE(store->readFloat("coins"), static_cast<float>(reported) - 5 * 60)
        << reported << " frames ended";
}

// --- unreadable files -------------------------------------------------------------------------

// Builds a real save with enough in it to span many pages.
void makeRealSave(const std::string& folder) {
    // 400 values of 150 bytes come to 60,000 bytes, well past the pages that the damage cases
    // overwrite. The letter follows from the number: key7 holds 150 times 'h', which the restore
    // tests look for. The store closes on return and folds its log into the main file, so callers
    // can damage that file alone.
    auto store = openSave(folder);
    ASSERT_NE(store, nullptr);
    for (int n = 0; n < 400; ++n) {
        store->writeString("key" + std::to_string(n),
                           std::string(150, static_cast<char>('a' + n % 26)));
    }
}

struct Damage {
    const char* name;
    std::function<void(const TempDir&)> make;
};

std::vector<Damage> damages() {
    return {
        {"garbage bytes with a side file",
         [](const TempDir& d) {
             std::string junk;
             for (int n = 0; n < 300; ++n) junk += "this is no save " + std::to_string(n) + "\n";
             writeFile(d.save(), junk);
             // A log belongs to the save it lies beside. The test expects it to move along, as the
             // aside name plus "-wal", so that it cannot be taken for the log of the fresh save.
             writeFile(d.save() + "-wal", "stray journal bytes");
         }},
        {"a few bytes", [](const TempDir& d) { writeFile(d.save(), "hi"); }},
        {"header of a database and nothing else",
         [](const TempDir& d) {
             makeRealSave(d.path());
             // SQLite's file header is 100 bytes long, so this file still looks like a database
             // but has no page behind it. The old contents are read before writeFile is entered
             // and truncates the file.
             writeFile(d.save(), readFile(d.save()).substr(0, 100));
         }},
        {"cut in half",
         [](const TempDir& d) {
             makeRealSave(d.path());
             std::string bytes = readFile(d.save());
             // The header is intact and still counts the pages of the whole file, of which half
             // are gone.
             writeFile(d.save(), bytes.substr(0, bytes.size() / 2));
         }},
        {"a page overwritten",
         [](const TempDir& d) {
             makeRealSave(d.path());
             std::string bytes = readFile(d.save());
             const size_t page = 4096;
             ASSERT_GT(bytes.size(), 6 * page);
             // Overwrites 200 bytes at the start of the fourth 4096-byte page, offsets 12288 to
             // 12487. The first page with the file header stays good, so the damage shows only to
             // a check that reads further. The size check above makes sure that this lies inside
             // the file.
             for (size_t n = 3 * page; n < 3 * page + 200; ++n)
                 bytes[n] = static_cast<char>(n * 37);
             writeFile(d.save(), bytes);
         }},
        {"another program's database",
         [](const TempDir& d) {
             // A sound database, but without a kv table. Treating it as an empty save would mean
             // writing into a file that belongs to someone else.
             RawConnection db(d.save());
             db.exec(
                 "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('x', "
                 "3)");
         }},
        {"table of the wrong shape",
         [](const TempDir& d) {
             RawConnection db(d.save());
             // Carries the right version number, so looking at user_version is not enough and the
             // columns have to be examined too.
             db.exec("CREATE TABLE kv(key TEXT PRIMARY KEY, value TEXT); PRAGMA user_version=1");
         }},
        {"a value of an unknown kind",
         [](const TempDir& d) {
             makeRealSave(d.path());
             // From here on the file is a valid database with the right table, so an integrity
             // check finds nothing wrong; the values of the rows themselves have to be looked at.
             RawConnection(d.save()).exec("UPDATE kv SET kind = 7 WHERE key = 'key5'");
         }},
        {"an int that does not fit",
         [](const TempDir& d) {
             makeRealSave(d.path());
             // 5000000000 is above the int32 maximum of 2147483647. Cutting it to 32 bits would
             // quietly give 705032704 instead of showing that the save is broken.
             RawConnection(d.save()).exec(
                 "UPDATE kv SET kind = 0, ival = 5000000000, sval = NULL WHERE key = 'key5'");
         }},
    };
}

// "zephyra.save.corrupt-YYYYMMDD-HHMMSS" with an optional "-N": a moved-aside save itself,
// not one of its side files.
bool isAsideName(const std::string& name) {
    const std::string prefix = "zephyra.save.corrupt-";
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    const std::string rest = name.substr(prefix.size());
    // Answers false when the range reaches past the end, so the checks for 8 and 6 digits cover
    // the length as well.
    auto digits = [&](size_t from, size_t count) {
        if (from + count > rest.size()) return false;
        for (size_t n = from; n < from + count; ++n) {
            if (rest[n] < '0' || rest[n] > '9') return false;
        }
        return true;
    };
    // Positions 0 to 7 are the date, 8 a dash, 9 to 14 the time, and from 16 on the optional
    // number. So "20260102-030405" and "20260102-030405-2" pass, while "20260102-030405-wal" fails
    // because 'w' is no digit, and a dash with nothing after it fails on the length.
    if (!digits(0, 8) || rest.size() < 15 || rest[8] != '-' || !digits(9, 6)) return false;
    if (rest.size() == 15) return true;
    return rest[15] == '-' && rest.size() > 16 && digits(16, rest.size() - 16);
}

// Names of the files moved aside (without their side files), sorted.
std::vector<std::string> asideFiles(const TempDir& dir) {
    std::vector<std::string> found;
    for (const auto& item : fs::directory_iterator(dir.path())) {
        std::string name = item.path().filename().string();
        if (isAsideName(name)) found.push_back(name);
    }
    std::sort(found.begin(), found.end());
    return found;
}

TEST_F(SqliteSaveStoreTest, UnreadableSaveIsKeptAsideAndAFreshOneStarts) {
    for (const Damage& damage : damages()) {
        SCOPED_TRACE(damage.name);
        TempDir dir;
        Notices notices;
        damage.make(dir);
        // The contents are taken before the store opens, since opening moves these files away and
        // puts a new save in their place.
        const std::string original = readFile(dir.save());
        const bool hadWal = fs::exists(dir.save() + "-wal");
        const std::string originalWal = hadWal ? readFile(dir.save() + "-wal") : "";

        {
            auto store = openSave(dir.path(), &notices);
            ASSERT_NE(store, nullptr);
            EXPECT_TRUE(store->entries().empty());
            ASSERT_EQ(notices.got.size(), 1u);
            EXPECT_EQ(store->lastNotice(), notices.got[0]);

            const std::vector<std::string> aside = asideFiles(dir);
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_NE(notices.got[0].find("could not be read"), std::string::npos)
                << notices.got[0];
            // The notice has to name the full path of the file kept aside, as it is how the player
            // learns where the old save went.
            EXPECT_NE(notices.got[0].find(dir.file(aside[0])), std::string::npos) << notices.got[0];
            EXPECT_TRUE(sameBytes(readFile(dir.file(aside[0])), original));
            if (hadWal) {
                EXPECT_TRUE(sameBytes(readFile(dir.file(aside[0] + "-wal")), originalWal));
            }

            // Writing to the fresh save and opening it again shows that it is a real file on disk.
            // The notice count must stay at one, because nothing is wrong with the save the second
            // time.
            store->writeInt("fresh", 1);
        }
        auto reopened = openSave(dir.path(), &notices);
        ASSERT_NE(reopened, nullptr);
        expectSameEntries(reopened->entries(), {intEntry("fresh", 1)});
        EXPECT_EQ(notices.got.size(), 1u);
    }
}

TEST_F(SqliteSaveStoreTest, AsideNamesAreNeverReused) {
    // Twice within a second gives the same timestamp; the second must not replace the first.
    writeFile(dir_.save(), "first broken save");
    { ASSERT_NE(openSave(dir_.path(), &notices_), nullptr); }
    // The first open left a fresh save here. It goes together with its log and index, so the next
    // broken file has no side files of its own and is judged alone.
    fs::remove(dir_.save());
    fs::remove(dir_.save() + "-wal");
    fs::remove(dir_.save() + "-shm");
    writeFile(dir_.save(), "second broken save");
    { ASSERT_NE(openSave(dir_.path(), &notices_), nullptr); }

    std::vector<std::string> contents;
    for (const std::string& name : asideFiles(dir_)) contents.push_back(readFile(dir_.file(name)));
    std::sort(contents.begin(), contents.end());
    // Compares the sorted contents and not the names, so the check holds whether both opens fell
    // into the same second or not.
    EXPECT_EQ(contents, (std::vector<std::string>{"first broken save", "second broken save"}));
    EXPECT_EQ(notices_.got.size(), 2u);
}

// --- a second copy of the game ----------------------------------------------------------------

TEST_F(SqliteSaveStoreTest, SecondCopyInTheSameProcessIsRefused) {
    const std::string expected =
        "Another copy of Zephyra is already running on this save (" + dir_.save() + ")";
    auto first = openSave(dir_.path());
    ASSERT_NE(first, nullptr);
    first->writeInt("x", 1);

    std::string error;
    // Needs a test apart from the one with a child process: POSIX record locks do not conflict
    // within one process, so a lock of that kind alone would let this open through.
    EXPECT_EQ(SqliteSaveStore::open(dir_.path(), nullptr, &error), nullptr);
    EXPECT_EQ(error, expected);
    // The extra "/." makes the strings differ while the folder is the same, so comparing the paths
    // as given would not be enough. It also shows that the error pointer may be null.
    EXPECT_EQ(SqliteSaveStore::open(dir_.path() + "/.", nullptr, nullptr), nullptr)
        << "another spelling of the same folder";

    first->writeInt("x", 2);  // the refusal did not disturb the first copy
    first.reset();
    auto second = openSave(dir_.path());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->readInt("x"), 2);
}

// Runs `body` in a child process; returns its exit code and what it wrote to the pipe.
std::pair<int, std::string> inChild(const std::function<int(int fd)>& body) {
    int fds[2];
    if (pipe(fds) != 0) return {-1, "pipe failed"};
    pid_t pid = fork();
    if (pid == 0) {
        ::close(fds[0]);
        // _exit skips the exit handlers and the destructors of objects copied by the fork, such as
        // the temporary folder that the parent still uses.
        _exit(body(fds[1]));
    }
    ::close(fds[1]);
    // The pipe is read to its end before waitpid. The other way round, a child with more to say
    // than the pipe holds would wait for a reader while the parent waits for the child.
    std::string out;
    char buf[256];
    ssize_t r;
    while ((r = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(r));
    ::close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // -1 cannot be an exit code, so a child ended by a signal is told apart from one that returned
    // a result.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST_F(SqliteSaveStoreTest, SecondCopyInAnotherProcessIsRefused) {
    const std::string folder = dir_.path();
    // The exit code is 0 for an opened save, 1 for a refused one and 3 when the report could not
    // be written. The store is destroyed as the lambda returns, before the child calls _exit, so
    // it closes in the normal way.
    auto tryOpen = [folder](int fd) {
        std::string error;
        auto store = SqliteSaveStore::open(folder, nullptr, &error);
        std::string report = store ? "opened x=" + std::to_string(store->readInt("x")) : error;
        if (::write(fd, report.data(), report.size()) < 0) return 3;
        return store ? 0 : 1;
    };

    auto first = openSave(folder);
    ASSERT_NE(first, nullptr);
    first->writeInt("x", 7);
    auto [refusedCode, refusedReport] = inChild(tryOpen);
    EXPECT_EQ(refusedCode, 1);
    EXPECT_EQ(refusedReport,
              "Another copy of Zephyra is already running on this save (" + dir_.save() + ")");

    first.reset();
    auto [openedCode, openedReport] = inChild(tryOpen);
    EXPECT_EQ(openedCode, 0);
    EXPECT_EQ(openedReport, "opened x=7");
}

// --- writes that cannot reach the disk --------------------------------------------------------

// Holds the database's write lock from another connection, so the store's commits fail with
// "database is locked" until release(). (Tests run as root, where read-only files still write.)
class WriteBlocker {
  public:
    // With no busy timeout, BEGIN EXCLUSIVE fails and throws at once if someone else holds the
    // lock, instead of waiting. In a database that uses a write-ahead log this transaction keeps
    // out writers, while readers go on.
    explicit WriteBlocker(const std::string& path) : db_(path) {
        db_.exec("PRAGMA busy_timeout=0");
        db_.exec("BEGIN EXCLUSIVE");
    }
    // `held_` lets the destructor follow an explicit release: a second ROLLBACK without an open
    // transaction would be an error.
    void release() {
        if (held_) db_.exec("ROLLBACK");
        held_ = false;
    }
    ~WriteBlocker() {
        try {
            release();
        } catch (...) {
        }
    }

  private:
    RawConnection db_;
    bool held_ = true;
};

TEST_F(SqliteSaveStoreTest, FailedWritesStayReadableAreReportedOnceAndRetried) {
    {
        auto store = openSave(dir_.path(), &notices_);
        ASSERT_NE(store, nullptr);
        store->writeInt("old", 1);
        store->writeInt("kept", 2);

        // Blocks after "old" and "kept" have reached the disk, so the failed work includes a
        // deletion and an overwrite of stored keys as well as new ones.
        auto blocker = std::make_unique<WriteBlocker>(dir_.save());
        store->writeInt("a", 10);
        store->writeFloat("b", 0.25f);
        store->writeString("c", "kite");
        store->deleteKey("old");
        store->writeInt("kept", 3);
        ASSERT_EQ(notices_.got.size(), 1u) << "one failure, one notice";
        EXPECT_NE(notices_.got[0].find("could not save"), std::string::npos) << notices_.got[0];
        EXPECT_NE(notices_.got[0].find("locked"), std::string::npos) << notices_.got[0];
        EXPECT_TRUE(store->hasUnsavedChanges());
        expectSameEntries(store->entries(), {intEntry("a", 10), floatEntry("b", 0.25f),
                                             stringEntry("c", "kite"), intEntry("kept", 3)});

        // The lock is given up here and not when the pointer is replaced: further down make_unique
        // builds the second blocker before the first one is destroyed, and its BEGIN EXCLUSIVE
        // would meet the old lock.
        blocker->release();
        store->writeInt("d", 4);  // carries the waiting writes with it
        EXPECT_FALSE(store->hasUnsavedChanges());
        ASSERT_EQ(notices_.got.size(), 2u) << "and saving again is news once";
        EXPECT_EQ(notices_.got[1], "Zephyra is saving your progress again.");
        store->writeInt("d", 5);
        EXPECT_EQ(notices_.got.size(), 2u);

        // A new failure after a success is news again.
        blocker = std::make_unique<WriteBlocker>(dir_.save());
        store->writeInt("e", 5);
        store->writeInt("e", 6);
        EXPECT_EQ(notices_.got.size(), 3u);
        // Frees the lock before the scope ends, so the store's closing can commit "e". The message
        // about that success is the fourth notice, counted after the reopen.
        blocker.reset();
        // No further write: closing writes what is still waiting.
    }
    auto reopened = openSave(dir_.path(), &notices_);
    ASSERT_NE(reopened, nullptr);
    expectSameEntries(reopened->entries(),
                      {intEntry("a", 10), floatEntry("b", 0.25f), stringEntry("c", "kite"),
                       intEntry("d", 5), intEntry("e", 6), intEntry("kept", 3)});
    EXPECT_EQ(notices_.got.size(), 4u);
    EXPECT_EQ(notices_.got[3], "Zephyra is saving your progress again.");
}

TEST_F(SqliteSaveStoreTest, FailedDeleteAllIsRedoneWithTheNextWrite) {
    {
        auto store = openSave(dir_.path(), &notices_);
        ASSERT_NE(store, nullptr);
        store->writeInt("a", 1);
        store->writeInt("b", 2);
        WriteBlocker blocker(dir_.save());
        // The wipe has to be remembered as such. Retrying just the keys written later would leave
        // "a" and "b" in the file, and redoing the wipe after "c" would lose "c".
        store->deleteAll();
        store->writeInt("c", 3);
        EXPECT_TRUE(store->hasUnsavedChanges());
        blocker.release();
        store->writeInt("d", 4);
        EXPECT_FALSE(store->hasUnsavedChanges());
    }
    auto reopened = openSave(dir_.path(), &notices_);
    ASSERT_NE(reopened, nullptr);
    expectSameEntries(reopened->entries(), {intEntry("c", 3), intEntry("d", 4)});
    EXPECT_EQ(notices_.got.size(), 2u) << "failed once, saving again once";
}

// --- batching by frame ------------------------------------------------------------------------

TEST_F(SqliteSaveStoreTest, BatchedWritesGoAtTheEndOfTheirFrameAndLazyOnesWithinFiveSeconds) {
    auto store = openSave(dir_.path(), &notices_);
    ASSERT_NE(store, nullptr);
    store->writeInt("slot", 0);
    store->writeFloat("coins", 0);
    store->batchWritesByFrame();
    // A separate connection sees only what has been committed, while the store itself answers with
    // values still waiting. `file` does nothing but read, so the changes it sees come from the
    // store.
    RawConnection file(dir_.save());
    auto onDisk = [&](const char* key) {
        return file.queryInt(std::string("SELECT ival FROM kv WHERE key = '") + key + "'");
    };
    auto coinsOnDisk = [&] {
        return file.queryInt("SELECT CAST(fval AS INTEGER) FROM kv WHERE key = 'coins'");
    };
    auto commits = [&] { return file.queryInt("PRAGMA data_version"); };

    // An action: on disk once its frame has ended, with the income waiting beside it. Frame k
    // ends at k / 60 s.
    auto frameEnd = [](int k) { return k / 60.0; };
    store->endFrame(frameEnd(59));
    store->writeFloatLazily("coins", 10);
    store->writeInt("slot", 1);
    // The write has been made but its frame has not ended, so the file still holds the old value.
    EXPECT_EQ(onDisk("slot"), 0);
    store->endFrame(frameEnd(60));
    EXPECT_EQ(onDisk("slot"), 1);
    // The lazy coins were not yet due; they went to disk because the slot's commit took them
    // along.
    EXPECT_EQ(coinsOnDisk(), 10);

    // Income alone, in every frame from frame 120 on: one commit, when the first unsaved
    // payout is five seconds old (its frame began at the end of frame 119).
    for (int k = 61; k < 120; ++k) store->endFrame(frameEnd(k));
    const int64_t before = commits();
    // The first unsaved payout dates from 119 / 60 s. At frame 418 it is 299 / 60, about 4.98
    // seconds old, and still waits; at frame 419 it is 300 / 60 = 5 seconds old and is written.
    // The empty frames 61 to 119 before it bring the store's clock to that starting point.
    for (int k = 120; k < 419; ++k) {
        store->writeFloatLazily("coins", static_cast<float>(k));
        store->endFrame(frameEnd(k));
    }
    EXPECT_EQ(commits(), before) << "nothing was due yet";
    EXPECT_EQ(coinsOnDisk(), 10);
    store->writeFloatLazily("coins", 419);
    store->endFrame(frameEnd(419));
    EXPECT_EQ(commits(), before + 1);
    EXPECT_EQ(coinsOnDisk(), 419);

    // Pausing or quitting: at once.
    store->writeFloatLazily("coins", 600);
    // One frame after the last commit the new value is far from due, so what puts it on disk is
    // the flush and not its age.
    store->endFrame(frameEnd(420));
    EXPECT_EQ(coinsOnDisk(), 419);
    EXPECT_TRUE(store->flush());
    EXPECT_EQ(coinsOnDisk(), 600);
    EXPECT_FALSE(store->hasUnsavedChanges());

    // A reset of all progress is an action like any other.
    store->deleteAll();
    EXPECT_EQ(onDisk("slot"), 1);
    store->endFrame(frameEnd(421));
    // -1 is queryInt's answer for no row. The wipe waited for the end of its frame like the writes
    // before it.
    EXPECT_EQ(onDisk("slot"), -1);
    EXPECT_TRUE(notices_.got.empty());
}

TEST_F(SqliteSaveStoreTest, BatchedWritesThatFailAreRetriedEveryTenSecondsAndRecoveryIsTold) {
    auto store = openSave(dir_.path(), &notices_);
    ASSERT_NE(store, nullptr);
    store->batchWritesByFrame();
    auto blocker = std::make_unique<WriteBlocker>(dir_.save());
    store->writeInt("a", 1);
    // The first attempt fails at 1.0, which puts the next one at 11.0, ten seconds later.
    store->endFrame(1.0);
    ASSERT_EQ(notices_.got.size(), 1u);
    EXPECT_NE(notices_.got[0].find("could not save your progress (database is locked)"),
              std::string::npos)
        << notices_.got[0];
    blocker->release();
    // Not tried in every frame: a full disk would be asked 60 times a second.
    for (double t = 1.5; t < 10.95; t += 0.5) {
        // t runs from 1.5 to 10.5 in steps that binary floating point holds exactly. The lock is
        // already free, so a store that tried again with each new write would have nothing unsaved
        // and fail the assertion. The last value is 10.5 * 10 = 105, the one expected after the
        // reopen.
        store->writeInt("b", static_cast<int32_t>(t * 10));
        store->endFrame(t);
        ASSERT_TRUE(store->hasUnsavedChanges()) << "retried at " << t;
    }
    store->endFrame(11.0);
    EXPECT_FALSE(store->hasUnsavedChanges());
    ASSERT_EQ(notices_.got.size(), 2u);
    EXPECT_EQ(notices_.got[1], "Zephyra is saving your progress again.");
    store.reset();
    auto reopened = openSave(dir_.path(), &notices_);
    ASSERT_NE(reopened, nullptr);
    expectSameEntries(reopened->entries(), {intEntry("a", 1), intEntry("b", 105)});
    EXPECT_EQ(notices_.got.size(), 2u);
}

// --- a nearly full disk -----------------------------------------------------------------------

// A tmpfs of `megabytes` on a fresh folder, so a disk can be filled without filling the machine.
class SmallDisk {
  public:
    // Mounting needs privileges that a machine may not give, so a failure is kept with its reason
    // and lets the test skip itself. errno has to be read straight after the mount, before another
    // call changes it.
    explicit SmallDisk(int megabytes) {
        const std::string options = "size=" + std::to_string(megabytes) + "m";
        mounted_ = ::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, options.c_str()) == 0;
        if (!mounted_) why_ = std::strerror(errno);
    }
    ~SmallDisk() {
        // MNT_DETACH takes the mount off the folder even if a file on it is still open. This body
        // runs before dir_ is destroyed, so the folder is a plain one again when it gets removed.
        if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    const TempDir& dir() const { return dir_; }

    // Writes a file until the disk takes no more byte.
    void fill() {
        std::FILE* f = std::fopen(dir_.file("filler").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // Without buffering, the result of fwrite tells whether the bytes reached the disk. A
        // buffer would report success for bytes that fail later.
        std::setvbuf(f, nullptr, _IONBF, 0);
        const std::string chunk(4096, 'x');
        // Whole chunks come first for speed, then single bytes use up what is too small for a
        // chunk. The file stays after fclose and holds its space until makeRoom deletes it.
        while (std::fwrite(chunk.data(), 1, chunk.size(), f) == chunk.size()) {
        }
        while (std::fwrite("x", 1, 1, f) == 1) {
        }
        std::fclose(f);
    }
    void makeRoom() { fs::remove(dir_.file("filler")); }

  private:
    TempDir dir_;
    bool mounted_ = false;
    std::string why_;
};

TEST_F(SqliteSaveStoreTest, AFullDiskKeepsSavingOnTheRoomOfTheLog) {
    SmallDisk disk(2);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small disk here: " << disk.why();
    const std::string folder = disk.dir().path();
    constexpr int kKeys = 100;
    {
        auto store = openSave(folder, &notices_);
        ASSERT_NE(store, nullptr);
        for (int n = 0; n < kKeys; ++n) store->writeString("k" + std::to_string(n), "kite");
        for (int n = 0; n < kKeys; ++n) store->writeInt("k" + std::to_string(n), n);
        {
            // A log grown long, as one that was never folded back would be.
            RawConnection other(store->path());
            // Concerns this connection alone: its 200 updates are committed one by one and pile up
            // in the log without being copied back into the main file.
            other.exec("PRAGMA wal_autocheckpoint=0");
            for (int n = 0; n < 200; ++n)
                other.exec("UPDATE kv SET ival = " + std::to_string(-n) + " WHERE key = 'k" +
                           std::to_string(n % kKeys) + "'");
        }
        // Confirms what the test rests on, since the log's space is the room the later writes have
        // to live on. `other` has closed by now, but the store keeps the database open, so SQLite
        // does not delete the log as it would at the last close.
        ASSERT_GT(fs::file_size(store->path() + "-wal"), 400000u);
        disk.fill();
        // Every later write has to find its room in what the save already holds.
        store->batchWritesByFrame();
        // One changed key per frame for 3000 frames, 50 seconds of game time, gives far more
        // commits than the log could take without its space being used again.
        for (int frame = 1; frame <= 3000; ++frame) {
            store->writeInt("k" + std::to_string(frame % kKeys), frame);
            store->endFrame(frame / 60.0);
            ASSERT_FALSE(store->hasUnsavedChanges()) << "frame " << frame;
        }
        // 5000 per page is a rounded-up allowance: a logged page takes 4096 bytes plus a 24-byte
        // frame header, 4120 in all.
        EXPECT_LE(fs::file_size(store->path() + "-wal"),
                  static_cast<uintmax_t>(SqliteSaveStore::kLogLimitBytes +
                                         SqliteSaveStore::kCheckpointPages * 5000))
            << "the log stays small";
    }
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(notices_.got.empty()) << notices_.got.front();
    auto reopened = openSave(folder, &notices_);
    ASSERT_NE(reopened, nullptr);
    for (int n = 0; n < kKeys; ++n) {
        // The last frame that wrote key n, where frame % 100 == n. For n = 0 it is 3000, for n = 1
        // it is 3000 - 2999 % 100 = 2901, and for n = 99 it is 3000 - 2901 % 100 = 2999.
        const int last = 3000 - (3000 - n) % kKeys;
        EXPECT_EQ(reopened->readInt("k" + std::to_string(n)), last) << n;
    }
}

TEST_F(SqliteSaveStoreTest, ADiskThatStaysFullIsToldOnceAndTheSaveCatchesUpWhenThereIsRoom) {
    SmallDisk disk(2);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small disk here: " << disk.why();
    const std::string folder = disk.dir().path();
    {
        auto first = openSave(folder);
        ASSERT_NE(first, nullptr);
        first->writeInt("a", 1);
    }  // closing empties the log
    auto store = openSave(folder, &notices_);
    ASSERT_NE(store, nullptr);
    store->batchWritesByFrame();
    disk.fill();
    // 600 frames are ten seconds of failing saves, which must still give a single notice. Frame 1
    // writes the 1 that is already stored, so the first changed "a" comes with frame 2.
    for (int frame = 1; frame <= 600; ++frame) {
        store->writeInt("a", frame);
        store->writeFloatLazily("coins", static_cast<float>(frame));
        store->endFrame(frame / 60.0);
    }
    ASSERT_EQ(notices_.got.size(), 1u);
    EXPECT_NE(notices_.got[0].find("Zephyra could not save your progress"), std::string::npos)
        << notices_.got[0];
    EXPECT_TRUE(store->hasUnsavedChanges());
    EXPECT_EQ(store->readInt("a"), 600) << "the game goes on";

    disk.makeRoom();
    // flush tries at once and does not wait for the next timed retry. What it has to write is the
    // latest value of each key, not the 600 steps that led there.
    EXPECT_TRUE(store->flush());
    ASSERT_EQ(notices_.got.size(), 2u);
    EXPECT_EQ(notices_.got[1], "Zephyra is saving your progress again.");
    store.reset();
    auto reopened = openSave(folder, &notices_);
    ASSERT_NE(reopened, nullptr);
    expectSameEntries(reopened->entries(), {intEntry("a", 600), floatEntry("coins", 600.0f)});
    EXPECT_EQ(notices_.got.size(), 2u);
}

// A save with one good backup of it on `folder`, then damaged: a page overwritten, or (as a
// failing card leaves it) nothing but junk. The damaged bytes.
std::string damagedSaveWithABackup(const std::string& folder, bool junk = false) {
    makeRealSave(folder);
    {
        auto store = openSave(folder);
        std::string error;
        EXPECT_TRUE(records::SaveBackups(folder).make(
            *store, *engine::DateTime::parse("2026-12-22 10:00:00"), &error))
            << error;
        // Written after the backup was made, so its absence later proves that the backup was
        // restored and not the damaged save repaired.
        store->writeInt("after the backup", 1);
    }
    const std::string save = folder + "/" + SqliteSaveStore::kFileName;
    std::string bytes = readFile(save);
    // Junk replaces the file from byte 0, header included, so it no longer looks like a database.
    // Otherwise 200 bytes at the start of the fourth page change, from offset 12288, and the
    // header still looks good. The store above has closed, so the main file holds the whole save.
    for (size_t n = junk ? 0 : 3 * 4096; n < (junk ? bytes.size() : 3 * 4096 + 200); ++n)
        bytes[n] = static_cast<char>(n * 37);
    writeFile(save, bytes);
    return bytes;
}

TEST_F(SqliteSaveStoreTest, ADamagedSaveOnAFullDiskStaysInPlaceUntilItsBackupCanTakeItsPlace) {
    for (bool junk : {true, false}) {
        SCOPED_TRACE(junk ? "junk" : "a page overwritten");
        SmallDisk disk(1);
        if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small disk here: " << disk.why();
        const std::string folder = disk.dir().path();
        const std::string damaged = damagedSaveWithABackup(folder, junk);
        disk.fill();
        std::string error;
        EXPECT_EQ(SqliteSaveStore::open(folder, notices_.sink(), &error), nullptr)
            << "no start on an empty save while the backup cannot be copied";
        // Junk is known at once; a damaged page is only found once SQLite has room to look.
        if (junk) {
            EXPECT_NE(error.find("could not be read (it is not a save file)"), std::string::npos)
                << error;
            EXPECT_NE(error.find("make room on the disk"), std::string::npos) << error;
        }
        // The damaged save must still be in its place, with nothing set aside and no partial copy
        // left. Had it been moved before the copy succeeded, the folder would be left without a
        // save.
        EXPECT_TRUE(sameBytes(readFile(disk.dir().save()), damaged));
        EXPECT_TRUE(asideFiles(disk.dir()).empty());
        EXPECT_FALSE(fs::exists(disk.dir().save() + SqliteSaveStore::kRestoringSuffix));

        disk.makeRoom();
        // A collection of its own, so that the count covers this open and not what the refused one
        // may have sent to notices_.
        Notices notices;
        auto store = openSave(folder, &notices);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->openState(), SqliteSaveStore::OpenState::Restored);
        EXPECT_EQ(store->readString("key7"), std::string(150, 'h'));
        EXPECT_FALSE(store->hasKey("after the backup"));
        ASSERT_EQ(notices.got.size(), 1u);
        EXPECT_NE(notices.got[0].find("restored your backup from 2026-12-22 10:00:00"),
                  std::string::npos)
            << notices.got[0];
        const std::vector<std::string> aside = asideFiles(disk.dir());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(sameBytes(readFile(disk.dir().file(aside[0])), damaged));
    }
}

// The table of a save as the game makes it.
constexpr const char* kSaveTable =
    "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, ival INTEGER, "
    "fval REAL, sval TEXT) WITHOUT ROWID; PRAGMA user_version=1";

// Gives the 15 characters that follow "corrupt-" in an aside name, for example 20261222-100000, in
// local time.
std::string asideStamp(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

// What an earlier start may have left: the damaged save set aside, and in its place nothing, an
// empty file or a save with nothing in it (a kill, or a full disk, before the backup was put
// there). The next start puts the backup there after all; a game played since is left alone.
TEST_F(SqliteSaveStoreTest, AnEmptySaveBesideARecentlySetAsideOneIsRestoredFromTheBackup) {
    struct Case {
        const char* name;
        int asideDaysAgo;
        std::function<void(const TempDir&)> save;
        bool restored;
    };
    // Ages of 0, 1 and 6 days lead to a restore and 30 days does not, so the limit lies somewhere
    // between. In the last case a single stored row is enough to count as a game played, whatever
    // the age of the file beside it.
    const Case cases[] = {
        {"no save", 0, [](const TempDir&) {}, true},
        {"an empty file", 1, [](const TempDir& d) { writeFile(d.save(), ""); }, true},
        {"a save with nothing in it", 6,
         [](const TempDir& d) { RawConnection(d.save()).exec(kSaveTable); }, true},
        {"set aside long ago", 30, [](const TempDir&) {}, false},
        {"a game played since", 0,
         [](const TempDir& d) {
             RawConnection(d.save()).exec(std::string(kSaveTable) +
                                          "; INSERT INTO kv VALUES('played', 0, 1, NULL, NULL)");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Notices notices;
        damagedSaveWithABackup(dir.path());
        // The age is put into the name. The file itself was written a moment ago, so in the 30-day
        // case its modification time would wrongly make it look recent.
        const std::string aside = dir.file(
            "zephyra.save.corrupt-" + asideStamp(std::time(nullptr) - c.asideDaysAgo * 24 * 3600));
        fs::rename(dir.save(), aside);
        c.save(dir);
        auto store = openSave(dir.path(), &notices);
        ASSERT_NE(store, nullptr);
        EXPECT_TRUE(fs::exists(aside));
        if (c.restored) {
            EXPECT_EQ(store->openState(), SqliteSaveStore::OpenState::Restored);
            EXPECT_EQ(store->readString("key7"), std::string(150, 'h'));
            ASSERT_EQ(notices.got.size(), 1u);
            EXPECT_EQ(notices.got[0],
                      "Your save was empty beside the damaged one kept as " + aside +
                          ", so Zephyra restored your backup from 2026-12-22 10:00:00.");
        } else {
            EXPECT_NE(store->openState(), SqliteSaveStore::OpenState::Restored);
            EXPECT_FALSE(store->hasKey("key7"));
            EXPECT_TRUE(notices.got.empty());
        }
    }
}

// SQLite reports a disk too full for the log's index as an I/O error: the player is told the
// disk is full, and the save is left as it was.
TEST_F(SqliteSaveStoreTest, AStartOnADiskTooFullToOpenTheSaveSaysSo) {
    SmallDisk disk(1);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small disk here: " << disk.why();
    const std::string folder = disk.dir().path();
    makeRealSave(folder);
    const std::string bytes = readFile(disk.dir().save());
    // makeRealSave has closed its store, and with the last connection SQLite removes the log and
    // its index. Opening has to create them again, now on a disk with no room left.
    disk.fill();
    std::string error;
    EXPECT_EQ(SqliteSaveStore::open(folder, notices_.sink(), &error), nullptr);
    EXPECT_EQ(error, "Cannot check the save " + disk.dir().save() + ": the disk is full");
    EXPECT_TRUE(sameBytes(readFile(disk.dir().save()), bytes));
    disk.makeRoom();
    auto store = openSave(folder, &notices_);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->readString("key7"), std::string(150, 'h'));
}

// A restore cut short (killed, or by a full disk) leaves the copy it was putting in place; the
// next start removes it, and on a disk it filled that is the room the backup needs.
TEST_F(SqliteSaveStoreTest, TheCopyARestoreCutShortLeftGoesAtTheNextStart) {
    const std::vector<std::string> leftovers = {".restoring", ".restoring-journal",
                                                ".restoring.part", ".restoring.part-journal"};
    {
        makeRealSave(dir_.path());
        for (const std::string& tail : leftovers) writeFile(dir_.save() + tail, "half a copy");
        // Begins like the leftovers but is not one of them, so the cleanup has to match exact
        // names; removing whatever starts with ".restoring" would delete this file too.
        writeFile(dir_.save() + ".restoring-notes", "mine");
        auto store = openSave(dir_.path(), &notices_);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->readString("key7"), std::string(150, 'h'));
        for (const std::string& tail : leftovers)
            EXPECT_FALSE(fs::exists(dir_.save() + tail)) << tail;
        EXPECT_TRUE(fs::exists(dir_.save() + ".restoring-notes"));
    }
    SmallDisk disk(1);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small disk here: " << disk.why();
    const std::string folder = disk.dir().path();
    damagedSaveWithABackup(folder, true);
    const records::SaveBackups backups(folder);
    ASSERT_EQ(backups.list().size(), 1u);
    // The whole copy, and the part of the next try (a copy takes more room than its size while
    // it is made: its journal).
    fs::copy_file(backups.path(backups.list()[0]), disk.dir().save() + ".restoring");
    // These 64 KiB are the room for the journal on top of the copy's own size. With the rest of
    // the disk filled next, the restore can succeed only on the space that removing the two
    // leftovers gives back.
    writeFile(disk.dir().save() + ".restoring.part", std::string(64 * 1024, 'p'));
    disk.fill();
    Notices notices;
    auto store = openSave(folder, &notices);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->openState(), SqliteSaveStore::OpenState::Restored);
    EXPECT_EQ(store->readString("key7"), std::string(150, 'h'));
    EXPECT_FALSE(fs::exists(disk.dir().save() + ".restoring"));
}

// --- writes that change nothing ---------------------------------------------------------------

TEST_F(SqliteSaveStoreTest, WritingTheStoredValueCommitsNothing) {
    auto store = openSave(dir_.path(), &notices_);
    ASSERT_NE(store, nullptr);
    store->writeInt("i", 7);
    store->writeFloat("f", -0.0f);
    store->writeFloat("nan", fromBits(0x7fc00001u));
    store->writeString("s", "kite");

    // data_version moves whenever another connection commits, so it sees every commit the
    // store makes, whatever the WAL or checkpoints do to file sizes.
    RawConnection observer(dir_.save());
    struct Step {
        const char* name;
        std::function<void(SaveStore&)> act;
        bool commits;
    };
    // The steps build on each other and must keep their order: "+0.0f over -0.0f" needs the
    // negative zero still stored, and the last wipe needs the one before it. Comparing by == would
    // go wrong both ways, committing an unchanged NaN each time and missing the change from -0.0f
    // to 0.0f. The int 7 becoming the float 7.0f has to count as a change as well.
    const std::vector<Step> steps = {
        {"same int", [](SaveStore& s) { s.writeInt("i", 7); }, false},
        {"same -0.0f", [](SaveStore& s) { s.writeFloat("f", -0.0f); }, false},
        {"same NaN bits", [](SaveStore& s) { s.writeFloat("nan", fromBits(0x7fc00001u)); }, false},
        {"same string", [](SaveStore& s) { s.writeString("s", "kite"); }, false},
        {"delete a missing key", [](SaveStore& s) { s.deleteKey("missing"); }, false},
        {"+0.0f over -0.0f", [](SaveStore& s) { s.writeFloat("f", 0.0f); }, true},
        {"other NaN bits", [](SaveStore& s) { s.writeFloat("nan", fromBits(0x7fc00002u)); }, true},
        {"same number, other kind", [](SaveStore& s) { s.writeFloat("i", 7.0f); }, true},
        {"changed string", [](SaveStore& s) { s.writeString("s", "kites"); }, true},
        {"delete a key", [](SaveStore& s) { s.deleteKey("s"); }, true},
        {"delete all", [](SaveStore& s) { s.deleteAll(); }, true},
        {"delete all when empty", [](SaveStore& s) { s.deleteAll(); }, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const int64_t before = observer.queryInt("PRAGMA data_version");
        step.act(*store);
        // Checks both directions: a needless commit fails the test, and so does a real change that
        // was not committed by the time the call returned.
        EXPECT_EQ(observer.queryInt("PRAGMA data_version") != before, step.commits);
    }
    EXPECT_TRUE(notices_.got.empty());
}

}  // namespace
