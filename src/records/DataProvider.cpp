#include "records/DataProvider.h"

#include <algorithm>

#include "engine/Scene.h"

namespace Zephyra {

DataProvider::DataProvider(GameRecords& records)
    : gameData(records.gameData()),
      slots(records.slots()),
      units(records.units()),
      sprites(records.sprites()),
      records_(records) {}

void DataProvider::awake() {
    if (!instance.claim(this)) scene().destroy(gameObject());
}

void DataProvider::onDestroy() {
    instance.release(this);
}

void DataProvider::ResetData() {
    for (SlotData& slot : slots) slot.Reset();
    for (Unit& unit : units) unit.Reset();  // locks every unit above id 0
    records_.store().deleteAll();
}

void DataProvider::ResetANDRestart() {
    ResetData();
    scene().reload();
}

void DataProvider::TestCurrency(float freecoins) {
    gameData.setPlayerCoins(gameData.playerCoins() + freecoins);
}

void DataProvider::SetSprites() {
    const size_t n = std::min(sprites.size(), units.size());
    for (size_t i = 0; i < n; ++i) units[i].sprite = sprites[i];
}

}  // namespace Zephyra
