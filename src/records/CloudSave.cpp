/*
 * Keeps one save in step with a web service that numbers each stored save with a revision.
 * CloudState holds what this device last synced and its token, and goes to and from a JSON file.
 * CloudClient queues form posts and hands their answers to callbacks from poll(). CloudSync chains
 * those calls: it fetches the cloud's save, compares revisions and hashes, then uploads, reports
 * that the remote save should be taken, or reports a conflict. A run advances only while poll() is
 * called, and it changes the shared CloudState in memory without writing it to disk.
 */
#include "records/CloudSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace records {

namespace {
using json = nlohmann::json;

// A missing key or a value of another type reads as an empty string; the type is tested first
// because get() would throw on a mismatch.
std::string text(const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : "";
}
// Reads 0 for a missing key and for anything but an integer, so 3.0 or "3" gives 0 as well.
long long whole(const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_number_integer() ? it->get<long long>() : 0;
}
}  // namespace

std::string CloudState::toJson() const {
    json j{{"url", url},           {"token", token},       {"device", device},
           {"deviceName", deviceName}, {"revision", revision}, {"syncedHash", syncedHash},
           {"lastSync", lastSync}};
    return j.dump(1) + "\n";
}

// Absent or mistyped fields fall back to empty or 0; only text that is not a JSON object, or a
// negative revision, is refused. The error pointer is written unchecked, so it must not be null.
std::optional<CloudState> CloudState::fromJson(const std::string& t, std::string* error) {
    // With exceptions off, broken JSON comes back as a discarded value, which the object test
    // below turns away.
    json j = json::parse(t, nullptr, false);
    if (!j.is_object()) {
        *error = "it is not a JSON object";
        return std::nullopt;
    }
    CloudState s;
    s.url = text(j, "url");
    s.token = text(j, "token");
    s.device = text(j, "device");
    s.deviceName = text(j, "deviceName");
    s.revision = whole(j, "revision");
    s.syncedHash = text(j, "syncedHash");
    s.lastSync = text(j, "lastSync");
    if (s.revision < 0) {
        *error = "revision is negative";
        return std::nullopt;
    }
    return s;
}

CloudState CloudState::load(const std::string& folder, std::string* error) {
    const std::string path = folder + "/" + kFileName;
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives a default state and leaves error untouched; only a file
    // that opens but does not parse is reported.
    if (!in) return {};
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string why;
    std::optional<CloudState> s = fromJson(ss.str(), &why);
    if (!s) {
        if (error) *error = path + ": " + why + "; cloud save is off until it is turned on again";
        return {};
    }
    return *s;
}

// Writes a side file in full and then renames it over the real one, so a failed write leaves the
// previous state as it was.
bool CloudState::store(const std::string& folder, std::string* error) const {
    const std::string path = folder + "/" + kFileName, temp = path + ".new";
    {
        // Made readable by its owner only from the start: the token is never on disk for
        // others to read, not even for a moment.
        ::unlink(temp.c_str());
        // O_EXCL refuses an existing file, which is why a leftover from an interrupted run is
        // unlinked first; otherwise its old permissions would be kept.
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        const std::string text = toJson();
        bool ok = fd >= 0;
        // write() may take only part of the text, so the loop goes on from the bytes already
        // accepted.
        for (size_t done = 0; ok && done < text.size();) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n <= 0) ok = false;
            else done += static_cast<size_t>(n);
        }
        if (fd >= 0 && (::fsync(fd) != 0 || ::close(fd) != 0)) ok = false;
        if (!ok) {
            ::unlink(temp.c_str());
            if (error) *error = "cannot write " + temp;
            return false;
        }
    }
    std::error_code ec;
    // The data was flushed before this point, so the final name does not come to point at a file
    // whose contents are still unwritten.
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        if (error) *error = "cannot write " + path + ": " + ec.message();
        return false;
    }
    return true;
}

// The result is 16 hex digits, zero-padded, so it never equals an empty syncedHash: a device that
// has not synced counts as changed. Hashes are kept in the state file, so altering either constant
// would make unchanged saves look changed.
std::string saveCodeHash(const std::string& code) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : code) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

// ---- CloudClient ----

std::string CloudClient::normaliseUrl(const std::string& url) {
    // An empty address fails here too, which keeps url.back() below valid.
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return "";
    // Call paths are appended to the address, so a '?' or '#' would push them into the query or
    // fragment. An '@' would mislead isThisMachine, which reads the host only up to the first ':'
    // and could take a user name for it.
    if (url.find_first_of(" \t\r\n?#@") != std::string::npos) return "";
    // The token travels in every request: in the clear only to a service on this machine.
    if (url.rfind("http://", 0) == 0 && !isThisMachine(url)) return "";
    return url.back() == '/' ? url : url + "/";
}

