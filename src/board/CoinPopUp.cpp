#include "board/CoinPopUp.h"

#include "board/CustomGridLayout.h"
#include "board/SFXManager.h"
#include "economy/CurrencyShortHand.h"
#include "engine/Scene.h"

namespace Zephyra {

float CoinPopUp::currentCellWidth() {
    // The board layout's cell for the open cells now (known before the cells are re-laid).
    const float w = CustomGridLayout::CURRENT_BOXSIZE().x;
    return w > 0 ? w : kReferenceCellWidth;
}

void CoinPopUp::showAmount() {
    if (engine::Text* t = coinText.get())
        t->text = unit ? CurrencyShortHand::ToShortHandString(unit->rewardCoins()) : std::string();
}

void CoinPopUp::SetCoins(Unit* _unit) {
    unit = _unit;
    showAmount();
}

void CoinPopUp::SetPoition() {
    const float k = currentCellWidth() / kReferenceCellWidth;
    if (engine::TweenPosition* p = positionTween.get()) {
        p->from = {_from.x, _from.y * k};
        p->to = {_to.x, _to.y * k};
    }
}

void CoinPopUp::SetObjectActive(bool val) {
    if (val) {
        SetPoition();
        if (SFXManager* sfx = SFXManager::instance.get()) sfx->PlayCoinPopSound();
    }
    // Read again now: the coin multiplier may have changed since SetCoins.
    showAmount();
    gameObject()->setActive(val);
    for (engine::Tween* t : {static_cast<engine::Tween*>(alphaTween.get()),
                             static_cast<engine::Tween*>(positionTween.get())}) {
        if (!t) continue;
        if (val)
            t->playForward();
        else
            t->setEnabled(false);
    }
}

void CoinPopUp::onEnable() { SetPoition(); }

}  // namespace Zephyra
