#pragma once
#include <map>
#include <string>

#include "engine/Graphic.h"
#include "engine/Scene.h"
#include "engine/Services.h"

namespace houseads {

// The game's own advertising service: house adverts for Zephyra's features, drawn in the scene
// with our own UI elements. Placements load for a moment and become ready; showing one covers the
// whole canvas over everything else ("HouseAd") with a countdown, then a close button
// ("HouseAd_Close", result Finished); the skip button during the countdown ("HouseAd_Skip") ends
// it Skipped; the back key does what the button on show does and never reaches the game
// beneath. A show that cannot play (not initialised, not ready, no scene, another advert
// playing) is reported Failed at once. As a real network preloads, the next advert of a
// placement starts loading the moment one starts playing, so it is usually ready when the
// player closes this one. Full-screen adverts (every placement but the rewarded one and the
// banner) are capped as a network caps them: none early in a run and at most one per interval;
// while capped the placement is simply not ready. The banner ("HouseAd_Banner") is a strip at
// the bottom centre. In test mode every advert says "TEST AD".
//
// Time is real time handed in by advance(), so adverts play on while game time is held and stop
// while the session is in the background. Reports reach the listener on the main thread, from
// advance() or from a tap on the overlay.
class HouseAdService final : public engine::AdService {
  public:
    struct Settings {
        double loadSeconds = 1.5;     // from a load request to ready
        double countdownSeconds = 5;  // before the advert can be closed as watched
        // Full-screen cap: no such advert in the first seconds of a run (of time the session
        // is in the foreground), and at least this long from the start of one to the next.
        double fullScreenFirstAfterSeconds = 120;
        double fullScreenEverySeconds = 180;
        std::string rewardedPlacement = "rewardedVideo";
        std::string bannerPlacement = "bannerPlacement";
    };

    HouseAdService() = default;
    explicit HouseAdService(Settings settings) : settings_(std::move(settings)) {}
    ~HouseAdService() override;

    // The scene adverts are drawn in; null between scenes. An advert playing when its scene goes
    // away ends Failed; a shown banner goes with its scene.
    void setScene(engine::Scene* scene);
    // Moves loads, the playing advert and the run's clock on by `seconds` of real time.
    void advance(double seconds);
    // Readable and settable at any time; a change applies from the next call.
    Settings& settings() { return settings_; }

    // Starts the service and loads the default full-screen advert (placement ""), the rewarded
    // placement and the banner. Initialising again only changes the listener (null: no
    // listener) and tells a new listener of the placements already ready.
    void initialize(const std::string& gameId, bool testMode,
                    engine::AdListener* listener) override;
    bool isInitialized() const override { return initialized_; }
    bool isReady(const std::string& placement) const override;
    bool isLoading(const std::string& placement) const override;
    void load(const std::string& placement) override;
    void show(const std::string& placement) override;
    void showBanner(const std::string& placement) override;
    void hideBanner() override;

    bool testMode() const { return testMode_; }
    const std::string& gameId() const { return gameId_; }
    // The placement being shown, empty when none ("" is also the default advert: see showing()).
    const std::string& showingPlacement() const { return showing_; }
    bool showing() const { return playing_; }
    bool bannerVisible() const;

    // Object names, for scripts and tests.
    static constexpr const char* kOverlay = "HouseAd";
    static constexpr const char* kClose = "HouseAd_Close";
    static constexpr const char* kSkip = "HouseAd_Skip";
    static constexpr const char* kCountdown = "HouseAd_Countdown";
    static constexpr const char* kTestLabel = "HouseAd_TestLabel";
    static constexpr const char* kBanner = "HouseAd_Banner";

  private:
    // The next advert of a placement; the one playing is apart (showing_).
    struct Placement {
        enum class State { Loading, Ready } state = State::Loading;
        double loadLeft = 0;  // seconds until ready while loading
    };
    // The parts of the playing advert that change while it plays.
    struct OverlayParts {
        engine::Handle<engine::Text> countdown;
        engine::Handle<engine::Text> note;
        engine::Handle<engine::Image> progress;
        engine::Handle<engine::GameObject> skip;
        engine::Handle<engine::GameObject> close;
    };

    void startLoad(const std::string& placement);
    bool fullScreen(const std::string& placement) const;
    // Why a full-screen advert may not be shown now; null when it may.
    const char* capped(const std::string& placement) const;
    void fail(const std::string& placement, const std::string& why);
    void finish(engine::AdResult result);
    void buildOverlay();
    void buildBanner();
    void updateCountdown();
    // The device back key while an advert plays: ends it as the visible button would.
    bool backKey();

    Settings settings_;
    engine::Scene* scene_ = nullptr;
    engine::AdListener* listener_ = nullptr;
    std::string gameId_;
    bool testMode_ = true;
    bool initialized_ = false;
    std::map<std::string, Placement> placements_;

    double runSeconds_ = 0;
    double lastFullScreenAt_ = -1;  // run time of the last full-screen show; -1: none yet

    bool playing_ = false;
    std::string showing_;
    double shownFor_ = 0;
    std::map<std::string, int> showsOf_;  // per placement: picks its next advert's feature
    engine::Handle<engine::GameObject> overlay_;
    OverlayParts parts_;
    engine::Handle<engine::GameObject> banner_;
};

}  // namespace houseads
