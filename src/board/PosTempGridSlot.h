#pragma once
#include "engine/Component.h"
#include "engine/GameObject.h"

namespace Zephyra {

class Box;

// The tap target the first tutorial lays over one cell: it puts a hidden ordinary crate in the
// cell, and the player's tap on it shows and opens that crate, which completes the tutorial's
// step. With `handsOnly` it only points at the cell and places nothing.
class PosTempGridSlot final : public engine::Component {
  public:
    engine::Handle<engine::GameObject> targetSlot;  // the cell it points at
    bool handsOnly = false;

    void OnClick();

    void onEnable() override;

  private:
    // The crate in the target cell, or null.
    Box* crate() const;
    static void setCrateAlpha(Box& box, float alpha);
};

}  // namespace Zephyra
