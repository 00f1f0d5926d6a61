/*
 * Runs one SQL text against either SQLite or PostgreSQL and gives the rows back as text.
 * SaveDb::open picks the back end from the shape of its argument, connects, and has makeTables
 * create the schema before a caller sees the object. From then on work goes through run(), which
 * binds the values, collects the rows and reports database errors in Result. The SQLite side
 * shares one handle under a mutex, while the PostgreSQL side lends out pooled connections, so
 * statements there can overlap.
 */
#include "server/SaveDb.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <condition_variable>
#include <mutex>

namespace zephyra_server {

namespace {

// The tables. Times are seconds since 1970 (UTC); ids, hashes and codes are text.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS accounts (id TEXT PRIMARY KEY, created BIGINT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS devices (id TEXT PRIMARY KEY, account TEXT NOT NULL, "
    "token_hash TEXT NOT NULL UNIQUE, name TEXT NOT NULL, created BIGINT NOT NULL, "
    "last_seen BIGINT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS devices_account ON devices (account)",
    "CREATE TABLE IF NOT EXISTS saves (account TEXT PRIMARY KEY, revision BIGINT NOT NULL, "
    "code TEXT NOT NULL, device TEXT NOT NULL, device_name TEXT NOT NULL, "
    "updated BIGINT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS link_codes (code_hash TEXT PRIMARY KEY, account TEXT NOT NULL, "
    "expires BIGINT NOT NULL)",
    // Counted events for the rate limits (a wrong link code from an address, a code made for
    // an account): in the database, so every process behind a load balancer counts the same.
    "CREATE TABLE IF NOT EXISTS attempts (kind TEXT NOT NULL, subject TEXT NOT NULL, "
    "at BIGINT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS attempts_subject ON attempts (kind, subject, at)",
};

// run() holds mutex_ from prepare to finalize. The error text and the change count belong to the
// handle, not to the statement, so without the lock another thread's statement could replace them
// before they are read.
class SqliteDb final : public SaveDb {
  public:
    explicit SqliteDb(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}
    ~SqliteDb() override { sqlite3_close(db_); }

    Result run(const std::string& sql, const std::vector<std::string>& params) override {
        std::lock_guard<std::mutex> lock(mutex_);
        Result r;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            r.error = sqlite3_errmsg(db_);
            return r;
        }
        // SQLite treats $1 as a name and numbers parameters by first appearance, so the position
        // in params cannot serve as the index. In the UPDATE of saves, $2 appears first and gets
        // index 1, while $1 gets index 5. A name used twice, such as $5 for a new device, is bound
        // once.
        for (size_t i = 0; i < params.size(); ++i) {
            const std::string name = "$" + std::to_string(i + 1);
            const int at = sqlite3_bind_parameter_index(st, name.c_str());
            if (at > 0)
                sqlite3_bind_text(st, at, params[i].data(), static_cast<int>(params[i].size()),
                                  SQLITE_TRANSIENT);
        }
        for (;;) {
            const int rc = sqlite3_step(st);
            if (rc == SQLITE_ROW) {
                Row row;
                const int n = sqlite3_column_count(st);
                for (int c = 0; c < n; ++c) {
                    if (sqlite3_column_type(st, c) == SQLITE_NULL) {
                        row.emplace_back(std::nullopt);
                    } else {
                        // The text must be fetched before its length: for a number this call makes
                        // the conversion, and sqlite3_column_bytes then measures the result, so a
                        // count of 12 comes out as "12" with 2 bytes.
                        const auto* text =
                            reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                        row.emplace_back(std::string(text, static_cast<size_t>(
                                                               sqlite3_column_bytes(st, c))));
                    }
                }
                r.rows.push_back(std::move(row));
                continue;
            }
            if (rc == SQLITE_DONE) {
                r.ok = true;
                // SQLite keeps the count of the last INSERT, UPDATE or DELETE, so after a SELECT
                // this is left over from an earlier statement; read it only after a write.
                r.changed = sqlite3_changes(db_);
            } else {
                r.error = sqlite3_errmsg(db_);
            }
            break;
        }
        sqlite3_finalize(st);
        return r;
    }
    std::string describe() const override { return "SQLite file " + path_; }

  private:
    sqlite3* db_;
    std::string path_;
    std::mutex mutex_;
};

// A few connections shared by the server's threads; a request takes one for each statement.
class PostgresDb final : public SaveDb {
  public:
    explicit PostgresDb(std::string conninfo) : conninfo_(std::move(conninfo)) {}
    ~PostgresDb() override {
        for (PGconn* c : idle_) PQfinish(c);
    }

    // Must succeed before the object is shared: it fills idle_ and sets describe_ without the
    // lock. Connecting here also turns a bad address into a startup error.
    bool connectFirst(std::string* error) {
        PGconn* c = connect(error);
        if (!c) return false;
        const char* host = PQhost(c);
        describe_ = std::string("PostgreSQL database ") + PQdb(c) + " on " +
                    (host && *host ? host : "the local socket") + ":" + PQport(c);
        idle_.push_back(c);
        return true;
    }

