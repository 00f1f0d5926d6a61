/*
 * Declares the state that the delete target's pointer events share with the kite's drag code. The
 * pointer handlers only forward to EnterPointer and ExitPointer, while DragableUnit brackets each
 * drag with EnableDeleteItemButton and Reset.
 */
#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Graphic.h"
#include "engine/Pointer.h"

namespace Zephyra {

// The delete target that appears while a kite is dragged: dropping a kite on it asks whether to
// delete the kite.
class DeleteItemManager : public engine::Component,
                          public engine::IPointerEnterHandler,
                          public engine::IPointerExitHandler {
public:
    static inline engine::InstanceSlot<DeleteItemManager> Instance;

    // Read by DragableUnit during the drag to hide drop markers, and at its end to choose between
    // asking and dropping.
    bool isDraggedOnTrashCan = false;
    engine::Handle<engine::GameObject> deleteItemObject;
    std::string hoverSprite = "ui/bin";
    std::string normalSprite = "ui/bin";
    engine::Color hoverColor = engine::Color::rgb(0xff6b6b);
    engine::Color normalColor = engine::Color::white();
    // Stays set after the drag, until the next lifted kite replaces it.
    engine::Handle<engine::CanvasGroup> currentItemCanvasGroup;

    void EnterPointer();
    void ExitPointer();
    void Reset();
    void EnableDeleteItemButton(engine::CanvasGroup* p_itemCanvasGroup);
    void DisableDeleteItemButton();

    void onPointerEnter(engine::PointerEvent&) override { EnterPointer(); }
    void onPointerExit(engine::PointerEvent&) override { ExitPointer(); }
    void awake() override;
    void onDestroy() override;

private:
    void showSprite(bool hover);
};

}  // namespace Zephyra
