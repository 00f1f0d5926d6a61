#pragma once
#include "engine/SaveStore.h"

namespace Quorvane {

// The library's saved preferences. The hub holds the one instance of a run (Instance() is null
// while there is no hub); it initialises itself when first reached.
class QVGame {
  public:
    static constexpr const char* kPrefsSet = "prefsSet";
    static constexpr const char* kSoundEnabled = "soundEnabled";
    static constexpr const char* kShowAds = "showAds";
    static constexpr const char* kRateClicked = "rateClicked";

    explicit QVGame(engine::SaveStore& store) : store_(store) {}

    static QVGame* Instance();
    bool IsGameInitialized = false;
    // Writes "prefsSet" = 1 on a first start.
    void InitializeGame();

    bool soundEnabled() { return flag(kSoundEnabled, true); }
    void setSoundEnabled(bool v) { store_.writeInt(kSoundEnabled, v ? 1 : 0); }
    bool showAds() { return flag(kShowAds, true); }
    void setShowAds(bool v) { store_.writeInt(kShowAds, v ? 1 : 0); }
    bool rateClicked() { return flag(kRateClicked, false); }
    void setRateClicked(bool v) { store_.writeInt(kRateClicked, v ? 1 : 0); }
    // The shop's "remove ads": no more adverts, and the hub drops its banner.
    void AllAdsRemoved();

  private:
    // A read stores the default first when the key is absent.
    bool flag(const char* key, bool byDefault);
    engine::SaveStore& store_;
};

}  // namespace Quorvane
