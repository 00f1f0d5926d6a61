/*
 * Keeps saved values in memory, one entry per key, each marked with the single kind it holds.
 * Reads give the caller's default when the key is absent or holds another kind, and never convert.
 * Writes by text go through slot(), which finds or adds the entry and blanks it; calls with a
 * SaveKey go through place() instead. Deleting renews epoch_, which place() passes along with the
 * key.
 */
#include "records/MemorySaveStore.h"

namespace records {

using engine::ValueKind;

// A float 3.0 read as an int gives `def`, not 3. GameRecords relies on this to tell which kind a
// key holds.
int32_t MemorySaveStore::readInt(std::string_view key, int32_t def) const {
    auto it = values_.find(key);
    return it != values_.end() && it->second.kind == ValueKind::Int ? it->second.i : def;
}

float MemorySaveStore::readFloat(std::string_view key, float def) const {
    auto it = values_.find(key);
    return it != values_.end() && it->second.kind == ValueKind::Float ? it->second.f : def;
}

std::string MemorySaveStore::readString(std::string_view key, std::string_view def) const {
    auto it = values_.find(key);
    if (it != values_.end() && it->second.kind == ValueKind::String) return it->second.s;
    return std::string(def);
}

// Returns the entry blanked but still marked with its former kind, so each caller must set the
// kind along with the value.
MemorySaveStore::Entry& MemorySaveStore::slot(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        it = values_.emplace(std::string(key), Entry{}).first;
        // The entry carries its own copy of the key, so that entries() can hand it out without the
        // map.
        it->second.key = it->first;
    }
    // A key holds one kind at a time: clear what the previous kind left behind.
    it->second.i = 0;
    it->second.f = 0.0f;
    it->second.s.clear();
    return it->second;
}

void MemorySaveStore::writeInt(std::string_view key, int32_t value) {
    Entry& e = slot(key);
    e.kind = ValueKind::Int;
    e.i = value;
}

void MemorySaveStore::writeFloat(std::string_view key, float value) {
    Entry& e = slot(key);
    e.kind = ValueKind::Float;
    e.f = value;
}

void MemorySaveStore::writeString(std::string_view key, std::string_view value) {
    Entry& e = slot(key);
    e.kind = ValueKind::String;
    e.s.assign(value);
}

bool MemorySaveStore::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void MemorySaveStore::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    // An absent key returns early: nothing was removed, so the epoch can stay.
    if (it == values_.end()) return;
    values_.erase(it);
    epoch_ = newEpoch();
}

void MemorySaveStore::deleteAll() {
    values_.clear();
    // Needed after a removal because the entry a SaveKey led to before may no longer exist.
    epoch_ = newEpoch();
}

const MemorySaveStore::Entry* MemorySaveStore::place(const engine::SaveKey& key) const {
    return placeIn(key, values_, epoch_);
}

int32_t MemorySaveStore::readInt(const engine::SaveKey& key, int32_t def) const {
    const Entry* e = place(key);
    return e && e->kind == ValueKind::Int ? e->i : def;
}

float MemorySaveStore::readFloat(const engine::SaveKey& key, float def) const {
    const Entry* e = place(key);
    return e && e->kind == ValueKind::Float ? e->f : def;
}

void MemorySaveStore::writeInt(const engine::SaveKey& key, int32_t value) {
    if (const Entry* e = place(key)) {
        // place() is shared with the const reads and so returns a const entry; this method is
        // itself non-const and may change it.
        Entry& kept = const_cast<Entry&>(*e);
        kept.kind = ValueKind::Int;
        kept.i = value;
        // Clears the other kinds' fields as slot() does, since this path bypasses it.
        kept.f = 0.0f;
        kept.s.clear();
        return;
    }
    // The key is not in the store yet, so the text version adds it.
    writeInt(std::string_view(key.name()), value);
}

bool MemorySaveStore::hasKey(const engine::SaveKey& key) const {
    return place(key) != nullptr;
}

// Returns copies, so the list stays valid when the store is cleared or rewritten afterwards.
std::vector<MemorySaveStore::Entry> MemorySaveStore::entries() const {
    std::vector<Entry> out;
    out.reserve(values_.size());
    for (const auto& [key, e] : values_) out.push_back(e);
    return out;
}

}  // namespace records
