#include "app/GameSession.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <thread>

#include "app/BackupWorker.h"
#include "app/CloudSaveSync.h"
#include "app/CloudTool.h"
#include "art/SoundLibrary.h"
#include "content/AchievementTable.h"
#include "content/BoardContent.h"
#include "content/DataTables.h"
#include "content/GameScene.h"
#include "content/LevelTable.h"
#include "content/ServiceSettings.h"
#include "content/TestScene.h"
#include "houseads/HouseAdService.h"
#include "platform/desktop/CurlWebClient.h"
#include "platform/desktop/DesktopUrlOpener.h"
#include "platform/desktop/DiskFileStore.h"
#include "platform/desktop/FfmpegVideoPlayer.h"
#include "platform/sdl/SdlAudioDevice.h"
#include "platform/sdl/SdlPictureDecoder.h"
#include "records/MemorySaveStore.h"
#include "records/SaveBackups.h"
#include "records/SaveCode.h"
#include "records/SqliteSaveStore.h"
#include "services/QVUtilities.h"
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

std::string promotionFolder(const std::string& saveDir) {
    return (saveDir.empty() ? std::string(".") : saveDir) + "/promotions";
}

records::SqliteSaveStore::ValueCheck saveValueCheck(const std::vector<Zephyra::UnitSpec>& units,
                                                    const std::vector<Zephyra::SlotSpec>& slots,
                                                    int levelCount) {
    return [units, slots, levelCount](const std::vector<engine::SaveStore::Entry>& entries) {
        std::vector<std::string> bad =
            Zephyra::GameRecords::DamagedValues(entries, units, slots, levelCount);
        return bad.empty() ? std::string()
                           : "the value of \"" + bad.front() + "\" is one Zephyra cannot have";
    };
}

std::string saveCodeRefusal(const std::string& code,
                            const std::vector<engine::SaveStore::Entry>& entries,
                            const records::SqliteSaveStore::ValueCheck& check) {
    if (code.size() > records::SaveCode::kMaxLength) {
        char size[64];
        std::snprintf(size, sizeof size, "%.1f MB", code.size() / (1024.0 * 1024.0));
        return std::string("it would be ") + size + " long, and an import takes at most " +
               std::to_string(records::SaveCode::kMaxLength / (1024 * 1024)) + " MB";
    }
    if (!Zephyra::GameRecords::HoldsAGame(entries)) return "it holds no game";
    return check ? check(entries) : std::string();
}

GameSession::GameSession(const Config& c)
    : config_(c), random_(c.seed), clock_(c.start, c.machineClock) {}

GameSession::~GameSession() {
    if (backupWorker_) backupWorker_->wait();
    if (houseAds_) houseAds_->setScene(nullptr);
    scene_.reset();  // the scene's teardown may still touch the services
    // After the scene's last writes: the save as it stays is what goes up.
    if (cloud_) cloud_->syncBeforeQuit([this](int ms) { waitForNetwork(ms); }, 3.0);
}

