#pragma once
#include "board/BoardItem.h"
#include "board/Slot.h"
#include "engine/Animation.h"
#include "engine/Component.h"
#include "engine/Routine.h"
#include "records/RecordEnums.h"
#include "records/Unit.h"

namespace Zephyra {

// A crate on the board. Tapping it turns it into a kite on its cell: ordinary and kite-holding
// crates at once, mystery and gift crates through the gift panel, where the drawn kite can be
// upgraded by watching videos (at most four times) before the player collects it.
class Box final : public engine::Component, public BoardItem {
  public:
    // Seconds between two plays of the idle animation.
    static constexpr double kIdleSeconds = 2.5;
    static constexpr const char* kRotationState = "Animation_BoxRotation";
    // Panel showings of one mystery or gift crate that still offer an upgrade.
    static constexpr int kMaxUpgradeOffers = 4;
    static constexpr const char* kUpgradeMessage = "WATCH A VIDEO TO UPGRADE IT";

    BoxType boxType = BoxType::Normal;
    int boxlevel = 0;
    engine::Handle<engine::AnimationPlayer> animator;
    Unit* _unit = nullptr;  // catalogue records live for the whole run
    int mystryBoxDLGCount = 0;
    int giftBoxDLGCount = 0;

    // The cell holding the crate, null while it is not in one.
    Slot* slot() const;
    Unit* unit() const { return _unit; }
    // Also records the kite in the cell's saved record once the crate is in a cell.
    void setUnit(Unit* u);
    // The kite four levels below the highest one unlocked: draws at or above it get no upgrade.
    static int HighestItemInStore();

    void BoxClick_Button();
    void ShowGiftBox(int unitID);
    void ShowMystryBox(int unitID);
    void AdjustSize() override;
    bool isCrate() const override { return true; }
    engine::Routine AnimateBox();

    void onEnable() override;

  private:
    void showPanel(int unitID, bool mystery);
    void watchToUpgrade(int unitID, bool mystery);
    void upgrade(int unitID, bool mystery);
    void collect(int unitID);
    // The crate opens into a kite on its own cell and is removed; `stuckCheck` asks the board
    // whether it has become a board of all-different kites, and `levelPoints` fly to the level
    // badge.
    void openInto(int unitID, bool stuckCheck, int levelPoints = 0);
};

}  // namespace Zephyra
