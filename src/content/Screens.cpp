#include "content/Screens.h"

#include <vector>

#include "board/SFXManager.h"
#include "board/UnitManager.h"
#include "content/AchievementsContent.h"
#include "content/BoosterContent.h"
#include "content/GiftTimerContent.h"
#include "content/CrateContent.h"
#include "content/LandFillContent.h"
#include "content/LevelContent.h"
#include "content/Prefabs.h"
#include "content/ScreenParts.h"
#include "content/ShopContent.h"
#include "content/StoreContent.h"
#include "content/SettingsContent.h"
#include "crates/Script_GiftBoxSuccess.h"
#include "progression/AchievementsManager.h"
#include "engine/Layout.h"
#include "engine/ScrollView.h"
#include "engine/Tween.h"
#include "ui/GUIManager.h"
#include "ui/GameManager.h"
#include "ui/LoadingScreen.h"
#include "ui/Screen.h"

namespace content {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using Quorvane::UI::GUIManager;
using Quorvane::UI::ScreenName;

namespace {

// Plays the one-shot tweens of its subtree from the start whenever the object is shown.
class ReplayTweens final : public engine::Component {
public:
    void onEnable() override {
        std::vector<engine::Tween*> tweens;
        gameObject()->getComponentsInChildren(tweens);
        for (engine::Tween* t : tweens)
            if (t->style == engine::Tween::Style::Once) t->playForward();
    }
};

GUIManager* gui() { return GUIManager::Instance.get(); }

// Panels whose content comes later: a title and a way back. Full-screen pages get a header bar
// with "BACK"; overlays are a small card with "CLOSE".
void buildShell(engine::Scene& s, GameObject* canvas, ScreenName name, bool fullScreen,
                const std::string& title) {
    GameObject* panel = makePanel(s, canvas, name, fullScreen);
    if (fullScreen) {
        GameObject* bg = makeFull(s, "Background", panel);
        addImage(bg, "", Color::rgb(0xeaf3fb));
        GameObject* header = makeObject(s, "Header", panel, {0.5f, 0}, {0, 110}, {1080, 220});
        addImage(header, "", Color::rgb(0x3d93f0));
        makeLabel(s, "title_Text", header, 110, {640, 120}, title, 72, Color::white(), true)
            ->outline = Color{0, 0, 0, 0.3f};
        makeBackButton(s, header, {0, 0}, {140, 110}, {220, 120}, "BACK", "ui/button/orange");
        return;
    }
    makeBackdrop(s, panel);
    GameObject* card = makeCard(s, panel, 520);
    makeLabel(s, "title_Text", card, 130, {800, 110}, title, 64, kTitleBlue, true);
    makeBackButton(s, card, {0.5f, 0}, {0, 400}, {420, 140}, "CLOSE", "ui/button/blue");
}

// The loading screen: the game's emblem over the sky and the frame-by-frame loading picture.
void buildLoader(engine::Scene& s, GameObject* canvas) {
    GameObject* panel = makePanel(s, canvas, ScreenName::Loader, false);
    addImage(makeFull(s, "Background", panel), "ui/sky");
    GameObject* logo = makeObject(s, "Logo", panel, {0.5f, 0}, {0, 640}, {420, 420});
    addImage(logo, "ui/logo")->raycastTarget = false;
    GameObject* pic = makeObject(s, "LImg", panel, {0.5f, 0}, {0, 1120}, {300, 300});
    auto* img = addImage(pic, "ui/loading/0");
    img->preserveAspect = true;
    img->raycastTarget = false;
    auto* loading = pic->addComponent<Zephyra::LoadingScreen>();
    for (int i = 0; i <= Zephyra::LoadingScreen::kLastFrame; ++i)
        loading->LoadingImg.push_back("ui/loading/" + std::to_string(i));
    makeLabel(s, "Loading_Text", panel, 1340, {800, 90}, "LOADING...", 56, kTitleBlue, true);
}

// The quit question, over everything else.
GameObject* buildOutPanel(engine::Scene& s, GameObject* canvas) {
    GameObject* out = s.createObject("OutPanel", canvas, false);
    out->rect().stretchToParent();
    makeBackdrop(s, out);
    GameObject* card = makeCard(s, out, 600);
    makeLabel(s, "title_Text", card, 130, {800, 110}, "QUIT GAME?", 64, kTitleBlue, true);
    makeLabel(s, "message_Text", card, 270, {760, 140},
              "Do you want to leave? Your kites will keep earning for up to 3 hours.", 44);
    makeAction(s, "Button_ExitNo", card, {-205, 470}, {380, 140}, "NO", "ui/button", [] {
        if (GUIManager* g = gui()) g->ExitNo();
    });
    makeAction(s, "Button_ExitYes", card, {205, 470}, {380, 140}, "YES", "ui/button/orange", [] {
        if (GUIManager* g = gui()) g->ExitYes();
    });
    return out;
}

// Shown over the board while the game starts; it never catches the pointer, so the board can be
// played at once, and it fades out at the end of its time.
void buildStartOverlay(engine::Scene& s, GameObject* canvas) {
    GameObject* o = makeFull(s, "StartOverlay", canvas);
    auto* group = o->addComponent<engine::CanvasGroup>();
    group->blocksRaycasts = false;
    auto* fade = o->addComponent<engine::TweenAlpha>();
    fade->from = 1;
    fade->to = 0;
    fade->delay = Zephyra::GameManager::kShowSeconds - 0.4f;
    fade->duration = 0.4f;
    GameObject* glow = makeObject(s, "Glow", o, {0.5f, 0}, {0, 880}, {820, 820});
    addImage(glow, "ui/particle", Color{1, 1, 1, 0.75f})->raycastTarget = false;
    GameObject* logo = makeObject(s, "Logo", o, {0.5f, 0}, {0, 800}, {480, 480});
    auto* li = addImage(logo, "ui/logo");
    li->preserveAspect = true;
    li->raycastTarget = false;
    auto* grow = logo->addComponent<engine::TweenScale>();
    grow->from = {0.6f, 0.6f};
    grow->to = {1, 1};
    grow->duration = 0.5f;
    grow->ease = engine::Tween::Ease::OutBack;
    makeLabel(s, "Title_Text", o, 1110, {900, 170}, "Zephyra", 140, Color::white(), true)
        ->outline = Color::rgb(0x1d4e89, 0.9f);
    o->addComponent<Zephyra::GameManager>();
}

// A square button of the main screen: a face, a picture on it and an optional caption below
// the picture. Its click runs `fn`.
engine::Button* makeIconButton(engine::Scene& s, const std::string& name, GameObject* parent,
                               Vec2 anchor, Vec2 pos, float side, const std::string& face,
                               const std::string& icon, const std::string& caption,
                               std::function<void()> fn) {
    GameObject* o = makeObject(s, name, parent, anchor, pos, {side, side});
    auto* bg = addImage(o, face);
    bg->type = engine::Image::Type::Sliced;
    bg->sliceBorder = 48;
    auto* b = o->addComponent<engine::Button>();
    b->onClick.add(std::move(fn));
    const float iconSide = caption.empty() ? side * 0.66f : side * 0.56f;
    const float iconY = caption.empty() ? side * 0.5f : side * 0.4f;
    GameObject* pic = makeObject(s, "Icon", o, {0.5f, 0}, {0, iconY}, {iconSide, iconSide});
    auto* img = addImage(pic, icon);
    img->preserveAspect = true;
    img->raycastTarget = false;
    if (!caption.empty()) {
        GameObject* t = makeObject(s, "Text", o, {0.5f, 1}, {0, -side * 0.15f},
                                   {side - 20, side * 0.24f});
        auto* tx = addText(t, caption, side * 0.17f);
        tx->bold = true;
        tx->outline = Color{0, 0, 0, 0.35f};
    }
    return b;
}

// A soft band behind a bar of the main screen, drawn first so the bar's contents sit on it.
void addBand(engine::Scene& s, GameObject* bar, Vec2 inset) {
    GameObject* band = s.createObject("Band", bar);
    band->rect().stretchToParent();
    band->rect().sizeDelta = {-2 * inset.x, -2 * inset.y};
    band->setAsFirstSibling();
    auto* img = addImage(band, "", Color{1, 1, 1, 0.22f});
    img->cornerRadius = 44;
    img->raycastTarget = false;
}

}  // namespace

void buildMainScreenFrame(engine::Scene& s, GameObject* main) {
    // Top bar (canvas y 0 to 280): the coin labels stay at the left; the middle right of it,
    // about x 470 to 900, is kept free for the level badge and bar; settings and achievements
    // stand in a column at the right edge.
    if (GameObject* top = main->find("TopBar")) {
        addBand(s, top, {16, 14});
        makeIconButton(s, "settingsButton", top, {1, 0}, {-88, 82}, 124, "ui/button/blue",
                       "ui/gear", "", [] {
                           if (GUIManager* g = gui()) g->OpenScreenExplicitly(ScreenName::Settings);
                       });
        engine::Button* ach = makeIconButton(
            s, "achievementsButton", top, {1, 0}, {-88, 204}, 108, "ui/button/orange",
            "ui/trophy", "", [] {
                if (GUIManager* g = gui()) g->OpenScreenExplicitly(ScreenName::Achievements);
                // The list is built afresh, so its rewards follow the board's income now.
                if (auto* m = Zephyra::AchievementsManager::instance.get())
                    m->AchivementsManagerWorker();
            });
        // The count badge is the button's first child and holds its number in its own first
        // child; it shows once there are rewards to collect.
        GameObject* badge = s.createObject("Badge", ach->gameObject(), false);
        badge->rect().place({1, 0}, {-10, 10}, {52, 52});
        badge->setAsFirstSibling();
        addImage(badge, "ui/circle", Color::rgb(0xff4d5e))->raycastTarget = false;
        GameObject* num = makeFull(s, "Text", badge);
        addText(num, "0", 30)->bold = true;
    }

    // Bottom bar (canvas y 1520 to 1920). A row for the shop, the 2X coins and the starter pack
    // runs along its top (y 1520 to 1640); below it the crate button owns the middle (x 360 to
    // 720), with the unit store at its left and the land fill at its right.
    GameObject* bottom = makeObject(s, "BottomBar", main, {0.5f, 0}, {0, 1720}, {1080, 400});
    addBand(s, bottom, {16, 14});
    engine::Button* store = makeIconButton(
        s, "storeButton", bottom, {0, 0}, {180, 250}, 240, "ui/button/orange", "ui/shop", "STORE",
        [] {
            if (GUIManager* g = gui()) g->OpenScreenExplicitly(ScreenName::Store);
        });
    decorateStoreButton(s, store);
    engine::Button* fill = makeIconButton(s, "FillLand_Button", bottom, {1, 0}, {-180, 250}, 240,
                                          "ui/button/blue", "crate/normal/0", "FILL", [] {});
    buildLandFillButton(s, fill->gameObject());
}

GameObject* makePanel(engine::Scene& s, GameObject* canvas, ScreenName name, bool fullScreen) {
    GameObject* p = s.createObject(std::string(Quorvane::UI::screenNameText(name)), canvas, false);
    p->rect().stretchToParent();
    auto* screen = p->addComponent<Quorvane::UI::Screen>(name, fullScreen);
    // These answer a tap on whatever is showing (a refusal or question, the crate just tapped)
    // and come at once; every other dialog waits until the one showing has closed.
    if (name == ScreenName::MessagePanel || name == ScreenName::MystryGiftBox)
        screen->waitsItsTurn = false;
    return p;
}

GameObject* makeBackdrop(engine::Scene& s, GameObject* parent) {
    GameObject* b = makeFull(s, "Backdrop", parent);
    addImage(b, "", Color{0, 0, 0, 0.55f});
    return b;
}

GameObject* makeScrollingList(engine::Scene& s, GameObject* panel, const std::string& listName,
                              float top) {
    GameObject* view = s.createObject("Scroll View", panel);
    view->rect().place({0, 0}, {0, top}, {1080, 1920 - top}, {0, 0});
    addImage(view, "", Color{1, 1, 1, 0});  // catches drags between the cards
    view->addComponent<engine::RectMask>();
    auto* scroll = view->addComponent<engine::ScrollView>();
    GameObject* list = s.createObject(listName, view);
    list->rect().place({0, 0}, {0, 0}, {1080, 0}, {0, 0});
    auto* column = list->addComponent<engine::VerticalLayoutGroup>();
    column->fitHeight = true;
    column->paddingTop = 30;
    column->paddingBottom = 90;
    column->spacing = {0, 22};
    scroll->content = list;
    return list;
}

GameObject* makeCard(engine::Scene& s, GameObject* parent, float height, Vec2 offset) {
    GameObject* card = makeObject(s, "Card", parent, {0.5f, 0.5f}, offset, {kCardWidth, height});
    auto* img = addImage(card, "ui/panel");
    img->type = engine::Image::Type::Sliced;
    img->sliceBorder = 48;
    auto* grow = card->addComponent<engine::TweenScale>();
    grow->from = {0.85f, 0.85f};
    grow->to = {1, 1};
    grow->duration = 0.22f;
    grow->ease = engine::Tween::Ease::OutBack;
    grow->ignoreTimeScale = true;  // dialogs also open while a tutorial holds game time
    replayTweensOnShow(parent);
    return card;
}

engine::Text* makeLabel(engine::Scene& s, const std::string& name, GameObject* parent, float y,
                        Vec2 size, const std::string& text, float fontSize, Color c, bool bold) {
    GameObject* o = makeObject(s, name, parent, {0.5f, 0}, {0, y}, size);
    auto* t = addText(o, text, fontSize, c);
    t->bold = bold;
    return t;
}

engine::Button* makeAction(engine::Scene& s, const std::string& name, GameObject* parent, Vec2 pos,
                           Vec2 size, const std::string& label, const std::string& sprite,
                           std::function<void()> fn) {
    engine::Button* b = makeButton(s, name, parent, {0.5f, 0}, pos, size, label, sprite);
    b->onClick.add(std::move(fn));
    return b;
}

engine::Button* makeBackButton(engine::Scene& s, GameObject* parent, Vec2 anchor, Vec2 pos,
                               Vec2 size, const std::string& label, const std::string& sprite) {
    engine::Button* b = makeButton(s, "Button_Back", parent, anchor, pos, size, label, sprite);
    b->onClick.add([] {
        if (GUIManager* g = gui()) g->Back();
    });
    return b;
}

GameObject* makeRays(engine::Scene& s, const std::string& name, GameObject* parent, Vec2 pos,
                     float size) {
    GameObject* r = makeObject(s, name, parent, {0.5f, 0}, pos, {size, size});
    addImage(r, "ui/rays", Color{1, 0.93f, 0.55f, 0.85f})->raycastTarget = false;
    auto* spin = r->addComponent<engine::TweenRotation>();
    spin->from = 0;
    spin->to = 360;
    spin->duration = 14;
    spin->style = engine::Tween::Style::Loop;
    spin->ignoreTimeScale = true;
    return r;
}

void replayTweensOnShow(GameObject* o) {
    if (!o->getComponent<ReplayTweens>()) o->addComponent<ReplayTweens>();
}

void buildScreens(engine::Scene& s, GameObject* canvas, Zephyra::GameRecords& records,
                  const std::vector<Zephyra::AchievementSetSpec>& achievements) {
    // The large kite pictures of the new-kite dialog are the kites' own sprites, drawn big.
    if (GameObject* managers = canvas->find("Managers"))
        if (auto* um = managers->getComponent<Zephyra::UnitManager>()) {
            um->itemUnlockedSprites.clear();
            for (const Zephyra::Unit& u : records.units()) um->itemUnlockedSprites.push_back(u.sprite);
        }

    // One shine material per scene load, shared by every kite picture.
    auto kiteMaterial = std::make_shared<engine::Material>("KiteShine");
    kiteMaterial->setFloat(GUIManager::kShineLocation, 1);  // 1: the band is off the picture

    buildStartOverlay(s, canvas);

    // Children draw in order, so full-screen pages come first and every dialog can open over
    // them; the message dialog and the loader sit above the other dialogs. Once the game runs,
    // the screen manager raises each panel it opens above the others.
    buildStore(s, canvas, records, kiteMaterial);
    buildShop(s, canvas);
    buildAchievements(s, canvas, achievements);
    buildSettings(s, canvas);
    buildDoubleCoin(s, canvas);
    buildShell(s, canvas, ScreenName::EarningOnStart, false, "WHILE YOU WERE AWAY");
    buildWelcomeBack(s, canvas);
    buildGiftPanel(s, canvas, kiteMaterial);
    buildShell(s, canvas, ScreenName::GiftBoxSuccess, false, "GIFT BOX");
    if (GameObject* p = canvas->find("GiftBoxSuccess"))
        p->addComponent<Zephyra::Script_GiftBoxSuccess>();
    buildStarterPack(s, canvas);
    buildAutoLandFill(s, canvas);
    buildLandFillTut(s, canvas);
    buildLevelUp(s, canvas);
    buildNewUnit(s, canvas, kiteMaterial);
    buildRateUs(s, canvas);
    buildAchievementUnlocked(s, canvas);
    buildMessagePanel(s, canvas);
    buildLoader(s, canvas);

    GameObject* info = buildItemInformation(s, canvas, records, kiteMaterial);
    // The popup's pop is a sound effect: it goes quiet with the others.
    if (GameObject* o = canvas->find("SFXManager"))
        if (auto* sfx = o->getComponent<Zephyra::SFXManager>())
            sfx->audios.emplace_back(info->getComponent<engine::AudioSource>());
    GameObject* out = buildOutPanel(s, canvas);

    GameObject* managerObj = s.createObject("GUIManager", canvas);
    auto* gm = managerObj->addComponent<GUIManager>();
    gm->itemInformationScreen = info;
    gm->OutPanel = out;
    gm->kMaterial = kiteMaterial;
}

}  // namespace content