    Result run(const std::string& sql, const std::vector<std::string>& params) override {
        Result r;
        PGconn* c = take(&r.error);
        if (!c) return r;
        std::vector<const char*> values;
        for (const std::string& p : params) values.push_back(p.c_str());
        // With no parameter types given, the server infers them from the statement, so "600"
        // compared with a BIGINT column is read as a number. The last 0 asks for results as text.
        PGresult* res = PQexecParams(c, sql.c_str(), static_cast<int>(values.size()), nullptr,
                                     values.data(), nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(res);
        if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
            r.ok = true;
            for (int i = 0; i < PQntuples(res); ++i) {
                Row row;
                for (int j = 0; j < PQnfields(res); ++j) {
                    if (PQgetisnull(res, i, j))
                        row.emplace_back(std::nullopt);
                    else
                        row.emplace_back(std::string(PQgetvalue(res, i, j),
                                                     static_cast<size_t>(PQgetlength(res, i, j))));
                }
                r.rows.push_back(std::move(row));
            }
            const char* n = PQcmdTuples(res);
            r.changed = n && *n ? std::stoll(n) : 0;
        } else {
            r.error = PQresultErrorMessage(res);
            while (!r.error.empty() && r.error.back() == '\n') r.error.pop_back();
        }
        PQclear(res);
        // The connection goes back even after a failed statement; if it broke, take() sees that
        // and replaces it.
        give(c);
        return r;
    }
    std::string describe() const override { return describe_; }

  private:
    static constexpr size_t kMaxConnections = 8;
    std::string conninfo_, describe_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<PGconn*> idle_;
    size_t open_ = 0;

    // Connects without holding mutex_, since this can take long and would keep other threads from
    // returning connections. Callers must not hold it either, because the count below locks it.
    PGconn* connect(std::string* error) {
        PGconn* c = PQconnectdb(conninfo_.c_str());
        if (PQstatus(c) != CONNECTION_OK) {
            *error = std::string("cannot reach PostgreSQL: ") + PQerrorMessage(c);
            while (!error->empty() && error->back() == '\n') error->pop_back();
            PQfinish(c);
            return nullptr;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        ++open_;
        return c;
    }
    PGconn* take(std::string* error) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            freed_.wait(lock, [&] { return !idle_.empty() || open_ < kMaxConnections; });
            if (!idle_.empty()) {
                PGconn* c = idle_.back();
                idle_.pop_back();
                if (PQstatus(c) == CONNECTION_OK) return c;
                PQfinish(c);  // the server went away meanwhile: connect anew
                --open_;
            }
        }
        PGconn* c = connect(error);
        // This thread may have used up a wake-up without getting a connection, so it passes one
        // on; otherwise a waiter could sleep although there is room.
        if (!c) freed_.notify_one();
        return c;
    }
    void give(PGconn* c) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            idle_.push_back(c);
        }
        freed_.notify_one();
    }
};

// The advisory lock belongs to a database session, so lock and unlock must use the same
// connection. That holds because open() calls this while the pool has just its first connection
// and no other thread has the object. A failed statement leaves the loop but still reaches the
// unlock.
bool makeTables(SaveDb& db, bool postgres, std::string* error) {
    // Several processes may start on one PostgreSQL at once: one makes the tables at a time.
    if (postgres) db.run("SELECT pg_advisory_lock(7270001)");
    bool ok = true;
    for (const char* sql : kSchema) {
        SaveDb::Result r = db.run(sql);
        if (!r.ok) {
            *error = "cannot make the save tables: " + r.error;
            ok = false;
            break;
        }
    }
    if (postgres) db.run("SELECT pg_advisory_unlock(7270001)");
    return ok;
}

}  // namespace

bool SaveDb::isPostgres(const std::string& where) {
    return where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0;
}

std::unique_ptr<SaveDb> SaveDb::open(const std::string& where, std::string* error) {
    std::unique_ptr<SaveDb> db;
    const bool postgres = isPostgres(where);
    if (postgres) {
        auto pg = std::make_unique<PostgresDb>(where);
        if (!pg->connectFirst(error)) return nullptr;
        db = std::move(pg);
    } else {
        sqlite3* s = nullptr;
        if (sqlite3_open_v2(where.c_str(), &s, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            *error = "cannot open " + where + ": " + (s ? sqlite3_errmsg(s) : "out of memory");
            sqlite3_close(s);
            return nullptr;
        }
        sqlite3_busy_timeout(s, 5000);
        db = std::make_unique<SqliteDb>(s, where);
        // SQLite reads the file lazily, so a file that is no database shows up here, not at open.
        // WAL lets readers go on while one connection writes.
        SaveDb::Result wal = db->run("PRAGMA journal_mode=WAL");
        if (!wal.ok) {
            *error = "cannot use " + where + ": " + wal.error;
            return nullptr;
        }
        db->run("PRAGMA synchronous=NORMAL");
    }
    if (!makeTables(*db, postgres, error)) return nullptr;
    return db;
}

}  // namespace zephyra_server
