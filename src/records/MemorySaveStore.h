#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/SaveStore.h"

namespace records {

// A SaveStore that lives only as long as the object: nothing touches the disk.
// For tests and tools that need the store's behaviour without a save file.
class MemorySaveStore final : public engine::SaveStore {
  public:
    int32_t readInt(std::string_view key, int32_t def = 0) const override;
    float readFloat(std::string_view key, float def = 0.0f) const override;
    std::string readString(std::string_view key, std::string_view def = {}) const override;

    void writeInt(std::string_view key, int32_t value) override;
    void writeFloat(std::string_view key, float value) override;
    void writeString(std::string_view key, std::string_view value) override;

    bool hasKey(std::string_view key) const override;
    void deleteKey(std::string_view key) override;
    void deleteAll() override;

    int32_t readInt(const engine::SaveKey& key, int32_t def = 0) const override;
    float readFloat(const engine::SaveKey& key, float def = 0.0f) const override;
    void writeInt(const engine::SaveKey& key, int32_t value) override;
    bool hasKey(const engine::SaveKey& key) const override;

    // Sorted by key: the map is ordered already.
    std::vector<Entry> entries() const override;

  private:
    // std::less<> lets the string_view keys look up without building a std::string.
    std::map<std::string, Entry, std::less<>> values_;

    Entry& slot(std::string_view key);
    // Where `key`'s entry is (kept in the key until an entry leaves the map), or null.
    const Entry* place(const engine::SaveKey& key) const;
    std::uint64_t epoch_ = newEpoch();
};

}  // namespace records
