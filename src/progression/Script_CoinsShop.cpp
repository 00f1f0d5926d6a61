/*
 * Shows on each coin pack what it would add now and hands a tap to ShopManager, which prices the
 * pack, applies the daily video limit and pays out.
 */
#include "progression/Script_CoinsShop.h"

#include "economy/CurrencyShortHand.h"
#include "progression/ShopManager.h"

namespace Zephyra {

void Script_CoinsShop::onEnable() {
    UpdateCoinsShopUI();
}

void Script_CoinsShop::UpdateCoinsShopUI() {
    if (engine::Text* t = text_label_instantCoinsAmount.get())
        t->text = CurrencyShortHand::ToShortHandString(ShopManager::InstantCoinsAmount());
    if (engine::Text* t = text_label_megaCoinsAmount.get())
        t->text = CurrencyShortHand::ToShortHandString(ShopManager::MegaCoinsAmount());
    if (ShopManager* shop = ShopManager::instance.get()) shop->UpdateVideoOffers();
}

void Script_CoinsShop::Button_BuyInstantCoinsClicked() {
    if (ShopManager* shop = ShopManager::instance.get()) shop->BuyCoins();
    // Coins are paid after a rewarded video, so this refresh may still show the state before
    // payment.
    UpdateCoinsShopUI();
}

void Script_CoinsShop::Button_BuyMegaCoinsClicked() {
    if (ShopManager* shop = ShopManager::instance.get()) shop->BuyMegaCoins();
    UpdateCoinsShopUI();
}

}  // namespace Zephyra
