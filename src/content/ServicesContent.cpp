#include "content/ServicesContent.h"

#include <memory>

#include "content/Prefabs.h"
#include "content/ScreenParts.h"
#include "game/ServiceHooks.h"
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

QVUtilities* hub() {
    return QVUtilities::Instance.get();
}

// The small close button in the top right corner of a promotion.
void addClose(engine::Scene& s, GameObject* promo, float side) {
    engine::Button* b =
        makeButton(s, "Button_CloseCrossPromo", promo, {1, 0}, {-side * 0.5f - 6, side * 0.5f + 6},
                   {side, side}, "X", "ui/button/orange");
    b->onClick.add([] {
        if (QVUtilities* h = hub()) h->CloseCrossPromo();
    });
}

// The question asked on a first start; the game holds still until it is answered.
GameObject* buildConsent(engine::Scene& s, GameObject* root) {
    GameObject* popup = s.createObject("ConsentPopUpPortrait", root, false);
    popup->rect().stretchToParent();
    makeBackdrop(s, popup);
    GameObject* card = makeCard(s, popup, 740);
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
    return popup;
}

// The nine banner places, each a picture that opens the promoted game's store page when tapped.
void buildBannerCanvas(engine::Scene& s, GameObject* root) {
    GameObject* canvas = makeFull(s, "QVCrossPromoBannerCanvas", root);
    auto* script = canvas->addComponent<Quorvane::QVCrossPromoBannerCanvasScript>();
    Handle<Quorvane::QVCrossPromoBannerCanvasScript> h(script);
    // Rows just below the top bar, in the middle of the board and just above the bottom bar.
    const float xs[3] = {270, 540, 810}, ys[3] = {372, 960, 1448};
    for (int i = 0; i < 9; ++i) {
        auto type = static_cast<Quorvane::CrossPromoAdType>(i);
        GameObject* place = makeObject(s, std::string(Quorvane::crossPromoAdTypeText(type)), canvas,
                                       {0, 0}, {xs[i % 3], ys[i / 3]}, {500, 125});
        place->setActive(false);
        place->addComponent<engine::RawImage>();
        place->addComponent<engine::Button>()->onClick.add([h] {
            if (h) h->BannerClicked();
        });
        addClose(s, place, 44);
    }
}

void buildVideoCanvas(engine::Scene& s, GameObject* root) {
    GameObject* canvas = makeFull(s, "QVCrossPromoVideoCanvas", root);
    // Over the right half of the board's second row: small enough to leave most of a cell.
    GameObject* holder =
        makeObject(s, "CrossPromoVideoHolder", canvas, {1, 0}, {-230, 560}, {420, 300});
    holder->setActive(false);
    auto* bg = addImage(holder, "ui/panel");
    bg->type = engine::Image::Type::Sliced;
    bg->sliceBorder = 48;
    GameObject* pic = makeObject(s, "VideoImage", holder, {0.5f, 0}, {0, 122}, {390, 220});
    auto* raw = pic->addComponent<engine::RawImage>();
    raw->color = Color::white();
    pic->addComponent<engine::Button>()->onClick.add([] {
        if (QVUtilities* h = hub()) h->ItemClicked();
    });
    makeLabel(s, "Text_Label_Name", holder, 265, {390, 56}, "", 34, kTitleBlue, true);
    addClose(s, holder, 56);
    s.createObject("CrossPromoVideoPlayer", canvas);
}

void buildPreLoader(engine::Scene& s, GameObject* root) {
    GameObject* p = s.createObject("QVPreLoaderCanvas", root, false);
    p->rect().stretchToParent();
    makeBackdrop(s, p);
    makeLabel(s, "Loading_Text", p, 960, {800, 100}, "PLEASE WAIT...", 60, Color::white(), true);
}

// The small emblem shown when the control server asks for no adverts this run.
GameObject* buildLogo(engine::Scene& s, GameObject* root) {
    GameObject* logo = makeObject(s, "GameLogoAnimation", root, {0, 0}, {92, 372}, {130, 130});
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
    addText(line, "", 26, Color::white(), engine::Text::Align::LowerLeft);
    auto* script = view->addComponent<Quorvane::QVLogScrollViewScript>();
    script->scrollview = panel;
    Handle<Quorvane::QVLogScrollViewScript> h(script);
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
    h->socialPages = settings.socialPages;
    h->consentPopUpPortrait = consent;
    h->qvMessagePanel = message;
    h->screenOpener = std::make_shared<Zephyra::ScreenOpener>();
    h->gameLogoAnimation = logo;
}

GameObject* buildCrossPromoPlace(engine::Scene& s, GameObject* screen) {
    GameObject* place = s.createObject("QVCrossPromoPlacement", screen);
    place->addComponent<Quorvane::QVCrossPromoPlacement>();
    return place;
}

}  // namespace content
