/*
 * Builds the booster widgets with their fixed geometry and starting state, then passes pointers to
 * the live parts to the components that drive them. The main-screen button, the crate tags and the
 * 2X dialog go to the Coin2XManager found on "Managers", so that object and its component must
 * exist before these builders run. The welcome-back dialog instead carries its own
 * WelcomeBackScreen, which receives its texts and buttons. Presses look up a singleton or test a
 * handle at the moment of the click, so no raw pointer is kept inside a callback.
 */
#include "content/BoosterContent.h"

#include "content/Prefabs.h"
#include "content/ScreenParts.h"
#include "economy/Coin2XManager.h"
#include "economy/WelcomeBackScreen.h"
#include "engine/Tween.h"
#include "ui/GUIManager.h"

namespace content {

using engine::Color;
using engine::GameObject;
using engine::Handle;
using engine::Vec2;
using Quorvane::UI::GUIManager;
using Quorvane::UI::ScreenName;

namespace {

// Green for 2X and magenta for 4X follow the coins-per-second tints that the scene sets on the
// manager, so a badge and the rate agree in hue.
constexpr Color k2XGreen = Color::rgb(0x1f9e4a);
constexpr Color k4XMagenta = Color::rgb(0xc2188b);
constexpr Color kMuted = Color::rgb(0x6b7a90);

// Goes through the scene rather than the static instance the click handler uses. Gives null when
// the object or its component is absent, and callers must check for that.
Zephyra::Coin2XManager* boosters(engine::Scene& s) {
    GameObject* managers = s.find("Managers");
    return managers ? managers->getComponent<Zephyra::Coin2XManager>() : nullptr;
}

// A corner radius of half the height makes the ends full half circles: a 196 by 78 tag gets 39.
// Raycasts are off so that a press on the pill reaches the button under it.
GameObject* pill(engine::Scene& s, const std::string& name, GameObject* parent, Vec2 anchor,
                 Vec2 pos, Vec2 size, Color c) {
    GameObject* o = makeObject(s, name, parent, anchor, pos, size);
    auto* img = addImage(o, "", c);
    img->cornerRadius = size.y / 2;
    img->raycastTarget = false;
    return o;
}

// The box is square, and preserveAspect keeps a sprite of another shape from being stretched to
// fill it.
GameObject* icon(engine::Scene& s, const std::string& name, GameObject* parent, Vec2 anchor,
                 Vec2 pos, float side, const std::string& sprite) {
    GameObject* o = makeObject(s, name, parent, anchor, pos, {side, side});
    auto* img = addImage(o, sprite);
    img->preserveAspect = true;
    img->raycastTarget = false;
    return o;
}

// Returns the text so that a caller can set an outline in the same statement or keep the pointer
// for the manager.
engine::Text* boldText(GameObject* o, const std::string& text, float size, Color c = Color::white(),
                       engine::Text::Align a = engine::Text::Align::MiddleCenter) {
    auto* t = addText(o, text, size, c, a);
    t->bold = true;
    return t;
}

// A tag on the crate button while a crate booster runs: its name over its countdown.
GameObject* crateTag(engine::Scene& s, const std::string& name, GameObject* parent, Vec2 anchor,
                     Vec2 pos, const std::string& caption, const std::string& crate, Color c,
                     engine::Text** timer) {
    // Positions are centres with y growing downwards. In the 78-high pill the caption covers -33
    // to -1 and the timer -3 to 33 around the middle line, so both lines fit within the 39 on
    // either side.
    GameObject* tag = pill(s, name, parent, anchor, pos, {196, 78}, c);
    icon(s, "Icon", tag, {0, 0.5f}, {40, 0}, 58, crate);
    GameObject* cap = makeObject(s, "Caption", tag, {0, 0.5f}, {122, -17}, {130, 32});
    boldText(cap, caption, 24);
    GameObject* t = makeObject(s, "Timer", tag, {0, 0.5f}, {122, 15}, {136, 36});
    *timer = boldText(t, "00:00:00", 28);
    (*timer)->outline = Color{0, 0, 0, 0.3f};
    // Starts hidden. The caller still holds the tag and, through the out parameter, its timer
    // text, so both can be updated later.
    tag->setActive(false);
    return tag;
}

}  // namespace

void buildBoosterButtons(engine::Scene& s, GameObject* main) {
    Zephyra::Coin2XManager* m = boosters(s);
    GameObject* bottom = main->find("BottomBar");
    // Checked before anything is created, so a missing manager or bar leaves no half-built button
    // behind.
    if (!m || !bottom) return;

    // The 2X button sits in the row along the top of the bottom bar, above the land-fill
    // button: a 2X coin, the booster's countdown and its bar on an 8-hour scale.
    engine::Button* open = makeButton(s, "Button_OpenDoubleCoin", bottom, {1, 0}, {-180, 72},
                                      {270, 104}, "", "ui/button");
    open->onClick.add([] {
        if (GUIManager* g = GUIManager::Instance.get())
            g->OpenScreenExplicitly(ScreenName::DoubleCoin);
    });
    GameObject* b = open->gameObject();
    GameObject* coin = icon(s, "Coin", b, {0, 0.5f}, {54, -2}, 82, "ui/coin");
    boldText(makeFull(s, "Text", coin), "2X", 34)->outline = Color::rgb(0x8a5a00, 0.9f);
    GameObject* time = makeObject(s, "timeText", b, {1, 0.5f}, {-92, -16}, {160, 44});
    engine::Text* timeText = boldText(time, Zephyra::Coin2XManager::kWatch2XLabel, 28);
    timeText->outline = Color{0, 0, 0, 0.35f};
    GameObject* track =
        pill(s, "timeBarBack", b, {1, 0.5f}, {-92, 24}, {150, 22}, Color::rgb(0x0b4d22, 0.75f));
    // 144 by 16 inside the 150 by 22 track leaves an even rim of 3 on every side.
    GameObject* bar = makeObject(s, "timeBar", track, {0.5f, 0.5f}, {0, 0}, {144, 16});
    auto* fill = addImage(bar, "", Color::rgb(0xffd23f));
    fill->cornerRadius = 8;
    fill->raycastTarget = false;
    // A filled image draws only the fillAmount share of its width: 0 is empty, and 0.5 would show
    // 72 of the 144.
    fill->type = engine::Image::Type::Filled;
    fill->fillMethod = engine::Image::FillMethod::Horizontal;
    fill->fillAmount = 0;

    // The badges of the running coin booster sit on the button's top edge.
    GameObject* cash2x = pill(s, "Cash2X", b, {0.5f, 0}, {0, -8}, {150, 46}, k2XGreen);
    boldText(makeFull(s, "Text", cash2x), "2X ON", 28)->outline = Color::rgb(0x0b4d22, 0.6f);
    cash2x->setActive(false);
    // Has the same anchor and offset as Cash2X, so the two would overlap if both were active; both
    // start hidden.
    GameObject* cash4x = pill(s, "Cash4X", b, {0.5f, 0}, {0, -8}, {236, 46}, k4XMagenta);
    boldText(makeObject(s, "Label", cash4x, {0, 0.5f}, {42, 0}, {60, 40}), "4X", 28);
    GameObject* t4 = makeObject(s, "text_label_timer4x", cash4x, {1, 0.5f}, {-80, 0}, {140, 40});
    engine::Text* timer4x = boldText(t4, "00:00:00", 28);
    cash4x->setActive(false);

    // The crate boosters' tags on the crate button's top corners.
    engine::Text *betterTimer = nullptr, *fasterTimer = nullptr;
    // The crate button is optional: without it both timer pointers stay null and the 2X button is
    // still completed. The offsets mirror each other, and a 196-wide tag centred 78 in from a
    // corner sticks out 20 past the button's side.
    if (GameObject* crate = main->find("CrateButton")) {
        m->BatterCratesBadge = crateTag(s, "BatterCratesBadge", crate, {0, 0}, {78, 6}, "BETTER",
                                        "crate/normal/1", Color::rgb(0x2e7bd6), &betterTimer);
        m->FasterCratesBadge = crateTag(s, "FasterCratesBadge", crate, {1, 0}, {-78, 6}, "FASTER",
                                        "crate/normal/0", Color::rgb(0xf08a1c), &fasterTimer);
    }

    m->timeText = timeText;
    m->timeBar = fill;
    m->Cash2X = cash2x;
    m->Cash4X = cash4x;
    m->text_label_timer4x = timer4x;
    // The null checks leave the manager's timer fields untouched when no crate tags were built.
    if (betterTimer) m->text_label_BatterCratesTimer = betterTimer;
    if (fasterTimer) m->text_label_FasterCratesTimer = fasterTimer;
    // The store's 4X entry (text_label_coin4xItemTimer, coins4xItemfreeAdButton) and the shop's
    // crate booster buttons (BatterCratesButton, FasterCratesButton) are handed over by their
    // own builders.
}

// The panel is built even when there is no booster manager; only the handover at the end depends
// on one.
void buildDoubleCoin(engine::Scene& s, GameObject* canvas) {
    GameObject* panel = makePanel(s, canvas, ScreenName::DoubleCoin, false);
    makeBackdrop(s, panel);
    GameObject* card = makeCard(s, panel, 1040);
    makeLabel(s, "title_Text", card, 110, {800, 110}, "2X COINS", 70, kTitleBlue, true);
    makeRays(s, "rays", card, {0, 340}, 620);
    GameObject* coin = icon(s, "Coin", card, {0.5f, 0}, {0, 340}, 250, "ui/coin");
    boldText(makeObject(s, "Text", coin, {0.5f, 0.5f}, {0, 4}, {250, 140}), "2X", 110)->outline =
        Color::rgb(0x8a5a00, 0.9f);
    makeLabel(s, "message_Text", card, 565, {820, 130},
              "Watch a video: every kite pays double for an hour. Stack up to 7 hours.", 40);
    makeLabel(s, "Caption_Text", card, 680, {600, 50}, "2X TIME LEFT", 32, kMuted, true);
    engine::Text* left =
        makeLabel(s, "text_label_timer2x", card, 740, {600, 80}, "00:00:00", 64, k2XGreen, true);

    makeBackButton(s, card, {0.5f, 0}, {-235, 920}, {330, 140}, "CLOSE", "ui/button/blue");
    // The object name matters: waitForTheFirstVideo in the scene builder looks for "DoubleCoins"
    // to attach a VideoButtonWait, so renaming it here alone would drop that wait.
    engine::Button* video = makeButton(s, "DoubleCoins", card, {0.5f, 0}, {165, 920}, {430, 140},
                                       "", "ui/button/orange");
    video->onClick.add([] {
        if (Zephyra::Coin2XManager* m = Zephyra::Coin2XManager::instance.get()) m->DoubleCoins();
    });
    icon(s, "Icon", video->gameObject(), {0, 0.5f}, {78, 0}, 92, "ui/video");
    GameObject* label = makeObject(s, "Label", video->gameObject(), {0, 0.5f}, {272, 0}, {300, 80});
    boldText(label, "+1 HOUR", 46)->outline = Color{0, 0, 0, 0.35f};
    // While more than six hours are left the video button is covered: it takes the press and
    // says why nothing happens.
    GameObject* cover =
        makeObject(s, "coins2xAdButtonDisabled", card, {0.5f, 0}, {165, 920}, {430, 140});
    // The cover has the video button's exact place and size and is created after it, so it lies on
    // top. Its raycastTarget must not be switched off as in pill and icon, or presses would fall
    // through to the button.
    auto* ci = addImage(cover, "", Color::rgb(0x9aa6b8, 0.96f));
    ci->cornerRadius = 40;
    engine::Text* coverTitle =
        boldText(makeObject(s, "Text", cover, {0.5f, 0.5f}, {0, -18}, {400, 56}), "FULL", 44);
    // Six hours follows from the dialog's limit of seven: 6:00 left plus one hour makes 7:00,
    // while 6:30 would make 7:30.
    engine::Text* coverNote = addText(
        makeObject(s, "Note", cover, {0.5f, 0.5f}, {0, 28}, {400, 40}), "MORE AFTER 6 H LEFT", 26);
    cover->setActive(false);

    if (Zephyra::Coin2XManager* m = boosters(s)) {
        m->text_label_timer2x = left;
        m->coins2xAdButtonDisabled = cover;
        m->coins2xCoverTitle = coverTitle;
        m->coins2xCoverNote = coverNote;
    }
}

void buildWelcomeBack(engine::Scene& s, GameObject* canvas) {
    GameObject* panel = makePanel(s, canvas, ScreenName::WelcomeBack, false);
    makeBackdrop(s, panel);
    GameObject* card = makeCard(s, panel, 1100);
    auto* wb = panel->addComponent<Zephyra::WelcomeBackScreen>();
    // The callbacks capture this handle, which tests false once the screen is gone, so a late
    // press does nothing.
    Handle<Zephyra::WelcomeBackScreen> h(wb);

    makeLabel(s, "title_Text", card, 110, {800, 110}, "WELCOME BACK!", 70, kTitleBlue, true);
    engine::Text* away = makeLabel(s, "awayText", card, 200, {840, 60}, "", 36, kMuted, true);
    makeRays(s, "rays", card, {0, 420}, 640);
    icon(s, "Coin", card, {0.5f, 0}, {0, 420}, 260, "ui/coin");
    engine::Text* earned = makeLabel(s, "coinText", card, 640, {840, 90}, "", 60, kInk, true);

    // A plain container for the note and the video button, so switching it off removes the whole
    // offer at once. The TAKE button hangs on the card instead and stays available.
    GameObject* dbl = makeObject(s, "doubleButton", card, {0.5f, 0}, {0, 850}, {600, 150});
    // The note goes with the offer: a clock that went back earned nothing to speak of.
    GameObject* note = makeObject(s, "Note_Text", dbl, {0.5f, 0}, {0, -55}, {800, 50});
    addText(note, "Your kites kept flying while you were away", 34, kMuted);
    // The scene builder recognises this video button by its own name together with its parent's
    // name, "doubleButton"; both must stay in step with waitForTheFirstVideo.
    engine::Button* confirm = makeButton(s, "Button_Confirm", dbl, {0.5f, 0.5f}, {0, 0}, {600, 150},
                                         "", "ui/button/orange");
    confirm->onClick.add([h] {
        if (h) h->Button_Confirm();
    });
    icon(s, "Icon", confirm->gameObject(), {0, 0.5f}, {80, 0}, 96, "ui/video");
    boldText(makeObject(s, "Times", confirm->gameObject(), {0, 0.5f}, {196, 0}, {110, 80}), "x2",
             58)
        ->outline = Color{0, 0, 0, 0.35f};
    icon(s, "CoinIcon", confirm->gameObject(), {0, 0.5f}, {292, 0}, 70, "ui/coin");
    GameObject* amount =
        makeObject(s, "doubleCoinText", confirm->gameObject(), {0, 0.5f}, {440, 0}, {230, 80});
    // Left-aligned so that the amount begins beside the coin whatever its length: the text box
    // starts at 325 and the coin icon ends at 327.
    engine::Text* doubled =
        boldText(amount, "", 54, Color::white(), engine::Text::Align::MiddleLeft);
    doubled->outline = Color{0, 0, 0, 0.35f};

    engine::Button* take =
        makeButton(s, "Button_Cancel", card, {0.5f, 0}, {0, 1010}, {420, 120}, "TAKE", "ui/button");
    take->onClick.add([h] {
        if (h) h->Button_Cancel();
    });

    // Handed over last, because the component was added to the panel before these parts existed.
    wb->coinText = earned;
    wb->doubleCoinText = doubled;
    wb->awayText = away;
    wb->doubleButton = dbl;
    // The label is made inside makeButton, so it is fetched by its child name; if no such child is
    // found, cancelLabel is left as it was.
    if (GameObject* t = take->gameObject()->find("Text"))
        wb->cancelLabel = t->getComponent<engine::Text>();
}

}  // namespace content
