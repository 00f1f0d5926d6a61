#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The kind a key currently holds. A key holds exactly one kind at a time.
enum class ValueKind { Int, Float, String };

// Persistent map from string keys to 32-bit ints, 32-bit floats and strings.
// A write is visible to every later read at once and survives a restart; callers never flush
// (when a store's writes reach the disk is the store's and its owner's business).
// Reading a key as a kind other than the one it holds gives the default.
class SaveStore {
  public:
    virtual ~SaveStore() = default;

    virtual int32_t readInt(std::string_view key, int32_t def = 0) const = 0;
    virtual float readFloat(std::string_view key, float def = 0.0f) const = 0;
    virtual std::string readString(std::string_view key, std::string_view def = {}) const = 0;

    virtual void writeInt(std::string_view key, int32_t value) = 0;
    virtual void writeFloat(std::string_view key, float value) = 0;
    virtual void writeString(std::string_view key, std::string_view value) = 0;
    // For a value the game changes by itself many times a minute (the coins kites pay): a store
    // that batches its disk writes may keep it waiting a few seconds longer than other writes.
    // It reads back at once like any write.
    virtual void writeFloatLazily(std::string_view key, float value) { writeFloat(key, value); }
    // The same for a clock the game keeps itself (the booster worker's last tick, a countdown).
    virtual void writeStringLazily(std::string_view key, std::string_view value) {
        writeString(key, value);
    }

    virtual bool hasKey(std::string_view key) const = 0;
    virtual void deleteKey(std::string_view key) = 0;
    // Removes every key of the game.
    virtual void deleteAll() = 0;

    struct Entry {
        std::string key;
        ValueKind kind;
        int32_t i = 0;
        float f = 0.0f;
        std::string s;
    };
    // Every key with its value, sorted by key (for dumps and tests).
    virtual std::vector<Entry> entries() const = 0;
    // Writes one entry as its kind says.
    void writeEntry(const Entry& e) {
        switch (e.kind) {
            case ValueKind::Int:
                writeInt(e.key, e.i);
                break;
            case ValueKind::Float:
                writeFloat(e.key, e.f);
                break;
            case ValueKind::String:
                writeString(e.key, e.s);
                break;
        }
    }
};

}  // namespace engine
