#pragma once
#include <cstdint>
#include <string>

#include "engine/SaveStore.h"
#include "records/RecordEnums.h"

namespace Zephyra {

class GameData;

// One kite level as the game's data gives it. The defaults are those of a fresh record.
struct UnitSpec {
    int32_t id = 1;
    float rewardMoney = 1;
    float rewardTime = 2.5f;
    float price = 1;  // base price, read while no price is saved
    std::string name;
    UnitStatus status = UnitStatus::unlocked;  // read while no status is saved
    std::string sprite;                        // sprite name, e.g. "kite/7"
};

// The record of one kite level. Its keys are the key word followed by the id in decimal, so the
// display name can change without touching saves.
class Unit {
  public:
    // Keeps references to `store` and `gameData`, which must outlive the unit.
    Unit(const UnitSpec& spec, engine::SaveStore& store, const GameData& gameData);

    // The kite level, equal to the unit's position in the catalogue; slots save it.
    const int32_t id;
    float rewardMoney;  // coins per payout before the coin multiplier
    float rewardTime;   // seconds between payouts
    float _price;       // read while no price is saved; never changes
    std::string name;
    UnitStatus _status;  // last status read or written; read while no status is saved
    std::string sprite;

    // Reading also refreshes _status, so a status set before a reset of all progress keeps
    // answering once the key is gone.
    UnitStatus status();
    void setStatus(UnitStatus s);
    float price() const;
    void setPrice(float p);

    float rewardCoins() const;      // rewardMoney x the player's coin multiplier
    float perSecondReward() const;  // rewardCoins / rewardTime

    // Raises the saved price after a sale: price x 5180 / 4500 (4500 becomes 5180).
    void BuyUnit();
    // Locks every kite but the first.
    void Reset();

  private:
    engine::SaveStore* store_;
    const GameData* gameData_;
    std::string statusKey_, priceKey_;
};

}  // namespace Zephyra
