#pragma once
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "engine/Services.h"

namespace Zephyra {

// The game's one gateway to the advertising service: rewarded videos, the full-screen advert and
// the banner. A rewarded feature tests IsRewardVideoAvailable(), assigns its action to
// OnAdRewardedCallBack and calls ShowRewardVideo(); the action runs when the service reports the
// reward placement Finished. One provider per run; it survives scene reloads.
class VideoAds final : public engine::Component, public engine::AdListener {
  public:
    using OnAdRewarded = std::function<void()>;

    static inline engine::InstanceSlot<VideoAds> instance;

    std::string gameId = "3917462";
    bool testMode = true;
    std::string RewardPlacementId = "rewardedVideo";
    std::string BannerplacementId = "bannerPlacement";
    // The latest request's reward; it stays assigned after it runs.
    OnAdRewarded OnAdRewardedCallBack;
    // The game's answer to "did the player buy the adverts away?" (none: they did not).
    std::function<bool()> AdsRemoved;

    bool IsRewardVideoAvailable() const;
    void ShowRewardVideo();
    // Shows the default full-screen advert when the service has one ready (it holds them back
    // early in a run and between two of them). Nothing once the player has removed ads.
    void ShowInter();
    // Shows the banner at the bottom centre once it is ready. Nothing once ads are removed.
    void ShowBanner();
    void HideBanner();

    void awake() override;
    void start() override;
    void onDestroy() override;

    void onAdReady(const std::string& placement) override;
    void onAdError(const std::string& message) override;
    void onAdStart(const std::string& placement) override;
    void onAdFinish(const std::string& placement, engine::AdResult result) override;

  private:
    engine::AdService* service() const;
    bool initialized() const;
    bool adsRemoved() const;
    engine::Routine ShowBannerWhenReady();
    bool registered_ = false;
    bool bannerWaiting_ = false;
};

}  // namespace Zephyra