bool CloudClient::isThisMachine(const std::string& url) {
    const size_t start = url.find("://");
    if (start == std::string::npos) return false;
    std::string host = url.substr(start + 3);
    host = host.substr(0, host.find('/'));
    // A bracketed IPv6 host contains colons itself, so it is matched before the cut at ':'.
    // "[::1]" and "[::1]:8080" pass, "[::1]x" does not.
    if (host.rfind("[::1]", 0) == 0) return host.size() == 5 || host[5] == ':';
    host = host.substr(0, host.find(':'));
    return host == "127.0.0.1" || host == "localhost";
}

CloudClient::CloudClient(engine::WebClient& web, std::string baseUrl)
    : web_(web), base_(normaliseUrl(baseUrl)) {}

void CloudClient::send(const std::string& call,
                       std::vector<std::pair<std::string, std::string>> form, Done done) {
    engine::WebRequest rq;
    rq.method = engine::WebRequest::Method::Post;
    rq.url = base_ + "save/v1/" + call;
    rq.form = std::move(form);
    rq.timeoutMs = 15000;
    rq.maxBytes = 4u << 20;  // a save code of at most 1 MiB, in JSON
    Pending p;
    p.call = call;
    p.done = std::move(done);
    // Without a usable address an already finished response is queued, so the callback still runs
    // from poll() and not inside send().
    if (base_.empty()) {
        p.response = std::make_shared<engine::WebResponse>();
        p.response->done = true;
        p.response->error = "no cloud save address";
    } else {
        p.response = web_.send(std::move(rq));
    }
    pending_.push_back(std::move(p));
}

void CloudClient::poll() {
    if (pending_.empty()) return;
    web_.poll();
    // Finished requests leave pending_ before any callback runs, because a callback may send
    // another request and so grow the vector being walked. Such a new request is looked at in a
    // later poll().
    std::vector<Pending> finished;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->response->done) {
            finished.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (Pending& p : finished) {
        const engine::WebResponse& r = *p.response;
        Answer a;
        a.status = r.status;
        if (!r.ok) {
            switch (r.status) {
                case 401: a.problem = "this device is no longer linked to the cloud save"; break;
                case 404:
                    a.problem = p.call == "join" ? "the code is wrong or no longer valid"
                                                 : "the service does not know this";
                    break;
                case 409: a.problem = "the cloud save changed meanwhile"; break;
                case 413: a.problem = "the save is too large for the service"; break;
                case 429: a.problem = "too many tries; wait ten minutes"; break;
                case 0: a.problem = "no answer (" + r.error + ")"; break;
                default: a.problem = "the service answered " + std::to_string(r.status);
            }
            p.done(a);
            continue;
        }
        json j = json::parse(r.body, nullptr, false);
        if (!j.is_object()) {
            // Status 0 keeps a reply that arrived but is unusable from being read as one of the
            // service's own codes.
            a.status = 0;
            a.problem = "the service's answer is not JSON";
            p.done(a);
            continue;
        }
        a.ok = true;
        a.code = text(j, "code");
        a.token = text(j, "token");
        a.device = text(j, "device");
        a.account = text(j, "account");
        a.deviceName = text(j, "device_name");
        a.revision = whole(j, "revision");
        a.expiresIn = whole(j, "expires_in");
        a.updated = whole(j, "updated");
        if (j.contains("devices")) a.devicesJson = j["devices"].dump();
        // A token the device will keep must look like one (64 hex digits).
        if ((p.call == "accounts" || p.call == "join") &&
            (a.token.size() != 64 || a.token.find_first_not_of("0123456789abcdef") != std::string::npos)) {
            a.ok = false;
            a.status = 0;
            a.problem = "the service's answer holds no token";
        }
        p.done(a);
    }
}

void CloudClient::createAccount(const std::string& name, Done done) {
    send("accounts", {{"device", name}}, std::move(done));
}
void CloudClient::makeLinkCode(const std::string& token, Done done) {
    send("link", {{"token", token}}, std::move(done));
}
void CloudClient::join(const std::string& code, const std::string& name, Done done) {
    send("join", {{"code", code}, {"device", name}}, std::move(done));
}
void CloudClient::get(const std::string& token, Done done) {
    send("get", {{"token", token}}, std::move(done));
}
// base is the revision this upload means to replace; when the cloud's save has changed meanwhile
// the answer is 409.
void CloudClient::put(const std::string& token, long long base, const std::string& code,
                      Done done) {
    send("put", {{"token", token}, {"base", std::to_string(base)}, {"code", code}},
         std::move(done));
}
void CloudClient::devices(const std::string& token, Done done) {
    send("devices", {{"token", token}}, std::move(done));
}
void CloudClient::unlink(const std::string& token, const std::string& device, Done done) {
    send("unlink", {{"token", token}, {"device", device}}, std::move(done));
}

