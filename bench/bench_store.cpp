// How much the save costs the game: reads must be as cheap as a hash map, writing an unchanged
// value must cost no more than a read, and a changed write must cost no more than SQLite's own
// autocommit UPSERT on an equally configured file. The RATIO lines at the end compare them
// within one run, so the machine's speed cancels out.

#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <unistd.h>
#include "RecordingReporter.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "records/SqliteSaveStore.h"

namespace {

namespace fs = std::filesystem;

constexpr int kKeys = 200;
// Any of the existing keys; the store and the map both hold it.
const std::string kProbeKey = "kites.slot.117.level";
// Stops a failed setup from producing a ratio that looks like a result.
bool gSetupFailed = false;

class TempDir {
  public:
    TempDir() {
        char pattern[] = "/tmp/zephyra-bench-XXXXXX";
        if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

std::string keyName(int n) {
    return "kites.slot." + std::to_string(n) + ".level";
}

// A store with a realistic number of keys, in a fresh folder.
struct FilledStore {
    TempDir dir;
    std::unique_ptr<records::SqliteSaveStore> store;

    explicit FilledStore(benchmark::State& state) {
        std::string error;
        store = records::SqliteSaveStore::open(dir.path(), nullptr, &error);
        if (!store) {
            gSetupFailed = true;
            state.SkipWithError(error.c_str());
            return;
        }
        for (int n = 0; n < kKeys; ++n) store->writeInt(keyName(n), n);
    }
};

void BM_StoreRead(benchmark::State& state) {
    FilledStore f(state);
    if (!f.store) return;
    // Through the interface, as the game reads it.
    const engine::SaveStore& store = *f.store;
    const std::string key = kProbeKey;
    for (auto _ : state) benchmark::DoNotOptimize(store.readInt(key));
}
BENCHMARK(BM_StoreRead);

void BM_MapRead(benchmark::State& state) {
    std::unordered_map<std::string, int32_t> map;
    for (int n = 0; n < kKeys; ++n) map.emplace(keyName(n), n);
    const std::string key = kProbeKey;
    for (auto _ : state) {
        auto it = map.find(key);
        benchmark::DoNotOptimize(it->second);
    }
}
BENCHMARK(BM_MapRead);

void BM_StoreSameWrite(benchmark::State& state) {
    FilledStore f(state);
    if (!f.store) return;
    engine::SaveStore& store = *f.store;
    const std::string key = kProbeKey;
    const int32_t stored = store.readInt(key);
    for (auto _ : state) store.writeInt(key, stored);
}
BENCHMARK(BM_StoreSameWrite);

void BM_StoreChangedWrite(benchmark::State& state) {
    FilledStore f(state);
    if (!f.store) return;
    engine::SaveStore& store = *f.store;
    const std::string key = kProbeKey;
    int32_t value = 0;
    for (auto _ : state) store.writeInt(key, (value ^= 1) + 1000);
    if (f.store->hasUnsavedChanges()) state.SkipWithError("writes did not reach the disk");
}
BENCHMARK(BM_StoreChangedWrite);

// The floor a changed write is measured against: SQLite alone, same table, same settings.
void BM_SqliteUpsert(benchmark::State& state) {
    TempDir dir;
    const std::string path = dir.path() + "/bare.db";
    sqlite3* db = nullptr;
    auto fail = [&](const char* what) {
        gSetupFailed = true;
        std::string message = std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "no db");
        state.SkipWithError(message.c_str());
        sqlite3_close(db);
    };
    if (sqlite3_open_v2(path.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        return fail("open");
    }
    // The store's own log settings included: a small log is checkpointed (with its fsync) more
    // often, and that cost belongs to the floor, not to the store.
    const std::string setup =
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA journal_size_limit=" +
        std::to_string(records::SqliteSaveStore::kLogLimitBytes) + "; PRAGMA wal_autocheckpoint=" +
        std::to_string(records::SqliteSaveStore::kCheckpointPages) +
        "; CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, ival INTEGER, "
        "fval REAL, sval TEXT) WITHOUT ROWID";
    if (sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail("setup");
    sqlite3_stmt* upsert = nullptr;
    const char* sql =
        "INSERT INTO kv(key, kind, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5) "
        "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, ival = excluded.ival, "
        "fval = excluded.fval, sval = excluded.sval";
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr) != SQLITE_OK) {
        return fail("prepare");
    }
    auto write = [&](const std::string& key, int32_t value) {
        sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert, 2, 0);
        sqlite3_bind_int64(upsert, 3, value);
        sqlite3_bind_null(upsert, 4);
        sqlite3_bind_null(upsert, 5);
        int rc = sqlite3_step(upsert);
        sqlite3_reset(upsert);
        return rc == SQLITE_DONE;
    };
    for (int n = 0; n < kKeys; ++n) write(keyName(n), n);

    const std::string key = kProbeKey;
    int32_t value = 0;
    bool ok = true;
    for (auto _ : state) ok &= write(key, (value ^= 1) + 1000);
    if (!ok) state.SkipWithError("upsert failed");
    sqlite3_finalize(upsert);
    sqlite3_close(db);
}
BENCHMARK(BM_SqliteUpsert);

void printRatio(const RecordingReporter& r, const char* label, const char* num, const char* den) {
    const double a = r.time(num);
    const double b = r.time(den);
    if (gSetupFailed || a < 0 || b <= 0) {
        std::printf("RATIO %s unavailable\n", label);
        return;
    }
    std::printf("RATIO %s %.3f\n", label, a / b);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::fflush(stdout);
    printRatio(reporter, "store_read_vs_map", "BM_StoreRead", "BM_MapRead");
    printRatio(reporter, "store_same_write_vs_read", "BM_StoreSameWrite", "BM_StoreRead");
    printRatio(reporter, "store_write_vs_sqlite", "BM_StoreChangedWrite", "BM_SqliteUpsert");
    return gSetupFailed ? 1 : 0;
}
