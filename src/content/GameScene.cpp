#include "content/GameScene.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string>

#include "board/CoinPopUp.h"
#include "board/DeleteItemManager.h"
#include "board/DragableUnit.h"
#include "board/GridManager.h"
#include "board/UnitManager.h"
#include "content/AchievementTable.h"
#include "content/BoardContent.h"
#include "content/BoosterContent.h"
#include "content/CrateContent.h"
#include "content/DataTables.h"
#include "content/LevelContent.h"
#include "content/LevelTable.h"
#include "content/Prefabs.h"
#include "content/Screens.h"
#include "content/ServicesContent.h"
#include "content/ShopContent.h"
#include "content/TutorialContent.h"
#include "economy/Coin2XManager.h"
#include "economy/PlayerCoinsDisplay.h"
#include "engine/Layout.h"
#include "engine/Tween.h"
#include "progression/ShopManager.h"
#include "records/DataProvider.h"
#include "services/QVNotificationsManager.h"
#include "services/VideoAds.h"
#include "services/VideoButtonWait.h"
#include "ui/GUIManager.h"
#include "ui/Screen.h"
#include "ui/SettingsManager.h"

namespace content {


namespace {

// The buttons that play a rewarded video wait for the run's first one (VideoButtonWait) rather
// than answer "VIDEO NOT AVAILABLE" to a player who taps in the first seconds. The gift crate's
// video button is left out: its own timer opens and closes it.
void waitForTheFirstVideo(engine::GameObject* root) {
    static const char* const kVideoButtons[] = {"DoubleCoins",         "WatchVideoToFillLand_Button",
                                                "Button_UpgradeCrate", "Button_FasterCrates",
                                                "FreeItem_Unit"};
    std::vector<engine::GameObject*> todo{root};
    while (!todo.empty()) {
        engine::GameObject* o = todo.back();
        todo.pop_back();
        // The welcome-back offer's doubling and the crate panel's upgrade.
        bool video = o->parent() && o->name() == "Button_Confirm" &&
                     (o->parent()->name() == "doubleButton" ||
                      o->parent()->name() == "upgrade_Button");
        for (const char* n : kVideoButtons) video = video || o->name() == n;
        if (video && o->getComponent<engine::Button>()) o->addComponent<Zephyra::VideoButtonWait>();
        for (engine::GameObject* c : o->children()) todo.push_back(c);
    }
}

}  // namespace

namespace {

// "facebook" and "twitter" are addresses; "instagram" is a profile address whose last part is
// the user name that the app link takes.
void applySocialPages(Zephyra::SettingsManager& m,
                      const std::map<std::string, std::string>& pages) {
    if (auto it = pages.find("facebook"); it != pages.end()) m.facebookUrl = it->second;
    if (auto it = pages.find("twitter"); it != pages.end()) m.twitterUrl = it->second;
    if (auto it = pages.find("instagram"); it != pages.end()) {
        std::string url = it->second;
        while (!url.empty() && url.back() == '/') url.pop_back();
        const size_t slash = url.rfind('/');
        std::string name = slash == std::string::npos ? std::string() : url.substr(slash + 1);
        const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_';
        });
        if (plain) m.instagramUserName = name;
    }
}

}  // namespace
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

// Moves a cloud sideways and wraps it around the canvas.
class CloudDrift : public engine::Component {
  public:
    explicit CloudDrift(float speed) : speed_(speed) {}
    void update(float dt) override {
        Vec2& p = rect().anchoredPosition;
        p.x += speed_ * dt;
        float w = rect().size().x;
        if (p.x > scene().canvasSize().x + w * 0.5f) p.x = -w * 0.5f;
    }

  private:
    float speed_;
};

}  // namespace

void buildSky(engine::Scene& s, GameObject* parent) {
    addImage(makeFull(s, "Background", parent), "ui/sky")->raycastTarget = false;
    GameObject* clouds = makeFull(s, "Clouds", parent);
    const struct {
        float x, y, w, speed;
        int kind;
    } rows[] = {{120, 220, 420, 18, 0},
                {760, 420, 520, 12, 1},
                {300, 1180, 460, 22, 2},
                {900, 1500, 380, 15, 0},
                {80, 1720, 500, 10, 1}};
    int i = 0;
    for (auto& c : rows) {
        GameObject* o = makeObject(s, "Cloud " + std::to_string(i++), clouds, {0, 0}, {c.x, c.y},
                                   {c.w, c.w * 0.55f});
        addImage(o, "ui/cloud/" + std::to_string(c.kind), Color{1, 1, 1, 0.85f})->raycastTarget =
            false;
        o->addComponent<CloudDrift>(c.speed);
    }
}

