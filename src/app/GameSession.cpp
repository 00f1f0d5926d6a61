#include "app/GameSession.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <thread>

#include "app/BackupWorker.h"
#include "app/CloudTool.h"
#include "art/SoundLibrary.h"
#include "content/DataTables.h"
#include "content/GameScene.h"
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

// What a desktop sound card plays: short clips made at once, long ones (the music) on a worker
// the first time a sound card plays them (see ClipPcm).
std::shared_ptr<const engine::AudioClip> desktopClip(const std::string& name) {
    if (std::optional<double> seconds = art::deferredSoundLength(name))
        return std::make_shared<engine::AudioClip>(
            sdl::makeDeferredClip(name, sdl::kClipSampleRate, static_cast<float>(*seconds), [name] {
                auto c = art::buildSound(name, sdl::kClipSampleRate);
                return c ? std::move(c->samples) : std::vector<std::int16_t>{};
            }));
    if (auto c = art::buildSound(name, sdl::kClipSampleRate))
        return std::make_shared<engine::AudioClip>(
            sdl::makeClip(c->name, c->sampleRate, std::move(c->samples)));
    return nullptr;
}

}  // namespace

std::string promotionFolder(const std::string& saveDir) {
    return (saveDir.empty() ? std::string(".") : saveDir) + "/promotions";
}

