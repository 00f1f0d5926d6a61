#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The kind a key currently holds. A key holds exactly one kind at a time.
enum class ValueKind { Int, Float, String };

class SaveStore;

// A key the game reads or writes many times a second (a board cell's record, the coins): a
// store may keep where it holds the key's value, so that later reads and writes skip looking
// the key up. Only the store that kept the place uses it, and only while the value is still
// there; anywhere else the key is looked up by its name as usual.
class SaveKey {
  public:
    explicit SaveKey(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

  private:
    friend class SaveStore;
    std::string name_;
    mutable std::uint64_t epoch_ = 0;  // the store's epoch when the place was kept; 0: none
    mutable void* place_ = nullptr;
};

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

    // The same through a kept key: what they do is the same as by the key's name.
    virtual int32_t readInt(const SaveKey& key, int32_t def = 0) const {
        return readInt(std::string_view(key.name()), def);
    }
    virtual float readFloat(const SaveKey& key, float def = 0.0f) const {
        return readFloat(std::string_view(key.name()), def);
    }
    virtual void writeInt(const SaveKey& key, int32_t value) {
        writeInt(std::string_view(key.name()), value);
    }
    virtual bool hasKey(const SaveKey& key) const { return hasKey(std::string_view(key.name())); }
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

  protected:
    // For stores that keep places: an epoch no store has had before. A store takes a new one
    // whenever a value it holds may have moved or gone, which lets go of every place kept.
    static std::uint64_t newEpoch() {
        static std::atomic<std::uint64_t> last{0};
        return ++last;
    }
    static void* keptPlace(const SaveKey& key, std::uint64_t epoch) {
        return key.epoch_ == epoch ? key.place_ : nullptr;
    }
    static void keepPlace(const SaveKey& key, std::uint64_t epoch, void* place) {
        key.epoch_ = epoch;
        key.place_ = place;
    }
    // For a store that holds its values in `values` (a map from the key's name whose elements
    // stay put until they leave it): where `key`'s value is, kept in the key, or null.
    template <class Map>
    static const typename Map::mapped_type* placeIn(const SaveKey& key, const Map& values,
                                                    std::uint64_t epoch) {
        using Value = typename Map::mapped_type;
        if (void* kept = keptPlace(key, epoch)) return static_cast<const Value*>(kept);
        auto it = values.find(std::string_view(key.name()));
        if (it == values.end()) return nullptr;
        keepPlace(key, epoch, const_cast<Value*>(&it->second));
        return &it->second;
    }
};

}  // namespace engine
