/*
 * Builds the store panel and wires its buttons to the store logic. buildStore makes the
 * background, the scrolling list and the header, puts UnitStore on the panel, then fills the list
 * from the top: gift entry, 4X coins card, one row per unit. Each row keeps its pieces in an
 * Item_UnitStore component, and UnitStore keeps the rows. Click handlers look up their store or
 * row when tapped rather than holding a plain pointer, so they do nothing once it is gone.
 * decorateStoreButton works apart from the panel, on a button passed in by the caller.
 */
#include "content/StoreContent.h"

#include <string>

#include "board/ResetStoreGridPosition.h"
#include "content/GiftTimerContent.h"
#include "content/Prefabs.h"
#include "content/ScreenParts.h"
#include "economy/Coin2XManager.h"
#include "economy/Item_UnitStore.h"
#include "economy/PlayerCoinsDisplay.h"
#include "economy/StoreChangeIcon.h"
#include "economy/UnitStore.h"
#include "engine/Layout.h"
#include "engine/ScrollView.h"

namespace content {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using Zephyra::Item_UnitStore;
using Zephyra::UnitStore;

namespace {

// The header height is also handed to the list as its top offset, so changing it moves both
// together.
constexpr float kHeaderHeight = 200;
constexpr float kEntryWidth = 1000;
constexpr float kRowHeight = 240;
constexpr Color kNoteInk = Color::rgb(0x56627a);

// Runs `fn` on the scene's store, when there is one.
template <class F>
std::function<void()> onStore(F fn) {
    // The store is looked up at click time, not when the handler is made. The header's BACK button
    // depends on this: it is wired before buildStore adds the UnitStore component.
    return [fn] {
        if (UnitStore* store = UnitStore::instance.get()) fn(*store);
    };
}

// A card of the list: the panel picture, stretched, that lets drags through to the list.
GameObject* makeEntry(engine::Scene& s, const std::string& name, GameObject* list, float height) {
    GameObject* o = makeObject(s, name, list, {0, 0}, {0, 0}, {kEntryWidth, height});
    auto* card = addImage(o, "ui/panel");
    // Slicing keeps the 48-unit corners unstretched whatever height the entry has.
    card->type = engine::Image::Type::Sliced;
    card->sliceBorder = 48;
    return o;
}

// Makes a square picture that keeps its proportions inside the square. It ignores the pointer, so
// a tap on an icon reaches the button it sits on.
engine::Image* addPicture(engine::Scene& s, const std::string& name, GameObject* parent,
                          Vec2 anchor, Vec2 pos, float side, const std::string& sprite) {
    GameObject* o = makeObject(s, name, parent, anchor, pos, {side, side});
    auto* img = addImage(o, sprite);
    img->preserveAspect = true;
    img->raycastTarget = false;
    return img;
}

// The line is anchored to the middle of the parent's left edge. Positions here are centres and y
// grows downward: a title at y -40 stands above a note at y 30.
engine::Text* addLine(engine::Scene& s, const std::string& name, GameObject* parent, Vec2 pos,
                      Vec2 size, const std::string& text, float fontSize, Color c, bool bold) {
    GameObject* o = makeObject(s, name, parent, {0, 0.5f}, pos, size);
    auto* t = addText(o, text, fontSize, c, engine::Text::Align::MiddleLeft);
    t->bold = bold;
    return t;
}

// A button with a small picture at its left and a caption beside it.
engine::Button* makeIconCaptionButton(engine::Scene& s, const std::string& name, GameObject* parent,
                                      Vec2 anchor, Vec2 pos, Vec2 size, const std::string& face,
                                      const std::string& icon, const std::string& caption,
                                      std::function<void()> fn) {
    engine::Button* b = makeButton(s, name, parent, anchor, pos, size, caption, face);
    b->onClick.add(std::move(fn));
    // On a button 120 high the picture is 74.4 wide and centred at 59.2, so it covers 22 to 96.4
    // from the left end.
    const float side = size.y * 0.62f;
    addPicture(s, "Icon", b->gameObject(), {0, 0.5f}, {side * 0.5f + 22, 0}, side, icon);
    if (GameObject* t = b->gameObject()->find("Text")) {
        // The caption takes the room right of the picture, clear of the button's right end.
        t->rect().sizeDelta = {-(side + 30) - 28, 0};
        // The shift evens out the unequal margins: side + 30 on the left, 28 on the right. On a
        // 260 by 120 button the caption is 127.6 wide and runs from 104.4 to 232.
        t->rect().anchoredPosition = {(side + 30) * 0.5f - 14, 0};
        t->getComponent<engine::Text>()->fontSize = size.y * 0.3f;
    }
    return b;
}

// The 4X coins for a video.
GameObject* buildCash4x(engine::Scene& s, GameObject* list) {
    GameObject* item = makeEntry(s, "cash4xBooster", list, 240);
    addPicture(s, "Coin_Image", item, {0, 0.5f}, {150, 0}, 170, "ui/coin");
    GameObject* tag = makeObject(s, "Boost_Label", item, {0, 0.5f}, {205, 55}, {120, 70});
    auto* t = addText(tag, "4X", 56, Color::rgb(0xff9a2e));
    t->bold = true;
    t->outline = Color::rgb(0x6a3000, 0.9f);
    addLine(s, "Cash4x_Title", item, {470, -40}, {420, 70}, "4X COINS", 54, kTitleBlue, true);
    addLine(s, "Cash4x_Note", item, {470, 30}, {420, 60}, "Four times the coins for 3 minutes", 32,
            kNoteInk, false);
    // The countdown sits where the video button is: the booster manager hides the button while
    // 4X runs, and the time left shows in its place.
    GameObject* timer =
        makeObject(s, "text_label_coin4xItemTimer", item, {1, 0.5f}, {-150, 0}, {260, 120});
    // The zeros are only a starting text. The manager linked below gets this object to write the
    // countdown into.
    auto* timerText = addText(timer, "00:00:00", 44, Color::rgb(0xff9a2e));
    timerText->bold = true;
    makeIconCaptionButton(s, "Button_FreeCash4xAdClicked", item, {1, 0.5f}, {-150, 0}, {260, 120},
                          "ui/button/blue", "ui/play", "WATCH",
                          onStore([](UnitStore& st) { st.Button_FreeCash4xAdClicked(); }));
    // Coin2XManager has to be on "Managers" before the store is built. Otherwise the card is still
    // made, but no manager knows its countdown or its button.
    if (GameObject* managers = s.find("Managers"))
        if (auto* boosters = managers->getComponent<Zephyra::Coin2XManager>()) {
            boosters->text_label_coin4xItemTimer = timerText;
            // The button is found by the name given to it just above, so the two strings must
            // change together.
            boosters->coins4xItemfreeAdButton = item->find("Button_FreeCash4xAdClicked");
        }
    return item;
}

// One kite's row: picture, name and income on the left, the buy button (price on it) and the
// video button on the right.
Item_UnitStore* buildRow(engine::Scene& s, GameObject* list, Zephyra::Unit& unit,
                         const std::shared_ptr<engine::Material>& kiteMaterial) {
    // The row name uses the raw id while the badge shows id + 1: the unit with id 3 gets the row
    // "Item_UnitStore - (3)" and the badge "4".
    GameObject* row =
        makeEntry(s, "Item_UnitStore - (" + std::to_string(unit.id) + ")", list, kRowHeight);
    auto* item = row->addComponent<Item_UnitStore>();
    // The row points at the unit inside the records instead of copying it, so the records must
    // outlive the rows and the units must not move in memory.
    item->unit = &unit;
    item->item_Image = addPicture(s, "item_Image", row, {0, 0.5f}, {130, 0}, 190, unit.sprite);
    item->item_Image->material = kiteMaterial;
    // The locked picture shares its centre with the kite picture. Both are left active here, and
    // the row component holds both so that it can switch between them.
    item->default_Image =
        addPicture(s, "default_Image", row, {0, 0.5f}, {130, 0}, 170, "ui/kite/locked")
            ->gameObject();
    // The level number, as every kite on the board carries it.
    GameObject* badge = makeObject(s, "LevelBadge", row, {0, 0.5f}, {205, 70}, {60, 60});
    addImage(badge, "ui/badge", Color::rgb(0x1d4e89))->raycastTarget = false;
    addText(makeFull(s, "level_Text", badge), std::to_string(unit.id + 1), 32)->bold = true;

    // The name and income start blank. The row component receives the text objects and fills them
    // in.
    item->itemName_Text =
        addLine(s, "itemName_Text", row, {480, -42}, {440, 70}, "", 44, kTitleBlue, true);
    item->itemIncome_Text =
        addLine(s, "itemIncome_Text", row, {480, 28}, {440, 56}, "", 34, kNoteInk, false);

    // In a row 240 high, this button covers 23 to 141 from the top and the video button 151 to
    // 229, which leaves a gap of 10. Changing either height or the row height means working these
    // out again.
    engine::Button* buy =
        makeButton(s, "buy_Button", row, {1, 0.5f}, {-150, -38}, {260, 118}, "", "ui/button");
    // The handle turns empty when the row is destroyed, so a late click is ignored. The result of
    // BuyItem_Unit is not needed here, while the tutorial's tap target does use it.
    buy->onClick.add([h = engine::Handle<Item_UnitStore>(item)] {
        if (Item_UnitStore* it = h.get()) it->BuyItem_Unit();
    });
    // The button's own caption is not used: the price is its caption.
    if (GameObject* t = buy->gameObject()->find("Text")) s.destroy(t);
    item->buy_Button = buy;
    item->buySprites = {"ui/button", "ui/button/orange", "ui/button/grey"};
    // The coin, the price and the alternative text are all children of this object, so switching
    // it off hides the three at once.
    GameObject* price = makeFull(s, "Price", buy->gameObject());
    item->Price = price;
    item->Coin = addPicture(s, "Coin", price, {0, 0.5f}, {46, -2}, 56, "ui/coin")->gameObject();
    GameObject* pt = makeObject(s, "price_Text", price, {0.5f, 0.5f}, {38, -2}, {176, 80});
    auto* ptext = addText(pt, "", 40);
    ptext->bold = true;
    ptext->outline = Color{0, 0, 0, 0.35f};
    item->price_Text = ptext;
    GameObject* bt = makeObject(s, "buyText", price, {0.5f, 0.5f}, {38, -2}, {176, 80});
    auto* btext = addText(bt, "", 40, Color::rgb(0x4a5466));
    btext->bold = true;
    item->buyText = btext;
    // This text lies exactly over price_Text, so it starts hidden to keep the two from being drawn
    // on top of each other.
    bt->setActive(false);

    // The locked face has the same place and size as the buy button, so it covers it exactly. It
    // is a picture only, with no click handler of its own.
    GameObject* locked = makeObject(s, "locked_Button", row, {1, 0.5f}, {-150, -38}, {260, 118});
    auto* lockFace = addImage(locked, "ui/button/grey");
    lockFace->type = engine::Image::Type::Sliced;
    lockFace->sliceBorder = 48;
    lockFace->raycastTarget = false;
    addPicture(s, "Lock", locked, {0.5f, 0.5f}, {0, -4}, 76, "ui/lock");
    item->locked_Button = locked;

    engine::Button* video = makeIconCaptionButton(s, "FreeItem_Unit", row, {1, 0.5f}, {-150, 70},
                                                  {260, 78}, "ui/button/blue", "ui/play", "FREE",
                                                  [h = engine::Handle<Item_UnitStore>(item)] {
                                                      if (Item_UnitStore* it = h.get())
                                                          it->FreeItem_Unit();
                                                  });
    // The free offer starts hidden; videoButton gives the row component the object to show.
    video->gameObject()->setActive(false);
    item->videoButton = video->gameObject();
    return item;
}

}  // namespace

// The order of the calls matters: later children are drawn over earlier ones, so the background
// comes first and the header after the list.
GameObject* buildStore(engine::Scene& s, GameObject* canvas, Zephyra::GameRecords& records,
                       std::shared_ptr<engine::Material> kiteMaterial) {
    GameObject* panel = makePanel(s, canvas, Quorvane::UI::ScreenName::Store, true);
    addImage(makeFull(s, "Background", panel), "ui/sky");

    // The list under the header: dragged or wheeled, clipped to its window.
    GameObject* list = makeScrollingList(s, panel, "storeGrid", kHeaderHeight);

    // Header, drawn over the list's top edge.
    GameObject* header =
        makeObject(s, "Header", panel, {0.5f, 0}, {0, kHeaderHeight / 2}, {1080, kHeaderHeight});
    addImage(header, "", Color::rgb(0x3d93f0));
    GameObject* title = makeObject(s, "title_Text", header, {0, 0.5f}, {510, 0}, {460, 110});
    auto* tt = addText(title, "KITE STORE", 64, Color::white());
    tt->bold = true;
    tt->outline = Color{0, 0, 0, 0.3f};
    makeButton(s, "Button_CrossClicked", header, {0, 0.5f}, {140, 0}, {220, 120}, "BACK",
               "ui/button/orange")
        ->onClick.add(onStore([](UnitStore& st) { st.Button_CrossClicked(); }));
    addPicture(s, "CoinIcon", header, {1, 0.5f}, {-250, 0}, 76, "ui/coin");
    GameObject* coins = makeObject(s, "storeCoins_Text", header, {1, 0.5f}, {-115, 0}, {180, 80});
    auto* ct = addText(coins, "0", 46, Color::white(), engine::Text::Align::MiddleLeft);
    ct->bold = true;
    ct->outline = Color::rgb(0x1d4e89, 0.8f);
    // The component sits on the text's own object and is set to show the total coins; the "0" is
    // only a starting text.
    coins->addComponent<Zephyra::PlayerCoinsDisplay>(Zephyra::PlayerCoinsDisplay::totalCoins);

    auto* store = panel->addComponent<UnitStore>();
    auto* reset = panel->addComponent<Zephyra::ResetStoreGridPosition>();
    reset->storeGrid = list;

    // Entries appear in the order they are created, so moving these calls reorders the list the
    // player sees.
    store->giftBoxItem = buildGiftTimer(s, canvas, list);
    store->cash4xBooster = buildCash4x(s, list);
    // Both lists grow in the same pass, so one index means the same unit in each. The tutorial
    // also passes the index in lockedItems to IsRowOnSale, so rows must stay in the order of the
    // records, with none skipped.
    for (Zephyra::Unit& u : records.units()) {
        store->lockedItems.emplace_back(buildRow(s, list, u, kiteMaterial));
        store->storeItemSprites.push_back(u.sprite);
    }
    return panel;
}

// Adds the badge and the component that controls it. Call it once per button, since each call adds
// another badge and another click handler.
void decorateStoreButton(engine::Scene& s, engine::Button* storeButton) {
    GameObject* button = storeButton->gameObject();
    // The badge is centred 26 in from the top right corner, so it sticks out 26 past the right
    // edge and 2 above the top.
    GameObject* badge = makeObject(s, "storeChangeIcon", button, {1, 0}, {-26, 26}, {104, 56});
    auto* pill = addImage(badge, "", Color::rgb(0xff4d5e));
    // Half the badge's height of 56, which makes its ends fully round.
    pill->cornerRadius = 28;
    pill->raycastTarget = false;
    auto* t = addText(makeFull(s, "Text", badge), "NEW", 30);
    t->bold = true;
    badge->setActive(false);
    // The component goes on the button and not on the badge, so hiding the badge does not switch
    // off the component that has to show it again.
    auto* icon = button->addComponent<Zephyra::StoreChangeIcon>();
    icon->storeChangeIcon = badge;
    // Opening the store shows what was new: the badge goes.
    storeButton->onClick.add([] { Zephyra::StoreChangeIcon::Show(false); });
}

}  // namespace content
