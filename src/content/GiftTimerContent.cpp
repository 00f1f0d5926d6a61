#include "content/GiftTimerContent.h"

#include "content/Prefabs.h"
#include "content/ScreenParts.h"
#include "crates/GiftBoxTimer.h"

namespace content {

using engine::Color;
using engine::GameObject;

void buildGiftTimer(engine::Scene& s, GameObject* canvas) {
    GameObject* store = canvas->find("Store");
    GameObject* managers = canvas->find("Managers");
    if (!store || !managers) return;

    // A card just under the store's header: the gift crate, its title, the button and the
    // countdown beneath the button.
    GameObject* item = makeObject(s, "giftBoxItem", store, {0.5f, 0}, {0, 380}, {1000, 280});
    auto* card = addImage(item, "ui/panel");
    card->type = engine::Image::Type::Sliced;
    card->sliceBorder = 48;
    card->raycastTarget = false;
    GameObject* pic = makeObject(s, "GiftBox_Image", item, {0, 0.5f}, {150, 0}, {200, 200});
    auto* crate = addImage(pic, "crate/gift");
    crate->preserveAspect = true;
    crate->raycastTarget = false;
    GameObject* title = makeObject(s, "GiftBox_Title", item, {0, 0.5f}, {470, -50}, {420, 80});
    addText(title, "FREE GIFT", 56, kTitleBlue, engine::Text::Align::MiddleLeft)->bold = true;
    GameObject* note = makeObject(s, "GiftBox_Note", item, {0, 0.5f}, {470, 40}, {420, 70});
    addText(note, "A gift crate every hour", 36, kInk, engine::Text::Align::MiddleLeft);

    engine::Button* button = makeButton(s, "Button_FreeGiftBox", item, {1, 0.5f}, {-150, -30},
                                        {240, 120}, "FREE", "ui/button");
    // Below the first gift level the timer leaves the button alone, so it starts closed.
    // Greyed while it cannot be pressed, so a player sees the gift is not ready.
    button->disabledColor = {0.6f, 0.6f, 0.6f, 1};
    button->setInteractable(false);
    // Taking the gift (UnitStore::Button_giftBoxFreeClicked, then ResetTimer once a crate was
    // placed) is left out: the unit store does not exist yet.
    GameObject* label = makeObject(s, "giftBoxText", item, {1, 0.5f}, {-150, 75}, {300, 60});
    auto* text = addText(
        label, "FROM LEVEL " + std::to_string(Zephyra::GiftBoxTimer::kFirstLevelNo), 36, kInk);
    text->bold = true;

    GameObject* timerObj = s.createObject("GiftBoxTimer", managers);
    auto* timer = timerObj->addComponent<Zephyra::GiftBoxTimer>();
    timer->giftBoxText = text;
    timer->giftBoxButton = button;
}

}  // namespace content
