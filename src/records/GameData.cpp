/*
 * Reads and writes the player-wide values straight through to the save store. Each getter passes
 * its underscore field as the default, so a missing key reads as that field, and each setter
 * writes at once without checking the value. The keys are formed together in the constructor from
 * a word plus the record's name. Coins alone have two ways in: a plain write and a lazy one for
 * payouts.
 */
#include "records/GameData.h"

#include "records/MemorySaveStore.h"

#include <utility>

namespace Zephyra {

// The keys are built from name_, not from the parameter, which has been moved from by then; name_
// must therefore stay declared before them. With the name "Player" the coins are saved under
// "playerCoinsPlayer". GameRecords::RepairSavedValues puts the same words together itself, so a
// changed word has to change there too.
GameData::GameData(engine::SaveStore& store, std::string name)
    : store_(&store),
      name_(std::move(name)),
      kPlayerCoins_("playerCoins" + name_),
      kPlayerCoinsMultiplier_("playerCoinsMultiplier" + name_),
      kCurrentBoxLevel_("currentBoxLevel" + name_),
      kHighestUnitUnlocked_("highestUnitUnlocked" + name_),
      kBoxIAPMultiplier_("boxIAPMultiplier" + name_),
      kGiftProbMultiplier_("giftProbMultiplier" + name_),
      kRemoveAds_("removeAds" + name_),
      kCurrentPlayerLevelIndex_("currentPlayerLevelIndex" + name_),
      kPlayerLevelValue_("playerLevelValue" + name_),
      kMaxGridSlots_("maxGridSlots" + name_) {}

std::vector<std::string> GameData::keys(const std::string& name) {
    // The constructor forms the keys, so these are the ones the game uses.
    records::MemorySaveStore unused;
    // The constructor only stores the address of the store and forms the keys, so an empty store
    // will do. It is declared before the record and so outlives it.
    const GameData record(unused, name);
    return {record.kPlayerCoins_.name(), record.kPlayerCoinsMultiplier_.name(),
            record.kCurrentBoxLevel_,    record.kHighestUnitUnlocked_,
            record.kBoxIAPMultiplier_,   record.kGiftProbMultiplier_,
            record.kRemoveAds_,          record.kCurrentPlayerLevelIndex_,
            record.kPlayerLevelValue_,   record.kMaxGridSlots_};
}

float GameData::playerCoins() const {
    return store_->readFloat(kPlayerCoins_, _playerCoins);
}
void GameData::setPlayerCoins(float v) {
    store_->writeFloat(kPlayerCoins_.name(), v);
}
// Adds `coins` exactly as given: playerCoinsMultiplier is not applied here.
void GameData::addPayout(float coins) {
    store_->writeFloatLazily(kPlayerCoins_.name(), playerCoins() + coins);
}

int32_t GameData::playerCoinsMultiplier() const {
    return store_->readInt(kPlayerCoinsMultiplier_, _playerCoinsMultiplier);
}
void GameData::setPlayerCoinsMultiplier(int32_t v) {
    store_->writeInt(kPlayerCoinsMultiplier_, v);
}

int32_t GameData::currentBoxLevel() const {
    return store_->readInt(kCurrentBoxLevel_, _currentBoxLevel);
}
void GameData::setCurrentBoxLevel(int32_t v) {
    store_->writeInt(kCurrentBoxLevel_, v);
}

int32_t GameData::highestUnitUnlocked() const {
    return store_->readInt(kHighestUnitUnlocked_, _highestUnitUnlocked);
}
void GameData::setHighestUnitUnlocked(int32_t v) {
    store_->writeInt(kHighestUnitUnlocked_, v);
}

int32_t GameData::boxIAPMultiplier() const {
    return store_->readInt(kBoxIAPMultiplier_, _boxIAPMultiplier);
}
void GameData::setBoxIAPMultiplier(int32_t v) {
    store_->writeInt(kBoxIAPMultiplier_, v);
}

int32_t GameData::giftProbMultiplier() const {
    return store_->readInt(kGiftProbMultiplier_, _giftProbMultiplier);
}
void GameData::setGiftProbMultiplier(int32_t v) {
    store_->writeInt(kGiftProbMultiplier_, v);
}

int32_t GameData::removeAds() const {
    return store_->readInt(kRemoveAds_, _removeAds);
}
void GameData::setRemoveAds(int32_t v) {
    store_->writeInt(kRemoveAds_, v);
}

int32_t GameData::currentPlayerLevelIndex() const {
    return store_->readInt(kCurrentPlayerLevelIndex_, _currentPlayerLevelIndex);
}
void GameData::setCurrentPlayerLevelIndex(int32_t v) {
    store_->writeInt(kCurrentPlayerLevelIndex_, v);
}

int32_t GameData::playerLevelValue() const {
    return store_->readInt(kPlayerLevelValue_, _playerLevelValue);
}
void GameData::setPlayerLevelValue(int32_t v) {
    store_->writeInt(kPlayerLevelValue_, v);
}

// The default behind this getter is also the lowest count RepairSavedValues accepts, so raising it
// makes smaller saved counts invalid.
int32_t GameData::maxGridSlots() const {
    return store_->readInt(kMaxGridSlots_, _maxGridSlots);
}
void GameData::setMaxGridSlots(int32_t v) {
    store_->writeInt(kMaxGridSlots_, v);
}

}  // namespace Zephyra
