#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Services.h"

namespace records {

// What a device remembers of its cloud save (the file "cloud.json" in the save folder, or the
// browser's storage). It is kept apart from the save itself, so the token never travels inside a
// save code, an export or a backup.
struct CloudState {
    std::string url;     // the service's base address ("https://host/"), empty: the setting's
    std::string token;   // this device's secret; empty: not linked
    std::string device;  // this device's id on the service (for unlinking it from another)
    std::string deviceName;
    long long revision = 0;   // the service's revision this save was last the same as
    std::string syncedHash;   // the save code's hash at that moment ("": never synced)
    std::string lastSync;     // when it last was, local "YYYY-MM-DD HH:MM:SS"; "": never
    bool linked() const { return !token.empty(); }

    std::string toJson() const;
    // Nothing (with *error) when the text is not a state of ours; then the device is unlinked.
    static std::optional<CloudState> fromJson(const std::string& text, std::string* error);
    // The state in a folder's "cloud.json": an absent file is an unlinked device. A file that
    // cannot be read is reported and taken as unlinked, so the game still plays.
    static constexpr const char* kFileName = "cloud.json";
    static CloudState load(const std::string& folder, std::string* error);
    // Written whole to a temporary file, then renamed over the old one, readable by its owner
    // only (it holds the token).
    bool store(const std::string& folder, std::string* error) const;
};

// A stable hash of a save code's text (64-bit FNV-1a as hex): enough to tell whether the save
// changed since the last sync; the service never sees it.
std::string saveCodeHash(const std::string& code);

// The save service's calls, each a bounded POST through the platform's web client, never
// waiting: a call hands its answer to `done` from a later poll() of the client.
class CloudClient {
  public:
    struct Answer {
        bool ok = false;
        long status = 0;     // 0: no answer (no network, a time-out, a bad answer)
        std::string problem; // for the player, when not ok
        // The fields of the answer (strings and whole numbers), when ok.
        std::string code, token, device, account, deviceName;
        long long revision = 0, expiresIn = 0, updated = 0;
        std::string devicesJson;  // the "devices" list as JSON text
    };
    using Done = std::function<void(const Answer&)>;

    CloudClient(engine::WebClient& web, std::string baseUrl);
    void createAccount(const std::string& deviceName, Done done);
    void makeLinkCode(const std::string& token, Done done);
    void join(const std::string& code, const std::string& deviceName, Done done);
    void get(const std::string& token, Done done);
    void put(const std::string& token, long long base, const std::string& code, Done done);
    void devices(const std::string& token, Done done);
    void unlink(const std::string& token, const std::string& device, Done done);
    // Hands the answers that came in since the last call to their callbacks.
    void poll();
    bool busy() const { return !pending_.empty(); }

    // The base address as the calls use it: "http(s)://host[:port]/path/"; empty when it is
    // not an https address, or an http one of this machine (127.0.0.1, localhost, [::1]).
    static std::string normaliseUrl(const std::string& url);
    static bool isThisMachine(const std::string& url);

  private:
    struct Pending {
        std::shared_ptr<engine::WebResponse> response;
        Done done;
        std::string call;
    };
    void send(const std::string& call, std::vector<std::pair<std::string, std::string>> form,
              Done done);
    engine::WebClient& web_;
    std::string base_;
    std::vector<Pending> pending_;
};

// One sync of a save with its cloud copy, as a small state machine over CloudClient. It never
// waits: start() sends the first call, poll() moves on as answers come. The caller reads the save
// code it offers (the store, encoded) and carries out what the outcome asks: take a newer save
// from the service (after a backup), or ask the player in a conflict.
class CloudSync {
  public:
    enum class Outcome {
        Running,
        UpToDate,    // nothing changed on either side
        Uploaded,    // this device's save is now the cloud's (revision in state)
        TakeRemote,  // the cloud's save is newer and this one unchanged: replace it (remoteCode)
        Conflict,    // both changed since the last sync: ask the player (remote*)
        Unlinked,    // the service no longer knows this device's token
        Failed,      // no network, a slow service or a bad answer (problem)
    };
    CloudSync(CloudClient& client, CloudState& state);
    // Starts a sync of `localCode`. False while one is running. `unchangedSinceSync` tells it
    // that the player has not played since the last sync although the code differs (what a
    // start writes by itself, such as the earnings while away, is not a change of the game).
    bool start(const std::string& localCode, const std::string& now,
               bool unchangedSinceSync = false);
    // Upload `localCode` over the cloud's revision `over` (the player chose this device's save
    // in a conflict).
    bool keepLocal(const std::string& localCode, long long over, const std::string& now);
    Outcome poll();
    bool running() const { return outcome_ == Outcome::Running; }
    // After the caller took the remote save in (TakeRemote, or the player's choice): this save
    // is the cloud's revision `revision`, with `codeNow` its code.
    void tookRemote(long long revision, const std::string& codeNow, const std::string& now);

    std::string remoteCode, remoteDeviceName, problem;
    long long remoteRevision = 0;
    int64_t remoteUpdated = 0;

  private:
    CloudClient& client_;
    CloudState& state_;
    Outcome outcome_ = Outcome::UpToDate;
    std::string local_;
    std::string now_;
    bool retried_ = false;
    bool unchanged_ = false;
    void upload(long long base);
    void onGet(const CloudClient::Answer& a);
    void fail(const CloudClient::Answer& a);
};

}  // namespace records
