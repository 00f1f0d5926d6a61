#include "session/Session.h"

#include <cstdio>
#include <map>

#include "content/DataTables.h"
#include "content/GameScene.h"
#include "content/ServiceSettings.h"
#include "content/TestScene.h"
#include "houseads/HouseAdService.h"
#include "services/QVUtilities.h"
#include "ui/TutorialFlags.h"

namespace session {

ValueCheck saveValueCheck(const std::vector<Zephyra::UnitSpec>& units,
                          const std::vector<Zephyra::SlotSpec>& slots, int levelCount) {
    return [units, slots, levelCount](const std::vector<engine::SaveStore::Entry>& entries) {
        std::vector<std::string> bad =
            Zephyra::GameRecords::DamagedValues(entries, units, slots, levelCount);
        return bad.empty() ? std::string()
                           : "the value of \"" + bad.front() + "\" is one Zephyra cannot have";
    };
}

Session::Session(Platform platform, const Options& options)
    : platform_(std::move(platform)),
      options_(options),
      random_(options.seed),
      clock_(options.start, options.machineClock) {}

Session::~Session() {
    closeScene();  // the scene's teardown may still touch the services
    // After the scene's last writes: the save as it stays is what goes up.
    if (cloud_ && platform_.waitForNetwork)
        cloud_->syncBeforeQuit(platform_.waitForNetwork, kQuitUploadSeconds);
    cloud_.reset();
}

std::unique_ptr<Session> Session::create(Platform platform, const Options& options,
                                         std::string* error) {
    std::unique_ptr<Session> g(new Session(std::move(platform), options));
    Session* self = g.get();
    // Every table is read and checked first, so a bad one stops the start, named, and a
    // backup put in place of a damaged save is checked against them.
    ValueCheck check;
    if (!options.sceneBuilder) {
        auto loaded = content::loadGameTables(content::dataDir(), error);
        if (!loaded) return nullptr;
        content::ServiceSettings& settings = loaded->tables.services;
        if (!options.adControlUrl.empty()) settings.baseUrl = options.adControlUrl;
        settings.logView = options.logView;
        g->unitSpecs_ = std::move(loaded->units);
        g->slotSpecs_ = std::move(loaded->board);
        g->tables_ = std::make_unique<content::GameTables>(std::move(loaded->tables));
        check = saveValueCheck(g->unitSpecs_, g->slotSpecs_,
                               static_cast<int>(g->tables_->levels.size()));
    }
    std::string why;
    engine::SaveStore* store = g->platform_.openStore
                                   ? g->platform_.openStore(check, g->platform_.services, &why)
                                   : nullptr;
    if (!store) {
        if (error) *error = why.empty() ? "no save to play on" : why;
        return nullptr;
    }
    // The save opens once; whatever the opener holds goes with it.
    g->platform_.openStore = nullptr;

    engine::Services& sv = g->services_;
    sv = g->platform_.services;
    sv.store = store;
    sv.random = &g->random_;
    sv.clock = &g->clock_;
    if (!sv.audio) sv.audio = &g->silence_;
    if (!sv.ads) {
        g->houseAds_ = std::make_unique<houseads::HouseAdService>();
        sv.ads = g->houseAds_.get();
    }
    sv.quit = [self] {
        self->quit_ = true;
        if (self->platform_.flush) self->platform_.flush();
    };
    if (!sv.notice)
        sv.notice = [](const std::string& msg) {
            std::fprintf(stderr, "zephyra: %s\n", msg.c_str());
        };

    if (options.sceneBuilder) {
        g->builder_ = options.sceneBuilder;
        g->openScene();
        return g;
    }
    // Before the records and the scene write to the save.
    if (g->platform_.makeCloud) {
        g->cloud_ = g->platform_.makeCloud(*g);
        sv.cloud = g->cloud_.get();
    }
    if (std::string problem = g->buildRecords(); !g->records_) {
        if (error) *error = problem;
        return nullptr;
    }
    if (options.skipTutorials) {
        Zephyra::TutorialFlags::set(*store, Zephyra::TutorialFlags::kTut1, true);
        Zephyra::TutorialFlags::set(*store, Zephyra::TutorialFlags::kTut2, true);
        // An earlier answer to the privacy question stays.
        if (options.skipConsent && !store->hasKey(Quorvane::QVUtilities::kUserConsent))
            store->writeInt(Quorvane::QVUtilities::kUserConsent, 1);
    }
    g->repairedAtStart_ = g->repairSave() > 0;
    g->openScene();
    g->endFrame();  // what the start wrote
    return g;
}

std::string Session::buildRecords() {
    std::vector<std::string> sprites;
    for (const auto& u : unitSpecs_) sprites.push_back(u.sprite);
    std::string why;
    records_.reset();
    records_ =
        Zephyra::GameRecords::create(*services_.store, unitSpecs_, slotSpecs_, sprites, &why);
    if (!records_) return why;
    Zephyra::GameRecords* records = records_.get();
    if (options_.testScene)
        builder_ = [](engine::Scene& s) { content::buildTestScene(s); };
    else
        builder_ = [records, tables = tables_.get()](engine::Scene& s) {
            content::buildGameScene(s, *records, *tables);
        };
    return {};
}

size_t Session::repairSave() {
    if (!records_ || !tables_) return 0;
    std::vector<std::string> keys =
        records_->RepairSavedValues(static_cast<int>(tables_->levels.size()));
    if (keys.empty()) return 0;
    // The keys name what was lost for anyone helping the player; a few are enough.
    constexpr size_t kNamed = 6;
    std::string named;
    for (size_t i = 0; i < keys.size() && i < kNamed; ++i) named += (i ? ", " : "") + keys[i];
    if (keys.size() > kNamed) named += " and " + std::to_string(keys.size() - kNamed) + " more";
    services_.notice(
        "Some values in your save were damaged and have been set back to their "
        "starting values (" +
        named + ").");
    return keys.size();
}

void Session::openScene() {
    // Before every load, so nothing in the scene ever reads a value the game cannot have.
    repairSave();
    scene_ = std::make_unique<engine::Scene>(services_);
    if (houseAds_) houseAds_->setScene(scene_.get());
    if (platform_.makeClip)
        scene_->audio().setClipProvider([make = platform_.makeClip](const std::string& name)
                                            -> std::shared_ptr<const engine::AudioClip> {
            // A clip is constant data made from its name, so every scene of the process
            // shares it (as the sine table does): the 16-second music track is not
            // synthesised again at each reload or test session.
            static std::map<std::string, std::shared_ptr<const engine::AudioClip>> made;
            if (auto it = made.find(name); it != made.end()) return it->second;
            return made[name] = make(name);
        });
    scene_->load(builder_);
}

void Session::closeScene() {
    if (houseAds_) houseAds_->setScene(nullptr);
    scene_.reset();
}

void Session::restartScene(const std::function<void()>& whileClosed, bool freshRecords) {
    closeScene();
    if (whileClosed) whileClosed();
    // The records keep what they last read in memory; a replaced save starts from its own.
    if (freshRecords && tables_) buildRecords();
    openScene();
}

void Session::replaceSave(const std::vector<engine::SaveStore::Entry>& entries,
                          const std::function<void()>& written) {
    restartScene(
        [&] {
            engine::SaveStore& st = store();
            st.deleteAll();
            for (const engine::SaveStore::Entry& e : entries) st.writeEntry(e);
            if (written) written();
        },
        /*freshRecords=*/true);
}

void Session::step() {
    ++steps_;
    clock_.stepped(kStep);
    pollNotifications();
    if (!paused_) {
        if (houseAds_) houseAds_->advance(kStep);
        // Transfers move on without waiting; the video shows its next frame when its time comes.
        if (services_.web) services_.web->poll();
        if (services_.video) services_.video->advance(kStep);
        scene_->step(kStep);
    }
    // An address the system's opener took but then failed to open is told to the player once.
    if (services_.urls && services_.notice)
        for (const std::string& url : services_.urls->takeUnopened())
            services_.notice("Nothing on this system could open " + url);
    endFrame();
    // After the frame: a cloud save that replaces this one reopens the scene.
    if (cloud_) cloud_->afterFrame();
}

void Session::endFrame() {
    if (platform_.endFrame) platform_.endFrame(static_cast<double>(steps_) * kStep);
}

void Session::setPaused(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    scene_->setApplicationPaused(paused);
    // After the scene heard of it: what it writes on the way out goes too.
    if (paused && platform_.flush) platform_.flush();
    // Going to the background puts the save up to the cloud (the request leaves at once).
    if (paused && cloud_) {
        cloud_->syncSoon();
        cloud_->afterFrame();
        if (platform_.waitForNetwork)
            cloud_->settle(platform_.waitForNetwork, kBackgroundUploadSeconds);
    }
}

void Session::pollNotifications() {
    if (services_.notifier) services_.notifier->poll(clock_.now());
}

}  // namespace session