std::unique_ptr<GameSession> GameSession::create(const Config& config, std::string* error) {
    std::unique_ptr<GameSession> g(new GameSession(config));
    GameSession* self = g.get();
    auto notice = [self](const std::string& msg) {
        std::fprintf(stderr, "zephyra: %s\n", msg.c_str());
        self->notices_.push_back(msg);
    };
    // Every table is read and checked first, so a bad one stops the start, named, and a
    // backup put in place of a damaged save is checked against them.
    records::SqliteSaveStore::ValueCheck check;
    if (!config.sceneBuilder) {
        auto loaded = content::loadGameTables(content::dataDir(), error);
        if (!loaded) return nullptr;
        content::ServiceSettings& settings = loaded->tables.services;
        if (!config.adControlUrl.empty()) settings.baseUrl = config.adControlUrl;
        settings.logView = config.logView;
        g->unitSpecs_ = std::move(loaded->units);
        g->slotSpecs_ = std::move(loaded->board);
        g->tables_ = std::make_unique<content::GameTables>(std::move(loaded->tables));
        check = saveValueCheck(g->unitSpecs_, g->slotSpecs_,
                               static_cast<int>(g->tables_->levels.size()));
    }
    if (config.inMemoryStore) {
        g->store_ = std::make_unique<records::MemorySaveStore>();
    } else {
        std::string why;
        auto s = records::SqliteSaveStore::open(config.saveDir, notice, &why, check);
        if (!s) {
            if (error) *error = why;
            return nullptr;
        }
        s->batchWritesByFrame();
        g->disk_ = s.get();
        g->store_ = std::move(s);
    }
    g->files_ =
        std::make_unique<desktop::DiskFileStore>(config.saveDir.empty() ? "." : config.saveDir);
    g->promotionFiles_ = std::make_unique<desktop::DiskFileStore>(promotionFolder(config.saveDir));
    engine::Services& sv = g->services_;
    sv.store = g->store_.get();
    sv.random = &g->random_;
    sv.clock = &g->clock_;
    sv.audio = config.audio ? config.audio : &g->silence_;
    // Only the promotion cache is open to the game's services: no name from a server can reach
    // a file of the save folder itself.
    sv.files = g->promotionFiles_.get();
    sv.notifier = config.notifier;
    if (config.ads) {
        sv.ads = config.ads;
    } else {
        g->houseAds_ = std::make_unique<houseads::HouseAdService>();
        sv.ads = g->houseAds_.get();
    }
    sv.web = config.web;
    sv.urls = config.urls;
    sv.pictures = config.pictures;
    sv.video = config.video;
    if (config.platform) {
        if (!sv.web) sv.web = (g->web_ = std::make_unique<desktop::CurlWebClient>()).get();
        if (!sv.urls)
            sv.urls =
                (g->urls_ = std::make_unique<desktop::DesktopUrlOpener>(config.headless)).get();
        if (!sv.pictures)
            sv.pictures = (g->pictures_ = std::make_unique<sdl::SdlPictureDecoder>()).get();
        if (!sv.video)
            sv.video = (g->video_ = std::make_unique<desktop::FfmpegVideoPlayer>()).get();
    }
    if (!config.eventLogPath.empty()) {
        g->eventLog_.open(config.eventLogPath, std::ios::app);
        if (!g->eventLog_) {
            if (error) *error = "cannot write the event log " + config.eventLogPath;
            return nullptr;
        }
        sv.eventLog = [self](const std::string& line) {
            self->eventLog_ << line << '\n';
            self->eventLog_.flush();  // a line is whole on disk even if the game stops now
        };
    }
    sv.appInfo.deviceId = deviceId(*g->files_, !config.inMemoryStore, config.seed);
    sv.quit = [self] {
        self->quit_ = true;
        if (self->disk_) self->disk_->flush();
    };
    sv.notice = notice;
    sv.exportSave = [self] { self->copySaveCodeToClipboard(); };
    sv.importSave = [self] { self->importWaiting_ = true; };
    g->startCloudSave();
    if (config.sceneBuilder) {
        g->builder_ = config.sceneBuilder;
        g->openScene();
        return g;
    }
    if (std::string why = g->buildRecords(); !g->records_) {
        if (error) *error = why;
        return nullptr;
    }
    if (config.skipTutorials) {
        // Development and tests: start as if both tutorials were done.
        Zephyra::TutorialFlags::set(*g->store_, Zephyra::TutorialFlags::kTut1, true);
        Zephyra::TutorialFlags::set(*g->store_, Zephyra::TutorialFlags::kTut2, true);
        // ... and as if the privacy question had been answered yes (an earlier answer stays).
        if (!g->store_->hasKey(Quorvane::QVUtilities::kUserConsent))
            g->store_->writeInt(Quorvane::QVUtilities::kUserConsent, 1);
    }
    const bool repaired = g->repairSave() > 0;
    g->openScene();
    g->endFrame();  // what the start wrote
    if (g->disk_ && config.backups) {
        std::vector<records::SaveBackups::Backup> kept =
            records::SaveBackups(config.saveDir).list();
        if (!kept.empty()) g->lastBackupTime_ = kept.front().time;
        // Only a save that passed every check is worth keeping: a damaged one was set aside,
        // a restored one is a backup already, and a new one holds nothing.
        if (g->disk_->openState() == records::SqliteSaveStore::OpenState::Checked && !repaired)
            g->backUpInTheBackground();
    }
    return g;
}

std::string GameSession::buildRecords() {
    std::vector<std::string> sprites;
    for (const auto& u : unitSpecs_) sprites.push_back(u.sprite);
    std::string why;
    records_.reset();
    records_ = Zephyra::GameRecords::create(*store_, unitSpecs_, slotSpecs_, sprites, &why);
    if (!records_) return why;
    Zephyra::GameRecords* records = records_.get();
    if (config_.testScene)
        builder_ = [](engine::Scene& s) { content::buildTestScene(s); };
    else
        builder_ = [records, tables = tables_.get()](engine::Scene& s) {
            content::buildGameScene(s, *records, *tables);
        };
    return {};
}

