#include "content/ServicesContent.h"

#include "content/Prefabs.h"
#include "content/ScreenParts.h"
#include "services/QVCrossPromoBannerCanvasScript.h"
#include "services/QVCrossPromoPlacement.h"
#include "services/QVLogScrollViewScript.h"
#include "services/QVUtilities.h"

namespace content {

using engine::Color;
using engine::GameObject;
using engine::Handle;
using engine::Vec2;
using Quorvane::QVUtilities;

namespace {

// Looked up afresh at each click instead of being captured, so the buttons can be built before the
// hub exists. Callers test for null, and a click without a hub does nothing.
QVUtilities* hub() {
    return QVUtilities::Instance.get();
}

// Where promotions go (canvas units; y grows downward): the strip between the top bar's labels
// (down to y 205) and the board (from 300), and the one between the board (down to 1500) and
// the bottom buttons (from 1540).
constexpr float kTopStripY = 252;
constexpr float kBottomStripY = 1510;
constexpr float kPromoXs[3] = {270, 540, 810};
constexpr Vec2 kTopBanner{360, 90};
constexpr Vec2 kBottomBanner{200, 50};
constexpr Vec2 kVideoHolder{520, 92};

// The small close button in the top right corner of a promotion.
void addClose(engine::Scene& s, GameObject* promo, float side) {
    // Anchored to the promotion's top right corner and kept 6 units inside it: a side of 44 puts
    // the centre at (-28, 28), so the button's right edge lies at -6.
    engine::Button* b =
        makeButton(s, "Button_CloseCrossPromo", promo, {1, 0}, {-side * 0.5f - 6, side * 0.5f + 6},
                   {side, side}, "X", "ui/button/orange");
    b->onClick.add([] {
        if (QVUtilities* h = hub()) h->CloseCrossPromo();
    });
}

}  // namespace

void addPrivacyPolicyLink(engine::Scene& s, GameObject* parent, Vec2 pos, float fontSize) {
    engine::Button* b = makeAction(s, "Button_PrivacyPolicyLinkClicked", parent, pos,
                                   {fontSize * 10, fontSize * 1.8f}, "PRIVACY POLICY", "", [] {
                                       if (QVUtilities* h = hub())
                                           h->Button_PrivacyPolicyLinkClicked();
                                   });
    // A link, not a button: blue words on the card, nothing behind them.
    if (auto* img = b->gameObject()->getComponent<engine::Image>()) img->color = Color{1, 1, 1, 0};
    if (GameObject* t = b->gameObject()->find("Text")) {
        auto* text = t->getComponent<engine::Text>();
        text->fontSize = fontSize;
        text->color = kTitleBlue;
        text->outline = Color{0, 0, 0, 0};
    }
}

namespace {

// The question asked on a first start; the game holds still until it is answered.
GameObject* buildConsent(engine::Scene& s, GameObject* root) {
    GameObject* popup = s.createObject("ConsentPopUpPortrait", root, false);
    popup->rect().stretchToParent();
    makeBackdrop(s, popup);
    GameObject* card = makeCard(s, popup, 840);
    makeLabel(s, "title_Text", card, 120, {820, 110}, "YOUR PRIVACY", 64, kTitleBlue, true);
    makeLabel(s, "message_Text", card, 330, {780, 300},
              "Zephyra asks our server which adverts and promotions of our other games to show. "
              "It sends only the game's name and platform. Is that all right? You can play "
              "either way.",
              42);
    makeAction(s, "Button_ConsentNo", card, {-205, 610}, {380, 140}, "NO", "ui/button/blue", [] {
        if (QVUtilities* h = hub()) h->ConsentReceived(false);
    });
    makeAction(s, "Button_ConsentYes", card, {205, 610}, {380, 140}, "YES", "ui/button", [] {
        if (QVUtilities* h = hub()) h->ConsentReceived(true);
    });
    addPrivacyPolicyLink(s, card, {0, 755}, 36);
    return popup;
}

// The nine banner places, each a picture that opens the promoted game's store page when tapped.
void buildBannerCanvas(engine::Scene& s, GameObject* root) {
    GameObject* canvas = makeFull(s, "QVCrossPromoBannerCanvas", root);
    auto* script = canvas->addComponent<Quorvane::QVCrossPromoBannerCanvasScript>();
    Handle<Quorvane::QVCrossPromoBannerCanvasScript> h(script);
    // The board fills the screen's width from y 300 to 1500: a promotion goes only where it
    // hides no cell of any layout and no button. The top and middle rows share the strip
    // between the top bar's labels and the board, the bottom row the narrow strip between the
    // board and the bottom buttons.
    canvas->addComponent<engine::CanvasGroup>();  // the hub hides it under full-screen pages
    for (int i = 0; i < 9; ++i) {
        auto type = static_cast<Quorvane::CrossPromoAdType>(i);
        const bool bottom = i >= 6;
        const Vec2 at{kPromoXs[i % 3], bottom ? kBottomStripY : kTopStripY};
        GameObject* place = makeObject(s, std::string(Quorvane::crossPromoAdTypeText(type)), canvas,
                                       {0, 0}, at, bottom ? kBottomBanner : kTopBanner);
        place->setActive(false);
        place->addComponent<engine::RawImage>();
        place->addComponent<engine::Button>()->onClick.add([h] {
            if (h) h->BannerClicked();
        });
        addClose(s, place, bottom ? 40 : 44);
    }
}

void buildVideoCanvas(engine::Scene& s, GameObject* root) {
    GameObject* canvas = makeFull(s, "QVCrossPromoVideoCanvas", root);
    canvas->addComponent<engine::CanvasGroup>();  // the hub hides it under full-screen pages
    // In the strip between the top bar's labels and the board: the video on the left, the
    // game's name beside it.
    GameObject* holder =
        makeObject(s, "CrossPromoVideoHolder", canvas, {0, 0}, {540, kTopStripY}, kVideoHolder);
    holder->setActive(false);
    auto* bg = addImage(holder, "ui/panel");
    bg->type = engine::Image::Type::Sliced;
    bg->sliceBorder = 24;
    GameObject* pic = makeObject(s, "VideoImage", holder, {0, 0.5f}, {86, 0}, {148, 84});
    auto* raw = pic->addComponent<engine::RawImage>();
    raw->color = Color::white();
    pic->addComponent<engine::Button>()->onClick.add([] {
        if (QVUtilities* h = hub()) h->ItemClicked();
    });
    GameObject* name =
        makeObject(s, "Text_Label_Name", holder, {0, 0.5f}, {330, 0}, {300, 60});
    addText(name, "", 32, kTitleBlue)->bold = true;
    addClose(s, holder, 40);
    s.createObject("CrossPromoVideoPlayer", canvas);
}

// It has no button of its own, and its backdrop holds off touches, so other code has to hide it
// again.
void buildPreLoader(engine::Scene& s, GameObject* root) {
    GameObject* p = s.createObject("QVPreLoaderCanvas", root, false);
    p->rect().stretchToParent();
    makeBackdrop(s, p);
    makeLabel(s, "Loading_Text", p, 960, {800, 100}, "PLEASE WAIT...", 60, Color::white(), true);
}

// The small emblem shown when the control server asks for no adverts this run.
GameObject* buildLogo(engine::Scene& s, GameObject* root) {
    // At the right end of the strip above the board, beside the banners' places.
    GameObject* logo =
        makeObject(s, "GameLogoAnimation", root, {0, 0}, {1035, kTopStripY}, {84, 84});
    logo->setActive(false);
    GameObject* glow = makeFull(s, "Glow", logo);
    addImage(glow, "ui/particle", Color{1, 1, 1, 0.6f})->raycastTarget = false;
    GameObject* pic = makeFull(s, "Logo", logo);
    auto* img = addImage(pic, "ui/logo", Color{1, 1, 1, 0.4f});
    img->preserveAspect = true;
    img->raycastTarget = false;
    return logo;
}

void buildLogView(engine::Scene& s, GameObject* root) {
    GameObject* view = makeFull(s, "QVLogScrollView", root);
    GameObject* panel = makeObject(s, "Viewport", view, {0.5f, 0.5f}, {0, 0}, {1000, 1400});
    auto* bg = addImage(panel, "", Color{0, 0, 0, 0.75f});
    bg->raycastTarget = false;
    panel->addComponent<engine::RectMask>();
    GameObject* line = makeObject(s, "LogText", panel, {0.5f, 0.5f}, {0, 0}, {960, 1360});
    // Aligned to the bottom, so the end of the text stays in view; the mask on the panel clips
    // whatever rises past its top.
    addText(line, "", 26, Color::white(), engine::Text::Align::LowerLeft);
    auto* script = view->addComponent<Quorvane::QVLogScrollViewScript>();
    script->scrollview = panel;
    Handle<Quorvane::QVLogScrollViewScript> h(script);
    // The button hangs on the view, beside the panel, so it can still be tapped when the panel is
    // hidden.
    engine::Button* b = makeButton(s, "Button_ShowHideLogClicked", view, {0, 1}, {70, -40},
                                   {120, 64}, "LOG", "ui/button/blue");
    b->onClick.add([h] {
        if (h) h->Button_ShowHideLogClicked();
    });
}

}  // namespace

void buildServiceHub(engine::Scene& s, const ServiceSettings& settings) {
    GameObject* root = makeFull(s, "QVUtilities", nullptr);
    s.createObject("QVBannerAdCanvas", root);
    buildBannerCanvas(s, root);
    buildVideoCanvas(s, root);
    GameObject* logo = buildLogo(s, root);
    buildPreLoader(s, root);
    GameObject* message = buildQVMessagePanel(s, root);
    if (settings.logView) buildLogView(s, root);
    GameObject* consent = buildConsent(s, root);

    // Added last: the hub finds its parts as soon as it wakes.
    auto* h = root->addComponent<QVUtilities>();
    h->gameBundle = settings.gameBundle;
    h->domain = settings.domain;
    h->baseUrl = settings.baseUrl;
    h->platform = settings.platform;
    h->privacyPolicyUrl = settings.privacyPolicyUrl;
    h->storeWebPage = settings.storeWebPage;
    h->socialPages = settings.socialPages;
    h->consentPopUpPortrait = consent;
    h->qvMessagePanel = message;
    h->gameLogoAnimation = logo;
}

// The object belongs to `screen` and not to the hub's root, so it is shown and hidden along with
// that screen.
GameObject* buildCrossPromoPlace(engine::Scene& s, GameObject* screen) {
    GameObject* place = s.createObject("QVCrossPromoPlacement", screen);
    place->addComponent<Quorvane::QVCrossPromoPlacement>();
    return place;
}

}  // namespace content
