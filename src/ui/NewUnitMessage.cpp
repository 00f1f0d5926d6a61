/*
 * Puts a unit's picture and name into the dialog; a null unit leaves the previous content in
 * place.
 */
#include "ui/NewUnitMessage.h"

#include "board/UnitManager.h"
#include "records/Unit.h"

namespace Quorvane::UI {

void NewUnitMessage::ShowMessage(Zephyra::Unit* unit) {
    if (!unit) return;
    if (engine::Image* img = unit_Image.get()) {
        img->sprite = unit->sprite;
        // Without a unit manager the sprite set above stays; with 10 large pictures, id 10 keeps
        // it too.
        if (Zephyra::UnitManager* um = Zephyra::UnitManager::instance.get()) {
            size_t id = static_cast<size_t>(unit->id);
            if (unit->id >= 0 && id < um->itemUnlockedSprites.size())
                img->sprite = um->itemUnlockedSprites[id];
        }
    }
    if (engine::Text* t = unitName_Text.get()) t->text = unit->name;
}

}  // namespace Quorvane::UI
