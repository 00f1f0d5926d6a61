/*
 * Moves a linked save between the game and the cloud without holding up a frame. afterFrame() is
 * the engine: it polls the client, carries out what an earlier step left waiting, then reads the
 * outcome of the sync under way or starts the next one. finished() turns an outcome into a new
 * schedule or into a flag, and the player's choices in a conflict are flags too, so the save is
 * replaced at the start of a later afterFrame(). state_ holds the link and the last synced
 * revision and hash; it is handed to sync_, and keep() writes it out after a sync or a change of
 * link.
 */
#include "app/CloudSaveSync.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>

#include "records/SaveCode.h"

namespace app {

namespace {
// "HH:MM" of a kept "YYYY-MM-DD HH:MM:SS".
std::string hourMinute(const std::string& when) {
    // The five characters from index 11 are the hour and minute, so a time part of 13:45:00 gives
    // "13:45". Shorter text comes back whole, which keeps substr within its range.
    return when.size() >= 16 ? when.substr(11, 5) : when;
}
}  // namespace

// The initialisers lean on the order of the members in the class: the state is loaded through
// hooks_ or folder_, client_ needs the state's URL, and sync_ needs both client_ and state_. The
// parameters folder and hooks are already moved from when the lambda runs, so it reads the
// members.
CloudSaveSync::CloudSaveSync(engine::WebClient& web, const engine::WallClock& clock,
                             std::string folder, const std::string& givenUrl,
                             const std::string& settingUrl, std::string deviceName, Hooks hooks)
    : clock_(clock),
      folder_(std::move(folder)),
      hooks_(std::move(hooks)),
      deviceName_(std::move(deviceName)),
      state_([&] {
          std::string error;
          records::CloudState s;
          if (hooks_.loadState) {
              const std::string text = hooks_.loadState();
              if (!text.empty()) {
                  if (auto read = records::CloudState::fromJson(text, &error))
                      s = *read;
                  else
                      error = "the cloud save's state: " + error +
                              "; cloud save is off until it is turned on again";
              }
          } else {
              s = records::CloudState::load(folder_, &error);
          }
          // A state that cannot be read is reported here and the game goes on; with the hook, s is
          // then still the default state.
          if (!error.empty()) std::fprintf(stderr, "zephyra: %s\n", error.c_str());
          return s;
      }()),
      client_(web, !givenUrl.empty()      ? givenUrl
                   : !state_.url.empty() ? state_.url
                                         : settingUrl),
      sync_(client_, state_) {
    // Brings the state's URL in line with the one client_ was just given, by the same preference.
    if (!givenUrl.empty()) state_.url = givenUrl;
    if (state_.url.empty()) state_.url = settingUrl;
    if (state_.linked() && hooks_.localCode) startHash_ = records::saveCodeHash(hooks_.localCode());
}

// A code that cannot be decoded gives level 1 and leaves the other fields as Side starts them, so
// the dialog still has something to show.
engine::CloudSave::Side CloudSaveSync::describe(const std::string& code) {
    Side side;
    side.level = 1;  // the first level's index (0) is not saved until it changes
    std::string error;
    auto entries = records::SaveCode::decode(code, &error);
    if (!entries) return side;
    for (const engine::SaveStore::Entry& e : *entries) {
        // The saved index counts from 0 and the player's level from 1: an index of 4 shows as
        // level 5.
        if (e.key == "currentPlayerLevelIndexPlayer") side.level = e.i + 1;
        if (e.key == "playerCoinsPlayer") side.coins = e.f;
        // "slotTypeSlot7" = 2: a kite stands on that cell.
        if (e.key.rfind("slotTypeSlot", 0) == 0 && e.kind == engine::ValueKind::Int && e.i == 2)
            ++side.kites;
    }
    return side;
}

// The order of the tests decides which message wins: a refused consent hides a conflict, and a
// conflict hides a failure.
std::string CloudSaveSync::status() const {
    if (!state_.linked()) return "cloud save: off";
    if (hooks_.consent && !hooks_.consent()) return "cloud save: paused (nothing is shared)";
    if (conflict_) return "cloud save: choose which save to keep";
    if (failing_ || state_.lastSync.empty())
        return state_.lastSync.empty()
                   ? "cloud save: not synced yet"
                   : "cloud save: not synced since " + hourMinute(state_.lastSync);
    return "cloud save: synced at " + hourMinute(state_.lastSync);
}

void CloudSaveSync::keep() {
    std::string error;
    // When the hook is set it takes the place of the folder's file entirely. On either path a
    // failed write is told to the player and the state in memory stays in use.
    if (hooks_.storeState) {
        if (!hooks_.storeState(state_.toJson()) && hooks_.notice)
            hooks_.notice("The cloud save's state could not be kept in this browser's storage.");
        return;
    }
    if (!state_.store(folder_, &error) && hooks_.notice) hooks_.notice(error);
}

void CloudSaveSync::failed() {
    failing_ = true;
    // Uses the present delay and doubles it afterwards, so failures in a row wait 30, 60, 120,
    // 240, 480 and 960 seconds, then 1800 each time.
    nextTry_ = clock_.now().addSeconds(retry_);
    retry_ = std::min(retry_ * 2, kLongestRetrySeconds);
}

void CloudSaveSync::startSync() {
    // Cleared even if the tests below stop the sync; afterFrame() then sets the time of the next
    // attempt.
    due_ = false;
    if (hooks_.consent && !hooks_.consent()) return;  // nothing leaves the game
    if (!state_.linked() || conflict_ || syncing_ || client_.busy()) return;
    // The scene may write to the save before the first sync runs, so the present code alone could
    // look like a change by the player. If the hash taken at the start equals the last synced one,
    // the sync is told the save is untouched. An empty startHash_ means none was taken and counts
    // as touched. The early returns above leave firstSync_ unspent.
    const bool untouched = firstSync_ && !startHash_.empty() && startHash_ == state_.syncedHash;
    firstSync_ = false;
    syncing_ = sync_.start(hooks_.localCode(), nowText(), untouched);
}

void CloudSaveSync::afterFrame() {
    // Comes first, so the rest of this call works with the answers that have arrived.
    client_.poll();
    // finished() raised this in an earlier call. It is handled before a new sync can start, while
    // sync_ still holds the save and device name it fetched.
    if (takeWaiting_) {
        takeWaiting_ = false;
        takeRemote("The cloud had a newer save of this game (from " + sync_.remoteDeviceName +
                   "); it is now this game.");
    }
    if (keepWaiting_) {
        keepWaiting_ = false;
        std::optional<std::string> kept = hooks_.backUp ? hooks_.backUp() : std::nullopt;
        // A backup that fails stops the upload and leaves conflict_ set, so the player can choose
        // again. Without a backUp hook the upload goes ahead.
        if (hooks_.backUp && !kept) {
            if (hooks_.notice)
                hooks_.notice("Zephyra could not back up your save; the cloud save was not "
                              "changed.");
        } else {
            conflict_ = false;
            // Uploads over the revision the conflict was about, so a cloud that has moved past it
            // is noticed and not overwritten.
            syncing_ = sync_.keepLocal(hooks_.localCode(), sync_.remoteRevision, nowText());
        }
    }
    if (takeOtherWaiting_) {
        takeOtherWaiting_ = false;
        conflict_ = false;
        takeRemote("The save from " + sync_.remoteDeviceName + " is now this game.");
    }
    if (backgroundUpload_) {
        backgroundUpload_ = false;
        if (syncing_ || client_.busy()) {
            due_ = true;
        } else if (state_.linked() && !conflict_ && (!hooks_.consent || hooks_.consent())) {
            // Only a save that changed since the last sync; an upload over a revision that
            // moved on meanwhile is refused and asks the player, as any conflict does.
            const std::string code = hooks_.localCode();
            if (records::saveCodeHash(code) != state_.syncedHash) {
                // This upload takes the place of the run's first sync, so a later one will not
                // treat the save as untouched.
                firstSync_ = false;
                syncing_ = sync_.keepLocal(code, state_.revision, nowText());
                client_.poll();  // on its way before the game stops stepping
            }
        }
    }
    // The answers came in with the poll above: a sync may have ended there.
    if (syncing_) {
        records::CloudSync::Outcome o = sync_.poll();
        // Leaves before the schedule below, so one sync ends before another begins.
        if (o == records::CloudSync::Outcome::Running) return;
        syncing_ = false;
        finished(o);
        return;
    }
    const engine::DateTime now = clock_.now();
    // nextTry_ is empty until something schedules it; the first sync of a run comes from due_,
    // which starts out true.
    const bool timeUp = nextTry_ && nextTry_->ticksMs() <= now.ticksMs();
    if (!due_ && !timeUp) return;
    startSync();
    // startSync() may decline, for example when unlinked, in conflict or without consent. Without
    // a new time here it would be tried again on each step.
    if (!syncing_) nextTry_ = now.addSeconds(failing_ ? retry_ : kIntervalSeconds);
}

void CloudSaveSync::syncBeforeQuit(const std::function<void(int)>& wait, double seconds) {
    if (!state_.linked() || conflict_ || takeWaiting_ || keepWaiting_ || takeOtherWaiting_)
        return;
    // A sync already under way is waited for and not started a second time.
    if (!syncing_) startSync();
    settle(wait, seconds);
}

void CloudSaveSync::settle(const std::function<void(int)>& wait, double seconds) {
    // A steady clock keeps the limit true if the system time is changed; 1.5 seconds become 1500
    // ms. The limit is tested between turns, so the last turn may run a little past it.
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (syncing_ && std::chrono::steady_clock::now() < until) {
        if (wait) wait(20);
        // Keeps the loop from spinning when no wait function was given.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        client_.poll();
        records::CloudSync::Outcome o = sync_.poll();
        if (o == records::CloudSync::Outcome::Running) continue;
        syncing_ = false;
        // A newer save or a conflict is carried out once the game steps again.
        finished(o);
    }
}

// Both callers hold back Running, so only ended syncs arrive here. TakeRemote and Conflict just
// raise a flag and write no state, because nothing has been settled yet.
void CloudSaveSync::finished(records::CloudSync::Outcome o) {
    using O = records::CloudSync::Outcome;
    switch (o) {
        case O::UpToDate:
        case O::Uploaded:
            // A success ends the backing off: the next failure waits 30 seconds again.
            failing_ = false;
            retry_ = kFirstRetrySeconds;
            nextTry_ = clock_.now().addSeconds(kIntervalSeconds);
            keep();
            break;
        case O::TakeRemote:
            takeWaiting_ = true;  // after this frame, as the import wants
            break;
        case O::Conflict:
            // Holds off startSync() until the player has chosen.
            conflict_ = true;
            break;
        case O::Unlinked:
            if (hooks_.notice)
                hooks_.notice("This device is no longer linked to a cloud save; its save stays "
                              "as it is.");
            state_ = records::CloudState{};
            keep();
            break;
        case O::Failed:
        default:
            std::fprintf(stderr, "zephyra: cloud save: %s\n", sync_.problem.c_str());
            failed();
            break;
    }
}

void CloudSaveSync::takeRemote(const std::string& why) {
    std::string message;
    const std::string code = sync_.remoteCode;
    const long long revision = sync_.remoteRevision;
    // A refused save leaves the synced revision and hash as they were, so the retry that failed()
    // schedules meets the cloud's save again.
    if (!hooks_.replace(code, &message)) {
        if (hooks_.notice) hooks_.notice("The cloud's save could not be used: " + message);
        failed();
        return;
    }
    // Reads the save back after the replacement, so what is recorded describes what this device
    // now holds and not the text that was received.
    sync_.tookRemote(revision, hooks_.localCode(), nowText());
    failing_ = false;
    retry_ = kFirstRetrySeconds;
    nextTry_ = clock_.now().addSeconds(kIntervalSeconds);
    keep();
    if (hooks_.notice) hooks_.notice(why + " " + message);
}

void CloudSaveSync::turnOn() {
    if (state_.linked() || client_.busy()) return;
    if (hooks_.consent && !hooks_.consent()) {
        if (hooks_.notice)
            hooks_.notice("Cloud save needs your consent to share with our server.");
        return;
    }
    client_.createAccount(deviceName_, [this](const records::CloudClient::Answer& a) {
        if (!a.ok) {
            if (hooks_.notice) hooks_.notice("Cloud save stays off: " + a.problem + ".");
            return;
        }
        // Only the URL survives: a revision or hash from an earlier link must not be taken for the
        // new account's.
        const std::string url = state_.url;
        state_ = records::CloudState{};
        state_.url = url;
        state_.token = a.token;
        state_.device = a.device;
        state_.deviceName = deviceName_;
        keep();
        // Lets the next afterFrame() begin the first upload without waiting for the interval.
        due_ = true;
    });
}

void CloudSaveSync::unlink() {
    if (!state_.linked()) return;
    // Copied first, because state_ is cleared below while the request still needs them. Without
    // consent no request goes out and the link is dropped on this side only.
    const std::string token = state_.token, device = state_.device;
    if (!hooks_.consent || hooks_.consent())
        client_.unlink(token, device, [](const records::CloudClient::Answer&) {});
    // This device forgets its token at once, whatever the service says.
    state_ = records::CloudState{state_.url, "", "", "", 0, "", ""};
    conflict_ = false;
    code_.clear();
    others_.clear();
    keep();
}

void CloudSaveSync::makeLinkCode() {
    if (!state_.linked() || (hooks_.consent && !hooks_.consent())) return;
    client_.makeLinkCode(state_.token, [this](const records::CloudClient::Answer& a) {
        if (!a.ok) {
            if (hooks_.notice) hooks_.notice("No link code: " + a.problem + ".");
            return;
        }
        code_ = a.code;
        // The answer gives a length of time, so the end is counted from its arrival on the game's
        // clock.
        codeUntil_ = clock_.now().addSeconds(static_cast<double>(a.expiresIn));
    });
}

std::string CloudSaveSync::linkCode() const {
    // A code that has run out reads as "" although code_ still holds it.
    return linkSecondsLeft() > 0 ? code_ : "";
}

int CloudSaveSync::linkSecondsLeft() const {
    if (code_.empty() || !codeUntil_) return 0;
    // The fraction is cut off, so with half a second left this gives 0 and linkCode() already
    // hides the code. A time in the past gives 0 as well.
    return std::max(0, static_cast<int>(codeUntil_->secondsSince(clock_.now())));
}

void CloudSaveSync::enterCodeFromClipboard() {
    if (joining_ || (hooks_.consent && !hooks_.consent())) return;
    std::string code;
    // Spaces, dashes, tabs and line breaks are dropped, so "ABCD-EFGH" with a line break after it
    // still counts as 8 characters.
    for (char c : hooks_.clipboard ? hooks_.clipboard() : std::string())
        if (c != ' ' && c != '-' && c != '\n' && c != '\r' && c != '\t') code += c;
    if (code.size() != 8) {
        if (hooks_.notice)
            hooks_.notice("Copy the 8-character code the other device shows, then tap ENTER A "
                          "CODE.");
        return;
    }
    // Blocks a second tap until the answer is in; the callback clears it on success and on failure
    // alike.
    joining_ = true;
    client_.join(code, deviceName_, [this](const records::CloudClient::Answer& a) {
        joining_ = false;
        if (!a.ok) {
            if (hooks_.notice) hooks_.notice("Not linked: " + a.problem + ".");
            return;
        }
        const std::string url = state_.url;
        state_ = records::CloudState{};
        state_.url = url;
        state_.token = a.token;
        state_.device = a.device;
        state_.deviceName = deviceName_;
        // As if synced at revision 0: the first sync takes the account's save in place of this
        // one (after a backup), or uploads this one when the account has none yet.
        state_.syncedHash = records::saveCodeHash(hooks_.localCode());
        state_.revision = 0;
        // Joining takes the account's save: what this device plays before the first sync
        // answers is not a change that asks the player.
        startHash_ = state_.syncedHash;
        firstSync_ = true;
        keep();
        due_ = true;
    });
}

// Either pointer may be null. Asking for here runs the localCode hook, which writes the save to
// disk first, so a plain yes or no is cheaper with nulls.
bool CloudSaveSync::conflict(Side* here, Side* there) const {
    if (!conflict_) return false;
    if (here) {
        *here = describe(hooks_.localCode());
        here->device = deviceName_ + " (this device)";
        here->when = clock_.now().toString().substr(0, 16);
    }
    if (there) {
        *there = describe(sync_.remoteCode);
        there->device = sync_.remoteDeviceName;
        // The service keeps seconds since 1970; the dialog shows this device's local time.
        std::time_t t = static_cast<std::time_t>(sync_.remoteUpdated);
        std::tm tm{};
        char when[32] = "";
        // A time of 0 or one that cannot be converted leaves the text empty.
        if (t > 0 && localtime_r(&t, &tm)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &tm);
        there->when = when;
    }
    return true;
}

void CloudSaveSync::keepThisDevice() {
    // Only notes the choice; afterFrame() makes the backup and the upload. Without an open
    // conflict the call does nothing.
    if (conflict_) keepWaiting_ = true;
}

void CloudSaveSync::takeTheOther() {
    if (conflict_) takeOtherWaiting_ = true;
}

void CloudSaveSync::refreshDevices() {
    if (!state_.linked() || (hooks_.consent && !hooks_.consent())) {
        others_.clear();
        return;
    }
    client_.devices(state_.token, [this](const records::CloudClient::Answer& a) {
        // A failed request keeps the list as it was, while an answer that is not a JSON array
        // leaves it empty: the parse reports bad text by its result and does not throw.
        if (!a.ok) return;
        others_.clear();
        auto list = nlohmann::json::parse(a.devicesJson, nullptr, false);
        if (!list.is_array()) return;
        for (const auto& d : list) {
            if (!d.is_object() || d.value("this", false)) continue;
            Device dev;
            dev.id = d.value("device", "");
            dev.name = d.value("name", "");
            // Without an id there would be nothing to name when unlinking it.
            if (!dev.id.empty()) others_.push_back(std::move(dev));
        }
    });
}

void CloudSaveSync::unlinkDevice(const std::string& id) {
    // This device is turned away here because unlink() must also clear the state kept on it.
    if (!state_.linked() || id == state_.device || (hooks_.consent && !hooks_.consent())) return;
    client_.unlink(state_.token, id, [this](const records::CloudClient::Answer& a) {
        if (!a.ok && hooks_.notice) hooks_.notice("The device was not unlinked: " + a.problem + ".");
        // Asked for after a refusal too, so the list shows what the service holds now.
        refreshDevices();
    });
}

}  // namespace app
