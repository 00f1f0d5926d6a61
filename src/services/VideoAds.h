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

    bool IsRewardVideoAvailable() const;
    // The run's first rewarded video is still on its way: none is ready, the service says one
    // is loading, and the run is younger than kFirstLoadSeconds (of time in front). Video
    // buttons wait meanwhile.
    bool RewardVideoLoading() const;
    static constexpr double kFirstLoadSeconds = 10;
    void ShowRewardVideo();
    // Shows the default full-screen advert when the service has one ready (it holds them back
    // early in a run and between two of them). Nothing once the player has removed ads.
    void ShowInter();
    // The full-screen advert at a break the game chose (closing the kite store): only for a
    // player with kFirstAdvertAfterPlaySeconds of play behind them, and never within
    // kQuietAfterCardSeconds of a level-up or new-kite card (good news is not followed by an
    // advert). Otherwise as ShowInter.
    void ShowInterAtBreak();
    static constexpr double kFirstAdvertAfterPlaySeconds = 15 * 60;
    static constexpr double kQuietAfterCardSeconds = 30;
    // Shows the banner at the bottom centre once it is ready. Nothing once ads are removed.
    void ShowBanner();
    void HideBanner();

    void awake() override;
    void start() override;
    void update(float dt) override;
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
    double runSeconds_ = 0;   // real time in front since the provider started
    double lastCardAt_ = -1;  // play time a level-up or new-kite card was last up; -1: never
};

}  // namespace Zephyra
