/*
 * Keeps one kite level's changing price and status in the save store, under keys built once in the
 * constructor. Reads go to the store and fall back on the member values; rewards are worked out on
 * demand from the record and the coin multiplier.
 */
#include "records/Unit.h"

#include <string>

#include "records/GameData.h"

namespace Zephyra {

Unit::Unit(const UnitSpec& spec, engine::SaveStore& store, const GameData& gameData)
    : id(spec.id),
      rewardMoney(spec.rewardMoney),
      rewardTime(spec.rewardTime),
      _price(spec.price),
      name(spec.name),
      _status(spec.status),
      sprite(spec.sprite),
      store_(&store),
      gameData_(&gameData),
      statusKey_("unitStatus" + std::to_string(spec.id)),
      priceKey_("unitPrice" + std::to_string(spec.id)) {}

UnitStatus Unit::status() {
    _status = unitStatusFromCode(store_->readInt(statusKey_, unitStatusCode(_status)));
    return _status;
}

void Unit::setStatus(UnitStatus s) {
    _status = s;
    store_->writeInt(statusKey_, unitStatusCode(s));
}

float Unit::price() const {
    return store_->readFloat(priceKey_, _price);
}

void Unit::setPrice(float p) {
    // Only the store changes: _price stays the base, so price() returns to it once the key is
    // deleted.
    store_->writeFloat(priceKey_, p);
}

float Unit::rewardCoins() const {
    return rewardMoney * static_cast<float>(gameData_->playerCoinsMultiplier());
}

float Unit::perSecondReward() const {
    return rewardCoins() / rewardTime;
}

void Unit::BuyUnit() {
    // In double, so the step is exact for the round prices of the catalogue.
    setPrice(static_cast<float>(static_cast<double>(price()) * 5180.0 / 4500.0));
}

void Unit::Reset() {
    // Id 0 keeps its status, and no saved price is touched.
    if (id > 0) setStatus(UnitStatus::locked);
}

}  // namespace Zephyra
