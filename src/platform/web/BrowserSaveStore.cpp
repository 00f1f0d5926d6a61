/*
 * Keeps the whole save in memory and mirrors it to the browser's storage through a few JavaScript
 * functions. The constructor fills the memory copy; after that reads never leave it, and a write
 * changes it and notes the key as dirty or lazy. endFrame() decides when the noted keys are due,
 * and flush() sends their current values, so several writes to one key in a frame cost one store.
 * endFrame() must be called regularly, since it also supplies the clock for the lazy and retry
 * delays.
 */
#include "platform/web/BrowserSaveStore.h"

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

// In library_zephyra.js. Strings are UTF-8; returned ones are malloc'ed.
extern "C" {
char* zs_load();                                 // [[key, value], ...] as JSON: every item of ours
int zs_put(const char* key, const char* value);  // 0: the browser refused it
void zs_remove(const char* key);
void zs_clear();
int zs_owner();  // 0 once another tab has taken the save over
}

namespace web {

namespace {

// An item's value: the kind's letter, ':', the value ("i:42", "f:1.5", "s:text").
std::string encode(const engine::SaveStore::Entry& e) {
    switch (e.kind) {
        case engine::ValueKind::Int:
            return "i:" + std::to_string(e.i);
        case engine::ValueKind::Float: {
            char buf[32];
            std::snprintf(buf, sizeof buf, "f:%.9g", static_cast<double>(e.f));  // exact again
            return buf;
        }
        case engine::ValueKind::String:
            return "s:" + e.s;
    }
    return {};
}

}  // namespace

// Loads straight into memory_ without marking keys, so what was just read is not written back. The
// notice may be called from in here, so the sink must be ready before construction.
BrowserSaveStore::BrowserSaveStore(NoticeSink notice) : notice_(std::move(notice)) {
    char* all = zs_load();
    if (!all) return;
    // [[key, value], ...], as JSON: any text survives the trip.
    nlohmann::json items = nlohmann::json::parse(all, nullptr, /*allow_exceptions=*/false);
    std::free(all);
    std::string bad;
    // Text that does not parse gives a discarded value, which is not an array: the store then
    // starts empty.
    if (!items.is_array()) items = nlohmann::json::array();
    for (const auto& item : items) {
        if (!item.is_array() || item.size() != 2 || !item[0].is_string() || !item[1].is_string())
            continue;
        const std::string key = item[0].get<std::string>(), value = item[1].get<std::string>();
        // Two characters are enough: "s:" is a stored empty string. Numbers need at least one
        // more, checked below.
        bool ok = value.size() >= 2 && value[1] == ':';
        if (ok) {
            std::string v = value.substr(2);
            char* stop = nullptr;
            switch (value[0]) {
                case 'i': {
                    long long n = std::strtoll(v.c_str(), &stop, 10);
                    // The whole text must be a number, so "i:42x" is refused. strtoll saturates on
                    // overflow, and the range check then refuses that too.
                    ok = !v.empty() && *stop == 0 && n >= INT32_MIN && n <= INT32_MAX;
                    if (ok) memory_.writeInt(key, static_cast<int32_t>(n));
                    break;
                }
                case 'f': {
                    float f = std::strtof(v.c_str(), &stop);
                    ok = !v.empty() && *stop == 0;
                    if (ok) memory_.writeFloat(key, f);
                    break;
                }
                case 's':
                    memory_.writeString(key, v);
                    break;
                default:
                    ok = false;
            }
        }
        // Only the memory copy goes without the item; nothing here removes it from the browser.
        if (!ok) bad += (bad.empty() ? "" : ", ") + key;
    }
    if (!bad.empty() && notice_)
        notice_(
            "Some values in the browser's copy of your save could not be read and were left "
            "out (" +
            bad + ").");
}

int32_t BrowserSaveStore::readInt(std::string_view key, int32_t def) const {
    return memory_.readInt(key, def);
}
float BrowserSaveStore::readFloat(std::string_view key, float def) const {
    return memory_.readFloat(key, def);
}
std::string BrowserSaveStore::readString(std::string_view key, std::string_view def) const {
    return memory_.readString(key, def);
}
bool BrowserSaveStore::hasKey(std::string_view key) const {
    return memory_.hasKey(key);
}
std::vector<engine::SaveStore::Entry> BrowserSaveStore::entries() const {
    return memory_.entries();
}

void BrowserSaveStore::mark(std::string_view key, bool lazy) {
    // A key sits in at most one of the two sets, and dirty wins: a lazy write to a dirty key
    // leaves it dirty, and an ordinary write moves a lazy key over.
    if (lazy && !dirty_.count(key)) {
        // Only the first waiting key starts the clock. With writes at 10 s and 14 s both are due
        // at 15 s, so steady lazy writes cannot put off saving for ever.
        if (lazy_.empty()) lazySince_ = now_;
        lazy_.emplace(key);
    } else {
        lazy_.erase(std::string(key));
        dirty_.emplace(key);
    }
}

int32_t BrowserSaveStore::readInt(const engine::SaveKey& key, int32_t def) const {
    return memory_.readInt(key, def);
}

float BrowserSaveStore::readFloat(const engine::SaveKey& key, float def) const {
    return memory_.readFloat(key, def);
}

bool BrowserSaveStore::hasKey(const engine::SaveKey& key) const {
    return memory_.hasKey(key);
}

void BrowserSaveStore::writeInt(const engine::SaveKey& key, int32_t value) {
    // The board writes every cell's kind every frame, nearly always what is there already.
    if (memory_.hasKey(key) && memory_.readInt(key, value ^ 1) == value) return;
    writeInt(std::string_view(key.name()), value);
}

void BrowserSaveStore::writeInt(std::string_view key, int32_t value) {
    if (memory_.hasKey(key) && memory_.readInt(key, value ^ 1) == value) return;  // no-op
    memory_.writeInt(key, value);
    mark(key, false);
}
void BrowserSaveStore::writeFloat(std::string_view key, float value) {
    if (memory_.hasKey(key) && memory_.readFloat(key, -value - 1) == value) return;
    memory_.writeFloat(key, value);
    mark(key, false);
}
void BrowserSaveStore::writeString(std::string_view key, std::string_view value) {
    // The added letter makes the default differ from `value`, so falling back to it cannot count
    // as unchanged.
    if (memory_.hasKey(key) && memory_.readString(key, std::string(value) + "x") == value) return;
    memory_.writeString(key, value);
    mark(key, false);
}
void BrowserSaveStore::writeFloatLazily(std::string_view key, float value) {
    if (memory_.hasKey(key) && memory_.readFloat(key, -value - 1) == value) return;
    memory_.writeFloat(key, value);
    mark(key, true);
}
void BrowserSaveStore::writeStringLazily(std::string_view key, std::string_view value) {
    if (memory_.hasKey(key) && memory_.readString(key, std::string(value) + "x") == value) return;
    memory_.writeString(key, value);
    mark(key, true);
}
void BrowserSaveStore::deleteKey(std::string_view key) {
    if (!memory_.hasKey(key)) return;
    memory_.deleteKey(key);
    // A deletion is queued like a write: writeOut() finds the key missing from memory and removes
    // it from storage.
    mark(key, false);
}
void BrowserSaveStore::deleteAll() {
    memory_.deleteAll();
    // Keys still waiting need no removal of their own, as flush() clears the storage as a whole.
    // Keys written after this are marked anew and stored after that clearing.
    dirty_.clear();
    lazy_.clear();
    clearAll_ = true;
}

bool BrowserSaveStore::owner() const {
    return zs_owner() != 0;
}

bool BrowserSaveStore::writeOut(const std::set<std::string, std::less<>>& keys) {
    bool ok = true;
    // Starts as all the keys and loses each one found in memory; what is left was deleted and is
    // removed below.
    std::set<std::string, std::less<>> gone = keys;
    for (const Entry& e : memory_.entries()) {
        if (!keys.count(e.key)) continue;
        gone.erase(e.key);
        // A refusal does not stop the loop: a smaller item may still fit.
        if (!zs_put(e.key.c_str(), encode(e).c_str())) ok = false;
    }
    for (const std::string& k : gone) zs_remove(k.c_str());
    return ok;
}

bool BrowserSaveStore::flush() {
    // Returns before touching the pending sets, so they stay as they were.
    if (!owner()) return false;  // another tab has the save now: this one must not touch it
    // Must come before writeOut(), or it would wipe the values just stored.
    if (clearAll_) {
        zs_clear();
        clearAll_ = false;
    }
    std::set<std::string, std::less<>> keys;
    keys.swap(dirty_);
    // Lazy keys go along with any flush, due or not, which ends their wait early.
    keys.insert(lazy_.begin(), lazy_.end());
    lazy_.clear();
    lazySince_ = -1;
    bool ok = writeOut(keys);
    if (!ok) {
        dirty_ = keys;  // all of it again next time: a partial write leaves nothing out
        // Counted from the last endFrame(). Only endFrame() respects this time; a direct flush()
        // tries at once.
        retryAt_ = now_ + kRetrySeconds;
        // failing_ is still false on the first refusal only, so repeated ones stay silent until a
        // flush succeeds.
        if (!failing_ && notice_)
            notice_(
                "Zephyra could not save your progress (the browser's storage is full or "
                "blocked); it keeps trying while you play.");
        failing_ = true;
    } else if (failing_) {
        failing_ = false;
        retryAt_ = -1;
        if (notice_) notice_("Zephyra is saving your progress again.");
    }
    return ok;
}

void BrowserSaveStore::endFrame(double now) {
    now_ = now;
    // Holds back everything, new writes included: after a refusal at 100 s nothing is sent from
    // here before 110 s.
    if (failing_ && now_ < retryAt_) return;
    bool lazyDue = !lazy_.empty() && now_ - lazySince_ >= kLazySeconds;
    if (!dirty_.empty() || clearAll_ || lazyDue) flush();
}

}  // namespace web
