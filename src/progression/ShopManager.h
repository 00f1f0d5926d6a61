#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Graphic.h"
#include "engine/Routine.h"

namespace Zephyra {

// The shop's offers: the starter and mega packs, two coin packs, better, faster and more mystery
// crates, coin doubling, packs of land fills and switching adverts off. This edition has no
// payment service. The one-off offers (the packs, the crate upgrades, coin doubling, adverts
// off) are granted the moment the player confirms them, and switch adverts off for good. The
// consumable ones (the coin packs and the land-fill packs) are watched for: each asks for a
// rewarded video and can be had a few times a day, as data/offers.json says; they leave the
// adverts as they are. Two buttons give a timed crate booster for a rewarded video. UpdateShop()
// brings the offers' panels and texts in line with the save, and shows the starter pack the first
// time the player qualifies for it.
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

    // The consumable offers, each watched for a few times a day (see videosPerDay): the two coin
    // packs and the two land-fill packs (landFillPacks[0] and [1]).
    static constexpr const char* kVideoOffers[] = {"InstantCoins", "MegaCoins", "LandFillsSmall",
                                                   "LandFillsLarge"};
    // Saved under this and the offer's name ("videoOfferMegaCoins"): "YYYY-MM-DD N", the local
    // day of the offer's last video and how many were watched for it that day. A new day (local
    // midnight) starts again from none.
    static constexpr const char* kVideoOfferPrefix = "videoOffer";
    // Videos a day for each consumable offer (data/offers.json); an offer not listed has none.
    std::vector<std::pair<std::string, int>> videosPerDay;
    int VideosPerDay(const std::string& offer) const;
    int VideosLeftToday(const std::string& offer) const;
    // What a consumable's card says of its day: "2 OF 3 LEFT TODAY", "NONE LEFT TODAY".
    std::string VideosLeftText(const std::string& offer) const;
    // A consumable's card: its video button, the line of what is left today, and the note that
    // takes the button's place once the day's videos are used up.
    struct VideoOfferView {
        std::string offer;
        engine::Handle<engine::GameObject> button;
        engine::Handle<engine::Text> left;
        engine::Handle<engine::GameObject> usedUp;
    };
    std::vector<VideoOfferView> videoOfferViews;
    // Brings the consumables' cards in line with the day's videos.
    void UpdateVideoOffers();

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
    // Pack id: 0 or 1, an index of landFillPacks; any other id grants nothing.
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
    // Asks for a rewarded video for a consumable offer while the day has one left; its reward
    // counts the video and runs `grant` (on the shop of the moment), whose words the thank-you
    // card shows.
    void WatchForOffer(const std::string& offer, std::function<std::string(ShopManager&)> grant);
    void countVideo(const std::string& offer);
    std::string today() const;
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
