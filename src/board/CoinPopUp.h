#pragma once
#include "engine/Component.h"
#include "engine/Graphic.h"
#include "engine/Tween.h"
#include "records/Unit.h"

namespace Zephyra {

// The coin amount that rises and fades above a kite when it pays.
class CoinPopUp final : public engine::Component {
public:
    // Start and end of the rise, relative to where the pop-up is anchored on the kite (the
    // scene anchors it at the kite's top edge), for a cell 200 units wide. The canvas runs y
    // down: by default the amount starts 20 below the anchor and ends 60 above it. Only the
    // heights follow the cell size.
    engine::Vec2 _from{-30, 20};
    engine::Vec2 _to{-30, -60};
    engine::Handle<engine::TweenAlpha> alphaTween;
    engine::Handle<engine::TweenPosition> positionTween;
    engine::Handle<engine::Text> coinText;
    Unit* unit = nullptr;  // catalogue records live for the whole run

    // The cell width the rise is drawn for.
    static constexpr float kReferenceCellWidth = 200;

    // Remembers the unit and shows its payout in short-hand.
    void SetCoins(Unit* _unit);
    // Fits the rise to the current cell width.
    void SetPoition();
    // Shows (with the coin sound) or hides the pop-up and starts or stops its animations.
    void SetObjectActive(bool val);

    // Width of one board cell now: the board layout's cell, else the reference width.
    static float currentCellWidth();

    void onEnable() override;

private:
    void showAmount();
};

}  // namespace Zephyra
