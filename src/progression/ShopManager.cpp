/*
 * Runs the shop: it prices and shows the offers, introduces the starter pack when it is due, and
 * applies what the player takes. UpdateShop redraws the page from GameData and the saved flags,
 * and the permanent grants call it again after their changes. Coin packs and land fills go through
 * WatchForOffer instead, which pays after a rewarded video and counts it against a daily limit.
 * Crate levels are stored from 0 but shown from 1, and a grant that raises them must also settle a
 * running better-crates video.
 */
#include "progression/ShopManager.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "board/GridManager.h"
#include "board/UnitManager.h"
#include "crates/BoxManager.h"
#include "economy/Coin2XManager.h"
#include "economy/CurrencyShortHand.h"
#include "economy/LandFillManager.h"
#include "engine/Layout.h"
#include "engine/Scene.h"
#include "progression/LevelManager.h"
#include "progression/StarterPackManager.h"
#include "records/DataProvider.h"
#include "services/QVGame.h"
#include "services/QVUtilities.h"
#include "services/VideoAds.h"
#include "ui/GUIManager.h"
#include "ui/MessagePanel.h"
#include "ui/TutorialFlags.h"

namespace Zephyra {

using Quorvane::QVUtilities;
using Quorvane::UI::GUIManager;
using Quorvane::UI::MessagePanel;
using Quorvane::UI::ScreenName;

namespace {

void show(const engine::Handle<engine::GameObject>& h, bool on) {
    if (engine::GameObject* o = h.get()) o->setActive(on);
}

void setText(const engine::Handle<engine::Text>& h, const std::string& s) {
    if (engine::Text* t = h.get()) t->text = s;
}

GUIManager* gui() {
    return GUIManager::Instance.get();
}

// Back closes whatever is on top, so the name is checked first; otherwise a grant could close an
// unrelated screen.
void closeIfOnTop(ScreenName name) {
    if (GUIManager* g = gui())
        if (g->CURRENTSCREENNAME() == name) g->Back();
}

void showMessage(const std::string& title, const std::string& message,
                 const std::string& buttonText, MessagePanel::ConfirmationActions confirmed,
                 bool rays) {
    GUIManager* g = gui();
    if (!g) return;
    g->OpenScreenExplicitly(ScreenName::MessagePanel, [=](engine::GameObject* panel) {
        if (auto* mp = panel ? panel->getComponent<MessagePanel>() : nullptr)
            mp->ShowMessage(title, message, buttonText, confirmed, nullptr, rays);
    });
}

void offerTaken(const std::string& offer) {
    QVUtilities::Event("OfferTaken", "Offer", offer);
}

}  // namespace

void ShopManager::awake() {
    if (!instance.claim(this)) scene().destroy(gameObject());
}

void ShopManager::onDestroy() {
    instance.release(this);
}

void ShopManager::start() {
    UpdateShop();
    startRoutine(ReadyNextFrame());
}

// Holds back the starter pack's introduction for one frame. Earlier refreshes, such as the one in
// start, find ready_ false and skip it; the refresh here is the first that may introduce the pack.
engine::Routine ShopManager::ReadyNextFrame() {
    co_await engine::nextFrame();
    ready_ = true;
    UpdateShop();
}

// ---- Saved flags ----

bool ShopManager::firstTime_StarterPackSHOWN() const {
    engine::SaveStore* store = services().store;
    return store && store->hasKey(kFirstTimeStarterPackShown);
}

void ShopManager::setFirstTime_StarterPackSHOWN(bool v) {
    if (engine::SaveStore* store = services().store)
        TutorialFlags::set(*store, kFirstTimeStarterPackShown, v);
}

bool ShopManager::FIRSTADIMPRESSIONSHOWN() const {
    engine::SaveStore* store = services().store;
    return store && store->hasKey(kFirstAdImpressionsShown);
}

void ShopManager::setFIRSTADIMPRESSIONSHOWN(bool v) {
    if (engine::SaveStore* store = services().store)
        TutorialFlags::set(*store, kFirstAdImpressionsShown, v);
}

// The pack is due on any level above kStarterPackLevelNo, or on that level once the points pass
// half the range. The halving is in integers: a range of 25 gives 12, so 13 points are the first
// that qualify. Without a level manager or game data it is not due.
bool ShopManager::StarterPackDue() {
    LevelManager* levels = LevelManager::instance.get();
    GameData* g = DataProvider::CurrentGameData();
    if (!levels || !g) return false;
    const PlayerLevel level = levels->currentLevel();
    if (level.levelNo > kStarterPackLevelNo) return true;
    return level.levelNo == kStarterPackLevelNo && g->playerLevelValue() > level.MaxRange / 2;
}

// Fifteen times the price of the unit MaxUnit returns: a price of 200 gives 3000 coins. With no
// such unit the amount is 0.
float ShopManager::InstantCoinsAmount() {
    UnitManager* units = UnitManager::instance.get();
    Unit* top = units ? units->MaxUnit() : nullptr;
    return top ? top->price() * 15 : 0;
}

float ShopManager::MegaCoinsAmount() {
    UnitManager* units = UnitManager::instance.get();
    Unit* top = units ? units->MaxUnit() : nullptr;
    return top ? top->price() * 150 : 0;
}

// ---- Refresh ----

void ShopManager::UpdateShop() {
    engine::SaveStore* store = services().store;
    GameData* g = DataProvider::CurrentGameData();
    show(doubleCoinButton, store && TutorialFlags::TUTCompleted(*store));
    show(shopButton, LevelManager::CurrentLevelNo() > 0);
    // Without game data only the two buttons above are brought up to date; the rest keeps its last
    // state.
    if (!g) return;

    // The stored level b counts from 0 and the offer leads to b + 1. With b = 1 the text reads
    // "Level 2 --> 3" and the picture is crateSprites[2]. Above 3 the entry is hidden.
    const int b = g->currentBoxLevel();
    if (b > 3) {
        show(betterCrates, false);
    } else {
        show(betterCrates, true);
        if (engine::Image* img = crateImage.get())
            if (static_cast<size_t>(b + 1) < crateSprites.size())
                img->sprite = crateSprites[static_cast<size_t>(b + 1)];
        setText(betterCrate_Disc,
                "Level " + std::to_string(b + 1) + " --> " + std::to_string(b + 2));
        setText(betterCrate_LongDescription, "DELIVERS LEVEL " + std::to_string(b + 2) + " KITES");
    }

    const bool faster = g->boxIAPMultiplier() != 1;
    show(fasterCrates, !faster);
    show(fasterCrate_Banner, faster);
    show(moreMystry_Banner, g->giftProbMultiplier() != 1);
    show(moreCoins_Banner, store && store->hasKey(Coin2XManager::kCoinDoubling));
    show(removeAds_Banner, g->removeAds() == 1);

    instantCoinsToBuy = InstantCoinsAmount();
    megaCoinsToBuy = MegaCoinsAmount();

    // The better-crates video holds the crate level at 1 while it runs and sets it to 0 when it
    // ends, so it is offered only on plain crates, where it can only help.
    Coin2XManager* boosters = Coin2XManager::instance.get();
    const bool boosting = boosters && boosters->BatterCratesUpgrade;
    if (boosters && !boosting) show(boosters->BatterCratesButton, b == 0);
    show(betterCratesVideoNote, !boosting && b != 0);

    UpdateVideoOffers();
    UpdateStarterPackUI();
    // Any refresh after the first frame can introduce the pack, including the one LevelManager
    // asks for past half the bar. The entry below is set afterwards, so it reads the state the
    // introduction leaves.
    if (ready_ && !firstTime_StarterPackSHOWN() && StarterPackDue()) ShowStarterPackFirstTime();
    StarterPackManager* sp = StarterPackManager::instance.get();
    show(starterPackEntry, sp && sp->OfferRunning());

    if (engine::GameObject* list = offerList.get())
        if (auto* layout = list->getComponent<engine::LayoutGroup>()) layout->markForRebuild();
}

void ShopManager::ShowStarterPackFirstTime() {
    // Returning here leaves the shown flag unset, so a later refresh comes back to this check.
    StarterPackManager* sp = StarterPackManager::instance.get();
    if (!sp || sp->StarterPackBought()) return;
    // Shown once: the end time is saved now and the countdown runs from it, across restarts.
    setFirstTime_StarterPackSHOWN(true);
    // The flag is already set at this point, so a refresh during these calls cannot introduce the
    // pack a second time.
    sp->SaveStarterPackEndTime();
    sp->UpdateStarterPack();
    sp->StartCountdown();
    // It shows as its button on the main screen, pulsing, and as the shop's first entry; it
    // does not open over whatever the player is doing.
    QVUtilities::Event("StarterPackShown");
}

void ShopManager::UpdateStarterPackUI() {
    GameData* g = DataProvider::CurrentGameData();
    if (!g) return;
    if (!StarterPackDue()) {
        show(starterPackButton, false);
        return;
    }
    const int b = g->currentBoxLevel();
    auto sprite = [this](size_t i) {
        return i < crateSprites.size() ? crateSprites[i] : std::string();
    };
    // These texts must agree with GrantStarterPack, which adds two stored levels up to b = 2 and
    // goes to kTopCrateLevel above that. For b = 1 the grant stores 3, shown as "Level 2 --> 4"
    // with sprite 3; from b = 2 on the text ends at 5 with sprite 4.
    if (b > 1) {
        setText(boxLevel_SP, "Level " + std::to_string(b + 1) + " --> 5");
        if (engine::Image* img = crateImageStarterPack.get()) img->sprite = sprite(4);
    } else {
        setText(boxLevel_SP, "Level " + std::to_string(b + 1) + " --> " + std::to_string(b + 3));
        if (engine::Image* img = crateImageStarterPack.get())
            img->sprite = sprite(static_cast<size_t>(b + 2));
    }
    // The labels show the balance after the grant, not the coins added: 100 coins give 300 and
    // 600. The factors repeat those in GrantStarterPack and GrantMegaPack and have to change with
    // them.
    setText(bonusCoin_SP, CurrencyShortHand::ToShortHandString(g->playerCoins() * 3));
    setText(bonusCoin_MP, CurrencyShortHand::ToShortHandString(g->playerCoins() * 6));
}

void ShopManager::ShowInterstitialAd() {
    if (!FIRSTADIMPRESSIONSHOWN()) setFIRSTADIMPRESSIONSHOWN(true);
    UpdateShop();
}

void ShopManager::Button_OpenShop() {
    if (GUIManager* g = gui()) g->OpenScreenExplicitly(ScreenName::Shop);
    UpdateShop();
}

// ---- Confirm controls ----

void ShopManager::BuyStarterPack() {
    GrantStarterPack();
    ShowGranted("Your starter pack is here: triple coins and better crates, and no more ads.");
}

void ShopManager::BuyMegaPack() {
    GrantMegaPack();
    ShowGranted("Your mega pack is here: six times the coins, the best crates, and no more ads.");
}

void ShopManager::BuyCoins() {
    // The grant prices the pack when the reward is paid, so the text is built after it, from the
    // amount really added.
    WatchForOffer("InstantCoins", [](ShopManager& shop) {
        shop.GrantInstantCoins();
        return CurrencyShortHand::ToShortHandString(shop.instantCoinsToBuy) + " coins added.";
    });
}

void ShopManager::BuyMegaCoins() {
    WatchForOffer("MegaCoins", [](ShopManager& shop) {
        shop.GrantMegaCoins();
        return CurrencyShortHand::ToShortHandString(shop.megaCoinsToBuy) + " coins added.";
    });
}

void ShopManager::Button_MoreMystry() {
    GrantMoreMystery();
    ShowGranted("Mystery crates now come twice as often.");
}

void ShopManager::BuyFasterCrates() {
    GrantFasterCrates();
    ShowGranted("Crates now drop twice as fast.");
}

void ShopManager::BuyBetterCrates() {
    GameData* g = DataProvider::CurrentGameData();
    if (!g) return;
    // Capped at the top level. The message adds 1 because stored levels start at 0: from stored
    // level 1, next is 2 and the player reads level 3.
    const int next = std::min(g->currentBoxLevel() + 1, kTopCrateLevel);
    UpgradedCrateLevelSuccessfully(next);
    ShowGranted("Your crates now deliver level " + std::to_string(next + 1) + " kites.");
}

void ShopManager::BuyMoreCoins() {
    Button_MoreCoins();
    ShowGranted("Every kite now pays double coins.");
}

void ShopManager::Button_MoreCoins() {
    RemoveAdsWorker();
    // The coin boosters rewrite the multiplier as they start and end; the saved flag keeps the
    // doubling under them (see Coin2XManager::kCoinDoubling).
    if (engine::SaveStore* store = services().store)
        store->writeInt(Coin2XManager::kCoinDoubling, 1);
    // Comes after the flag is written, since the boosters rely on it to keep the doubling. Without
    // a booster manager the multiplier is raised here to at least 2 and never lowered: 1 becomes
    // 2, 4 stays 4.
    if (Coin2XManager* boosters = Coin2XManager::instance.get())
        boosters->ApplyCoinMultiplier();
    else if (GameData* g = DataProvider::CurrentGameData())
        g->setPlayerCoinsMultiplier(std::max(g->playerCoinsMultiplier(), 2));
    offerTaken("CoinDoubling");
    UpdateShop();
}

void ShopManager::Button_RemoveAds() {
    // The player confirms later, when this shop could be gone, so the action holds a handle and
    // checks it.
    engine::Handle<ShopManager> self(this);
    showMessage(
        "REMOVE ADS", "REMOVE ADS PERMANENTLY ?", "REMOVE",
        [self] {
            if (GUIManager* g = gui()) g->Back();
            if (ShopManager* shop = self.get()) shop->Button_RemoveAdsClicked();
        },
        false);
}

void ShopManager::Button_RemoveAdsClicked() {
    GrantRemoveAds();
}

void ShopManager::BuyLandFill(int id) {
    // Ids 0 and 1 pick the small and the large pack. Any other id, or one beyond landFillPacks, is
    // dropped before a video starts; the amount itself is read when the reward is paid.
    if (id < 0 || id > 1 || id >= static_cast<int>(landFillPacks.size())) return;
    WatchForOffer(id == 0 ? "LandFillsSmall" : "LandFillsLarge", [id](ShopManager& shop) {
        const int fills = shop.landFillPacks[static_cast<size_t>(id)];
        if (LandFillManager* lf = LandFillManager::Instance.get()) lf->AddLandFills(fills);
        offerTaken("LandFills" + std::to_string(fills));
        return std::to_string(fills) + " land fills added.";
    });
}

// ---- Consumables, watched for ----

std::string ShopManager::today() const {
    engine::WallClock* clock = services().clock;
    return clock ? clock->now().toString().substr(0, 10) : std::string();
}

int ShopManager::VideosPerDay(const std::string& offer) const {
    for (const auto& [name, n] : videosPerDay)
        if (name == offer) return n;
    // An offer missing from the table has a limit of 0, so WatchForOffer turns it down as used up.
    return 0;
}

int ShopManager::VideosLeftToday(const std::string& offer) const {
    int watched = 0;
    engine::SaveStore* store = services().store;
    const std::string key = kVideoOfferPrefix + offer;
    if (store && store->hasKey(key)) {
        // "YYYY-MM-DD N"; anything else (or another day) counts as none watched today.
        const std::string saved = store->readString(key);
        // The extra %c catches anything after the number: "2" scans one item and is taken, "2x"
        // scans two and counts as none.
        int n = 0;
        char rest = 0;
        if (saved.size() > 11 && saved.compare(0, 10, today()) == 0 && saved[10] == ' ' &&
            std::sscanf(saved.c_str() + 11, "%d%c", &n, &rest) == 1 && n > 0)
            watched = n;
    }
    return std::max(0, VideosPerDay(offer) - watched);
}

std::string ShopManager::VideosLeftText(const std::string& offer) const {
    const int left = VideosLeftToday(offer);
    if (left <= 0) return "NONE LEFT TODAY";
    return std::to_string(left) + " OF " + std::to_string(VideosPerDay(offer)) + " LEFT TODAY";
}

void ShopManager::countVideo(const std::string& offer) {
    engine::SaveStore* store = services().store;
    if (!store) return;
    // The limit minus what is left gives the videos already watched, and this one is added. With a
    // limit of 3 and 2 left, 3 - 2 + 1 stores 2; on a new day all 3 are left, so the count
    // restarts at 1.
    const int watched = VideosPerDay(offer) - VideosLeftToday(offer) + 1;
    store->writeString(kVideoOfferPrefix + offer, today() + " " + std::to_string(watched));
}

void ShopManager::UpdateVideoOffers() {
    for (const VideoOfferView& v : videoOfferViews) {
        const bool left = VideosLeftToday(v.offer) > 0;
        show(v.button, left);
        show(v.usedUp, !left);
        setText(v.left, VideosLeftText(v.offer));
    }
}

void ShopManager::WatchForOffer(const std::string& offer,
                                std::function<std::string(ShopManager&)> grant) {
    // The limit is tested again at the tap, as the page may have been drawn on another day; the
    // refresh then corrects its buttons.
    if (VideosLeftToday(offer) <= 0) {
        UpdateVideoOffers();
        showMessage("NONE LEFT TODAY", "MORE AFTER MIDNIGHT", "", nullptr, false);
        return;
    }
    VideoAds* ads = VideoAds::instance.get();
    if (!ads || !ads->IsRewardVideoAvailable()) {
        ShowVideoNotAvailable();
        QVUtilities::Event("VideoNotAvailable" + offer);
        return;
    }
    // The reward belongs to the offer the video was started for, whenever it comes (after a
    // pause, on another day): it counts on the day it is paid.
    ads->OnAdRewardedCallBack = [offer, grant] {
        // The shop is looked up when the reward arrives; if it is gone, nothing is counted or
        // paid. The video is counted before the grant, so that a refresh inside the grant, and the
        // number left read below, already include it.
        ShopManager* shop = ShopManager::instance.get();
        if (!shop) return;
        shop->countVideo(offer);
        const std::string words = grant(*shop);
        shop->UpdateVideoOffers();
        const int left = shop->VideosLeftToday(offer);
        showMessage(
            "THANK YOU!",
            words + "\n" + (left > 0 ? std::to_string(left) + " MORE TODAY" : "NO MORE TODAY"), "",
            nullptr, false);
    };
    ads->ShowRewardVideo();
}

// ---- Rewarded-video boosts ----

void ShopManager::Button_FasterCrates() {
    // Unlike WatchForOffer, this boost and the one in Button_UpgradeCrate keep no daily count
    // here. The callback is set before the video starts, so it is in place when the reward comes.
    VideoAds* ads = VideoAds::instance.get();
    if (!ads || !ads->IsRewardVideoAvailable()) {
        ShowVideoNotAvailable();
        QVUtilities::Event("VideoNotAvailableFasterCrates");
        return;
    }
    ads->OnAdRewardedCallBack = [] {
        if (Coin2XManager* boosters = Coin2XManager::instance.get())
            boosters->EnableFasterCratesUpgrade();
        QVUtilities::Event("FasterCratesEarned");
    };
    ads->ShowRewardVideo();
}

void ShopManager::Button_UpgradeCrate() {
    VideoAds* ads = VideoAds::instance.get();
    if (!ads || !ads->IsRewardVideoAvailable()) {
        ShowVideoNotAvailable();
        QVUtilities::Event("VideoNotAvailableBetterCrates");
        return;
    }
    ads->OnAdRewardedCallBack = [] {
        if (Coin2XManager* boosters = Coin2XManager::instance.get())
            boosters->EnableBatterCratesUpgrade();
        if (BoxManager* boxes = BoxManager::instance.get()) boxes->UpdateBoxSprite();
        if (ShopManager* shop = ShopManager::instance.get()) shop->UpdateShop();
        QVUtilities::Event("BetterCratesEarned");
    };
    ads->ShowRewardVideo();
}

void ShopManager::ShowVideoNotAvailable() {
    showMessage("VIDEO NOT AVAILABLE", "TRY AGAIN LATER!", "", nullptr, false);
}

void ShopManager::ShowGranted(const std::string& message) {
    showMessage("THANK YOU!", message + "\nFREE IN THIS EDITION", "", nullptr, false);
}

// ---- Grants ----

void ShopManager::RemoveAdsWorker() {
    // Shared by the permanent offers, each of which also removes adverts; coin packs and land
    // fills do not come here. The flag is set before the refresh at the end, which shows the
    // banner from it. Callers that change something afterwards must refresh again.
    if (GameData* g = DataProvider::CurrentGameData()) g->setRemoveAds(1);
    if (Quorvane::QVGame* game = Quorvane::QVGame::Instance()) game->AllAdsRemoved();
    // The banner goes at once, not at the next start.
    if (VideoAds* ads = VideoAds::instance.get()) ads->HideBanner();
    UpdateShop();
}

// A better-crates video sets the crate level to 0 when it ends, which would take a granted level
// with it. The boost is therefore ended early, and callers do this after storing the new level.
void ShopManager::KeepGrantedCrateLevel() {
    if (Coin2XManager* boosters = Coin2XManager::instance.get())
        if (boosters->BatterCratesUpgrade) boosters->EndBatterCratesUpgradeKeepingLevel();
}

void ShopManager::RaiseCrates() {
    if (GridManager* grid = GridManager::instance.get()) grid->ReplaceUpdatedItems();
}

void ShopManager::GrantStarterPack() {
    closeIfOnTop(ScreenName::StarterPack);
    GameData* g = DataProvider::CurrentGameData();
    if (!g) return;
    g->setPlayerCoins(g->playerCoins() * 3);
    const int b = g->currentBoxLevel();
    // From 0, 1 or 2 the stored level rises by two, so 1 becomes 3; from 3 on it goes to the top.
    g->setCurrentBoxLevel(b <= 2 ? b + 2 : kTopCrateLevel);
    KeepGrantedCrateLevel();
    if (BoxManager* boxes = BoxManager::instance.get()) boxes->UpdateBoxSprite();
    if (StarterPackManager* sp = StarterPackManager::instance.get()) {
        // Marked before RemoveAdsWorker, whose refresh could otherwise still introduce a pack the
        // player has just taken.
        sp->setStarterPackBought(true);
        if (engine::GameObject* button = sp->starterPackButton.get()) button->setActive(false);
    }
    RemoveAdsWorker();
    offerTaken("StarterPack");
    UpdateShop();
    RaiseCrates();
}

void ShopManager::GrantMegaPack() {
    closeIfOnTop(ScreenName::StarterPack);
    GameData* g = DataProvider::CurrentGameData();
    if (!g) return;
    g->setPlayerCoins(g->playerCoins() * 6);
    g->setCurrentBoxLevel(kTopCrateLevel);
    KeepGrantedCrateLevel();
    if (BoxManager* boxes = BoxManager::instance.get()) boxes->UpdateBoxSprite();
    if (StarterPackManager* sp = StarterPackManager::instance.get()) {
        sp->setStarterPackBought(true);
        if (engine::GameObject* button = sp->starterPackButton.get()) button->setActive(false);
    }
    RemoveAdsWorker();
    // These two report their own OfferTaken events, so one mega pack sends three: MoreMystery,
    // FasterCrates and MegaPack.
    GrantMoreMystery();
    GrantFasterCrates();
    offerTaken("MegaPack");
    UpdateShop();
    RaiseCrates();
}

void ShopManager::GrantInstantCoins() {
    UpdateShop();  // prices the pack at this moment
    if (GameData* g = DataProvider::CurrentGameData())
        g->setPlayerCoins(g->playerCoins() + instantCoinsToBuy);
    offerTaken("InstantCoins");
}

void ShopManager::GrantMegaCoins() {
    // Priced again at payment, as the top unit may have changed since the page was drawn.
    megaCoinsToBuy = MegaCoinsAmount();
    if (GameData* g = DataProvider::CurrentGameData())
        g->setPlayerCoins(g->playerCoins() + megaCoinsToBuy);
    offerTaken("MegaCoins");
}

void ShopManager::GrantMoreMystery() {
    RemoveAdsWorker();
    if (GameData* g = DataProvider::CurrentGameData()) g->setGiftProbMultiplier(2);
    offerTaken("MoreMystery");
    UpdateShop();
}

void ShopManager::GrantFasterCrates() {
    RemoveAdsWorker();
    if (GameData* g = DataProvider::CurrentGameData()) g->setBoxIAPMultiplier(2);
    offerTaken("FasterCrates");
    UpdateShop();
}

void ShopManager::UpgradedCrateLevelSuccessfully(int boxValue) {
    RemoveAdsWorker();
    GameData* g = DataProvider::CurrentGameData();
    // The level is raised and never lowered: a request at or below the current one leaves both
    // level and sprite alone. The steps after it run either way.
    if (g && g->currentBoxLevel() < boxValue) {
        g->setCurrentBoxLevel(boxValue);
        if (BoxManager* boxes = BoxManager::instance.get()) boxes->UpdateBoxSprite();
    }
    KeepGrantedCrateLevel();
    offerTaken("BetterCrates");
    UpdateShop();
    RaiseCrates();
}

void ShopManager::GrantRemoveAds() {
    RemoveAdsWorker();
    offerTaken("RemoveAds");
}

}  // namespace Zephyra
