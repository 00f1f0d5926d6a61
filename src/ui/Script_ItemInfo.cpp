/*
 * Fills the popup for one kite and plays its entrance. SetInformation writes the labels, the
 * picture and the panel's height from the unit and the current game data, while onEnable replays
 * the tweens and the sound whenever the popup is enabled. Neither calls the other, and a scene
 * part that is missing is skipped while the rest is still filled.
 */
#include "ui/Script_ItemInfo.h"

#include "economy/CurrencyShortHand.h"
#include "economy/UnitStore.h"
#include "records/DataProvider.h"
#include "records/Unit.h"

namespace Zephyra {

void Script_ItemInfo::SetInformation(Unit* p_unit, engine::Vec2 p_pos) {
    if (!p_unit) return;
    if (engine::Text* t = text_label_itemName.get()) t->text = p_unit->name;
    if (engine::Text* t = text_label_coinsPerSecond.get())
        t->text = CurrencyShortHand::ToShortHandString(p_unit->perSecondReward()) + "/s";
    if (engine::Image* img = image_item.get()) {
        size_t id = static_cast<size_t>(p_unit->id);
        // An id of 3 needs at least four sprites in the list; with three, the unit's own sprite is
        // used.
        img->sprite = p_unit->id >= 0 && id < itemInformationSprites.size()
                          ? itemInformationSprites[id]
                          : p_unit->sprite;
    }
    if (engine::GameObject* panel = informationPanel.get()) {
        engine::Vec2 at = panel->rect().position();
        // A kite at y 600 puts the panel at y 350.
        panel->rect().setPosition({at.x, p_pos.y - kAboveKite});
    }
    if (engine::Text* t = text_label_storePrice.get()) {
        DataProvider* d = DataProvider::instance.get();
        // Without a data provider nothing counts as locked, and the box level below is taken as 0.
        const bool locked = d && p_unit->id > d->gameData.highestUnitUnlocked();
        // No price for a kite the store does not sell (the crates' own kite, a level the
        // crates already give).
        const bool sold = p_unit->id >= 0 &&
                          UnitStore::IsRowOnSale(static_cast<size_t>(p_unit->id),
                                                 d ? d->gameData.currentBoxLevel() : 0);
        // The lock is tested first, so a kite that is both undiscovered and not on sale reads
        // LOCKED.
        t->text = locked ? "LOCKED"
                  : sold ? CurrencyShortHand::ToShortHandString(p_unit->price())
                         : kNotSold;
    }
}

void Script_ItemInfo::onEnable() {
    if (engine::TweenAlpha* a = tweenAlpha.get()) {
        // Rewinding first lets a reopened popup play its entrance from the beginning again.
        a->resetToBeginning();
        a->playForward();
    }
    if (engine::TweenScale* s = tweenScale.get()) {
        s->resetToBeginning();
        s->playForward();
    }
    if (auto* src = gameObject()->getComponent<engine::AudioSource>()) src->playOneShot(src->clip);
}

}  // namespace Zephyra
