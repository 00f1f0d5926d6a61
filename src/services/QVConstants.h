/*
 * Holds fixed texts for ad networks, ad kinds and ad events in a struct that has only static
 * members, so they are read through the type name and no object is needed. Each value is a
 * constexpr pointer to a string literal with static storage: it costs nothing to set up, is ready
 * before other static objects are built, and is never freed. Comparing two of these pointers with
 * == compares addresses, so compare the text through std::string_view or std::strcmp.
 */
#pragma once

namespace Quorvane {

// The library's names for ad networks and ad events. Nothing of the game reads them; they are
// kept so every game of the studio spells them alike.
struct QVConstants {
    static constexpr const char* QVADNETWORK = "QVAdNetwork";
    static constexpr const char* CHARTBOOST = "Chartboost";
    static constexpr const char* ADMOB = "Admob";
    static constexpr const char* LUMEN = "Lumen";
    static constexpr const char* VUNGLE = "Vungle";
    static constexpr const char* ADCOLONY = "AdColony";
    static constexpr const char* APPLOVIN = "AppLovin";
    static constexpr const char* REWARDEDVIDEOCOMPLETED = "RewardedVideoCompleted";
    static constexpr const char* REWARDEDVIDEOSHOWN = "RewardedVideoShown";
    static constexpr const char* CROSSPROMO = "CrossPromo";
    static constexpr const char* RATE = "Rate";
    // The identifier says TEMPLATED while the text says Template, here and in the similar names
    // below, so a search for one spelling does not find the other.
    static constexpr const char* INTERSTITIALTEMPLATEDFETCHED = "InterstitialTemplateFetched";
    static constexpr const char* INTERSTITIALPRIORITYFETCHED = "InterstitialTemplateFetched";
    static constexpr const char* REWARDEDVIDEOTEMPLATEDFETCHED = "RewardedVideoTemplateFetched";
    static constexpr const char* REWARDEDVIDEOPRIORITYFETCHED = "RewardedVideoTemplateFetched";
    static constexpr const char* DEFAULTINTERSTITIALTEMPLATEDLOADED =
        "DefaultInterstitialTemplateLoaded";
    static constexpr const char* DEFAULTREWARDEDVIDEOTEMPLATEDLOADED =
        "DefaultRewardedVideoTemplateLoaded";
    // The only text here written all in capitals: a case-sensitive comparison with "Hidden" fails.
    static constexpr const char* HIDDEN = "HIDDEN";
    static constexpr const char* BANNER = "Banner";
    static constexpr const char* VIDEO = "Video";
    static constexpr const char* INTERSTITIAL = "Interstitial";
    static constexpr const char* REWARDEDVIDEO = "RewardedVideo";
    static constexpr const char* FORCEDINTERSTITIAL = "ForcedInterstitial";
    static constexpr const char* FORCEDREWARDEDVIDEO = "ForcedRewardedVideo";
    static constexpr const char* BANNERCLICKED = "BannerClicked";
    static constexpr const char* ASKEDTORATE = "AskedToRate";
    static constexpr const char* REQUESTED = "Requested";
    static constexpr const char* LOADED = "Loaded";
    static constexpr const char* FAILED = "Failed";
    static constexpr const char* SHOWN = "Shown";
    static constexpr const char* COMPLETED = "Completed";
    static constexpr const char* SKIPPED = "Skipped";
    static constexpr const char* CLICKED = "Clicked";
    static constexpr const char* WILLING = "Willing";
    static constexpr const char* REMIND = "Remind";
    static constexpr const char* DECLINED = "Declined";
};

}  // namespace Quorvane
