#include "content/GiftTimerContent.h"

#include "content/Prefabs.h"
#include "content/ScreenParts.h"
#include "crates/GiftBoxTimer.h"
#include "economy/UnitStore.h"

namespace content {

using engine::Color;
using engine::GameObject;

GameObject* buildGiftTimer(engine::Scene& s, GameObject* canvas, GameObject* list) {
    GameObject* managers = canvas->find("Managers");
    if (!list || !managers) return nullptr;

    // A card of the store's list: the gift crate, its title, the video gift button under the
    // title, and the free gift button with its countdown beneath it at the right.
    GameObject* item = makeObject(s, "giftBoxItem", list, {0, 0}, {0, 0}, {1000, 300});
    auto* card = addImage(item, "ui/panel");
    card->type = engine::Image::Type::Sliced;
    card->sliceBorder = 48;
    GameObject* pic = makeObject(s, "GiftBox_Image", item, {0, 0.5f}, {150, 0}, {200, 200});
    auto* crate = addImage(pic, "crate/gift");
    crate->preserveAspect = true;
    crate->raycastTarget = false;
    GameObject* title = makeObject(s, "GiftBox_Title", item, {0, 0.5f}, {470, -88}, {420, 70});
    addText(title, "FREE GIFT", 54, kTitleBlue, engine::Text::Align::MiddleLeft)->bold = true;
    GameObject* note = makeObject(s, "GiftBox_Note", item, {0, 0.5f}, {470, -28}, {420, 50});
    addText(note, "A gift crate every hour", 32, Color::rgb(0x56627a),
            engine::Text::Align::MiddleLeft);

    // The video gift: a crate at once for a video.
    engine::Button* video = makeButton(s, "Button_giftBoxVideoClicked", item, {0, 0.5f}, {400, 68},
                                       {260, 96}, "GIFT", "ui/button/blue");
    video->onClick.add([] {
        if (Zephyra::UnitStore* st = Zephyra::UnitStore::instance.get())
            st->Button_giftBoxVideoClicked();
    });
    GameObject* play = makeObject(s, "Icon", video->gameObject(), {0, 0.5f}, {52, 0}, {62, 62});
    addImage(play, "ui/play")->raycastTarget = false;
    if (GameObject* t = video->gameObject()->find("Text")) {
        t->rect().sizeDelta = {-90, 0};
        t->rect().anchoredPosition = {45, 0};
    }

    engine::Button* button = makeButton(s, "Button_FreeGiftBox", item, {1, 0.5f}, {-150, -40},
                                        {240, 120}, "FREE", "ui/button");
    // Below the first gift level the timer leaves the button alone, so it starts closed.
    // Greyed while it cannot be pressed, so a player sees the gift is not ready.
    button->disabledColor = {0.6f, 0.6f, 0.6f, 1};
    button->setInteractable(false);
    // The store places the crate and starts the next hour (GiftBoxTimer::ResetTimer).
    button->onClick.add([] {
        if (Zephyra::UnitStore* st = Zephyra::UnitStore::instance.get())
            st->Button_giftBoxFreeClicked();
    });
    GameObject* label = makeObject(s, "giftBoxText", item, {1, 0.5f}, {-150, 60}, {300, 60});
    auto* text = addText(
        label, "FROM LEVEL " + std::to_string(Zephyra::GiftBoxTimer::kFirstLevelNo), 34, kInk);
    text->bold = true;

    GameObject* timerObj = s.createObject("GiftBoxTimer", managers);
    auto* timer = timerObj->addComponent<Zephyra::GiftBoxTimer>();
    timer->giftBoxText = text;
    timer->giftBoxButton = button;
    return item;
}

}  // namespace content
