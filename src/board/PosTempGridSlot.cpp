#include "board/PosTempGridSlot.h"

#include "board/Slot.h"
#include "crates/Box.h"
#include "crates/BoxManager.h"
#include "engine/Graphic.h"
#include "ui/TutorialManager.h"

namespace Zephyra {

namespace {
Slot* slotOf(engine::GameObject* cell) {
    return cell ? cell->getComponent<Slot>() : nullptr;
}
}  // namespace

Box* PosTempGridSlot::crate() const {
    Slot* slot = slotOf(targetSlot.get());
    engine::GameObject* item = slot ? slot->item() : nullptr;
    return item ? item->getComponent<Box>() : nullptr;
}

void PosTempGridSlot::setCrateAlpha(Box& box, float alpha) {
    auto* group = box.gameObject()->getComponent<engine::CanvasGroup>();
    if (!group) group = box.gameObject()->addComponent<engine::CanvasGroup>();
    group->alpha = alpha;
}

void PosTempGridSlot::onEnable() {
    engine::GameObject* cell = targetSlot.get();
    if (!cell) return;
    rect().setPosition(cell->rect().position());
    rect().setSize(cell->rect().size());  // the whole cell takes the tap, on every board
    if (handsOnly) return;
    Slot* slot = slotOf(cell);
    BoxManager* boxes = BoxManager::instance.get();
    // A cell that already holds something keeps it: the crate would land on top of it.
    if (!slot || !boxes || slot->item()) return;
    boxes->SpawnBox(slot, BoxType::Normal);
    // Hidden until the tap, so that the player's tap is what brings the crate.
    if (Box* box = crate()) setCrateAlpha(*box, 0);
}

void PosTempGridSlot::OnClick() {
    if (Box* box = crate()) {
        setCrateAlpha(*box, 1);
        box->BoxClick_Button();
    }
    if (TutorialManager* tut = TutorialManager::instance.get()) tut->CompleteTask_TUT1();
}

}  // namespace Zephyra
