/*
 * Carries out one cloud save command from the command line and returns its exit status.
 * runCloudTool() loads the folder's state, settles the service URL and then handles the status, a
 * link code, joining an account, or turning the cloud save on, in that order of preference. The
 * client answers through callbacks, which call() and waitFor() turn into plain waiting. A sync or
 * a join stores the state again only after the save itself has been dealt with, so a failure on
 * the way leaves the earlier record in place.
 */
#include "app/CloudTool.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/SaveTool.h"
#include "content/DataTables.h"
#include "content/ServiceSettings.h"
#include "platform/desktop/CurlWebClient.h"
#include "records/CloudSave.h"
#include "records/GameRecords.h"
#include "records/SaveCode.h"

namespace fs = std::filesystem;

namespace app {

namespace {

using records::CloudClient;
using records::CloudState;
using records::CloudSync;

// Prints the reason and hands back the exit status, so a caller can return it in one step. The
// default is 1; 3 is used here when the save cannot be opened or the state cannot be written.
int refuse(const std::string& message, int code = 1) {
    std::fprintf(stderr, "zephyra: %s\n", message.c_str());
    return code;
}

std::string localTime(int64_t t) {
    // The service's times are seconds since 1970, and 0 stands for no time at all.
    if (t <= 0) return "never";
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    char out[32];
    std::strftime(out, sizeof out, "%Y-%m-%d %H:%M", &tm);
    return out;
}

// The save's own idea of now (--now, else the machine's local time), as the state keeps it.
std::string nowText(const engine::DateTime& now) {
    return now.toString();
}

// Runs the client until `finished` says so; each request is bounded by its own time limit.
template <typename F>
void waitFor(CloudClient& client, F finished) {
    while (!finished()) {
        client.poll();
        // The poll may have brought the answer, so this second test saves a needless sleep.
        if (finished()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

CloudClient::Answer call(CloudClient& client,
                         const std::function<void(CloudClient::Done)>& start) {
    bool done = false;
    CloudClient::Answer answer;
    // The callback writes to this function's locals by reference. That holds because waitFor()
    // returns only once done is set, so the answer arrives while they still exist.
    start([&](const CloudClient::Answer& a) {
        answer = a;
        done = true;
    });
    waitFor(client, [&] { return done; });
    return answer;
}

// The save's code as the game would upload it; empty with a refusal printed when there is none.
std::string localCode(const std::string& folder, const records::SqliteSaveStore::ValueCheck& check,
                      int* refused) {
    // A missing save gives status 1 and one that cannot be opened gives 3. On success *refused is
    // not touched, so callers must set it to 0 beforehand.
    if (!fs::exists(folder + "/" + records::SqliteSaveStore::kFileName)) {
        *refused = refuse("There is no save in " + folder + ".");
        return "";
    }
    std::string error;
    auto tell = [](const std::string& m) { std::fprintf(stderr, "zephyra: %s\n", m.c_str()); };
    auto store = records::SqliteSaveStore::open(folder, tell, &error, check);
    if (!store) {
        *refused = refuse(error, 3);
        return "";
    }
    return records::SaveCode::encode(store->entries());
}

// Puts the cloud's save in place of this one (backed up first). 0 when done.
int takeRemote(const std::string& folder, const std::string& code,
               const records::SqliteSaveStore::ValueCheck& check, const engine::DateTime& now,
               std::string* codeNow, bool hadSave = true) {
    // The code must decode, hold a game and pass the value check before replaceSave() is called,
    // so a refusal at any of these steps leaves the folder as it was.
    std::string error;
    auto entries = records::SaveCode::decode(code, &error);
    if (!entries) return refuse("The cloud's save is refused: " + error + " Nothing was changed.");
    if (!Zephyra::GameRecords::HoldsAGame(*entries))
        return refuse("The cloud's save is refused: " + std::string(records::SaveCode::kNoGame) +
                      " Nothing was changed.");
    // The check answers with the reason for a refusal, and with empty text when the entries are
    // acceptable.
    if (std::string bad = check(*entries); !bad.empty())
        return refuse("The cloud's save is refused: " + bad + ". Nothing was changed.");
    std::string kept;
    // A status other than 0 is passed straight on, and *codeNow then stays unset.
    if (int r = replaceSave(folder, *entries, check, now, &kept, " Nothing was changed.")) return r;
    if (hadSave && !kept.empty())
        std::printf("The save you had was backed up first as %s.\n", kept.c_str());
    *codeNow = records::SaveCode::encode(*entries);
    return 0;
}

int store(const CloudState& state, const std::string& folder) {
    // Gives 0 or 3, so the end of a command can return it directly.
    std::string error;
    if (!state.store(folder, &error)) return refuse(error, 3);
    return 0;
}

// One sync of a linked save, as the game makes it; a conflict is left for the game to ask.
int sync(CloudClient& client, CloudState& state, const std::string& folder,
         const records::SqliteSaveStore::ValueCheck& check, const engine::DateTime& now) {
    int refused = 0;
    const std::string code = localCode(folder, check, &refused);
    if (refused) return refused;
    // Works on the caller's state: the revision printed and stored below is the one the sync left
    // there.
    CloudSync s(client, state);
    s.start(code, nowText(now));
    CloudSync::Outcome out = CloudSync::Outcome::Running;
    // Keeps the last outcome in out while waiting. The wait stops at the first one that is not
    // Running, so poll() is not called again after the end.
    waitFor(client, [&] { return (out = s.poll()) != CloudSync::Outcome::Running; });
    switch (out) {
        case CloudSync::Outcome::UpToDate:
            std::printf("The cloud save is up to date (revision %lld).\n", state.revision);
            return store(state, folder);
        case CloudSync::Outcome::Uploaded:
            std::printf("Uploaded the save as revision %lld.\n", state.revision);
            return store(state, folder);
        case CloudSync::Outcome::TakeRemote: {
            std::string codeNow;
            // The save is replaced first and the state marked afterwards. If the replacement is
            // refused, this returns before the state is stored and the next sync meets the same
            // cloud save.
            if (int r = takeRemote(folder, s.remoteCode, check, now, &codeNow)) return r;
            s.tookRemote(s.remoteRevision, codeNow, nowText(now));
            std::printf("Took the cloud's newer save (revision %lld, from %s).\n", state.revision,
                        s.remoteDeviceName.c_str());
            return store(state, folder);
        }
        case CloudSync::Outcome::Conflict:
            return refuse("Both this save and the cloud's (from " + s.remoteDeviceName + ", " +
                          localTime(s.remoteUpdated) +
                          ") changed since the last sync; start the game to choose which to "
                          "keep. Nothing was changed.");
        case CloudSync::Outcome::Unlinked:
            return refuse("This save is no longer linked to a cloud save (" + s.problem +
                          "); --cloud-on starts a new one.");
        default:
            return refuse("The cloud save could not be reached: " + s.problem +
                          ". Nothing was changed.");
    }
}

}  // namespace

// A URL given now wins over the remembered one, and the settings file is read only when both are
// empty. If it cannot be read the result is "", which runCloudTool() reports as having no service.
std::string cloudServiceUrl(const std::string& given, const std::string& remembered) {
    if (!given.empty()) return given;
    if (!remembered.empty()) return remembered;
    std::string error;
    auto settings = content::loadServiceSettings(content::dataDir() + "/services.json", &error);
    return settings ? settings->cloudSaveUrl : "";
}

std::string cloudDeviceName() {
    char host[256] = {};
    // Passing one byte less than the zeroed buffer holds keeps a terminator at the end even if the
    // name was cut.
    if (gethostname(host, sizeof host - 1) != 0 || !host[0]) return "computer";
    std::string name;
    // Stops at 40 bytes and skips control characters; a name made up of nothing else becomes
    // "computer".
    for (const char* c = host; *c && name.size() < 40; ++c)
        if (static_cast<unsigned char>(*c) >= 0x20 && *c != 0x7f) name += *c;
    return name.empty() ? "computer" : name;
}

int runCloudTool(const Options& o, const std::string& folder,
                 const records::SqliteSaveStore::ValueCheck& check, const engine::DateTime& now) {
    std::string error;
    CloudState state = CloudState::load(folder, &error);
    if (!error.empty()) std::fprintf(stderr, "zephyra: %s\n", error.c_str());
    const std::string given = cloudServiceUrl(o.cloudUrl, state.url);
    const std::string url = CloudClient::normaliseUrl(given);
    // Tested apart from url so that two cases get their own message: no service named at all, and
    // one that normaliseUrl() turned into empty text.
    if (given.empty()) return refuse("No cloud save service: give one with --cloud URL.");
    if (url.empty())
        return refuse("The cloud save service " + given +
                      " cannot be used: plain http:// is only for a service on this machine "
                      "(127.0.0.1); use https://.");
    desktop::CurlWebClient web;
    CloudClient client(web, url);

    // Reads and prints only; the state is not stored on this path.
    if (o.cloudStatus) {
        if (!state.linked()) {
            std::printf("Cloud save is off for %s.\n", folder.c_str());
            return 0;
        }
        std::printf("Cloud save is on for %s, with %s (this device: %s).\n", folder.c_str(),
                    url.c_str(), state.deviceName.c_str());
        std::printf("Last synced: %s (revision %lld).\n",
                    state.lastSync.empty() ? "never" : state.lastSync.c_str(), state.revision);
        auto there = call(client, [&](CloudClient::Done d) { client.get(state.token, d); });
        if (!there.ok)
            return refuse("The cloud save could not be reached: " + there.problem + ".");
        // Revision 0 means the account exists but nothing has been uploaded to it.
        if (there.revision == 0)
            std::printf("The cloud holds no save yet.\n");
        else
            std::printf("The cloud holds revision %lld, from %s at %s.\n", there.revision,
                        there.deviceName.c_str(), localTime(there.updated).c_str());
        auto list = call(client, [&](CloudClient::Done d) { client.devices(state.token, d); });
        // The list is an extra: if it cannot be had, it is left out and the command still
        // succeeds.
        if (list.ok) {
            auto devices = nlohmann::json::parse(list.devicesJson, nullptr, false);
            std::printf("Devices sharing it:\n");
            if (devices.is_array())
                for (const auto& dev : devices)
                    std::printf("  %s  %s%s\n", dev.value("device", "").c_str(),
                                dev.value("name", "").c_str(),
                                dev.value("this", false) ? "  (this one)" : "");
        }
        return 0;
    }

    if (o.cloudLink) {
        if (!state.linked()) return refuse("Cloud save is off for this save: --cloud-on first.");
        auto a = call(client, [&](CloudClient::Done d) { client.makeLinkCode(state.token, d); });
        if (!a.ok) return refuse("No link code: " + a.problem + ".");
        // The lifetime comes in seconds and the division drops the rest, so 600 prints as 10
        // minutes and 90 as 1.
        std::printf("Link code: %s (valid for %lld minutes, once)\n", a.code.c_str(),
                    a.expiresIn / 60);
        return 0;
    }

    if (!o.cloudJoin.empty()) {
        int refused = 0;
        const bool haveSave = fs::exists(folder + "/" + records::SqliteSaveStore::kFileName);
        if (haveSave) {
            // Called for its checks, and the code it returns is dropped. It runs before the join
            // because a link code works once: a save that cannot be opened should not use it up.
            localCode(folder, check, &refused);  // the save must be ours to replace
            if (refused) return refused;
        }
        const std::string name = cloudDeviceName();
        auto a = call(client, [&](CloudClient::Done d) { client.join(o.cloudJoin, name, d); });
        if (!a.ok) return refuse("Not linked: " + a.problem + ". Nothing was changed.");
        CloudState joined;
        joined.url = url;
        joined.token = a.token;
        joined.device = a.device;
        joined.deviceName = name;
        // Joining may be the first thing done with this folder, and the state needs somewhere to
        // go.
        fs::create_directories(folder);
        // Stored before the save is fetched, so the link and its token survive a failed download
        // and the game can carry on from there.
        if (int r = store(joined, folder)) return r;
        std::printf("Linked %s to the cloud save.\n", folder.c_str());
        auto there = call(client, [&](CloudClient::Done d) { client.get(joined.token, d); });
        if (!there.ok)
            return refuse("The cloud's save could not be fetched (" + there.problem +
                          "); the game takes it at its next start.");
        // An empty account has nothing to take: a save already here is uploaded by a normal sync,
        // and without one the link alone is the result.
        if (there.revision == 0) return haveSave ? sync(client, joined, folder, check, now) : 0;
        std::string codeNow;
        if (int r = takeRemote(folder, there.code, check, now, &codeNow, haveSave)) return r;
        // No CloudSync took part in this download, so the revision, hash and time are filled in by
        // hand. Without them the state stored above would still describe a device that has never
        // synced.
        joined.revision = there.revision;
        joined.syncedHash = records::saveCodeHash(codeNow);
        joined.lastSync = nowText(now);
        std::printf("Took the cloud's save (revision %lld, from %s).\n", there.revision,
                    there.deviceName.c_str());
        return store(joined, folder);
    }

    // --cloud-on
    if (!fs::exists(folder + "/" + records::SqliteSaveStore::kFileName))
        return refuse("There is no save in " + folder + " to put in the cloud.");
    // A save that is already linked skips the new account and goes on to the sync, so giving
    // --cloud-on again simply syncs.
    if (!state.linked()) {
        const std::string name = cloudDeviceName();
        auto a = call(client, [&](CloudClient::Done d) { client.createAccount(name, d); });
        if (!a.ok) return refuse("Cloud save stays off: " + a.problem + ".");
        state = CloudState{};
        state.url = url;
        state.token = a.token;
        state.device = a.device;
        state.deviceName = name;
        // Written before the first upload: if that fails, the token is kept and the next run uses
        // the same account and does not open another.
        if (int r = store(state, folder)) return r;
        std::printf("Cloud save is on for %s (this device: %s).\n", folder.c_str(), name.c_str());
    }
    // For a save linked earlier, this takes over a URL given with --cloud; the sync stores it when
    // it ends well.
    state.url = url;
    return sync(client, state, folder, check, now);
}

}  // namespace app
