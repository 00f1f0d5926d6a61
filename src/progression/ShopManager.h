#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Graphic.h"
#include "engine/Routine.h"

namespace Zephyra {

// The shop's offers: the starter and mega packs, two coin packs, better, faster and more mystery
// crates, coin doubling, packs of land fills and switching adverts off. This edition has no
// payment service: an offer is granted the moment the player confirms it, and every grant but
// the land fills also switches adverts off for good. Two buttons give a timed crate booster
// for a rewarded video. UpdateShop() brings the offers' panels and texts in line with the save,
// and shows the starter pack the first time the player qualifies for it.
class ShopManager final : public engine::Component {
  public:
    static inline engine::InstanceSlot<ShopManager> instance;
    // Present (written as 1) once the starter pack has been shown.
    static constexpr const char* kFirstTimeStarterPackShown = "firstTime_StarterPackSHOWN";
    // Present once the unit store has been opened.
    static constexpr const char* kFirstAdImpressionsShown = "firstAdImprssionsShown";
    // The starter pack is offered from this level, once its bar is past half.
    static constexpr int kStarterPackLevelNo = 5;
    // The highest crate level an offer grants.
    static constexpr int kTopCrateLevel = 4;

    // Main screen.
    engine::Handle<engine::GameObject> shopButton;
    engine::Handle<engine::GameObject> starterPackButton;
    engine::Handle<engine::GameObject> doubleCoinButton;
    // Shop page.
    engine::Handle<engine::GameObject> betterCrates;
    engine::Handle<engine::GameObject> fasterCrates;
    engine::Handle<engine::Text> betterCrate_Disc;
    engine::Handle<engine::Text> betterCrate_LongDescription;
    engine::Handle<engine::Image> crateImage;
    engine::Handle<engine::GameObject> fasterCrate_Banner;
    engine::Handle<engine::GameObject> moreMystry_Banner;
    // Covers the coin-doubling and ads-off confirm buttons once they are granted.
    engine::Handle<engine::GameObject> moreCoins_Banner;
    engine::Handle<engine::GameObject> removeAds_Banner;
    // The shop's entry of the running starter pack.
    engine::Handle<engine::GameObject> starterPackEntry;
    // The better-crates video is offered only on plain crates (see UpdateShop); in its place
    // this note says why.
    engine::Handle<engine::GameObject> betterCratesVideoNote;
    // The offers' list: it closes up over offers that went.
    engine::Handle<engine::GameObject> offerList;
    // Starter pack screen.
    engine::Handle<engine::Text> boxLevel_SP;
    engine::Handle<engine::Text> bonusCoin_SP;
    engine::Handle<engine::Text> bonusCoin_MP;
    engine::Handle<engine::Image> crateImageStarterPack;
    // Crate pictures by crate level; 1 to 4 are used.
    std::vector<std::string> crateSprites;
    // Fills in each land-fill pack, by pack id.
    std::vector<int> landFillPacks = {5, 15};

    // Coins of the two coin packs, worked out by UpdateShop.
    float instantCoinsToBuy = 0;
    float megaCoinsToBuy = 0;

    bool firstTime_StarterPackSHOWN() const;
    void setFirstTime_StarterPackSHOWN(bool v);
    bool FIRSTADIMPRESSIONSHOWN() const;
    void setFIRSTADIMPRESSIONSHOWN(bool v);
    // The player has reached the starter pack: level 5 past half its range, or any later level.
    static bool StarterPackDue();
    // The current prices of the coin packs: 15 and 150 times the top kite's price.
    static float InstantCoinsAmount();
    static float MegaCoinsAmount();

    void UpdateShop();
    // The unit store opens: notes the first time, then refreshes the shop. Shows no advert.
    void ShowInterstitialAd();
    void Button_OpenShop();
    void UpdateStarterPackUI();

    // Confirm controls.
    void BuyStarterPack();
    void BuyMegaPack();
    void BuyCoins();
    void BuyMegaCoins();
    void Button_MoreMystry();
    void BuyFasterCrates();
    // Grants the crate level after the current one.
    void BuyBetterCrates();
    void BuyMoreCoins();
    void Button_MoreCoins();
    // Asks first; the question's confirm runs Button_RemoveAdsClicked.
    void Button_RemoveAds();
    void Button_RemoveAdsClicked();
    // Pack id: an index of landFillPacks; any other id grants nothing.
    void BuyLandFill(int id);

    // Rewarded-video boosts.
    void Button_FasterCrates();
    void Button_UpgradeCrate();

    // Grants.
    void GrantStarterPack();
    void GrantMegaPack();
    void GrantInstantCoins();
    void GrantMegaCoins();
    void GrantMoreMystery();
    void GrantFasterCrates();
    void UpgradedCrateLevelSuccessfully(int boxValue);
    void GrantRemoveAds();

    void awake() override;
    void start() override;
    void onDestroy() override;

  private:
    void RemoveAdsWorker();
    // After a grant that sets the crate level: the level now is the player's for good, so a
    // better-crates booster still running ends without taking it back down.
    void KeepGrantedCrateLevel();
    void RaiseCrates();
    void ShowVideoNotAvailable();
    // A thank-you card after an offer taken from the shop's controls.
    void ShowGranted(const std::string& message);
    void ShowStarterPackFirstTime();
    // The screen manager sets its stack up at start, after this manager's start: the starter
    // pack is not opened before the next frame.
    engine::Routine ReadyNextFrame();
    bool ready_ = false;
};

}  // namespace Zephyra
