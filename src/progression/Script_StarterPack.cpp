/*
 * Switches between two pack pages by turning one object on and the other off.
 */
#include "progression/Script_StarterPack.h"

#include "progression/ShopManager.h"

namespace Zephyra {

void Script_StarterPack::onEnable() {
    // Goes back to the starter pack first, since the mega pack may have been left active at the
    // last visit.
    Button_TryStarterPackClicked();
    // The coins after each pack follow the player's coins now.
    if (ShopManager* shop = ShopManager::instance.get()) shop->UpdateStarterPackUI();
}

void Script_StarterPack::Button_TryMegaPackClicked() {
    if (engine::GameObject* o = starterPack.get()) o->setActive(false);
    if (engine::GameObject* o = megaPack.get()) o->setActive(true);
}

void Script_StarterPack::Button_TryStarterPackClicked() {
    if (engine::GameObject* o = starterPack.get()) o->setActive(true);
    if (engine::GameObject* o = megaPack.get()) o->setActive(false);
}

}  // namespace Zephyra
