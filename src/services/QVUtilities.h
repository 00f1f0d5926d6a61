#pragma once
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Controls.h"
#include "engine/Graphic.h"
#include "engine/Routine.h"
#include "engine/Services.h"
#include "services/QVAdControlAnswer.h"
#include "services/QVCrossPromo.h"
#include "services/QVGame.h"

namespace Quorvane {

// The studio's service hub, one per run, kept across scene loads: the consent record, the event
// and screen reports, audio pause in the background, the pre-loader and message popups, the
// privacy and social links, ad control (one request to the control server per run, with a 1 s
// fallback that starts the ad network), interstitial and rate pacing, the rewarded-video request
// and cross promotion of another game of the studio.
class QVUtilities final : public engine::Component {
  public:
    enum class AppOrientation { portrait = 0, landscape = 1 };
    using InterstitialAdAction = std::function<void()>;
    using RewardedVideoAction = std::function<void()>;

    static inline engine::InstanceSlot<QVUtilities> Instance;
    static constexpr const char* kUserConsent = "USERCONSENT";
    // The control server's answer is a small XML file; anything longer is refused unread.
    static constexpr std::size_t kMaxAnswerBytes = 256u << 10;
    static constexpr long kAnswerTimeoutMs = 10000;
    static constexpr long kPictureTimeoutMs = 30000;
    static constexpr long kVideoTimeoutMs = 120000;

    // ---- Settings (data/services.json) ----
    std::string gameBundle;  // empty: no ad control
    std::string domain;
    std::string baseUrl;  // ends in "/"
    std::string platform = "Android";
    std::string privacyPolicyUrl;
    // The store listing's web page ("{package}" stands for the package name), opened where the
    // system has nothing for "market:" addresses; empty: none.
    std::string storeWebPage;
    std::map<std::string, std::string> socialPages;  // "facebook" -> its address, ...
    AppOrientation orientation = AppOrientation::portrait;

    // ---- Scene parts ----
    engine::Handle<engine::GameObject> consentPopUpPortrait, consentPopUpLandscape;
    engine::Handle<engine::GameObject> qvMessagePanel;
    engine::Handle<engine::GameObject> qvPreLoaderCanvas, qvBannerAdCanvas;
    engine::Handle<engine::GameObject> bannerCanvas, crossPromoVideoHolder;
    std::vector<engine::Handle<engine::GameObject>> customVideoCrossPromoObjects;
    std::vector<engine::Handle<engine::Button>> interstitialAdButtons;
    engine::Handle<engine::GameObject> gameLogoAnimation;

    // ---- Ad control (in memory; every run starts from these) ----
    int INTERSTITIALRATE = 3, INTERSTITALCOUNTER = 0, RATERATE = 10, RATECOUNTER = 0;
    bool ADNETWORKSTARTED = false;
    std::string _AND_BAN_ID, _AND_INT_ID, _AND_RWD_ID, BAN_ID, INT_ID, RWD_ID;
    bool ENABLE_EDITOR_TESTING = false;
    InterstitialAdAction interstitialAdCompleteAction;
    RewardedVideoAction rewardedVideoCompleteAction, rewardedVideoNotAvailableAction;

    // ---- Cross promotion ----
    std::vector<std::shared_ptr<CrossPromoGame>> Games;
    std::shared_ptr<engine::Picture> crossPromoImage;
    bool local_isConsistent = false;
    CrossPromoAdType fetchedGameCrossPromoAdType = CrossPromoAdType::BannerTopLeft;
    std::map<std::string, std::string> fbEventParameters;

    // ---- Reports ----
    void LogEvent(const std::string& p_name);
    void LogEvent(const std::string& p_name, const std::string& p_parameterName,
                  const std::string& p_value);
    void LogScreen(const std::string& p_screenName);
    // The same, for callers anywhere in the game: skipped while there is no hub.
    static void Event(const std::string& name);
    static void Event(const std::string& name, const std::string& parameter,
                      const std::string& value);

    // ---- Consent, audio, popups, links ----
    bool USERCONSENT() const;
    void setUSERCONSENT(bool v);
    void ConsentReceived(bool p_consent);
    void SetSoundOff();
    void SetSoundOn();
    void ShowPreLoader();
    void HidePreLoader();
    void ShowMessagePopUp(const std::string& p_title, const std::string& p_message);
    void HideMessagePopUp();
    void Button_PrivacyPolicyLinkClicked();
    // The player's "Share with our server" switch in Settings: the consent answer, changed
    // later. Yes asks the control server now if this run has not; no hides the promotion.
    void SetShareWithServer(bool on);
    // Opens one of the studio's social pages by its name in the settings; nothing for others.
    void Button_SocialLinkClicked(const std::string& page);
    QVGame* game() { return game_.get(); }
    bool initialized() const { return initialized_; }