records::SqliteSaveStore::ValueCheck saveValueCheck(const std::vector<Zephyra::UnitSpec>& units,
                                                    const std::vector<Zephyra::SlotSpec>& slots,
                                                    int levelCount) {
    return session::saveValueCheck(units, slots, levelCount);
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

GameSession::GameSession(const Config& c) : config_(c) {}

GameSession::~GameSession() {
    if (backupWorker_) backupWorker_->wait();
    // The session's end puts the save up to the cloud after the scene's last writes.
    session_.reset();  // the scene's teardown may still touch the services
}

std::unique_ptr<GameSession> GameSession::create(const Config& config, std::string* error) {
    std::unique_ptr<GameSession> g(new GameSession(config));
    GameSession* self = g.get();
    auto notice = [self](const std::string& msg) {
        std::fprintf(stderr, "zephyra: %s\n", msg.c_str());
        self->notices_.push_back(msg);
    };
    // The desktop's bundle: the save file (or memory), the files beside it, and the real
    // services the program asks for (libcurl, SDL2_image, FFmpeg, xdg-open) unless a test
    // hands in its own.
    session::Platform p;
    g->files_ =
        std::make_unique<desktop::DiskFileStore>(config.saveDir.empty() ? "." : config.saveDir);
    g->promotionFiles_ = std::make_unique<desktop::DiskFileStore>(promotionFolder(config.saveDir));
    engine::Services& sv = p.services;
    sv.audio = config.audio;
    // Only the promotion cache is open to the game's services: no name from a server can reach
    // a file of the save folder itself.
    sv.files = g->promotionFiles_.get();
    sv.notifier = config.notifier;
    sv.ads = config.ads;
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
    sv.notice = notice;
    sv.exportSave = [self] { self->copySaveCodeToClipboard(); };
    sv.importSave = [self] { self->importWaiting_ = true; };
    std::string logProblem;
    p.openStore = [self, notice, &logProblem](const session::ValueCheck& check,
                                              engine::Services& services,
                                              std::string* why) -> engine::SaveStore* {
        const Config& c = self->config_;
        if (c.inMemoryStore) {
            self->store_ = std::make_unique<records::MemorySaveStore>();
        } else {
            auto s = records::SqliteSaveStore::open(c.saveDir, notice, why, check);
            if (!s) return nullptr;
            s->batchWritesByFrame();
            self->disk_ = s.get();
            self->store_ = std::move(s);
        }
        if (!c.eventLogPath.empty()) {
            self->eventLog_.open(c.eventLogPath, std::ios::app);
            if (!self->eventLog_) {
                logProblem = "cannot write the event log " + c.eventLogPath;
                return nullptr;
            }
            services.eventLog = [self](const std::string& line) {
                self->eventLog_ << line << '\n';
                self->eventLog_.flush();  // a line is whole on disk even if the game stops now
            };
        }
        services.appInfo.deviceId = deviceId(*self->files_, !c.inMemoryStore, c.seed);
        return self->store_.get();
    };
    p.endFrame = [self](double seconds) {
        if (self->disk_) self->disk_->endFrame(seconds);
    };
    p.flush = [self] {
        if (self->disk_) self->disk_->flush();
    };
    p.makeClip = desktopClip;
    p.makeCloud = [self](session::Session& s) { return self->makeCloudSave(s); };
    p.waitForNetwork = [self](int ms) { self->waitForNetwork(ms); };

    session::Options o;
    o.seed = config.seed;
    o.start = config.start;
    o.machineClock = config.machineClock;
    o.skipTutorials = config.skipTutorials;
    o.skipConsent = config.skipTutorials;
    o.testScene = config.testScene;
    o.adControlUrl = config.adControlUrl;
    o.logView = config.logView;
    o.sceneBuilder = config.sceneBuilder;
    g->session_ = session::Session::create(std::move(p), o, error);
    if (!g->session_) {
        if (!logProblem.empty() && error) *error = logProblem;
        return nullptr;
    }
    if (config.sceneBuilder) return g;
    if (g->disk_ && config.backups) {
        std::vector<records::SaveBackups::Backup> kept =
            records::SaveBackups(config.saveDir).list();
        if (!kept.empty()) g->lastBackupTime_ = kept.front().time;
        // Only a save that passed every check is worth keeping: a damaged one was set aside,
        // a restored one is a backup already, and a new one holds nothing.
        if (g->disk_->openState() == records::SqliteSaveStore::OpenState::Checked &&
            !g->session_->repairedAtStart())
            g->backUpInTheBackground();
    }
    return g;
}

std::optional<std::string> GameSession::backUpBeforeImport(std::string* error) {
    if (backupWorker_) backupWorker_->wait();
    const engine::DateTime now = clock().now();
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
    lastBackupTime_ = clock().now();
    backupWorker_->start(config_.saveDir, *lastBackupTime_);
}

std::optional<std::string> GameSession::waitForBackup() {
    return backupWorker_ ? backupWorker_->wait() : std::nullopt;
}

void GameSession::backUpWhenDue() {
    if (!disk_ || !config_.backups) return;
    const engine::DateTime now = clock().now();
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
    if (const content::GameTables* tables = session_->tables()) {
        std::vector<std::string> bad = Zephyra::GameRecords::DamagedValues(
            *entries, session_->unitSpecs(), session_->slotSpecs(),
            static_cast<int>(tables->levels.size()));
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
    std::string saved;
    session_->replaceSave(*entries, [&] {
        if (disk_ && !disk_->flush()) saved = " It is not on the disk yet; Zephyra keeps trying.";
    });
    return {true, "Your save code was imported." + backedUp + saved};
}

void GameSession::copySaveCodeToClipboard() {
    const std::string code = exportSaveCode();
    records::SqliteSaveStore::ValueCheck check;
    if (const content::GameTables* tables = session_->tables())
        check = saveValueCheck(session_->unitSpecs(), session_->slotSpecs(),
                               static_cast<int>(tables->levels.size()));
    if (std::string why = saveCodeRefusal(code, store_->entries(), check); !why.empty()) {
        services().notice("Your save cannot be made into a save code (" + why +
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
    services().notice(importSaveCode(code).message);
}

void GameSession::restartScene(const std::function<void()>& whileClosed) {
    session_->restartScene(whileClosed);
}

void GameSession::step() {
    session_->step();
    // A button asked for it inside the frame; the scene it replaces has finished its step.
    if (importWaiting_) {
        importWaiting_ = false;
        importSaveCodeFromClipboard();
    }
    // A minute of steps is often enough to look: the clock only says when one is due.
    if (session_->stepCount() % 3600 == 0) backUpWhenDue();
}

std::unique_ptr<session::CloudSaveSync> GameSession::makeCloudSave(session::Session& s) {
    // A save file of its own and a web client to send through; a test's own scene has none.
    if (!disk_ || !s.services().web) return nullptr;
    session::CloudSaveSync::Hooks h;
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
    h.notice = [this](const std::string& m) { services().notice(m); };
    // The player's answer to the privacy question: with it refused, nothing is sent.
    h.consent = [this] { return store_->readInt(Quorvane::QVUtilities::kUserConsent, 0) == 1; };
    return std::make_unique<session::CloudSaveSync>(
        *s.services().web, s.clock(), config_.saveDir, config_.cloudUrl,
        s.tables() ? s.tables()->services.cloudSaveUrl : std::string(), cloudDeviceName(),
        std::move(h));
}

void GameSession::waitForNetwork(int ms) {
    if (auto* curl = dynamic_cast<desktop::CurlWebClient*>(web_.get())) curl->waitForActivity(ms);
    // Work off the frame (a picture decoded, a video probed, a file written) is given the same
    // moment: a headless step takes next to no real time, and without it a script's few seconds
    // of game would pass before a picture of a few milliseconds is read.
    // Which of them work off the frame is found once: this runs before every headless step.
    if (!offFrame_) {
        offFrame_.emplace();
        for (engine::FileStore* f : {promotionFiles_.get(), files_.get()})
            if (auto* disk = dynamic_cast<desktop::DiskFileStore*>(f))
                offFrame_->push_back([disk] { return disk->working(); });
        if (auto* pictures = dynamic_cast<sdl::SdlPictureDecoder*>(pictures_.get()))
            offFrame_->push_back([pictures] { return pictures->working(); });
        if (auto* video = dynamic_cast<desktop::FfmpegVideoPlayer*>(video_.get()))
            offFrame_->push_back([video] { return video->working(); });
    }
    auto working = [this] {
        for (const std::function<bool()>& busy : *offFrame_)
            if (busy()) return true;
        return false;
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (working() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

void GameSession::setPaused(bool paused) {
    session_->setPaused(paused);
}

void GameSession::pollNotifications() {
    session_->pollNotifications();
}

std::vector<std::string> GameSession::takeNotices() {
    std::vector<std::string> out;
    out.swap(notices_);
    return out;
}

}  // namespace app
