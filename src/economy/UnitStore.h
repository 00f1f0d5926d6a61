#pragma once
#include <string>
#include <vector>

#include "economy/Item_UnitStore.h"
#include "engine/Component.h"
#include "engine/Object.h"

namespace Zephyra {

// The unit store screen: one row per kite kind where coins buy kites, the free and the video
// gift crate and the 4X coins for a video. While it is the current screen the crate countdown
// holds still.
class UnitStore final : public engine::Component {
  public:
    static inline engine::InstanceSlot<UnitStore> instance;
    // The gift crate entry shows above this player level, the 4X entry above the next lower.
    static constexpr int kGiftBoxAboveLevelNo = 2;
    static constexpr int kCash4xAboveLevelNo = 1;
    // The row offered for a video is this many kites below the highest kite unlocked.
    static constexpr int kVideoRowBelowHighest = 5;

    // The rows, one per kite kind, in kite order.
    std::vector<engine::Handle<Item_UnitStore>> lockedItems;
    // Kite pictures for the rows, by kite id.
    std::vector<std::string> storeItemSprites;
    // The gift crate entry; its child "Button_FreeGiftBox" is the free gift button.
    engine::Handle<engine::GameObject> giftBoxItem;
    engine::Handle<engine::GameObject> cash4xBooster;

    // The refresh the store runs when it opens, on request (the board asks after an unlock).
    void CallOnEnable();
    void Button_CrossClicked();
    void Button_giftBoxFreeClicked();
    void Button_giftBoxVideoClicked();
    void VideoGiftBoxReward();
    void Button_FreeCash4xAdClicked();

    // The store's notices: the message dialog with an OK button.
    static void ShowNotice(const std::string& title, const std::string& message);
    static void ShowNotEnoughSpace() { ShowNotice("SORRY", "NOT ENOUGH SPACE!"); }
    static void ShowVideoNotAvailable() { ShowNotice("VIDEO NOT AVAILABLE", "TRY AGAIN LATER!"); }
    // True when the board has a free cell and a crate spawner to fill it.
    static bool BoardHasRoom();
    // Whether the row of kite `index` is offered at all at crate level `crateLevel`: row 0 is
    // the kite every ordinary crate gives and is never sold, and neither is a row below the
    // crate level.
    static bool IsRowOnSale(size_t index, int crateLevel) {
        return index != 0 && static_cast<int>(index) >= crateLevel;
    }

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    void refresh();
    void hideRowsBelowCrateLevel();
};

}  // namespace Zephyra
