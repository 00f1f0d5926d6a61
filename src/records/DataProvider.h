#pragma once
#include <span>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "records/GameData.h"
#include "records/GameRecords.h"
#include "records/SlotData.h"
#include "records/Unit.h"

namespace Zephyra {

// The scene's way to the game records and the reset of all progress. The records themselves
// belong to the session (GameRecords) and outlive this component: each scene load adds a new
// DataProvider over the same records.
class DataProvider : public engine::Component {
  public:
    // The one live DataProvider; a later copy removes itself.
    static inline engine::InstanceSlot<DataProvider> instance;

    // Keeps a reference to `records`, which must outlive the component.
    explicit DataProvider(GameRecords& records);

    void awake() override;
    void onDestroy() override;

    GameRecords& records() const { return records_; }
    // The live provider's player record; null while the scene has none.
    static GameData* CurrentGameData() {
        DataProvider* d = instance.get();
        return d ? &d->gameData : nullptr;
    }

    // Erases all progress: every slot Reset() in order, every unit above id 0 saved as locked
    // (so its cached status stays locked), then every key of the store deleted, those of other
    // modules included. Afterwards the slots report their new-game content.
    void ResetData();
    // ResetData, then a reload of the scene at the end of the frame, which starts the game anew.
    void ResetANDRestart();
    // Adds `freecoins` to the player's coins.
    void TestCurrency(float freecoins);
    // Copies sprites[i] onto units[i] for every position both lists have.
    void SetSprites();

    GameData& gameData;
    const std::span<SlotData> slots;
    const std::span<Unit> units;
    std::vector<std::string>& sprites;

  private:
    GameRecords& records_;
};

}  // namespace Zephyra
