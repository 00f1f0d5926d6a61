#include "services/VideoAds.h"

#include <cstdio>

#include "engine/Scene.h"
#include "progression/PlayTime.h"
#include "records/DataProvider.h"
#include "ui/GUIManager.h"

namespace Zephyra {

void VideoAds::awake() {
    scene().dontDestroyOnLoad(gameObject());
    if (!instance.claim(this)) scene().destroy(gameObject());
}

void VideoAds::start() {
    if (instance.get() != this) return;
    engine::AdService* ads = service();
    if (!ads || registered_) return;
    ads->initialize(gameId, testMode, this);
    registered_ = true;
}

void VideoAds::onDestroy() {
    // The service keeps no pointer to a provider that is gone: it is told of no listener.
    if (registered_) {
        if (engine::AdService* ads = service()) ads->initialize(gameId, testMode, nullptr);
        registered_ = false;
    }
    instance.release(this);
}

engine::AdService* VideoAds::service() const {
    return services().ads;
}

bool VideoAds::initialized() const {
    engine::AdService* ads = service();
    return ads && registered_ && ads->isInitialized();
}

bool VideoAds::adsRemoved() const {
    DataProvider* dp = DataProvider::instance.get();
    return dp && dp->records().gameData().removeAds() == 1;
}

bool VideoAds::IsRewardVideoAvailable() const {
    engine::AdService* ads = service();
    return ads && ads->isReady(RewardPlacementId);
}

void VideoAds::ShowRewardVideo() {
    if (!initialized() || !service()->isReady(RewardPlacementId)) return;
    service()->show(RewardPlacementId);
}

void VideoAds::ShowInter() {
    // A player who bought the removal of adverts sees none that they did not ask for.
    // A full-screen advert the service has not ready (still loading, or held back by its cap
    // on how often they may come) is simply not shown.
    if (!initialized() || adsRemoved() || !service()->isReady("")) return;
    service()->show("");
}

bool VideoAds::RewardVideoLoading() const {
    engine::AdService* ads = service();
    return ads && !IsRewardVideoAvailable() && runSeconds_ < kFirstLoadSeconds &&
           ads->isLoading(RewardPlacementId);
}

void VideoAds::update(float) {
    runSeconds_ += scene().time().unscaledDeltaTime;
    Quorvane::UI::GUIManager* gui = Quorvane::UI::GUIManager::Instance.get();
    if (!gui || !gui->CURRENTPANEL()) return;
    const Quorvane::UI::ScreenName top = gui->CURRENTSCREENNAME();
    if (top == Quorvane::UI::ScreenName::LevelUp || top == Quorvane::UI::ScreenName::NewUnit)
        lastCardAt_ = PlayTime::Seconds();
}

void VideoAds::ShowInterAtBreak() {
    const double played = PlayTime::Seconds();
    if (played < kFirstAdvertAfterPlaySeconds) return;
    if (lastCardAt_ >= 0 && played - lastCardAt_ < kQuietAfterCardSeconds) return;
    ShowInter();
}

void VideoAds::ShowBanner() {
    if (!initialized() || adsRemoved() || bannerWaiting_) return;
    startRoutine(ShowBannerWhenReady());
}

void VideoAds::HideBanner() {
    if (engine::AdService* ads = service()) ads->hideBanner();
}

engine::Routine VideoAds::ShowBannerWhenReady() {
    bannerWaiting_ = true;
    for (;;) {
        // Removing ads while the banner is still loading cancels it.
        if (adsRemoved()) break;
        engine::AdService* ads = service();
        if (ads && ads->isReady(BannerplacementId)) {
            ads->showBanner(BannerplacementId);
            break;
        }
        co_await engine::wait(0.5);
    }
    bannerWaiting_ = false;
}

void VideoAds::onAdReady(const std::string&) {}
void VideoAds::onAdError(const std::string&) {}
void VideoAds::onAdStart(const std::string&) {}

void VideoAds::onAdFinish(const std::string& placement, engine::AdResult result) {
    if (result == engine::AdResult::Failed) {
        std::fprintf(stderr, "The ad did not finish due to an error.\n");
        return;
    }
    if (result != engine::AdResult::Finished) return;
    if (placement == RewardPlacementId && OnAdRewardedCallBack) {
        // Run a copy: the action may assign a new one while it runs.
        OnAdRewarded action = OnAdRewardedCallBack;
        action();
    }
}

}  // namespace Zephyra
