/*
 * Refreshes the shop's offers each time this object is enabled, if a manager exists.
 */
#include "progression/Script_ShopScreenScript.h"

#include "progression/ShopManager.h"

namespace Zephyra {

void Script_ShopScreenScript::onEnable() {
    if (ShopManager* shop = ShopManager::instance.get()) shop->UpdateShop();
}

}  // namespace Zephyra