GameObject* buildKite(engine::Scene& s, GameObject* parent) {
    GameObject* kite = s.createObject("Unit", parent);
    kite->rect().place({0.5f, 0.5f}, {0, 0}, {200, 146});
    // An invisible surface that catches the pointer over the whole cell.
    kite->addComponent<engine::Image>("", Color{1, 1, 1, 0});
    kite->addComponent<engine::CanvasGroup>();
    auto* pulse = kite->addComponent<engine::TweenScale>();
    pulse->from = {0.92f, 0.92f};
    pulse->to = {0.8f, 0.8f};
    pulse->duration = 0.25f;
    pulse->ease = engine::Tween::Ease::OutQuad;
    pulse->setEnabled(false);

    GameObject* shine = s.createObject("MergeShine", kite, false);
    shine->rect().place({0.5f, 0.5f}, {0, 0}, {260, 260});
    addImage(shine, "ui/rays", Color{1, 0.95f, 0.6f, 0.9f})->raycastTarget = false;
    auto* spin = shine->addComponent<engine::TweenRotation>();
    spin->from = 0;
    spin->to = 90;
    spin->duration = 0.9f;
    auto* grow = shine->addComponent<engine::TweenScale>();
    grow->from = {0.3f, 0.3f};
    grow->to = {1.2f, 1.2f};
    grow->duration = 0.9f;
    grow->ease = engine::Tween::Ease::OutQuad;
    engine::Handle<GameObject> hs(shine);
    grow->onFinished = [hs] {
        if (hs) hs->setActive(false);
    };

    GameObject* pic = s.createObject("Image", kite);
    pic->rect().place({0.5f, 0.5f}, {0, 0}, {195, 150});
    auto* img = addImage(pic, "kite/0");
    img->preserveAspect = true;
    img->raycastTarget = false;
    // Every kite picture shares the screen manager's material, so all kites shine in step.
    if (Quorvane::UI::GUIManager* gui = Quorvane::UI::GUIManager::Instance.get())
        img->material = gui->kMaterial;

    // Every kite carries its level number, so levels read without relying on colour.
    GameObject* badge = makeObject(s, "LevelBadge", kite, {1, 1}, {-26, -22}, {54, 54});
    addImage(badge, "ui/badge", Color::rgb(0x1d4e89))->raycastTarget = false;
    GameObject* num = makeFull(s, "level_Text", badge);
    auto* t = addText(num, "1", 30);
    t->bold = true;

    GameObject* pop = buildCoinPopUp(s, kite);

    auto* du = kite->addComponent<Zephyra::DragableUnit>();
    du->unitUpdatedTween = pulse;
    du->coinPopUp = pop->getComponent<Zephyra::CoinPopUp>();
    return kite;
}

std::optional<LoadedTables> loadGameTables(const std::string& dir, std::string* error) {
    std::string why;
    auto units = loadKiteCatalogue(dir + "/kites.json", &why);
    auto board = units ? loadBoardStart(dir + "/board.json", static_cast<int>(units->size()), &why)
                       : std::nullopt;
    auto levels = board ? loadLevelTable(dir + "/levels.json", &why) : std::nullopt;
    auto layout = levels ? loadBoardLayout(&why) : std::nullopt;
    auto achievements =
        layout ? loadAchievementTable(dir + "/achievements.json", &why) : std::nullopt;
    auto settings = achievements ? loadServiceSettings(dir + "/services.json", &why) : std::nullopt;
    auto offers = settings ? loadOfferTable(dir + "/offers.json", &why) : std::nullopt;
    if (!offers) {
        if (error) *error = why;
        return std::nullopt;
    }
    return LoadedTables{std::move(*units), std::move(*board),
                        GameTables{std::move(*levels), std::move(*layout), std::move(*achievements),
                                   std::move(*settings), std::move(*offers)}};
}

