#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zephyra_server {

// The save service's storage: one SQL text for both back ends, parameters as $1, $2, ... and
// always bound, never spliced into the text, so nothing a request says can change what a
// statement does. Values go in and come out as text (numbers in decimal).
class SaveDb {
  public:
    using Row = std::vector<std::optional<std::string>>;  // nullopt: SQL NULL
    struct Result {
        bool ok = false;
        std::string error;
        std::vector<Row> rows;
        long long changed = 0;  // rows an INSERT, UPDATE or DELETE touched
    };

    virtual ~SaveDb() = default;
    // Safe from several threads at once.
    virtual Result run(const std::string& sql, const std::vector<std::string>& params = {}) = 0;
    // What the log may say of where the data lives (a PostgreSQL address without its password).
    virtual std::string describe() const = 0;

    // A SQLite file (made when missing), or a PostgreSQL connection string
    // ("postgresql://..." or "postgres://..."). Null with *error when it cannot be opened or
    // its tables cannot be made.
    static std::unique_ptr<SaveDb> open(const std::string& where, std::string* error);
    static bool isPostgres(const std::string& where);
};

}  // namespace zephyra_server
