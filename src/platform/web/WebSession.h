#pragma once
#include <memory>
#include <string>
#include <vector>

#include "houseads/HouseAdService.h"
#include "app/CloudSaveSync.h"
#include "app/SessionClock.h"
#include "content/GameScene.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Services.h"
#include "platform/web/BrowserSaveStore.h"
#include "platform/web/FetchWebClient.h"
#include "platform/web/WebAudioDevice.h"
#include "records/GameRecords.h"

namespace web {

// One run of the game in the page: the browser's services, the tables, the records and the
// scene, stepped at 1/60 s like the desktop session (app::GameSession), whose start it follows.
// What the page lacks stays out behind its interface: no picture decoder (promotion banners do
// not show), no video player, no file store beyond the page's memory.
class WebSession {
  public:
    static constexpr float kStep = 1.0f / 60.0f;
    // The step at which the long clips are made: the board has been on screen a moment, and
    // the player has hardly had the time to touch it.
    static constexpr long kDeferredClipStep = 20;

    // Null with a message when a table is bad.
    static std::unique_ptr<WebSession> create(uint64_t seed, bool skipTutorials,
                                              std::string* error);
    ~WebSession();

    engine::Scene& scene() { return *scene_; }
    BrowserSaveStore& store() { return *store_; }
    WebAudioDevice& audio() { return audio_; }
    void step();
    void setPaused(bool paused);
    bool paused() const { return paused_; }
    bool quitRequested() const { return quit_; }
    long stepCount() const { return steps_; }
    std::vector<std::string> takeNotices();

  private:
    explicit WebSession(uint64_t seed);
    void openScene();
    engine::SeededRandom random_;
    app::SessionClock clock_;
    WebAudioDevice audio_;
    std::vector<std::string> notices_;
    std::unique_ptr<BrowserSaveStore> store_;
    std::unique_ptr<Zephyra::GameRecords> records_;
    std::unique_ptr<content::GameTables> tables_;
    std::vector<Zephyra::UnitSpec> units_;  // what a save taken from the cloud is checked by
    std::vector<Zephyra::SlotSpec> board_;
    houseads::HouseAdService houseAds_;
    FetchWebClient web_;
    engine::Services services_;
    std::unique_ptr<engine::Scene> scene_;
    // After the web client it sends through, before it goes.
    std::unique_ptr<app::CloudSaveSync> cloud_;
    void startCloudSave();
    bool replaceSave(const std::string& code, std::string* message);
    long steps_ = 0;
    bool paused_ = false;
    bool quit_ = false;
};

}  // namespace web
