#pragma once
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/SaveStore.h"
#include "records/MemorySaveStore.h"

namespace web {

// The save in the browser's localStorage, one item per key ("zephyra/k/<key>"). Reads come from
// memory; writes go through to storage at the end of the frame they happen in (endFrame), bar
// the lazy ones (the coins kites pay), which wait at most kLazySeconds; flush() writes all at
// once (the page going to the background). A write the browser refuses (storage full, private
// mode) stays in memory and is tried again every kRetrySeconds; the player hears once that
// saving stopped and once that it works again.
class BrowserSaveStore final : public engine::SaveStore {
  public:
    using NoticeSink = std::function<void(const std::string&)>;
    static constexpr double kLazySeconds = 5;
    static constexpr double kRetrySeconds = 10;

    // Reads what the browser holds. A stored item that is not one of ours is skipped (and named
    // in the one notice).
    explicit BrowserSaveStore(NoticeSink notice);

    int32_t readInt(std::string_view key, int32_t def = 0) const override;
    float readFloat(std::string_view key, float def = 0.0f) const override;
    std::string readString(std::string_view key, std::string_view def = {}) const override;
    void writeInt(std::string_view key, int32_t value) override;
    void writeFloat(std::string_view key, float value) override;
    void writeString(std::string_view key, std::string_view value) override;
    void writeFloatLazily(std::string_view key, float value) override;
    void writeStringLazily(std::string_view key, std::string_view value) override;
    bool hasKey(std::string_view key) const override;
    void deleteKey(std::string_view key) override;
    void deleteAll() override;
    std::vector<Entry> entries() const override;

    int32_t readInt(const engine::SaveKey& key, int32_t def = 0) const override;
    float readFloat(const engine::SaveKey& key, float def = 0.0f) const override;
    void writeInt(const engine::SaveKey& key, int32_t value) override;
    bool hasKey(const engine::SaveKey& key) const override;

    // The end of a frame at game time `now` (seconds): what the frame wrote goes to storage.
    void endFrame(double now);
    // Everything waiting goes to storage now; false when the browser refused some of it.
    bool flush();
    // False once another tab took the save over: nothing is written any more.
    bool owner() const;

  private:
    bool same(std::string_view key, const Entry* before) const;
    void mark(std::string_view key, bool lazy);
    bool writeOut(const std::set<std::string, std::less<>>& keys);
    records::MemorySaveStore memory_;
    NoticeSink notice_;
    std::set<std::string, std::less<>> dirty_, lazy_;
    bool clearAll_ = false;
    double now_ = 0, lazySince_ = -1, retryAt_ = -1;
    bool failing_ = false;
};

}  // namespace web