void buildGameScene(engine::Scene& s, Zephyra::GameRecords& records, const GameTables& tables) {
    GameObject* canvas = makeFull(s, "Canvas", nullptr);
    buildSky(s, canvas);

    GameObject* managers = s.createObject("Managers", canvas);
    managers->addComponent<Zephyra::DataProvider>(records);
    managers->addComponent<Zephyra::UnitManager>(
        records.units(), [](engine::Scene& sc, GameObject* p) { return buildKite(sc, p); });
    // The coins-per-second tints: navy with no booster, green for 2X, magenta for 4X; dark
    // enough to read on the sky, and apart in hue as well as in lightness.
    auto* boosters = managers->addComponent<Zephyra::Coin2XManager>();
    boosters->coins1xColor = Color::rgb(0x1d4e89);
    boosters->coins2xColor = Color::rgb(0x0a6b2e);
    boosters->coins4xColor = Color::rgb(0x9c1470);
    managers->addComponent<Zephyra::QVNotificationsManager>();

    GameObject* main = makeFull(s, "MainMenu", canvas);
    main->addComponent<Quorvane::UI::Screen>(Quorvane::UI::ScreenName::MainMenu, true, true);

    // Top bar: coins and coins per second.
    GameObject* top = makeObject(s, "TopBar", main, {0.5f, 0}, {0, 140}, {1080, 280});
    GameObject* coinIcon = makeObject(s, "CoinIcon", top, {0, 0.5f}, {90, -30}, {96, 96});
    addImage(coinIcon, "ui/coin")->raycastTarget = false;
    GameObject* coinsObj = makeObject(s, "playerCoins_Text", top, {0, 0.5f}, {380, -30}, {480, 90});
    auto* coins = addText(coinsObj, "0", 64, Color::white(), engine::Text::Align::MiddleLeft);
    coins->bold = true;
    coins->outline = Color::rgb(0x1d4e89, 0.8f);
    coinsObj->addComponent<Zephyra::PlayerCoinsDisplay>(Zephyra::PlayerCoinsDisplay::totalCoins);
    GameObject* rateObj = makeObject(s, "coinPerSec_Text", top, {0, 0.5f}, {380, 45}, {480, 60});
    addText(rateObj, "0", 40, Color::rgb(0x1d4e89), engine::Text::Align::MiddleLeft);
    rateObj->addComponent<Zephyra::PlayerCoinsDisplay>(Zephyra::PlayerCoinsDisplay::coinPerSec);
    buildLevelDisplay(s, top, tables.levels);

    buildBoard(s, main, records, tables.layout);
    buildMainScreenFrame(s, main);
    buildCrates(s, managers, main);
    buildBoosterButtons(s, main);
    buildShopButtons(s, main);

    // The delete target shows over the crate button while a kite is dragged: the top bar's
    // coins and level stay in view, nothing on the bottom bar is of use mid-drag, and a thumb
    // reaches the bottom of a phone most easily.
    GameObject* del = makeObject(s, "DeleteItem", canvas, {0.5f, 0}, {0, 1730}, {260, 260});
    // A round plate under the bin sets it apart from the button beneath; the plate is what
    // turns red while a kite is over it.
    GameObject* bin = makeObject(s, "deleteItemObject", del, {0.5f, 0.5f}, {0, 0}, {240, 240});
    addImage(bin, "ui/circle");
    GameObject* icon = makeObject(s, "Bin", bin, {0.5f, 0.5f}, {0, 0}, {170, 170});
    addImage(icon, "ui/bin")->raycastTarget = false;
    auto* dm = del->addComponent<Zephyra::DeleteItemManager>();
    dm->deleteItemObject = bin;
    dm->normalSprite = dm->hoverSprite = "ui/circle";

    buildEffects(s, canvas, main);

    buildScreens(s, canvas, records, tables.achievements);
    if (auto* shop = managers->getComponent<Zephyra::ShopManager>())
        shop->videosPerDay = tables.offers.videosPerDay;
    // The settings page's links go to the studio's pages named in the service settings.
    if (auto* settings = managers->getComponent<Zephyra::SettingsManager>())
        applySocialPages(*settings, tables.services.socialPages);
    // Promotion places: the main screen, and the unit store's page.
    buildCrossPromoPlace(s, main);
    if (GameObject* store = canvas->find("Store")) buildCrossPromoPlace(s, store);
    buildTutorials(s, canvas, main);
    waitForTheFirstVideo(canvas);

    // The video ad gateway is a root of its own: it is kept across reloads, and the copy that a
    // reload builds removes itself.
    s.createObject("VideoAds")->addComponent<Zephyra::VideoAds>();
    // The service hub is the last root, so its banners and questions draw over the game.
    buildServiceHub(s, tables.services);
}

}  // namespace content
