#include "records/DataProvider.h"

#include <vector>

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
    // A new game is new progress, not a new player: what the player answered about this device
    // (the consent question, the sound and notification switches) is kept.
    static constexpr const char* kKept[] = {"USERCONSENT", "prefsSet",  "SOUNDMUTE",
                                            "MUSICMUTE",   "VIBRATION", "LOCALNOTIFICATION",
                                            "SetLocalNotificationOnStart"};
    engine::SaveStore& store = records_.store();
    std::vector<engine::SaveStore::Entry> kept;
    for (const engine::SaveStore::Entry& e : store.entries())
        for (const char* k : kKept)
            if (e.key == k) kept.push_back(e);
    store.deleteAll();
    for (const engine::SaveStore::Entry& e : kept) store.writeEntry(e);
}

void DataProvider::ResetANDRestart() {
    ResetData();
    scene().reload();
}

void DataProvider::TestCurrency(float freecoins) {
    gameData.setPlayerCoins(gameData.playerCoins() + freecoins);
}

void DataProvider::SetSprites() {
    // The shorter list sets the limit: with 3 sprites and 5 units, units 3 and 4 keep the sprite
    // they had.
    const size_t n = std::min(sprites.size(), units.size());
    for (size_t i = 0; i < n; ++i) units[i].sprite = sprites[i];
}

}  // namespace Zephyra