// ---- CloudSync ----

CloudSync::CloudSync(CloudClient& client, CloudState& state) : client_(client), state_(state) {}

bool CloudSync::start(const std::string& localCode, const std::string& now,
                      bool unchangedSinceSync) {
    // One run at a time: the local code, the time and the retry flag are shared by all the
    // callbacks of a run.
    if (running()) return false;
    unchanged_ = unchangedSinceSync;
    local_ = localCode;
    now_ = now;
    retried_ = false;
    problem.clear();
    outcome_ = Outcome::Running;
    // The callback holds this object's address, so the object has to outlive the request.
    client_.get(state_.token, [this](const CloudClient::Answer& a) { onGet(a); });
    return true;
}

// Settles a conflict in favour of this device: it skips the fetch and uploads straight over the
// given cloud revision.
bool CloudSync::keepLocal(const std::string& localCode, long long over, const std::string& now) {
    if (running()) return false;
    local_ = localCode;
    now_ = now;
    retried_ = true;  // a second change meanwhile asks the player again
    unchanged_ = false;
    problem.clear();
    outcome_ = Outcome::Running;
    upload(over);
    return true;
}

// A 401 is kept apart from other failures because trying again with the same token would not help.
void CloudSync::fail(const CloudClient::Answer& a) {
    problem = a.problem;
    outcome_ = a.status == 401 ? Outcome::Unlinked : Outcome::Failed;
}

void CloudSync::onGet(const CloudClient::Answer& a) {
    if (!a.ok) return fail(a);
    remoteRevision = a.revision;
    remoteCode = a.code;
    remoteDeviceName = a.deviceName;
    remoteUpdated = a.updated;
    // The caller's word that nothing changed wins over the hash, so a differing code alone does
    // not then count as a change.
    const bool localChanged = !unchanged_ && saveCodeHash(local_) != state_.syncedHash;
    // With revision 5 synced, a cloud at 5 gets an upload only if the local save changed, and a
    // cloud at 3 gets one regardless. A cloud at 7 is taken if the local save is unchanged or
    // identical, and is a conflict otherwise. Revision 0 on both sides uploads even an unchanged
    // save.
    if (a.revision == state_.revision) {
        // The cloud has what this device last synced: ours goes up if it changed (or the
        // cloud has nothing yet).
        if (!localChanged && a.revision != 0) {
            state_.lastSync = now_;
            outcome_ = Outcome::UpToDate;
            return;
        }
        return upload(a.revision);
    }
    // The cloud is behind what this device synced (it lost saves): ours is the newer one.
    if (a.revision < state_.revision) return upload(a.revision);
    // The cloud moved on: another device uploaded since.
    if (!localChanged || saveCodeHash(a.code) == saveCodeHash(local_)) {
        // The state is left alone here; it moves on only when the caller has taken the save and
        // calls tookRemote().
        outcome_ = Outcome::TakeRemote;
        return;
    }
    outcome_ = Outcome::Conflict;
}

void CloudSync::upload(long long base) {
    client_.put(state_.token, base, local_, [this, base](const CloudClient::Answer& a) {
        if (a.ok) {
            state_.revision = a.revision;
            state_.syncedHash = saveCodeHash(local_);
            state_.lastSync = now_;
            outcome_ = Outcome::Uploaded;
            return;
        }
        // One fresh look per run, so devices uploading in turn cannot keep this going without end.
        // The outcome stays Running meanwhile.
        if (a.status == 409 && !retried_) {
            // Another device got there first: look again, which ends in a take or a conflict.
            retried_ = true;
            client_.get(state_.token, [this](const CloudClient::Answer& g) { onGet(g); });
            return;
        }
        if (a.status == 409) {
            // The cloud's save is fetched again so that the conflict carries the revision now
            // stored there, the one a following keepLocal() has to name.
            client_.get(state_.token, [this](const CloudClient::Answer& g) {
                if (!g.ok) return fail(g);
                remoteRevision = g.revision;
                remoteCode = g.code;
                remoteDeviceName = g.deviceName;
                remoteUpdated = g.updated;
                outcome_ = Outcome::Conflict;
            });
            return;
        }
        (void)base;
        fail(a);
    });
}

// Drives the client as well, so answers to its other calls are delivered from here too.
CloudSync::Outcome CloudSync::poll() {
    client_.poll();
    return outcome_;
}

// codeNow is hashed for comparison with the localCode of the next start(), so it has to be the
// code the game produces after taking the save. If that differs from the downloaded text, hashing
// the download would make the next run see a local change.
void CloudSync::tookRemote(long long revision, const std::string& codeNow,
                           const std::string& now) {
    state_.revision = revision;
    state_.syncedHash = saveCodeHash(codeNow);
    state_.lastSync = now;
    outcome_ = Outcome::UpToDate;
}

}  // namespace records