std::optional<std::string> GameSession::backUpBeforeImport(std::string* error) {
    if (backupWorker_) backupWorker_->wait();
    const engine::DateTime now = clock_.now();
    std::optional<records::SaveBackups::Backup> made =
        records::SaveBackups(config_.saveDir)
            .make(*disk_, now, error, records::SaveBackups::Kind::BeforeImport);
    if (!made) return std::nullopt;
    lastBackupTime_ = now;
    return made->name;
}

void GameSession::backUpInTheBackground() {
    // What the game wrote so far goes into the copy: the worker reads the file.
    disk_->flush();
    if (!backupWorker_) backupWorker_ = std::make_unique<BackupWorker>();
    lastBackupTime_ = clock_.now();
    backupWorker_->start(config_.saveDir, *lastBackupTime_);
}

std::optional<std::string> GameSession::waitForBackup() {
    return backupWorker_ ? backupWorker_->wait() : std::nullopt;
}

void GameSession::backUpWhenDue() {
    if (!disk_ || !config_.backups) return;
    const engine::DateTime now = clock_.now();
    const double age = lastBackupTime_ ? now.secondsSince(*lastBackupTime_) : 0;
    // A clock put back (by the player, or a new battery) would hold backups off for as long.
    if (lastBackupTime_ && age >= 0 && age < records::SaveBackups::kIntervalSeconds) return;
    backUpInTheBackground();
}

std::string GameSession::exportSaveCode() {
    if (disk_) disk_->flush();
    return records::SaveCode::encode(store_->entries());
}

GameSession::ImportResult GameSession::importSaveCode(std::string_view code) {
    const std::string unchanged = " Nothing was changed.";
    std::string why;
    std::optional<std::vector<engine::SaveStore::Entry>> entries =
        records::SaveCode::decode(code, &why);
    if (!entries) return {false, why + unchanged};
    if (!Zephyra::GameRecords::HoldsAGame(*entries))
        return {false, records::SaveCode::kNoGame + unchanged};
    if (tables_) {
        std::vector<std::string> bad = Zephyra::GameRecords::DamagedValues(
            *entries, unitSpecs_, slotSpecs_, static_cast<int>(tables_->levels.size()));
        if (!bad.empty())
            return {false, "This save code holds a value Zephyra cannot have (" + bad.front() +
                               ")." + unchanged};
    }
    std::string backedUp;
    if (disk_) {
        std::optional<std::string> made = backUpBeforeImport(&why);
        if (!made)
            return {false, "Zephyra could not back up your save before the import (" + why + ")." +
                               unchanged};
        backedUp = " The game you had was backed up first as " + *made + ".";
    }
    if (houseAds_) houseAds_->setScene(nullptr);
    scene_.reset();
    store_->deleteAll();
    for (const engine::SaveStore::Entry& e : *entries) {
        switch (e.kind) {
            case engine::ValueKind::Int:
                store_->writeInt(e.key, e.i);
                break;
            case engine::ValueKind::Float:
                store_->writeFloat(e.key, e.f);
                break;
            case engine::ValueKind::String:
                store_->writeString(e.key, e.s);
                break;
        }
    }
    std::string saved;
    if (disk_ && !disk_->flush()) saved = " It is not on the disk yet; Zephyra keeps trying.";
    // The records keep what they last read in memory; the imported game starts from its own.
    if (tables_) buildRecords();
    openScene();
    return {true, "Your save code was imported." + backedUp + saved};
}

void GameSession::copySaveCodeToClipboard() {
    const std::string code = exportSaveCode();
    records::SqliteSaveStore::ValueCheck check;
    if (tables_)
        check = saveValueCheck(unitSpecs_, slotSpecs_, static_cast<int>(tables_->levels.size()));
    if (std::string why = saveCodeRefusal(code, store_->entries(), check); !why.empty()) {
        services_.notice("Your save cannot be made into a save code (" + why +
                         "). Nothing was copied.");
        return;
    }
    if (config_.setClipboard)
        config_.setClipboard(code);
    else
        clipboard_ = code;
    // The Settings button says so on a card in the game; the terminal gets a line.
    std::fprintf(stderr, "zephyra: the save code is on the clipboard\n");
}

void GameSession::importSaveCodeFromClipboard() {
    const std::string code = config_.getClipboard ? config_.getClipboard() : clipboard_;
    services_.notice(importSaveCode(code).message);
}

