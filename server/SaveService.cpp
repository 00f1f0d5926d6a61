/*
 * Serves a shared cloud save over HTTP. install() registers handlers that work through a few
 * common lambdas: who() turns a token into a device, addDevice() creates one with a fresh token,
 * and answer() and refuse() write the JSON. An account starts with one device; another joins by
 * redeeming a short code that a linked device asked for. Saves carry a revision, and an upload
 * succeeds only over the revision it names, so two devices cannot silently overwrite one another.
 * Accounts, codes, saves and counted events live in the database, so handlers on several threads
 * share no other changing state.
 */
#include "server/SaveService.h"

#include <httplib.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <chrono>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>

#include "records/SaveCode.h"

namespace zephyra_server {

namespace {

using json = nlohmann::json;

// Writes the high half of a byte first, in lower case: 0xa7 becomes "a7". isHex accepts just this
// form, so the two must stay in step.
std::string hex(const unsigned char* bytes, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// Random bytes from OpenSSL's generator (seeded by the system), as hex.
std::optional<std::string> randomHex(size_t bytes) {
    std::vector<unsigned char> b(bytes);
    if (RAND_bytes(b.data(), static_cast<int>(b.size())) != 1) return std::nullopt;
    return hex(b.data(), b.size());
}

std::string sha256(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(text.data(), text.size(), digest, &n, EVP_sha256(), nullptr);
    return hex(digest, n);
}

// CRYPTO_memcmp takes the same time wherever the first difference lies, but it needs equal
// lengths, hence the size test before it.
bool sameHash(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

bool isHex(const std::string& s, size_t length) {
    if (s.size() != length) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

void answer(httplib::Response& rs, const json& body, int status = 200) {
    rs.status = status;
    rs.set_header("Cache-Control", "no-store");
    // The game's page may be served from another address than the service. Any page may read
    // the answers: a call is allowed by the device token in its form, never by a cookie or
    // anything else the browser adds by itself.
    rs.set_header("Access-Control-Allow-Origin", "*");
    rs.set_content(body.dump() + "\n", "application/json");
}

void refuse(httplib::Response& rs, int status, const char* word, const std::string& message) {
    answer(rs, json{{"error", word}, {"message", message}}, status);
}

long long number(const std::optional<std::string>& v) {
    if (!v) return 0;
    try {
        return std::stoll(*v);
    } catch (...) {
        return 0;
    }
}

// A device's name as its player gave it: printable, at most 40 bytes; "device" when empty.
std::optional<std::string> deviceName(const std::string& given) {
    if (given.empty()) return std::string("device");
    if (given.size() > 40) return std::nullopt;
    for (unsigned char c : given)
        if (c < 0x20 || c == 0x7f) return std::nullopt;
    return given;
}

// What who() learns from a token. The put call stores id and name with the save, so the save still
// tells which device wrote it after that device is unlinked.
struct Device {
    std::string id, account, name;
};

}  // namespace

// Drops separators and raises letters, then demands exactly kCodeLength characters from the
// alphabet: "k7m2-pq9x" becomes "K7M2PQ9X", while a 0 or an O anywhere gives "". The result must
// equal what link hashed, character for character, or the lookup in join finds nothing.
std::string SaveService::normaliseCode(const std::string& typed) {
    std::string code;
    for (char c : typed) {
        if (c == ' ' || c == '-' || c == '\t') continue;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        // strchr also finds the string's closing zero, so a zero byte in the input needs its own
        // test.
        if (!std::strchr(kCodeAlphabet, c) || c == '\0') return "";
        code += c;
        if (code.size() > static_cast<size_t>(kCodeLength)) return "";
    }
    return code.size() == static_cast<size_t>(kCodeLength) ? code : "";
}

SaveService::SaveService(std::unique_ptr<SaveDb> db, Limits limits, std::function<int64_t()> now)
    : db_(std::move(db)), limits_(limits), now_(std::move(now)) {
    if (!now_)
        now_ = [] {
            return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                            std::chrono::system_clock::now().time_since_epoch())
                                            .count());
        };
}

SaveService::~SaveService() = default;

// The handlers use the database by reference and hold copies of the limits, the clock and the
// helper lambdas, so this object must outlive the server's use of them. The server may run
// handlers on several threads at once, so a clock passed in must bear being called that way.
void SaveService::install(httplib::Server& http) {
    // A form with a whole save code in it, percent-encoded (at most three bytes a character).
    http.set_payload_max_length(limits_.maxCodeBytes * 3 + 64 * 1024);

    SaveDb& db = *db_;
    const Limits limits = limits_;
    auto now = now_;

    auto failed = [](httplib::Response& rs, const SaveDb::Result& r) {
        // The database's own words stay on the server's side; the player gets a plain one.
        std::fprintf(stderr, "zephyra-control-server: save storage: %s\n", r.error.c_str());
        refuse(rs, 503, "storage", "The save service cannot reach its storage; try again later.");
    };

    // The device a request's token belongs to; answers 401 itself when there is none.
    auto who = [&db, failed](const httplib::Request& rq,
                             httplib::Response& rs) -> std::optional<Device> {
        const std::string token = rq.get_param_value("token");
        // A missing field reads as empty and fails here too. 64 is the length of a token's 32
        // random bytes in hex; other input is turned away without a query.
        if (!isHex(token, 64)) {
            refuse(rs, 401, "token", "This device is not linked to a cloud save.");
            return std::nullopt;
        }
        const std::string hash = sha256(token);
        SaveDb::Result r =
            db.run("SELECT id, account, name, token_hash FROM devices WHERE token_hash = $1", {hash});
        if (!r.ok) {
            failed(rs, r);
            return std::nullopt;
        }
        if (r.rows.empty() || !r.rows[0][3] || !sameHash(*r.rows[0][3], hash)) {
            refuse(rs, 401, "token", "This device is not linked to a cloud save.");
            return std::nullopt;
        }
        return Device{r.rows[0][0].value_or(""), r.rows[0][1].value_or(""),
                      r.rows[0][2].value_or("")};
    };

    // A new device on `account` with a fresh token; answers for itself.
    auto addDevice = [&db, now, failed](httplib::Response& rs, const std::string& account,
                                        const std::string& name) {
        // The sizes are tied to checks elsewhere: 32 bytes give the 64 digits who() expects, 16
        // bytes the 32 digits unlink expects.
        std::optional<std::string> token = randomHex(32), id = randomHex(16);
        if (!token || !id) {
            refuse(rs, 503, "random", "The save service cannot make a token now; try again.");
            return;
        }
        const std::string t = std::to_string(now());
        SaveDb::Result r = db.run(
            "INSERT INTO devices (id, account, token_hash, name, created, last_seen) "
            "VALUES ($1, $2, $3, $4, $5, $5)",
            {*id, account, sha256(*token), name, t});
        if (!r.ok) return failed(rs, r);
        answer(rs, json{{"account", account}, {"device", *id}, {"token", *token}});
    };

    // Counts events strictly newer than since. At time 10000 with a window of 600, since is 9400:
    // an event at 9400 is out, one at 9401 still counts. The clean-up in join uses the same edge,
    // so it deletes just what is no longer counted.
    auto count = [&db](const char* kind, const std::string& subject, int64_t since) {
        SaveDb::Result r = db.run(
            "SELECT COUNT(*) FROM attempts WHERE kind = $1 AND subject = $2 AND at > $3",
            {kind, subject, std::to_string(since)});
        return r.ok && !r.rows.empty() ? number(r.rows[0][0]) : 0;
    };
    auto note = [&db](const char* kind, const std::string& subject, int64_t at) {
        db.run("INSERT INTO attempts (kind, subject, at) VALUES ($1, $2, $3)",
               {kind, subject, std::to_string(at)});
    };

    http.Post("/save/v1/accounts", [=, &db](const httplib::Request& rq, httplib::Response& rs) {
        std::optional<std::string> name = deviceName(rq.get_param_value("device"));
        if (!name)
            return refuse(rs, 400, "device", "A device name is 1 to 40 printable characters.");
        std::optional<std::string> account = randomHex(16);
        if (!account) return refuse(rs, 503, "random", "Try again.");
        SaveDb::Result r = db.run("INSERT INTO accounts (id, created) VALUES ($1, $2)",
                                  {*account, std::to_string(now())});
        if (!r.ok) return failed(rs, r);
        addDevice(rs, *account, *name);
    });

    http.Post("/save/v1/link", [=, &db](const httplib::Request& rq, httplib::Response& rs) {
        std::optional<Device> d = who(rq, rs);
        if (!d) return;
        const int64_t t = now();
        if (count("code_made", d->account, t - limits.windowSeconds) >= limits.codesPerAccount)
            return refuse(rs, 429, "too_many",
                          "Too many link codes in a short time; wait a few minutes.");
        std::vector<unsigned char> pick(kCodeLength);
        if (RAND_bytes(pick.data(), kCodeLength) != 1) return refuse(rs, 503, "random", "Try again.");
        std::string code;
        // For 31 letters, 256 % 31 is 8, so bytes from 248 up are drawn again and 0 to 247 cover
        // the alphabet exactly 8 times. A byte of 100 gives 100 % 31 = 7, the character '9'.
        const size_t letters = std::strlen(kCodeAlphabet);
        for (unsigned char b : pick) {
            // A plain b % 31 would favour the first letters: draw again past the last whole
            // multiple of the alphabet.
            while (b >= 256 - 256 % letters) RAND_bytes(&b, 1);
            code += kCodeAlphabet[b % letters];
        }
        note("code_made", d->account, t);
        // One live code an account: a new one replaces what the device showed before.
        db.run("DELETE FROM link_codes WHERE account = $1 OR expires <= $2",
               {d->account, std::to_string(t)});
        // Must follow the delete above, which would otherwise remove the new code along with the
        // account's old one. That delete also clears expired codes of other accounts.
        SaveDb::Result r =
            db.run("INSERT INTO link_codes (code_hash, account, expires) VALUES ($1, $2, $3)",
                   {sha256(code), d->account, std::to_string(t + limits.codeLifeSeconds)});
        if (!r.ok) return failed(rs, r);
        answer(rs, json{{"code", code}, {"expires_in", limits.codeLifeSeconds}});
    });

    http.Post("/save/v1/join", [=, &db](const httplib::Request& rq, httplib::Response& rs) {
        const int64_t t = now();
        const std::string address = rq.remote_addr;
        // Clears both kinds of events for all subjects. This is right only while link counts over
        // the same window as join; a longer window there would lose events it still needs.
        db.run("DELETE FROM attempts WHERE at <= $1", {std::to_string(t - limits.windowSeconds)});
        if (count("wrong_code", address, t - limits.windowSeconds) >= limits.wrongCodesPerAddress)
            return refuse(rs, 429, "too_many",
                          "Too many wrong codes from here; wait ten minutes and try again.");
        std::optional<std::string> name = deviceName(rq.get_param_value("device"));
        if (!name)
            return refuse(rs, 400, "device", "A device name is 1 to 40 printable characters.");
        const std::string code = normaliseCode(rq.get_param_value("code"));
        std::optional<std::string> account;
        if (!code.empty()) {
            // Taking the code and using it is one statement, so two devices cannot both use it.
            SaveDb::Result r = db.run(
                "DELETE FROM link_codes WHERE code_hash = $1 AND expires > $2 RETURNING account",
                {sha256(code), std::to_string(t)});
            if (!r.ok) return failed(rs, r);
            // No row means the code is unknown, used or expired. A code made at 1000 with a life
            // of 600 works up to 1599.
            if (!r.rows.empty()) account = r.rows[0][0];
        }
        if (!account) {
            note("wrong_code", address, t);
            return refuse(rs, 404, "wrong_code",
                          "This code is wrong or no longer valid; show a new one on the other "
                          "device.");
        }
        addDevice(rs, *account, *name);
    });

    http.Post("/save/v1/devices", [=, &db](const httplib::Request& rq, httplib::Response& rs) {
        std::optional<Device> d = who(rq, rs);
        if (!d) return;
        SaveDb::Result r = db.run(
            "SELECT id, name, created, last_seen FROM devices WHERE account = $1 ORDER BY created",
            {d->account});
        if (!r.ok) return failed(rs, r);
        json list = json::array();
        for (const SaveDb::Row& row : r.rows)
            list.push_back(json{{"device", row[0].value_or("")},
                                {"name", row[1].value_or("")},
                                {"created", number(row[2])},
                                {"last_seen", number(row[3])},
                                {"this", row[0].value_or("") == d->id}});
        answer(rs, json{{"devices", list}});
    });

    http.Post("/save/v1/unlink", [=, &db](const httplib::Request& rq, httplib::Response& rs) {
        std::optional<Device> d = who(rq, rs);
        if (!d) return;
        std::string target = rq.get_param_value("device");
        if (target.empty()) target = d->id;
        if (!isHex(target, 32))
            return refuse(rs, 400, "device", "Name the device to unlink by its id.");
        // The account in the condition keeps one account from removing another's devices; such an
        // id gets the same 404 as an unknown one. Once the row is gone, who() no longer finds the
        // token, which ends that device's access.
        SaveDb::Result r = db.run("DELETE FROM devices WHERE id = $1 AND account = $2",
                                  {target, d->account});
        if (!r.ok) return failed(rs, r);
        if (r.changed == 0)
            return refuse(rs, 404, "device", "No such device is linked to this cloud save.");
        answer(rs, json{{"unlinked", target}});
    });

    http.Post("/save/v1/get", [=, &db](const httplib::Request& rq, httplib::Response& rs) {
        std::optional<Device> d = who(rq, rs);
        if (!d) return;
        SaveDb::Result r = db.run(
            "SELECT revision, code, device, device_name, updated FROM saves WHERE account = $1",
            {d->account});
        if (!r.ok) return failed(rs, r);
        // Revision 0 stands for no save and is also the base that put takes for a first upload, so
        // a device can send back the number it got.
        if (r.rows.empty()) return answer(rs, json{{"revision", 0}, {"code", ""}});
        const SaveDb::Row& row = r.rows[0];
        answer(rs, json{{"revision", number(row[0])},
                        {"code", row[1].value_or("")},
                        {"device", row[2].value_or("")},
                        {"device_name", row[3].value_or("")},
                        {"updated", number(row[4])}});
    });

    http.Post("/save/v1/put", [=, &db](const httplib::Request& rq, httplib::Response& rs) {
        std::optional<Device> d = who(rq, rs);
        if (!d) return;
        const std::string baseText = rq.get_param_value("base");
        long long base = -1;
        // At most 18 digits fit in a long long, so stoll cannot overflow, nor can base + 1 below.
        // A sign, a space or an empty field leaves base at -1 and is refused.
        if (!baseText.empty() && baseText.size() < 19 &&
            baseText.find_first_not_of("0123456789") == std::string::npos)
            base = std::stoll(baseText);
        if (base < 0)
            return refuse(rs, 400, "base",
                          "An upload names the revision it was based on (0 for the first).");
        const std::string code = rq.get_param_value("code");
        if (code.size() > limits.maxCodeBytes)
            return refuse(rs, 413, "too_large", "This save code is larger than a save can be.");
        std::string problem;
        if (!records::SaveCode::decode(code, &problem))
            return refuse(rs, 400, "code", problem);
        const std::string t = std::to_string(now());
        SaveDb::Result r;
        // A first upload inserts revision 1. When a save already exists, perhaps because another
        // device came first, DO NOTHING leaves it alone and changed is 0.
        if (base == 0) {
            r = db.run(
                "INSERT INTO saves (account, revision, code, device, device_name, updated) "
                "VALUES ($1, 1, $2, $3, $4, $5) ON CONFLICT (account) DO NOTHING",
                {d->account, code, d->id, d->name, t});
        } else {
            // Only over the revision the device saw: one based on an older one changes nothing.
            r = db.run(
                "UPDATE saves SET revision = revision + 1, code = $2, device = $3, "
                "device_name = $4, updated = $5 WHERE account = $1 AND revision = $6",
                {d->account, code, d->id, d->name, t, std::to_string(base)});
        }
        if (!r.ok) return failed(rs, r);
        // Nothing changed means the base does not match what is stored. Say the save is at 5 and
        // two devices upload with base 5: the first makes it 6, the second matches no row and gets
        // 409 with revision 6. The revision is read in a separate statement, so it may have moved
        // on again by then; it is 0 when no save exists.
        if (r.changed == 0) {
            SaveDb::Result cur =
                db.run("SELECT revision FROM saves WHERE account = $1", {d->account});
            const long long there = cur.ok && !cur.rows.empty() ? number(cur.rows[0][0]) : 0;
            return answer(rs,
                          json{{"error", "conflict"},
                               {"message", "The cloud save changed since this device last saw it."},
                               {"revision", there}},
                          409);
        }
        // The save is already stored, so the result of this update is not checked; a failure costs
        // just a stale time. Other calls by a linked device do not move last_seen.
        db.run("UPDATE devices SET last_seen = $2 WHERE id = $1", {d->id, t});
        answer(rs, json{{"revision", base + 1}});
    });

    // Whatever else comes under /save/ gets a JSON answer too.
    auto unknown = [](const httplib::Request&, httplib::Response& rs) {
        refuse(rs, 404, "unknown", "No such call of the save service.");
    };
    // A browser sends OPTIONS before some cross-origin calls, and without these headers it would
    // hold back the POST. answer() is not used here, so the origin header is set again.
    http.Options(R"(/save/.*)", [](const httplib::Request&, httplib::Response& rs) {
        rs.status = 204;
        rs.set_header("Access-Control-Allow-Origin", "*");
        rs.set_header("Access-Control-Allow-Methods", "POST");
        rs.set_header("Access-Control-Allow-Headers", "Content-Type");
        rs.set_header("Access-Control-Max-Age", "600");
    });
    // The server tries patterns in the order they were added, so these must come after the real
    // routes or they would catch their calls.
    http.Post(R"(/save/.*)", unknown);
    http.Get(R"(/save/.*)", unknown);
    // Called for error statuses across the whole server, including the refusals written above.
    // Those already have a body and pass unchanged, as do paths outside /save/; what is left are
    // errors raised by the server itself, such as a body over the payload limit.
    http.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request& rq, httplib::Response& rs) {
        if (rq.path.rfind("/save/", 0) != 0 || !rs.body.empty())
            return httplib::Server::HandlerResponse::Unhandled;
        if (rs.status == 413)
            refuse(rs, 413, "too_large", "This request is larger than a save can be.");
        else
            refuse(rs, rs.status, "bad_request", "The save service could not read this request.");
        return httplib::Server::HandlerResponse::Handled;
    }));
}

}  // namespace zephyra_server
