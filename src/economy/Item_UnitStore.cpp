/*
 * Draws one store row from its unit record and carries out the row's two offers. SetNameAndImage
 * paints the whole row and clears the remembered button face; update then repaints the buy button
 * when affordability or price differs from what it last showed. BuyItem_Unit takes coins at once,
 * while FreeItem_Unit leaves a callback with VideoAds that delivers the crate later. Both ask
 * UnitStore::BoardHasRoom before a crate is made.
 */
#include "economy/Item_UnitStore.h"

#include <cctype>

#include "board/SFXManager.h"
#include "crates/BoxManager.h"
#include "economy/CurrencyShortHand.h"
#include "economy/UnitStore.h"
#include "progression/AchievementsManager.h"
#include "records/DataProvider.h"
#include "services/QVUtilities.h"
#include "services/VideoAds.h"

namespace Zephyra {

namespace {

// Compares with the current state first, so repeated calls cost no needless activation. An empty
// handle is skipped.
void show(const engine::Handle<engine::GameObject>& h, bool on) {
    if (engine::GameObject* o = h.get(); o && o->activeSelf() != on) o->setActive(on);
}
template <class C>
void show(const engine::Handle<C>& h, bool on) {
    if (C* c = h.get(); c && c->gameObject()->activeSelf() != on) c->gameObject()->setActive(on);
}
void setText(const engine::Handle<engine::Text>& h, const std::string& s) {
    if (engine::Text* t = h.get(); t && t->text != s) t->text = s;
}

// Works byte by byte. The cast to unsigned char is needed because toupper is undefined for
// negative char values.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

void Item_UnitStore::awake() {
    // The store's refresh can fill the row before it first wakes; the flag then spares a second
    // pass.
    if (!shownOnce_) SetNameAndImage();
}

void Item_UnitStore::SetNameAndImage() {
    shownOnce_ = true;
    affordable_ = -1;  // the next frame puts the right face on the buy button
    if (!unit) return;
    if (unit->status() == UnitStatus::unlocked) {
        if (engine::Image* img = item_Image.get()) {
            img->sprite = itemSprite;
            show(item_Image, true);
        }
        show(default_Image, false);
        setText(itemName_Text, upper(unit->name));
        setText(itemIncome_Text,
                CurrencyShortHand::ToShortHandString(unit->perSecondReward()) + "/s");
        show(locked_Button, false);
        show(buy_Button, true);
        setText(price_Text, CurrencyShortHand::ToShortHandString(unit->price()));
        show(videoButton, canBuyFromVideo);
    } else {
        show(item_Image, false);
        show(default_Image, true);
        show(locked_Button, true);
        setText(itemName_Text, "????");
        setText(itemIncome_Text, "Merge to discover");
        setText(price_Text, " ");
        show(buy_Button, false);
        show(videoButton, false);
    }
}

void Item_UnitStore::update(float) {
    // A locked row hides its buy button, so the activeInHierarchy test below also ends the work
    // here for locked rows.
    engine::Button* button = buy_Button.get();
    GameData* g = DataProvider::CurrentGameData();
    if (!unit || !g || !button || !button->gameObject()->activeInHierarchy()) return;
    const float price = unit->price();
    // A price equal to the balance counts as affordable, matching BuyItem_Unit, which refuses only
    // when the price is greater.
    const int affordable = price <= g->playerCoins() ? 1 : 0;
    // After SetNameAndImage affordable_ is -1, which equals neither 0 nor 1, so the next pass
    // always gets through and paints the button.
    if (affordable == affordable_ && price == shownPrice_) return;
    affordable_ = affordable;
    shownPrice_ = price;
    const size_t face = affordable ? kAffordableSprite : kUnaffordableSprite;
    if (auto* img = button->gameObject()->getComponent<engine::Image>();
        img && face < buySprites.size())
        img->sprite = buySprites[face];
    const std::string text = CurrencyShortHand::ToShortHandString(price);
    if (affordable) {
        show(buyText, false);
        setText(price_Text, text);
        show(price_Text, true);
    } else {
        setText(buyText, text);
        show(buyText, true);
        show(price_Text, false);
    }
    show(Coin, true);
    show(Price, true);
}

bool Item_UnitStore::BuyItem_Unit() {
    GameData* g = DataProvider::CurrentGameData();
    if (!unit || !g) return false;
    // Read once, so the amount checked is the amount charged below.
    const float price = unit->price();
    if (price > g->playerCoins()) {
        if (SFXManager* sfx = SFXManager::instance.get()) sfx->PlaySound(SFXManager::kRefusalClip);
        return false;
    }
    if (!UnitStore::BoardHasRoom()) {
        UnitStore::ShowNotEnoughSpace();
        return false;
    }
    Quorvane::QVUtilities::Event("ItemPurchased", "ItemID", std::to_string(unit->id));
    // BoardHasRoom has already confirmed that a BoxManager exists, so the instance is used without
    // a test.
    BoxManager::instance->CreateUnitBox(unit, false);
    g->setPlayerCoins(g->playerCoins() - price);
    unit->BuyUnit();
    // Rereads the record after the purchase and makes the next update judge the new balance.
    SetNameAndImage();
    SFXManager::Play(Sound::ItemPurchased);
    AchievementsManager::Count(AchievementType::BUY);
    return true;
}

void Item_UnitStore::FreeItem_Unit() {
    SFXManager::Play(Sound::ButtonTap);
    if (!unit) return;
    if (!UnitStore::BoardHasRoom()) {
        UnitStore::ShowNotEnoughSpace();
        Quorvane::QVUtilities::Event("LandNotAvailable");
        return;
    }
    Quorvane::QVUtilities::Event("VideoBoxButtonClicked");
    VideoAds* ads = VideoAds::instance.get();
    if (!ads || !ads->IsRewardVideoAvailable()) {
        UnitStore::ShowVideoNotAvailable();
        Quorvane::QVUtilities::Event("VideoNotAvailableVideoBox");
        return;
    }
    // The row may be gone when the video ends, so the callback holds a handle to it. The unit
    // record outlives the scene and is captured as a plain pointer; the crate therefore doesn't
    // depend on the row.
    engine::Handle<Item_UnitStore> self(this);
    Unit* kite = unit;
    ads->OnAdRewardedCallBack = [self, kite] {
        if (BoxManager* boxes = BoxManager::instance.get()) boxes->CreateUnitBox(kite, true);
        if (Item_UnitStore* row = self.get()) row->SetNameAndImage();
        Quorvane::QVUtilities::Event("VideoBoxEarned");
    };
    ads->ShowRewardVideo();
}

}  // namespace Zephyra
