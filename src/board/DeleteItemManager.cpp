/*
 * Runs a drop target that can be shown during a kite's drag and remembers whether the pointer is
 * over it. Lifting a kite passes its canvas group in; pointer enter and exit then set the flag,
 * change the picture and fade the kite. DragableUnit reads the flag when the drag ends and calls
 * Reset only afterwards, because Reset clears it.
 */
#include "board/DeleteItemManager.h"

#include "engine/Scene.h"
#include "progression/LevelManager.h"

namespace Zephyra {

void DeleteItemManager::awake() {
    if (!Instance.claim(this)) {
        scene().destroy(gameObject());
        return;
    }
    if (engine::GameObject* o = deleteItemObject.get()) o->setActive(false);
}

void DeleteItemManager::onDestroy() { Instance.release(this); }

void DeleteItemManager::showSprite(bool hover) {
    engine::GameObject* o = deleteItemObject.get();
    if (!o) return;
    if (auto* img = o->getComponent<engine::Image>()) {
        img->sprite = hover ? hoverSprite : normalSprite;
        img->color = hover ? hoverColor : normalColor;
    }
}

void DeleteItemManager::EnterPointer() {
    isDraggedOnTrashCan = true;
    showSprite(true);
    if (engine::CanvasGroup* g = currentItemCanvasGroup.get()) g->alpha = 0.4f;
}

void DeleteItemManager::ExitPointer() {
    isDraggedOnTrashCan = false;
    showSprite(false);
    if (engine::CanvasGroup* g = currentItemCanvasGroup.get()) g->alpha = 1;
}

void DeleteItemManager::Reset() {
    isDraggedOnTrashCan = false;
    showSprite(false);
    DisableDeleteItemButton();
}

void DeleteItemManager::EnableDeleteItemButton(engine::CanvasGroup* p_itemCanvasGroup) {
    currentItemCanvasGroup = p_itemCanvasGroup;
    // New players cannot throw kites away: the target is offered from player level 2 on, and
    // stays hidden while there is no player level to ask.
    if (LevelManager::CurrentLevelNo() > 1)
        if (engine::GameObject* o = deleteItemObject.get()) o->setActive(true);
}

// Sets the alpha back to 1 here too, so a kite dropped while faded to 0.4 turns opaque again
// without needing an exit event.
void DeleteItemManager::DisableDeleteItemButton() {
    if (engine::GameObject* o = deleteItemObject.get()) o->setActive(false);
    if (engine::CanvasGroup* g = currentItemCanvasGroup.get()) g->alpha = 1;
}

}  // namespace Zephyra
