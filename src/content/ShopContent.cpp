/*
 * Builds the shop's part of the interface and hands its widgets to the managers that drive them.
 * buildShopButtons adds ShopManager and StarterPackManager to the "Managers" object and puts their
 * buttons on the bottom bar, so it has to run before buildShop and buildStarterPack, which look
 * those managers up and leave out the wiring when they are absent. The helpers above those three
 * make cards, pills, buttons and covers and return raw pointers into the scene. While building,
 * the shop is found through the scene; a click finds it again through ShopManager::instance or a
 * handle.
 */
#include "content/ShopContent.h"

#include <functional>
#include <string>

#include "content/Prefabs.h"
#include "content/ScreenParts.h"
#include "economy/Coin2XManager.h"
#include "economy/PlayerCoinsDisplay.h"
#include "engine/Layout.h"
#include "engine/ScrollView.h"
#include "engine/Tween.h"
#include "progression/Script_CoinsShop.h"
#include "progression/Script_ShopScreenScript.h"
#include "progression/Script_StarterPack.h"
#include "progression/ShopManager.h"
#include "progression/StarterPackManager.h"
#include "ui/GUIManager.h"

namespace content {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using Quorvane::UI::GUIManager;
using Quorvane::UI::ScreenName;
using Zephyra::ShopManager;
using Zephyra::StarterPackManager;

namespace {

// Serves both as the header's height and as the offset given to the scrolling list, so the two
// stay in step when it changes.
constexpr float kHeaderHeight = 200;
constexpr float kEntryWidth = 1000;
constexpr Color kNoteInk = Color::rgb(0x56627a);
constexpr Color kFreeGreen = Color::rgb(0x1f9e4a);
constexpr Color kOwnedGreen = Color::rgb(0x2fae5c);
constexpr Color kHeaderBlue = Color::rgb(0x3d93f0);
constexpr char kFreeText[] = "FREE IN THIS EDITION";

// Gives null when the "Managers" object or its ShopManager is absent, so callers have to check
// before they use the result.
ShopManager* findShop(engine::Scene& s) {
    GameObject* managers = s.find("Managers");
    return managers ? managers->getComponent<ShopManager>() : nullptr;
}

// Runs `fn` on the scene's shop, when there is one.
std::function<void()> onShop(std::function<void(ShopManager&)> fn) {
    // The shop is looked up at each click, not when the button is made, so the button keeps no
    // pointer to it and a click does nothing when there is no shop. `fn` is copied into the
    // callback because the click comes long after this function returns.
    return [fn] {
        if (ShopManager* shop = ShopManager::instance.get()) fn(*shop);
    };
}

// Does nothing while no GUIManager exists.
void openScreen(ScreenName name) {
    if (GUIManager* g = GUIManager::Instance.get()) g->OpenScreenExplicitly(name);
}

// Positions here are the distance from the anchor point to the object's centre, with y growing
// downwards: an anchor of {0, 0.5f} is the middle of the parent's left edge. The box is square,
// and preserveAspect keeps a sprite of another shape from being stretched to fill it.
engine::Image* picture(engine::Scene& s, const std::string& name, GameObject* parent, Vec2 anchor,
                       Vec2 pos, float side, const std::string& sprite) {
    GameObject* o = makeObject(s, name, parent, anchor, pos, {side, side});
    auto* img = addImage(o, sprite);
    img->preserveAspect = true;
    // Lets a tap on an icon reach the button it lies on.
    img->raycastTarget = false;
    return img;
}

// Since `pos` is the centre of the box, left-aligned text starts half a width before it: at x 470
// with a width of 440 the words begin at 250.
engine::Text* line(engine::Scene& s, const std::string& name, GameObject* parent, Vec2 anchor,
                   Vec2 pos, Vec2 size, const std::string& text, float fontSize, Color c, bool bold,
                   engine::Text::Align a = engine::Text::Align::MiddleLeft) {
    GameObject* o = makeObject(s, name, parent, anchor, pos, size);
    auto* t = addText(o, text, fontSize, c, a);
    t->bold = bold;
    return t;
}

GameObject* pill(engine::Scene& s, const std::string& name, GameObject* parent, Vec2 anchor,
                 Vec2 pos, Vec2 size, Color c, const std::string& text, float fontSize) {
    GameObject* o = makeObject(s, name, parent, anchor, pos, size);
    auto* img = addImage(o, "", c);
    // Half the height makes the ends full half circles: a pill 46 high gets a radius of 23.
    img->cornerRadius = size.y / 2;
    img->raycastTarget = false;
    // The words keep clear of the round ends.
    GameObject* label =
        makeObject(s, "Text", o, {0.5f, 0.5f}, {0, 0}, {size.x - size.y * 0.7f, size.y});
    // The words sit on a child named "Text", and videoOffer finds them by that name to give them
    // to the shop. A pill of 280 by 46 leaves them about 248 of its width.
    auto* t = addText(label, text, fontSize);
    t->bold = true;
    return o;
}

// The plain word on every offer that this edition asks nothing for it.
GameObject* freeTag(engine::Scene& s, GameObject* parent, Vec2 anchor, Vec2 pos,
                    float width = 280) {
    return pill(s, "FreeTag", parent, anchor, pos, {width, 46}, kFreeGreen, kFreeText, 22);
}

// A card of the offers' list.
GameObject* makeEntry(engine::Scene& s, const std::string& name, GameObject* list, float height) {
    // The position stays at zero because placing the cards is left to the list. The order of the
    // makeEntry calls is therefore the order in which the cards join it.
    GameObject* o = makeObject(s, name, list, {0, 0}, {0, 0}, {kEntryWidth, height});
    auto* card = addImage(o, "ui/panel");
    // Sliced drawing keeps the 48-unit corners at their own size while the middle stretches, so
    // one panel sprite serves cards from 150 to 420 high.
    card->type = engine::Image::Type::Sliced;
    card->sliceBorder = 48;
    return o;
}

// A button with a caption and an optional picture at its left.
engine::Button* action(engine::Scene& s, const std::string& name, GameObject* parent, Vec2 anchor,
                       Vec2 pos, Vec2 size, const std::string& caption, const std::string& face,
                       std::function<void()> fn, const std::string& icon = "") {
    engine::Button* b = makeButton(s, name, parent, anchor, pos, size, caption, face);
    b->onClick.add(std::move(fn));
    if (!icon.empty()) {
        // The icon takes 60% of the button's height and starts 20 in from the left. On a button
        // 110 high it is 66 wide, centred at 53, and ends at 86.
        const float side = size.y * 0.6f;
        picture(s, "Icon", b->gameObject(), {0, 0.5f}, {side * 0.5f + 20, 0}, side, icon);
        if (GameObject* t = b->gameObject()->find("Text")) {
            // The caption's box stretches with the button, so a negative sizeDelta narrows it, and
            // moving it by half that amount keeps its right edge in place. With a 66-wide icon it
            // loses 92 and moves 46, so the words get the space from 92 to the right edge.
            t->rect().sizeDelta = {-(side + 26), 0};
            t->rect().anchoredPosition = {(side + 26) * 0.5f, 0};
            t->getComponent<engine::Text>()->fontSize = size.y * 0.32f;
        }
    }
    return b;
}

// A consumable offer's controls: its video button, the line under it of what is left today, and
// the note that takes the button's place once the day's videos are used up.
void videoOffer(engine::Scene& s, ShopManager* shop, const std::string& offer, GameObject* parent,
                Vec2 anchor, Vec2 buttonPos, Vec2 buttonSize, Vec2 linePos,
                const std::string& buttonName, std::function<void()> fn) {
    // The callback is moved on to the button. The shop later gets the button's whole object, so
    // that hiding it takes the icon and caption along.
    engine::Button* b = action(s, buttonName, parent, anchor, buttonPos, buttonSize, "WATCH",
                               "ui/button/blue", std::move(fn), "ui/play");
    // The text starts empty; the shop receives it below and is the one to fill it.
    GameObject* left = pill(s, "LeftToday", parent, anchor, linePos, {280, 46}, kTitleBlue, "", 22);
    // Shares the button's centre and is 6 wider and 10 higher, so it fills the same spot: for a
    // button of 300 by 96 it measures 306 by 106.
    GameObject* note = makeObject(s, "AllTakenToday", parent, anchor, buttonPos,
                                  {buttonSize.x + 6, buttonSize.y + 10});
    auto* img = addImage(note, "", Color::rgb(0xe3ecf7));
    img->cornerRadius = 30;
    line(s, "Text", note, {0.5f, 0.5f}, {0, -18}, {buttonSize.x, 44}, "ALL TAKEN", 28, kNoteInk,
         true, engine::Text::Align::MiddleCenter);
    line(s, "Note", note, {0.5f, 0.5f}, {0, 22}, {buttonSize.x, 36}, "MORE AFTER MIDNIGHT", 20,
         kNoteInk, false, engine::Text::Align::MiddleCenter);
    note->setActive(false);
    // Without a shop the controls are still drawn, but nothing is registered to update them. The
    // values go in by position: the offer's key, the button, the text of what is left, then the
    // note. The key ties the view to its offer, so it must stay distinct for each call.
    if (shop)
        shop->videoOfferViews.push_back(
            {offer, b->gameObject(), left->find("Text")->getComponent<engine::Text>(), note});
}

// Non-owning pointers into a finished card, returned so that buildShop can pass parts of it to the
// shop or hang more on them, such as the "2X" over the coin.
struct Offer {
    GameObject* card;
    engine::Text* title;
    engine::Text* line1;
    engine::Text* line2;
    engine::Image* picture;
};

// An offer's card: its picture at the left, its name and two lines in the middle, and at the
// right its confirm button over the free tag.
Offer offerCard(engine::Scene& s, GameObject* list, const std::string& name,
                const std::string& sprite, const std::string& title, const std::string& l1,
                const std::string& l2, const std::string& button, const std::string& caption,
                std::function<void()> confirm) {
    // On a card 1000 wide the three columns stay apart: the picture runs from 40 to 240, the text
    // from 250 to 690 and the button from 725 to 975. A longer title has no spare room on either
    // side.
    GameObject* card = makeEntry(s, name, list, 280);
    Offer o{card, nullptr, nullptr, nullptr, nullptr};
    o.picture = picture(s, "Picture", card, {0, 0.5f}, {140, 0}, 200, sprite);
    o.title =
        line(s, "Title_Text", card, {0, 0.5f}, {470, -70}, {440, 66}, title, 46, kTitleBlue, true);
    o.line1 = line(s, "Line1_Text", card, {0, 0.5f}, {470, -6}, {440, 50}, l1, 32, kInk, true);
    o.line2 = line(s, "Line2_Text", card, {0, 0.5f}, {470, 48}, {440, 50}, l2, 30, kNoteInk, false);
    action(s, button, card, {1, 0.5f}, {-150, -22}, {250, 120}, caption, "ui/button/orange",
           std::move(confirm));
    // The button reaches from 82 above the card's middle to 38 below it, and the tag from 57 to
    // 103 below, which leaves a gap of 19 between them.
    freeTag(s, card, {1, 0.5f}, {-165, 80}, 260);
    return o;
}

// Covers an offer's confirm column once the player has it.
GameObject* ownedCover(engine::Scene& s, const std::string& name, GameObject* card,
                       const std::string& text) {
    // Has to be made after the card's button and tag, because later siblings are drawn on top. It
    // reaches 115 above and below the card's middle, past the tag's lower edge at 103.
    GameObject* cover = makeObject(s, name, card, {1, 0.5f}, {-150, 0}, {276, 230});
    auto* img = addImage(cover, "", kOwnedGreen);
    img->cornerRadius = 36;
    line(s, "Text", cover, {0.5f, 0.5f}, {0, -28}, {260, 70}, text, 44, Color::white(), true,
         engine::Text::Align::MiddleCenter);
    line(s, "Note", cover, {0.5f, 0.5f}, {0, 36}, {260, 44}, "YOURS FOR GOOD", 24, Color::white(),
         false, engine::Text::Align::MiddleCenter);
    // Starts hidden; the returned object goes into one of the shop's banner fields, through which
    // it can be shown.
    cover->setActive(false);
    return cover;
}

// A page's header: the way back at the left, the title, the player's coins at the right.
void header(engine::Scene& s, GameObject* panel, const std::string& title) {
    // Anchored at the panel's top edge, so a centre at half its height, 100 down, lays it flush
    // with the top.
    GameObject* h =
        makeObject(s, "Header", panel, {0.5f, 0}, {0, kHeaderHeight / 2}, {1080, kHeaderHeight});
    addImage(h, "", kHeaderBlue);
    line(s, "title_Text", h, {0, 0.5f}, {520, 0}, {420, 110}, title, 64, Color::white(), true,
         engine::Text::Align::MiddleCenter)
        ->outline = Color{0, 0, 0, 0.3f};
    makeBackButton(s, h, {0, 0.5f}, {140, 0}, {220, 120}, "BACK", "ui/button/orange");
    picture(s, "CoinIcon", h, {1, 0.5f}, {-250, 0}, 76, "ui/coin");
    GameObject* coins = makeObject(s, "shopCoins_Text", h, {1, 0.5f}, {-115, 0}, {180, 80});
    auto* ct = addText(coins, "0", 46, Color::white(), engine::Text::Align::MiddleLeft);
    ct->bold = true;
    ct->outline = Color::rgb(0x1d4e89, 0.8f);
    // Sits on the same object as the text above, whose "0" is just a starting value, and is set to
    // totalCoins.
    coins->addComponent<Zephyra::PlayerCoinsDisplay>(Zephyra::PlayerCoinsDisplay::totalCoins);
}

// A page with a header and a list that scrolls under it; returns the list.
GameObject* listPage(engine::Scene& s, GameObject* panel, const std::string& title) {
    // The order of these three calls is the drawing order: the sky at the back, then the list, and
    // the header last so that cards scrolled upwards pass behind it.
    addImage(makeFull(s, "Background", panel), "ui/sky");
    GameObject* list = makeScrollingList(s, panel, "offerList", kHeaderHeight);
    header(s, panel, title);
    return list;
}

// The two rewarded-video boosts: a row each, the video button at the right; while a boost runs
// its button is hidden and the words behind it show.
void videoBoosts(engine::Scene& s, GameObject* list, ShopManager* shop) {
    // The height is cut to fit two rows: they are centred at 170 and 320 and 140 high, so the
    // second ends at 390 of 420.
    GameObject* card = makeEntry(s, "VideoBoosts", list, 420);
    line(s, "Title_Text", card, {0, 0}, {300, 60}, {520, 70}, "FREE BOOSTS", 46, kTitleBlue, true);
    line(s, "Note_Text", card, {1, 0}, {-200, 60}, {340, 60}, "WATCH A VIDEO", 30, kNoteInk, true,
         engine::Text::Align::MiddleRight);
    // One entry per boost. The button's name is more than a label: the loop compares it to choose
    // the Coin2XManager field and to decide on the extra note, so renaming "Button_UpgradeCrate"
    // here means changing both comparisons too.
    struct Row {
        const char* name;
        const char* sprite;
        const char* title;
        const char* note;
        const char* button;
        std::function<void()> fn;
    } rows[] = {
        {"BetterCratesBoost", "crate/normal/1", "BETTER CRATES", "Level 2 kites for 3 minutes",
         "Button_UpgradeCrate", onShop([](ShopManager& m) { m.Button_UpgradeCrate(); })},
        {"FasterCratesBoost", "crate/normal/0", "FASTER CRATES", "A crate every 5 s, 3 minutes",
         "Button_FasterCrates", onShop([](ShopManager& m) { m.Button_FasterCrates(); })},
    };
    // May stay null; the rows are then still built, but no manager holds their buttons.
    Zephyra::Coin2XManager* boosters = nullptr;
    if (GameObject* managers = s.find("Managers"))
        boosters = managers->getComponent<Zephyra::Coin2XManager>();
    float y = 170;
    for (Row& r : rows) {
        GameObject* row = makeObject(s, r.name, card, {0.5f, 0}, {0, y}, {940, 140});
        picture(s, "Picture", row, {0, 0.5f}, {70, 0}, 120, r.sprite);
        line(s, "Title_Text", row, {0, 0.5f}, {345, -24}, {410, 56}, r.title, 38, kInk, true);
        line(s, "Note_Text", row, {0, 0.5f}, {345, 26}, {410, 46}, r.note, 28, kNoteInk, false);
        // Made before the button and at the same place, so the button covers these words until it
        // is hidden.
        line(s, "Running_Text", row, {1, 0.5f}, {-130, 0}, {250, 100}, "BOOST ON", 38, kFreeGreen,
             true, engine::Text::Align::MiddleCenter);
        engine::Button* b = action(s, r.button, row, {1, 0.5f}, {-130, 0}, {250, 110}, "WATCH",
                                   "ui/button/blue", r.fn, "ui/play");
        // Whatever is not the upgrade button lands in FasterCratesButton, so a third row would
        // overwrite that field unless it got a branch of its own.
        if (boosters) {
            if (std::string(r.button) == "Button_UpgradeCrate")
                boosters->BatterCratesButton = b->gameObject();
            else
                boosters->FasterCratesButton = b->gameObject();
        }
        if (shop && std::string(r.button) == "Button_UpgradeCrate") {
            // Better crates already beat the boost: said in its place.
            GameObject* note =
                makeObject(s, "betterCratesVideoNote", row, {1, 0.5f}, {-130, 0}, {270, 120});
            auto* img = addImage(note, "", Color::rgb(0xe3ecf7));
            img->cornerRadius = 30;
            line(s, "Text", note, {0.5f, 0.5f}, {0, 0}, {250, 110}, "YOUR CRATES ARE BETTER", 26,
                 kNoteInk, true, engine::Text::Align::MiddleCenter);
            // Hidden at first and handed to the shop. It is larger than the button, 270 by 120
            // against 250 by 110, and made after it, so it lies over it when shown.
            note->setActive(false);
            shop->betterCratesVideoNote = note;
        }
        // A row's 140 plus a gap of 10.
        y += 150;
    }
}

// Reads `shop` without a check, so the caller must pass one that is not null.
void landFills(engine::Scene& s, GameObject* list, ShopManager* shop) {
    GameObject* card = makeEntry(s, "LandFillPacks", list, 420);
    line(s, "Title_Text", card, {0, 0}, {300, 60}, {520, 70}, "LAND FILLS", 46, kTitleBlue, true);
    line(s, "Note_Text", card, {1, 0}, {-230, 60}, {400, 60}, "A crate on every free cell", 28,
         kNoteInk, false, engine::Text::Align::MiddleRight);
    // The card has room for two packs side by side, spanning 20 to 480 and 520 to 980, so further
    // sizes are not shown. With fewer sizes in the list, fewer packs appear, and an empty list
    // leaves just the headings.
    for (size_t id = 0; id < shop->landFillPacks.size() && id < 2; ++id) {
        // Read once, while the page is built: the printed amount and the object's name do not
        // follow later changes to landFillPacks.
        const int fills = shop->landFillPacks[id];
        const float x = id == 0 ? 250 : 750;
        GameObject* pack = makeObject(s, "LandFillPack " + std::to_string(fills), card, {0, 0},
                                      {x, 245}, {460, 320});
        picture(s, "Picture", pack, {0, 0.5f}, {85, -50}, 140,
                id == 0 ? "crate/normal/1" : "crate/normal/3");
        line(s, "Amount_Text", pack, {0, 0.5f}, {290, -70}, {250, 60}, std::to_string(fills), 60,
             kTitleBlue, true, engine::Text::Align::MiddleCenter);
        line(s, "Unit_Text", pack, {0, 0.5f}, {290, -20}, {250, 40}, "FILLS", 30, kNoteInk, true,
             engine::Text::Align::MiddleCenter);
        // The click passes the pack's index, not its number of fills, and captures a copy because
        // the loop variable is gone by then.
        const int packId = static_cast<int>(id);
        videoOffer(s, shop, id == 0 ? "LandFillsSmall" : "LandFillsLarge", pack, {0.5f, 0.5f},
                   {0, 62}, {300, 96}, {0, 136}, "BuyLandFill",
                   onShop([packId](ShopManager& m) { m.BuyLandFill(packId); }));
    }
}

}  // namespace

// With no "Managers" object or no "BottomBar" it returns before adding anything, so the managers
// are missing as well as the buttons.
void buildShopButtons(engine::Scene& s, GameObject* main) {
    GameObject* managers = s.find("Managers");
    GameObject* bottom = main->find("BottomBar");
    if (!managers || !bottom) return;
    auto* shop = managers->addComponent<ShopManager>();
    auto* pack = managers->addComponent<StarterPackManager>();
    // Runs up to and including the top level, so that the index in crateSprites equals the number
    // in the sprite's name; the list holds kTopCrateLevel + 1 entries.
    for (int i = 0; i <= ShopManager::kTopCrateLevel; ++i)
        shop->crateSprites.push_back("crate/normal/" + std::to_string(i));

    // The row along the bottom bar's top, left of the crate button; the 2X button is at the
    // right. The shop's button: a star over its word.
    engine::Button* open = makeButton(s, "Button_OpenShop", bottom, {0, 0}, {110, 72}, {170, 104},
                                      "", "ui/button/blue");
    open->onClick.add(onShop([](ShopManager& m) { m.Button_OpenShop(); }));
    GameObject* o = open->gameObject();
    // The button's own centred caption makes way for an icon and a word. It has to go before the
    // new "Text" is added, or the lookup by name would have two children to choose from.
    if (GameObject* t = o->find("Text")) s.destroy(t);
    picture(s, "Icon", o, {0, 0.5f}, {42, -2}, 60, "ui/star");
    // On a button 170 wide the star ends at 72 and the word's box starts there: the centre is at
    // 118, less half of 92.
    line(s, "Text", o, {1, 0.5f}, {-52, 0}, {92, 50}, "SHOP", 28, Color::white(), true,
         engine::Text::Align::MiddleCenter)
        ->outline = Color{0, 0, 0, 0.35f};

    // The starter pack's button, while its offer runs: the gift crate and the time left.
    engine::Button* sp = makeButton(s, "starterPackButton", bottom, {0, 0}, {292, 72}, {180, 104},
                                    "", "ui/button/orange");
    // Opens the screen directly, not through the shop as the button above does.
    sp->onClick.add([] { openScreen(ScreenName::StarterPack); });
    GameObject* b = sp->gameObject();
    if (GameObject* t = b->find("Text")) s.destroy(t);
    picture(s, "Icon", b, {0, 0.5f}, {40, -4}, 66, "crate/gift");
    line(s, "Caption", b, {1, 0.5f}, {-60, -20}, {112, 34}, "OFFER", 26, Color::white(), true,
         engine::Text::Align::MiddleCenter)
        ->outline = Color{0, 0, 0, 0.35f};
    engine::Text* time = line(s, "timeText", b, {1, 0.5f}, {-60, 18}, {116, 36}, "00:00:00", 22,
                              Color::white(), true, engine::Text::Align::MiddleCenter);
    time->outline = Color{0, 0, 0, 0.4f};
    // A gentle pulse: the offer is on for a limited time.
    auto* pulse = b->addComponent<engine::TweenScale>();
    // Grows by 6% and shrinks back, over and over; PingPong runs the same tween in reverse, so
    // there is no jump between rounds.
    pulse->from = {1, 1};
    pulse->to = {1.06f, 1.06f};
    pulse->duration = 0.7f;
    pulse->style = engine::Tween::Style::PingPong;
    // Hidden until a manager turns it on. Both managers receive this same object below.
    b->setActive(false);

    shop->shopButton = o;
    shop->starterPackButton = b;
    // The 2X button is not made here, so it may be absent; the shop's field is then left as it
    // was.
    if (GameObject* dbl = bottom->find("Button_OpenDoubleCoin")) shop->doubleCoinButton = dbl;
    pack->starterPackButton = b;
    pack->timeText = time;
}

// Copes with a missing shop: the offers are still drawn, but the land fills, the wiring and the
// coin packs' page are skipped.
void buildShop(engine::Scene& s, GameObject* canvas) {
    ShopManager* shop = findShop(s);

    GameObject* panel = makePanel(s, canvas, ScreenName::Shop, true);
    GameObject* list = listPage(s, panel, "SHOP");
    panel->addComponent<Zephyra::Script_ShopScreenScript>();

    // The starter pack while it runs.
    GameObject* spEntry = makeEntry(s, "starterPackEntry", list, 230);
    auto* glow = addImage(makeFull(s, "Glow", spEntry), "", Color::rgb(0xfff1c7));
    glow->cornerRadius = 40;
    glow->raycastTarget = false;
    // Makes the stretched glow 24 smaller each way, so a rim of 12 of the card's own panel shows
    // around it. It is made first, so the picture and words lie over it.
    spEntry->find("Glow")->rect().sizeDelta = {-24, -24};
    picture(s, "Picture", spEntry, {0, 0.5f}, {130, 0}, 170, "crate/gift");
    line(s, "Title_Text", spEntry, {0, 0.5f}, {460, -36}, {420, 64}, "STARTER PACK", 46,
         Color::rgb(0xd2660f), true);
    line(s, "Line1_Text", spEntry, {0, 0.5f}, {460, 26}, {420, 50}, "For a limited time only", 30,
         kNoteInk, false);
    action(s, "Button_OpenStarterPack", spEntry, {1, 0.5f}, {-150, 0}, {250, 120}, "SEE",
           "ui/button/orange", [] { openScreen(ScreenName::StarterPack); });
    spEntry->setActive(false);

    videoBoosts(s, list, shop);

    // These words and this picture are starting values: the shop gets line1, line2 and the picture
    // below and can change them as the crates improve.
    Offer better = offerCard(s, list, "betterCrates", "crate/normal/1", "BETTER CRATES",
                             "Level 1 --> 2", "DELIVERS LEVEL 2 KITES", "BuyBetterCrates", "GET",
                             onShop([](ShopManager& m) { m.BuyBetterCrates(); }));
    Offer faster =
        offerCard(s, list, "fasterCrates", "crate/normal/0", "FASTER CRATES",
                  "Twice as many crates", "A crate every 5 s, for good", "BuyFasterCrates", "GET",
                  onShop([](ShopManager& m) { m.BuyFasterCrates(); }));
    // This offer uses a separate, lower card for the owned state where the others put a cover over
    // the button. The shop gets both cards.
    GameObject* fasterBanner = makeEntry(s, "fasterCrate_Banner", list, 150);
    picture(s, "Picture", fasterBanner, {0, 0.5f}, {110, 0}, 110, "crate/normal/0");
    line(s, "Text", fasterBanner, {0, 0.5f}, {520, 0}, {640, 70}, "FASTER CRATES ARE YOURS", 40,
         kOwnedGreen, true);
    fasterBanner->setActive(false);

    Offer mystery =
        offerCard(s, list, "moreMystry", "crate/mystery", "MORE MYSTERY", "2X the mystery crates",
                  "A surprise kite more often", "Button_MoreMystry", "GET",
                  onShop([](ShopManager& m) { m.Button_MoreMystry(); }));
    Offer coins = offerCard(s, list, "moreCoins", "ui/coin", "DOUBLE COINS", "Every kite pays 2X",
                            "For good, boosters on top", "BuyMoreCoins", "GET",
                            onShop([](ShopManager& m) { m.BuyMoreCoins(); }));
    // A child of the coin's picture, so it is placed from the coin's centre and moves with it.
    line(s, "Times", coins.picture->gameObject(), {0.5f, 0.5f}, {0, 4}, {200, 110}, "2X", 80,
         Color::white(), true, engine::Text::Align::MiddleCenter)
        ->outline = Color::rgb(0x8a5a00, 0.9f);

    GameObject* packs = makeEntry(s, "coinPacks", list, 230);
    picture(s, "Picture", packs, {0, 0.5f}, {130, 0}, 170, "ui/coin");
    line(s, "Title_Text", packs, {0, 0.5f}, {460, -36}, {420, 64}, "COIN PACKS", 46, kTitleBlue,
         true);
    line(s, "Line1_Text", packs, {0, 0.5f}, {460, 26}, {420, 50}, "Piles of coins at once", 30,
         kNoteInk, false);
    action(s, "Button_OpenCoinsShop", packs, {1, 0.5f}, {-150, 0}, {250, 120}, "SEE",
           "ui/button/orange", [] { openScreen(ScreenName::CoinsShop); });

    // The pack sizes come from the shop, so without one there is nothing to list. The call stands
    // here because the card's place in the list follows the order of creation.
    if (shop) landFills(s, list, shop);

    Offer ads = offerCard(s, list, "removeAds", "ui/video", "REMOVE ADS", "No more adverts",
                          "Videos only when you ask", "Button_RemoveAds", "REMOVE",
                          onShop([](ShopManager& m) { m.Button_RemoveAds(); }));
    // The action helper sets a font size just for buttons with an icon, so the size of this
    // caption is set by hand.
    if (GameObject* t = ads.card->findPath("Button_RemoveAds/Text"))
        t->getComponent<engine::Text>()->fontSize = 40;
    // A red stroke across the video sign.
    GameObject* stroke =
        makeObject(s, "Stroke", ads.picture->gameObject(), {0.5f, 0.5f}, {0, 0}, {200, 22});
    auto* si = addImage(stroke, "", Color::rgb(0xe5333f));
    si->cornerRadius = 11;
    si->raycastTarget = false;
    stroke->rect().rotation = -35;

    // From here on the code writes into the shop or builds what depends on it. The return comes
    // after the last card, so the offers' page itself is complete by now.
    if (!shop) return;
    shop->starterPackEntry = spEntry;
    shop->betterCrates = better.card;
    shop->betterCrate_Disc = better.line1;
    shop->betterCrate_LongDescription = better.line2;
    shop->crateImage = better.picture;
    shop->fasterCrates = faster.card;
    shop->fasterCrate_Banner = fasterBanner;
    // The covers are made after their cards are finished, which puts them above the buttons they
    // hide.
    shop->moreMystry_Banner = ownedCover(s, "moreMystry_Banner", mystery.card, "OWNED");
    shop->moreCoins_Banner = ownedCover(s, "moreCoins_Banner", coins.card, "OWNED");
    shop->removeAds_Banner = ownedCover(s, "removeAds_Banner", ads.card, "ADS OFF");
    shop->offerList = list;

    // The coin packs' page.
    GameObject* cpanel = makePanel(s, canvas, ScreenName::CoinsShop, true);
    GameObject* clist = listPage(s, cpanel, "COINS");
    auto* cs = cpanel->addComponent<Zephyra::Script_CoinsShop>();
    // The click callbacks below hold this handle in place of the raw pointer and check it, so a
    // click after the component is gone does nothing.
    engine::Handle<Zephyra::Script_CoinsShop> h(cs);
    // The multiples in the notes are fixed text, not computed here, so they have to be kept in
    // step by hand with what the packs pay. The `mega` flag picks the picture's size, the amount's
    // name and field, and the method a click calls.
    const struct {
        const char* name;
        const char* title;
        const char* note;
        const char* button;
        bool mega;
    } packsRows[] = {
        {"InstantCoins", "PILE OF COINS", "15 times your top kite's price",
         "Button_BuyInstantCoinsClicked", false},
        {"MegaCoins", "MOUNTAIN OF COINS", "150 times your top kite's price",
         "Button_BuyMegaCoinsClicked", true},
    };
    for (const auto& r : packsRows) {
        GameObject* card = makeEntry(s, r.name, clist, 330);
        // Placed from the top middle of the card, so it shares the picture's centre: 170 from the
        // left of a 1000-wide card is -330 from the middle, and 165 is half the height of 330.
        makeRays(s, "rays", card, {-330, 165}, 300);
        picture(s, "Picture", card, {0, 0.5f}, {170, 0}, r.mega ? 230 : 180, "ui/coin");
        line(s, "Title_Text", card, {0, 0.5f}, {500, -90}, {420, 60}, r.title, 44, kTitleBlue,
             true);
        // Starts at "0" and is given to the page's script at the end of the loop.
        engine::Text* amount =
            line(s, r.mega ? "text_label_megaCoinsAmount" : "text_label_instantCoinsAmount", card,
                 {0, 0.5f}, {500, -10}, {420, 90}, "0", 72, Color::rgb(0xd28a00), true);
        amount->outline = Color::rgb(0x8a5a00, 0.5f);
        line(s, "Note_Text", card, {0, 0.5f}, {500, 66}, {420, 44}, r.note, 28, kNoteInk, false);
        // A plain copy for the callback: the table is local and no longer exists when the button
        // is clicked.
        const bool mega = r.mega;
        videoOffer(s, shop, r.name, card, {1, 0.5f}, {-150, -22}, {270, 110}, {-150, 80}, r.button,
                   [h, mega] {
                       if (Zephyra::Script_CoinsShop* c = h.get()) {
                           if (mega)
                               c->Button_BuyMegaCoinsClicked();
                           else
                               c->Button_BuyInstantCoinsClicked();
                       }
                   });
        (mega ? cs->text_label_megaCoinsAmount : cs->text_label_instantCoinsAmount) = amount;
    }
}

// The two packs are full-size layers on one card, with one shown at a time. The countdown and the
// "LATER" button belong to the card itself, so they stay in place when the layers swap.
void buildStarterPack(engine::Scene& s, GameObject* canvas) {
    ShopManager* shop = findShop(s);
    GameObject* panel = makePanel(s, canvas, ScreenName::StarterPack, false);
    makeBackdrop(s, panel);
    GameObject* card = makeCard(s, panel, 1360);
    auto* script = panel->addComponent<Zephyra::Script_StarterPack>();
    engine::Handle<Zephyra::Script_StarterPack> h(script);

    // The time left, over both packs.
    GameObject* ends = makeObject(s, "Ends", card, {0.5f, 0}, {0, 1210}, {460, 64});
    auto* ei = addImage(ends, "", Color::rgb(0xfde7d2));
    ei->cornerRadius = 32;
    ei->raycastTarget = false;
    line(s, "Caption", ends, {0, 0.5f}, {120, 0}, {200, 50}, "ENDS IN", 30, Color::rgb(0xd2660f),
         true, engine::Text::Align::MiddleCenter);
    engine::Text* time2 = line(s, "timeText2", ends, {1, 0.5f}, {-130, 0}, {220, 50}, "00:00:00",
                               36, Color::rgb(0xd2660f), true, engine::Text::Align::MiddleCenter);

    // What the code after the lambda still needs from a layer: its root to show or hide, and the
    // widgets whose contents differ or are filled by the shop.
    struct Part {
        GameObject* root;
        engine::Image* crate;
        engine::Text* coins;
        engine::Text* crates;
    };
    // Builds one layer and returns its parts. It captures by reference, which holds because it is
    // called just within this function; the click callbacks it receives outlive it and carry their
    // own copies.
    auto pack = [&](const std::string& name, const std::string& title, Color titleColor,
                    const std::string& times, const std::vector<std::string>& extras,
                    const std::string& buy, std::function<void()> fn, const std::string& swapName,
                    const std::string& swapText, std::function<void()> swap) {
        GameObject* root = makeFull(s, name, card);
        makeLabel(s, "title_Text", root, 110, {800, 110}, title, 70, titleColor, true)->outline =
            Color{1, 1, 1, 0.6f};
        makeRays(s, "rays", root, {0, 330}, 560);
        engine::Image* crate =
            picture(s, "Crate", root, {0.5f, 0}, {-110, 340}, 250, "crate/normal/2");
        picture(s, "Coins", root, {0.5f, 0}, {120, 360}, 190, "ui/coin");
        line(s, "Times", root, {0.5f, 0}, {120, 364}, {190, 100}, times, 64, Color::white(), true,
             engine::Text::Align::MiddleCenter)
            ->outline = Color::rgb(0x8a5a00, 0.9f);
        // What the pack holds, a line each.
        GameObject* items = makeObject(s, "Contents", root, {0.5f, 0}, {0, 680}, {780, 260});
        auto* bg = addImage(items, "", Color::rgb(0xeef4fb));
        bg->cornerRadius = 30;
        bg->raycastTarget = false;
        line(s, "CoinsCaption", items, {0, 0}, {210, 40}, {360, 50}, "COINS", 30, kNoteInk, true);
        engine::Text* coinsText =
            line(s, "Coins_Text", items, {1, 0}, {-180, 40}, {320, 56}, "0", 42,
                 Color::rgb(0xd28a00), true, engine::Text::Align::MiddleRight);
        line(s, "CratesCaption", items, {0, 0}, {210, 100}, {360, 50}, "CRATES", 30, kNoteInk,
             true);
        engine::Text* cratesText = line(s, "Crates_Text", items, {1, 0}, {-180, 100}, {320, 56}, "",
                                        40, kTitleBlue, true, engine::Text::Align::MiddleRight);
        // The extra lines start under the two captions and step by 52. Two of them sit at 160 and
        // 212, the second ending at 235 of the box's 260; a third would run over the bottom edge.
        float y = 160;
        for (const std::string& e : extras) {
            line(s, "Extra", items, {0.5f, 0}, {0, y}, {720, 46}, "+ " + e, 32, kFreeGreen, true,
                 engine::Text::Align::MiddleCenter);
            y += 52;
        }
        action(s, buy, root, {0.5f, 0}, {0, 970}, {520, 140}, "GET IT", "ui/button/orange",
               std::move(fn));
        // The lower part is tightly stacked: the button ends at 1040, the tag spans 1045 to 1091,
        // the swap button 1095 to 1175, and the countdown starts at 1178. Moving one means moving
        // its neighbours.
        freeTag(s, root, {0.5f, 0}, {0, 1068}, 320);
        // Shares its row with the "LATER" button: centres 185 either side of the middle and widths
        // of 330 leave a gap of 40.
        action(s, swapName, root, {0.5f, 0}, {185, 1135}, {330, 80}, swapText, "ui/button/blue",
               std::move(swap));
        return Part{root, crate, coinsText, cratesText};
    };

    auto buyStarter = onShop([](ShopManager& m) { m.BuyStarterPack(); });
    auto buyMega = onShop([](ShopManager& m) { m.BuyMegaPack(); });
    Part starter =
        pack("starterPack", "STARTER PACK", Color::rgb(0xd2660f), "x3", {"NO MORE ADS"},
             "BuyStarterPack", buyStarter, "Button_TryMegaPackClicked", "MEGA PACK", [h] {
                 if (auto* p = h.get()) p->Button_TryMegaPackClicked();
             });
    Part mega = pack("megaPack", "MEGA PACK", Color::rgb(0xa3157d), "x6",
                     {"FASTER AND MORE MYSTERY CRATES", "NO MORE ADS"}, "BuyMegaPack", buyMega,
                     "Button_TryStarterPackClicked", "STARTER PACK", [h] {
                         if (auto* p = h.get()) p->Button_TryStarterPackClicked();
                     });
    // The lambda gives both layers the same crate, so the mega pack's picture and level are set
    // here once and stay fixed, while the starter pack's go to the shop below.
    mega.crate->sprite = "crate/normal/4";
    mega.crates->text = "Level 5";
    // The screen starts on the starter pack; the script receives both roots so that the swap
    // buttons can change over.
    mega.root->setActive(false);
    makeBackButton(s, card, {0.5f, 0}, {-185, 1135}, {330, 80}, "LATER", "ui/button");
    // The countdown above the buttons reads over both packs.
    ends->setAsLastSibling();

    script->starterPack = starter.root;
    script->megaPack = mega.root;
    // The countdown belongs to StarterPackManager, not to the shop, so it is wired before the
    // check for a missing shop.
    if (GameObject* managers = s.find("Managers"))
        if (auto* sp = managers->getComponent<StarterPackManager>()) sp->timeText2 = time2;
    if (!shop) return;
    // The starter pack's crate level was created empty and both coin amounts as "0"; the shop
    // holds them from here on to fill in.
    shop->boxLevel_SP = starter.crates;
    shop->crateImageStarterPack = starter.crate;
    shop->bonusCoin_SP = starter.coins;
    shop->bonusCoin_MP = mega.coins;
}

}  // namespace content
