#include "app/GameSession.h"

#include <cstdio>
#include <map>
#include <random>

#include "app/DiskFileStore.h"
#include "app/HouseAdService.h"
#include "app/SdlAudioDevice.h"
#include "app/SoundLibrary.h"
#include "content/BoardContent.h"
#include "content/DataTables.h"
#include "content/GameScene.h"
#include "content/LevelTable.h"
#include "content/TestScene.h"
#include "records/MemorySaveStore.h"
#include "records/SqliteSaveStore.h"
#include "ui/TutorialFlags.h"

namespace app {

namespace {

constexpr const char* kDeviceIdFile = "device-id";

std::string hexId(uint64_t hi, uint64_t lo) {
    char buf[33];
    std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(hi),
                  static_cast<unsigned long long>(lo));
    return buf;
}

bool validId(const std::string& id) {
    if (id.size() != 32) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// The device's identifier: 32 hex digits drawn once and kept in the save folder, so it stays the
// same from run to run of that save. A session with no save folder (tests) takes one from its
// seed and keeps nothing. A kept id that is not one is set aside as "device-id.bad" and replaced.
std::string deviceId(engine::FileStore& files, bool keep, uint64_t seed) {
    if (!keep) {
        std::mt19937_64 gen(seed ^ 0x5a3c9e17d2b4f681ull);
        uint64_t hi = gen();
        return hexId(hi, gen());
    }
    std::string kept;
    if (files.read(kDeviceIdFile, kept)) {
        while (!kept.empty() && (kept.back() == '\n' || kept.back() == '\r' || kept.back() == ' '))
            kept.pop_back();
        if (validId(kept)) return kept;
        std::fprintf(stderr, "zephyra: %s is not a device id; kept as %s.bad, made a new one\n",
                     files.path(kDeviceIdFile).c_str(), kDeviceIdFile);
        files.write(std::string(kDeviceIdFile) + ".bad", kept);
    }
    std::random_device rd;
    uint64_t hi = (static_cast<uint64_t>(rd()) << 32) ^ rd();
    uint64_t lo = (static_cast<uint64_t>(rd()) << 32) ^ rd();
    std::string id = hexId(hi, lo);
    if (!files.write(kDeviceIdFile, id + "\n"))
        std::fprintf(stderr,
                     "zephyra: cannot keep the device id in %s; it holds for this run only\n",
                     files.path(kDeviceIdFile).c_str());
    return id;
}

}  // namespace

GameSession::GameSession(const Config& c)
    : config_(c), random_(c.seed), clock_(c.start, c.machineClock) {}

GameSession::~GameSession() {
    if (houseAds_) houseAds_->setScene(nullptr);
    scene_.reset();  // the scene's teardown may still touch the services
}

std::unique_ptr<GameSession> GameSession::create(const Config& config, std::string* error) {
    std::unique_ptr<GameSession> g(new GameSession(config));
    GameSession* self = g.get();
    auto notice = [self](const std::string& msg) {
        std::fprintf(stderr, "zephyra: %s\n", msg.c_str());
        self->notices_.push_back(msg);
    };
    if (config.inMemoryStore) {
        g->store_ = std::make_unique<records::MemorySaveStore>();
    } else {
        std::string why;
        auto s = records::SqliteSaveStore::open(config.saveDir, notice, &why);
        if (!s) {
            if (error) *error = why;
            return nullptr;
        }
        g->store_ = std::move(s);
    }
    g->files_ = std::make_unique<DiskFileStore>(config.saveDir.empty() ? "." : config.saveDir);
    engine::Services& sv = g->services_;
    sv.store = g->store_.get();
    sv.random = &g->random_;
    sv.clock = &g->clock_;
    sv.audio = config.audio ? config.audio : &g->silence_;
    sv.files = g->files_.get();
    sv.notifier = config.notifier;
    sv.urls = config.urls;
    if (config.ads) {
        sv.ads = config.ads;
    } else {
        g->houseAds_ = std::make_unique<HouseAdService>();
        sv.ads = g->houseAds_.get();
    }
    sv.appInfo.deviceId = deviceId(*g->files_, !config.inMemoryStore, config.seed);
    sv.quit = [self] { self->quit_ = true; };
    sv.notice = notice;
    if (config.sceneBuilder) {
        g->builder_ = config.sceneBuilder;
        g->openScene();
        return g;
    }
    std::string why;
    std::string dir = content::dataDir();
    auto units = content::loadKiteCatalogue(dir + "/kites.json", &why);
    auto board =
        units ? content::loadBoardStart(dir + "/board.json", static_cast<int>(units->size()), &why)
              : std::nullopt;
    // Every table is read and checked here, so a bad one stops the start, named.
    auto levels = board ? content::loadLevelTable(dir + "/levels.json", &why) : std::nullopt;
    auto layout = levels ? content::loadBoardLayout(&why) : std::nullopt;
    if (layout) {
        g->tables_ = std::make_unique<content::GameTables>(
            content::GameTables{std::move(*levels), std::move(*layout)});
        std::vector<std::string> sprites;
        for (const auto& u : *units) sprites.push_back(u.sprite);
        g->records_ = Zephyra::GameRecords::create(*g->store_, *units, *board, sprites, &why);
    }
    if (!g->records_) {
        if (error) *error = why;
        return nullptr;
    }
    if (config.skipTutorials) {
        // Development and tests: start as if both tutorials were done.
        Zephyra::TutorialFlags::set(*g->store_, Zephyra::TutorialFlags::kTut1, true);
        Zephyra::TutorialFlags::set(*g->store_, Zephyra::TutorialFlags::kTut2, true);
    }
    Zephyra::GameRecords* records = g->records_.get();
    if (config.testScene)
        g->builder_ = [](engine::Scene& s) { content::buildTestScene(s); };
    else
        g->builder_ = [records, tables = g->tables_.get()](engine::Scene& s) {
            content::buildGameScene(s, *records, *tables);
        };
    g->openScene();
    return g;
}

void GameSession::openScene() {
    scene_ = std::make_unique<engine::Scene>(services_);
    if (houseAds_) houseAds_->setScene(scene_.get());
    scene_->audio().setClipProvider(
        [](const std::string& name) -> std::shared_ptr<const engine::AudioClip> {
            // A clip is constant data made from its name, so every scene of the process shares
            // it (as the sine table does): the 16-second music track is not synthesised again
            // at each reload or test session.
            static std::map<std::string, std::shared_ptr<const engine::AudioClip>> made;
            if (auto it = made.find(name); it != made.end()) return it->second;
            std::shared_ptr<const engine::AudioClip> clip;
            if (std::optional<double> seconds = deferredSoundLength(name)) {
                // Made on a worker the first time a sound card plays it (see ClipPcm).
                clip = std::make_shared<engine::AudioClip>(
                    makeDeferredClip(name, kClipSampleRate, static_cast<float>(*seconds), [name] {
                        auto c = buildSound(name, kClipSampleRate);
                        return c ? std::move(c->samples) : std::vector<std::int16_t>{};
                    }));
            } else if (auto c = buildSound(name, kClipSampleRate)) {
                clip = std::make_shared<engine::AudioClip>(
                    makeClip(c->name, c->sampleRate, std::move(c->samples)));
            }
            made[name] = clip;
            return clip;
        });
    scene_->load(builder_);
}

void GameSession::restartScene(const std::function<void()>& whileClosed) {
    if (houseAds_) houseAds_->setScene(nullptr);
    scene_.reset();
    if (whileClosed) whileClosed();
    openScene();
}

void GameSession::step() {
    ++steps_;
    clock_.stepped(kStep);
    pollNotifications();
    if (paused_) return;
    if (houseAds_) houseAds_->advance(kStep);
    scene_->step(kStep);
}

void GameSession::setPaused(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    scene_->setApplicationPaused(paused);
}

void GameSession::pollNotifications() {
    if (services_.notifier) services_.notifier->poll(clock_.now());
}

std::vector<std::string> GameSession::takeNotices() {
    std::vector<std::string> out;
    out.swap(notices_);
    return out;
}

}  // namespace app