    // ---- Ad control ----
    void StartAdNetwork(const std::string& str);
    void ShowInterstitialAd(bool p_rateContolled,
                            InterstitialAdAction p_interstitialAdCompleteAction);
    // Runs exactly one of the two actions: the first once a rewarded video was watched through
    // the game's ad provider, the second when none can be shown.
    void ShowVideoAd(RewardedVideoAction p_rewardedVideoCompleteAction,
                     RewardedVideoAction p_rewardedVideoNotAvailableAction);
    void DestroyBannerAd() {}
    void RateGame(bool p_rateControlled);
    void ShowRateGameDialogue();
    // What the answer changed, applied in its order; exposed so the answer rules can be tested
    // without a server.
    void applyAnswer(const QVAdControlAnswer& a);

    // ---- Cross promotion ----
    void FetchImages(CrossPromoAdType p_cpat, bool p_isCons);
    // With `opened`, the file is the one that open has prepared (off the frame); without, the
    // player opens the video's file here.
    void SetVideoOnCanvas(const CrossPromoGame& p_game, bool p_isCons,
                          engine::VideoPlayer::PendingOpen* opened = nullptr);
    void ShowCrossPromo();
    void HideCrossPromo();
    void ItemClicked();
    // The player's close button on the banner or the video: the promotion stays away for the
    // rest of the run, on every screen.
    void CloseCrossPromo();
    // A promotion place became active / inactive: the promotion shows while at least one is.
    void placeShown();
    void placeHidden();

    // ---- Ad-network callbacks (each writes one debug line) ----
    void actionForSdkInitFinish(bool result, const std::string& msg);
    void actionForIntsLoadFail(const std::string& placeId, const std::string& msg);
    void actionForIntsLoadSuccess(const std::string& placeId, const std::string& msg);
    void actionForRewardLoadFail(const std::string& placeId, const std::string& msg);
    void actionForRewardLoadSuccess(const std::string& placeId, const std::string& msg);
    void actionForSdkExitAdDidShow(const std::string& msg);
    void actionForSdkExitAdDidClick(const std::string& msg);
    void actionForSdkExitAdDidClickMore(const std::string& msg);
    void actionForSdkExitAdOnExit(const std::string& msg);
    void actionForSdkExitAdDidOnCancel(const std::string& msg);
    void actionForSdkRewardDidOpen(const std::string& placeId, const std::string& msg);
    void actionForSdkRewardDidClick(const std::string& placeId, const std::string& msg);
    void actionForSdkRewardDidClose(const std::string& placeId, const std::string& msg);
    void actionForSdkRewardDidGiven(const std::string& placeId, const std::string& msg);
    void actionForSdkRewardDidAbandon(const std::string& placeId, const std::string& msg);
    void actionForSdkBannerRemove(const std::string& placeId, const std::string& msg);
    void actionForSdkBannerDidClick(const std::string& placeId, const std::string& msg);
    void actionForSdkBannerDidShow(const std::string& placeId, const std::string& msg);
    void actionForInterstitialDidShow(const std::string& placeId, const std::string& msg);
    void actionForInterstitialDidClick(const std::string& placeId, const std::string& msg);
    void actionForInterstitialDidClose(const std::string& placeId, const std::string& msg);

    void awake() override;
    void update(float dt) override;
    void onApplicationPause(bool paused) override;
    void onDestroy() override;

  private:
    engine::Routine InitializeQVUtilitiesHeavyFunctions(bool p_wait);
    engine::Routine SelectAdNetwork();
    void askAdControl();  // starts SelectAdNetwork, once a run
    engine::Routine StartAdNetworkAfterDelay();
    engine::Routine FetchSingleImage(Param p);
    engine::Routine SetBannerOnCanvas(std::shared_ptr<CrossPromoGame> game, CrossPromoAdType p_cpat,
                                      bool p_isCons);
    engine::Routine SoundRoutine(bool on);
    void report(const std::string& kind, const std::string& name,
                const std::vector<std::pair<std::string, std::string>>& params);
    bool openUrl(const std::string& url);
    // The store page of `package`: the "market:" address, else the listing's web page; the
    // player is told when neither opens.
    void openStorePage(const std::string& package);
    engine::GameObject* videoTarget() const;
    void showVideoFrame();
    // A full-screen page, a dialog or the consent question is over the main screen.
    bool promotionCovered() const;
    void coverPromotions(bool covered);

    std::unique_ptr<QVGame> game_;
    bool initialized_ = false;
    bool heldBackKey_ = false;
    bool closedByPlayer_ = false;  // the screen manager's back key is held for the consent question
    int openPlaces_ = 0;
    bool adControlAsked_ = false;
    // The promotion files this run downloaded: the only ones it may remove again.
    std::set<std::string> writtenThisRun_;
    bool videoOpened_ = false;  // the last SetVideoOnCanvas found a video that plays
};

}  // namespace Quorvane
