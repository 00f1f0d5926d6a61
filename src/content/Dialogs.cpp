/*
 * Builds the dialogs that lie over the main screen: the general message, the new kite, the rating
 * request, the kite information and a plain one-button message. Four of them follow one pattern: a
 * backdrop, a card with texts and buttons, and buttons that act through the panel's component or
 * go back. The kite information popup differs, as it appears during a drag and must let the
 * pointer through. It also copies the kite pictures from the records while being built, so the
 * records need their units by then. Each builder returns the root object of what it built.
 */
#include "content/Prefabs.h"
#include "content/ScreenParts.h"
#include "engine/Audio.h"
#include "engine/Tween.h"
#include "ui/GUIManager.h"
#include "ui/MessagePanel.h"
#include "ui/NewUnitMessage.h"
#include "ui/QVMessagePanel.h"
#include "ui/Script_ItemInfo.h"
#include "ui/Script_RateUsScreen.h"

namespace content {

using engine::Color;
using engine::GameObject;
using engine::Handle;
using engine::Vec2;
using Quorvane::UI::GUIManager;
using Quorvane::UI::ScreenName;

namespace {

// A round badge straddling the top edge of a card, with an icon on it.
GameObject* makeBadge(engine::Scene& s, const std::string& name, GameObject* card,
                      const std::string& icon, Color disc) {
    // Anchored to the middle of the card's top edge with no offset, so half of its 170, that is
    // 85, stands above the card. The coloured disc of 146 leaves a white rim of 12 all round.
    GameObject* b = makeObject(s, name, card, {0.5f, 0}, {0, 0}, {170, 170});
    addImage(b, "ui/circle", Color::white())->raycastTarget = false;
    GameObject* inner = makeObject(s, "Disc", b, {0.5f, 0.5f}, {0, 0}, {146, 146});
    addImage(inner, "ui/circle", disc)->raycastTarget = false;
    GameObject* pic = makeObject(s, "Icon", b, {0.5f, 0.5f}, {0, 0}, {100, 100});
    auto* img = addImage(pic, icon);
    img->preserveAspect = true;
    img->raycastTarget = false;
    return b;
}

}  // namespace

GameObject* buildMessagePanel(engine::Scene& s, GameObject* canvas) {
    GameObject* panel = makePanel(s, canvas, ScreenName::MessagePanel, false);
    makeBackdrop(s, panel);
    // Hangs on the panel and not on the card, so it can reach beyond the card's edges; 960 is the
    // middle of a canvas 1920 high.
    GameObject* rays = makeRays(s, "rays", panel, {0, 960}, 1400);
    GameObject* card = makeCard(s, panel, 660);
    // Added before the buttons, because their click handlers capture its handle.
    auto* mp = panel->addComponent<Quorvane::UI::MessagePanel>();
    Handle<Quorvane::UI::MessagePanel> h(mp);

    GameObject* deco = makeBadge(s, "TitleText", card, "ui/star", Color::rgb(0x3d93f0));
    // Takes the same place as the star badge, so it starts hidden; of the two, one should be
    // visible at a time.
    GameObject* del = makeBadge(s, "DeleteTitleText", card, "ui/bin", Color::rgb(0xff6b6b));
    del->setActive(false);
    // Title and message start empty; the component keeps both texts so they can be set for each
    // message.
    mp->title_Text = makeLabel(s, "title_Text", card, 160, {800, 110}, "", 62, kTitleBlue, true);
    mp->message_Text = makeLabel(s, "message_Text", card, 330, {780, 190}, "", 46);

    // The acknowledge and the confirm button take the same place; a layout shows one of them.
    auto confirm = [h] {
        if (h) h->Button_Confirm();
    };
    // Each button has a holder of its own, so a layout can switch between OK and YES by showing
    // one object. Both run the same `confirm`, so the component cannot tell from the call which
    // one was pressed.
    GameObject* ok = makeObject(s, "defaultButton", card, {0.5f, 0}, {0, 540}, {440, 140});
    makeAction(s, "Button_Confirm", ok, {0, 70}, {440, 140}, "OK", "ui/button", confirm);
    GameObject* yes = makeObject(s, "textButton", card, {0.5f, 0}, {0, 540}, {440, 140});
    makeAction(s, "Button_Confirm", yes, {0, 70}, {440, 140}, "YES", "ui/button", confirm);
    // Anchored to the card's top right corner. With its centre 62 in from both edges and a half
    // size of 52, it keeps a gap of 10 to each.
    GameObject* back = makeObject(s, "backButton", card, {1, 0}, {-62, 62}, {104, 104});
    // Leaves through the component and not through makeBackButton, so that MessagePanel learns of
    // the cancel.
    makeAction(s, "Button_Cancel", back, {0, 52}, {104, 104}, "X", "ui/button/orange", [h] {
        if (h) h->Button_Cancel();
    });

    // The component can change the layout through these fields alone, without searching for
    // objects by name. A part added to the card that should vary with the message needs a field
    // here too.
    mp->TitleText = deco;
    mp->DeleteTitleText = del;
    mp->defaultButton = ok;
    mp->textButton = yes;
    mp->backButton = back;
    mp->rays = rays;
    return panel;
}

// No click handler needs the component here: the one button just goes back. So it is added last,
// when its picture and name text already exist.
GameObject* buildNewUnit(engine::Scene& s, GameObject* canvas,
                         std::shared_ptr<engine::Material> kiteMaterial) {
    GameObject* panel = makePanel(s, canvas, ScreenName::NewUnit, false);
    makeBackdrop(s, panel);
    GameObject* card = makeCard(s, panel, 1060);
    makeLabel(s, "title_Text", card, 110, {820, 110}, "NEW KITE!", 70, kTitleBlue, true);
    makeRays(s, "rays", card, {0, 470}, 820);
    GameObject* pic = makeObject(s, "unit_Image", card, {0.5f, 0}, {0, 470}, {480, 480});
    auto* img = addImage(pic, "kite/0");
    img->preserveAspect = true;
    img->raycastTarget = false;
    // Moves the parameter's share of the material into the image, so `kiteMaterial` must not be
    // used below this line.
    img->material = std::move(kiteMaterial);
    auto* pop = pic->addComponent<engine::TweenScale>();
    pop->from = {0.3f, 0.3f};
    pop->to = {1, 1};
    pop->duration = 0.45f;
    // Overshoots full size slightly before it settles, which gives the kite its bounce.
    pop->ease = engine::Tween::Ease::OutBack;
    // Lets the pop run at normal speed even while game time is slowed or stopped.
    pop->ignoreTimeScale = true;
    auto* name = makeLabel(s, "unitName_Text", card, 770, {820, 100}, "", 64, kInk, true);
    makeBackButton(s, card, {0.5f, 0}, {0, 930}, {440, 140}, "GREAT!", "ui/button");

    auto* nu = panel->addComponent<Quorvane::UI::NewUnitMessage>();
    nu->unit_Image = img;
    nu->unitName_Text = name;
    return panel;
}

GameObject* buildRateUs(engine::Scene& s, GameObject* canvas) {
    GameObject* panel = makePanel(s, canvas, ScreenName::RateUs, false);
    makeBackdrop(s, panel);
    GameObject* card = makeCard(s, panel, 760);
    auto* rate = panel->addComponent<Zephyra::Script_RateUsScreen>();
    Handle<Zephyra::Script_RateUsScreen> h(rate);
    makeLabel(s, "title_Text", card, 120, {820, 110}, "ENJOYING ZEPHYRA?", 62, kTitleBlue, true);
    for (int i = 0; i < 5; ++i) {
        // i - 2 runs from -2 to 2, so the five centres lie at -260, -130, 0, 130 and 260, even
        // about the middle. Stars 120 wide leave gaps of 10.
        GameObject* star = makeObject(s, "Star " + std::to_string(i + 1), card, {0.5f, 0},
                                      {static_cast<float>(i - 2) * 130, 270}, {120, 120});
        // The stars are decoration: they take no taps, so no score is picked here.
        addImage(star, "ui/star")->raycastTarget = false;
    }
    makeLabel(s, "message_Text", card, 430, {780, 150},
              "If the kites make you smile, tell others with a rating. It helps us a lot!", 44);
    // The rate request goes out and the screen steps aside, so the player comes back to the
    // board.
    makeAction(s, "Button_LetsRateClicked", card, {205, 640}, {380, 140}, "RATE", "ui/button",
               [h] {
                   // The two calls are guarded separately, so the screen still closes when the
                   // handle is empty.
                   if (h) h->Button_LetsRateClicked();
                   if (GUIManager* g = GUIManager::Instance.get()) g->Back();
               });
    // The centres at -205 and 205 with a width of 380 leave 30 between LATER and RATE.
    makeBackButton(s, card, {0.5f, 0}, {-205, 640}, {380, 140}, "LATER", "ui/button/blue");
    return panel;
}

GameObject* buildItemInformation(engine::Scene& s, GameObject* canvas,
                                 Zephyra::GameRecords& records,
                                 std::shared_ptr<engine::Material> kiteMaterial) {
    // Shown while a kite is held: it never catches the pointer, so the press goes on unharmed.
    GameObject* popup = s.createObject("itemInformationScreen", canvas, false);
    popup->rect().stretchToParent();
    // The group covers the popup with all its children, so a picture added later does not catch
    // the pointer either.
    auto* group = popup->addComponent<engine::CanvasGroup>();
    group->blocksRaycasts = false;
    // The fade works on the whole popup while the growing below works on the inner panel, so the
    // two do not disturb each other. Both are handed to the component at the end.
    auto* fade = popup->addComponent<engine::TweenAlpha>();
    fade->from = 0;
    fade->to = 1;
    fade->duration = 0.15f;
    auto* sound = popup->addComponent<engine::AudioSource>();
    sound->clip = s.audio().clip("pop");

    GameObject* panel = makeObject(s, "informationPanel", popup, {0.5f, 0}, {0, 700}, {800, 250});
    auto* bg = addImage(panel, "ui/panel");
    bg->type = engine::Image::Type::Sliced;
    bg->sliceBorder = 48;
    bg->raycastTarget = false;
    auto* grow = panel->addComponent<engine::TweenScale>();
    // Starts at 0.6 and not at 0, so the panel is readable almost from the first moment.
    grow->from = {0.6f, 0.6f};
    grow->to = {1, 1};
    grow->duration = 0.2f;
    grow->ease = engine::Tween::Ease::OutBack;

    GameObject* pic = makeObject(s, "image_item", panel, {0, 0.5f}, {125, 0}, {190, 190});
    auto* img = addImage(pic, "kite/0");
    img->preserveAspect = true;
    img->raycastTarget = false;
    img->material = std::move(kiteMaterial);

    // `pos` gives the left edge and the vertical middle, while makeObject wants a centre, hence
    // the shift by w / 2. The name, at 250 with width 530, gets its centre at 515 and reaches to
    // 780 in a panel 800 wide. The height follows the letter size with a margin of 40 percent.
    auto text = [&](const std::string& name, Vec2 pos, float w, const std::string& t, float size,
                    Color c, bool bold) {
        GameObject* o = makeObject(s, name, panel, {0, 0}, {pos.x + w / 2, pos.y}, {w, size * 1.4f});
        auto* tx = addText(o, t, size, c, engine::Text::Align::MiddleLeft);
        tx->bold = bold;
        return tx;
    };
    // Wide enough for the longest kite name on one line.
    auto* name = text("text_label_itemName", {250, 55}, 530, "", 42, kTitleBlue, true);
    text("Earns_Text", {250, 130}, 140, "EARNS", 30, Color::rgb(0x7a8699), true);
    text("Price_Text", {250, 195}, 140, "PRICE", 30, Color::rgb(0x7a8699), true);
    // One coin for each row, at the heights of the EARNS and PRICE labels; a row that moves must
    // take its coin along. The coin spans 395 to 439, between the label that ends at 390 and the
    // number that starts at 452.
    for (float y : {130.0f, 195.0f}) {
        GameObject* coin = makeObject(s, "CoinIcon", panel, {0, 0}, {417, y}, {44, 44});
        addImage(coin, "ui/coin")->raycastTarget = false;
    }
    auto* earns = text("text_label_coinsPerSecond", {452, 130}, 320, "", 38, kInk, true);
    auto* price = text("text_label_storePrice", {452, 195}, 320, "", 38, kInk, true);

    auto* info = popup->addComponent<Zephyra::Script_ItemInfo>();
    info->text_label_itemName = name;
    info->text_label_coinsPerSecond = earns;
    info->text_label_storePrice = price;
    info->image_item = img;
    info->informationPanel = panel;
    info->tweenAlpha = fade;
    info->tweenScale = grow;
    // Copied once, in the order of records.units(), so a position in this list means the same unit
    // as in the records. Units added to the records afterwards would have no picture here.
    for (const Zephyra::Unit& u : records.units()) info->itemInformationSprites.push_back(u.sprite);
    return popup;
}

GameObject* buildQVMessagePanel(engine::Scene& s, GameObject* canvas) {
    // Made with createObject and not makePanel, so it is given no ScreenName here.
    GameObject* panel = s.createObject("QVMessagePanel", canvas, false);
    panel->rect().stretchToParent();
    makeBackdrop(s, panel);
    GameObject* card = makeCard(s, panel, 560);
    auto* qv = panel->addComponent<Quorvane::UI::QVMessagePanel>();
    // The OK handler keeps this handle and tests it, so a press after the component is gone has no
    // effect.
    Handle<Quorvane::UI::QVMessagePanel> h(qv);
    qv->text_title = makeLabel(s, "text_title", card, 120, {800, 110}, "", 60, kTitleBlue, true);
    qv->text_message = makeLabel(s, "text_message", card, 280, {780, 180}, "", 44);
    makeAction(s, "Button_OkayClicked", card, {0, 450}, {420, 140}, "OK", "ui/button", [h] {
        if (h) h->Button_OkayClicked();
    });
    return panel;
}

}  // namespace content
