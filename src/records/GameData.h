#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/SaveStore.h"

namespace Zephyra {

// The player-wide record. Every property reads the store on each get and writes it on each set;
// the underscore fields are only the values read while the store has no entry, so the store is
// always the truth and nothing needs saving at pause or exit. Callers read the property each time
// instead of keeping a copy.
class GameData {
  public:
    static constexpr const char* kRecordName = "Player";

    // Keeps a reference to `store`, which must outlive the record.
    explicit GameData(engine::SaveStore& store, std::string name = kRecordName);

    const std::string& name() const { return name_; }
    // Every key the record's properties are saved under, for the record called `name`.
    static std::vector<std::string> keys(const std::string& name = kRecordName);

    float playerCoins() const;
    void setPlayerCoins(float v);
    // Adds coins a kite paid. Written lazily (SaveStore::writeFloatLazily): a full board pays
    // many times a second, and a crash may cost a few seconds of that income, never an action.
    void addPayout(float coins);
    // Factor on every kite's payout: 1, or 2/4 while a coin booster runs.
    int32_t playerCoinsMultiplier() const;
    void setPlayerCoinsMultiplier(int32_t v);
    // Unit id that ordinary crates open into.
    int32_t currentBoxLevel() const;
    void setCurrentBoxLevel(int32_t v);
    int32_t highestUnitUnlocked() const;
    void setHighestUnitUnlocked(int32_t v);
    // Divisor of the crate drop interval.
    int32_t boxIAPMultiplier() const;
    void setBoxIAPMultiplier(int32_t v);
    // Anything but 1 makes mystery crates more likely.
    int32_t giftProbMultiplier() const;
    void setGiftProbMultiplier(int32_t v);
    int32_t removeAds() const;
    void setRemoveAds(int32_t v);
    int32_t currentPlayerLevelIndex() const;
    void setCurrentPlayerLevelIndex(int32_t v);
    int32_t playerLevelValue() const;
    void setPlayerLevelValue(int32_t v);
    // Open board slots.
    int32_t maxGridSlots() const;
    void setMaxGridSlots(int32_t v);

    // Values read while a key is absent. Given with the game's data; the game never writes them.
    float _playerCoins = 0;
    int32_t _playerCoinsMultiplier = 1;
    int32_t _currentBoxLevel = 0;
    int32_t _highestUnitUnlocked = 0;
    int32_t _boxIAPMultiplier = 1;
    int32_t _giftProbMultiplier = 1;
    int32_t _removeAds = 0;
    int32_t _currentPlayerLevelIndex = 0;
    int32_t _playerLevelValue = 1;
    int32_t _maxGridSlots = 6;

  private:
    engine::SaveStore* store_;
    std::string name_;
    // Keys are formed once: the coin display and the board read some of these every frame (the
    // coins and their multiplier several times a frame, which the store keeps the places of).
    engine::SaveKey kPlayerCoins_, kPlayerCoinsMultiplier_;
    std::string kCurrentBoxLevel_, kHighestUnitUnlocked_, kBoxIAPMultiplier_, kGiftProbMultiplier_,
        kRemoveAds_, kCurrentPlayerLevelIndex_, kPlayerLevelValue_, kMaxGridSlots_;
};

}  // namespace Zephyra
