#include "engine/Scene.h"
#include "board/UnitManager.h"

#include "board/CustomGridLayout.h"
#include "board/DragableUnit.h"
#include "records/DataProvider.h"

namespace Zephyra {

void UnitManager::awake() {
    if (!instance.claim(this)) scene().destroy(gameObject());
}

void UnitManager::onDestroy() { instance.release(this); }

Unit* UnitManager::catalogue(int id) const {
    if (id < 0 || static_cast<size_t>(id) >= units.size()) return nullptr;
    return &units[static_cast<size_t>(id)];
}

int UnitManager::MinItemID() const {
    DataProvider* d = DataProvider::instance.get();
    if (!d || units.empty()) return 0;
    Unit* u = catalogue(d->gameData.currentBoxLevel() + 1);
    // Past the end of the catalogue the last kite is the lowest a crate can give.
    return u ? u->id : units.back().id;
}

int UnitManager::MaxItemID() const {
    DataProvider* d = DataProvider::instance.get();
    int lo = MinItemID();
    if (!d) return lo;
    int h = d->gameData.highestUnitUnlocked();
    if (lo >= h - 4) return lo;
    Unit* u = catalogue(h - 4);
    return u ? u->id : lo;
}

Unit* UnitManager::MaxUnit() const { return catalogue(MaxItemID()); }

void UnitManager::SpawnUnit(Slot* slot, int _unitID) {
    Unit* u = catalogue(_unitID);
    if (!slot || !u || !unitPrefab) return;
    engine::GameObject* kite = unitPrefab(scene(), slot->gameObject());
    currentUnit = kite;
    slot->slotData->setUnit(u);
    slot->slotData->setType(SlotType::Unit);
    auto* du = kite->getComponent<DragableUnit>();
    if (du) du->unit = u;
    // The kite is the cell's item (child 2), sized to the board's current cells; without a
    // board layout it takes its own cell's size.
    engine::Vec2 box = CustomGridLayout::CURRENT_BOXSIZE();
    if (!(box.x > 0 && box.y > 0)) box = slot->rect().size();
    engine::RectTransform& r = kite->rect();
    r.localScale = {0.8f, 0.8f};
    r.anchorMin = r.anchorMax = r.pivot = {0.5f, 0.5f};
    r.sizeDelta = box;
    r.anchoredPosition = {0, 0};
    if (du) {
        if (engine::Image* img = du->image()) {
            // The picture keeps the artwork's proportion to the cell: 195 x 150 in the artwork's
            // 200 x 146 cell, larger in the larger cells of a small board.
            engine::Vec2 pic = CustomGridLayout::CURRENT_ELEMENTSIZE();
            if (!(pic.x > 0 && pic.y > 0)) pic = {195, 150};
            engine::RectTransform& ir = img->rect();
            ir.anchorMin = ir.anchorMax = ir.pivot = {0.5f, 0.5f};
            ir.localScale = {0.8f, 0.8f};
            ir.sizeDelta = pic;
            ir.anchoredPosition = offset;
        }
        du->UpdateUnit();
        du->StartReward();
        if (CoinPopUp* pop = du->coinPopUp.get()) pop->SetPoition();
    }
}

}  // namespace Zephyra