size_t GameSession::repairSave() {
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

void GameSession::openScene() {
    // Before every load, so nothing in the scene ever reads a value the game cannot have.
    repairSave();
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
            if (std::optional<double> seconds = art::deferredSoundLength(name)) {
                // Made on a worker the first time a sound card plays it (see ClipPcm).
                clip = std::make_shared<engine::AudioClip>(sdl::makeDeferredClip(
                    name, sdl::kClipSampleRate, static_cast<float>(*seconds), [name] {
                        auto c = art::buildSound(name, sdl::kClipSampleRate);
                        return c ? std::move(c->samples) : std::vector<std::int16_t>{};
                    }));
            } else if (auto c = art::buildSound(name, sdl::kClipSampleRate)) {
                clip = std::make_shared<engine::AudioClip>(
                    sdl::makeClip(c->name, c->sampleRate, std::move(c->samples)));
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
    if (!paused_) {
        if (houseAds_) houseAds_->advance(kStep);
        // Transfers move on without waiting; the video shows its next frame when its time comes.
        if (services_.web) services_.web->poll();
        if (services_.video) services_.video->advance(kStep);
        scene_->step(kStep);
    }
    if (services_.urls && services_.notice)
        for (const std::string& url : services_.urls->takeUnopened())
            services_.notice("Nothing on this system could open " + url);
    endFrame();
    // A button asked for it inside the frame; the scene it replaces has finished its step.
    if (importWaiting_) {
        importWaiting_ = false;
        importSaveCodeFromClipboard();
    }
    // A minute of steps is often enough to look: the clock only says when one is due.
    if (steps_ % 3600 == 0) backUpWhenDue();
    // After the frame: a cloud save that replaces this one reopens the scene.
    if (cloud_) cloud_->afterFrame();
}

void GameSession::startCloudSave() {
    if (!disk_ || !services_.web || config_.sceneBuilder) return;
    CloudSaveSync::Hooks h;
    h.localCode = [this] { return exportSaveCode(); };
    h.replace = [this](const std::string& code, std::string* message) {
        ImportResult r = importSaveCode(code);
        const std::string said = "Your save code was imported. ";
        *message = r.message.rfind(said, 0) == 0 ? r.message.substr(said.size()) : r.message;
        return r.imported;
    };
    h.backUp = [this]() -> std::optional<std::string> {
        std::string why;
        std::optional<std::string> made = backUpBeforeImport(&why);
        if (!made) std::fprintf(stderr, "zephyra: %s\n", why.c_str());
        return made;
    };
    h.clipboard = [this] { return config_.getClipboard ? config_.getClipboard() : clipboard_; };
    h.notice = [this](const std::string& m) { services_.notice(m); };
    // The player's answer to the privacy question: with it refused, nothing is sent.
    h.consent = [this] { return store_->readInt(Quorvane::QVUtilities::kUserConsent, 0) == 1; };
    cloud_ = std::make_unique<CloudSaveSync>(
        *services_.web, clock_, config_.saveDir, config_.cloudUrl,
        tables_ ? tables_->services.cloudSaveUrl : std::string(), cloudDeviceName(), std::move(h));
    services_.cloud = cloud_.get();
}

void GameSession::endFrame() {
    if (disk_) disk_->endFrame(static_cast<double>(steps_) * kStep);
}

void GameSession::waitForNetwork(int ms) {
    if (auto* curl = dynamic_cast<desktop::CurlWebClient*>(web_.get())) curl->waitForActivity(ms);
    // Work off the frame (a picture decoded, a video probed, a file written) is given the same
    // moment: a headless step takes next to no real time, and without it a script's few seconds
    // of game would pass before a picture of a few milliseconds is read.
    auto working = [this] {
        auto* files = dynamic_cast<desktop::DiskFileStore*>(promotionFiles_.get());
        auto* saveFiles = dynamic_cast<desktop::DiskFileStore*>(files_.get());
        auto* pictures = dynamic_cast<sdl::SdlPictureDecoder*>(pictures_.get());
        auto* video = dynamic_cast<desktop::FfmpegVideoPlayer*>(video_.get());
        return (files && files->working()) || (saveFiles && saveFiles->working()) ||
               (pictures && pictures->working()) || (video && video->working());
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (working() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

void GameSession::setPaused(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    scene_->setApplicationPaused(paused);
    // After the scene heard of it: what it writes on the way out goes too.
    if (paused && disk_) disk_->flush();
    // Going to the background syncs the cloud save (the requests leave at once).
    if (paused && cloud_) {
        cloud_->syncSoon();
        cloud_->afterFrame();
        cloud_->settle([this](int ms) { waitForNetwork(ms); }, 1.5);
    }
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
