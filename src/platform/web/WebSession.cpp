/*
 * Builds one game session for the page and steps it: a store, services, tables and records that
 * last as long as the session, and a scene that can be torn down and rebuilt on top of them.
 * Creation wires the services, loads the tables and records, starts the cloud save and then opens
 * the scene. Each step moves the scene, closes the store's frame and lets the cloud save act last.
 * A cloud save that takes over rewrites the store and opens a new scene on the same records.
 */
#include "platform/web/WebSession.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "art/SoundLibrary.h"
#include "content/AchievementTable.h"
#include "content/BoardContent.h"
#include "content/DataTables.h"
#include "content/LevelTable.h"
#include "content/ServiceSettings.h"
#include "records/SaveCode.h"
#include "services/QVUtilities.h"
#include "ui/TutorialFlags.h"

extern "C" {
void zp_device_id(char* out33);  // library_zephyra.js: kept in the page's storage
char* zp_cloud_get(const char* key);  // the cloud save's own storage (malloc'd, "" if none)
int zp_cloud_set(const char* key, const char* value);
// This string and the prompt's answer below go through taken(), which frees them, so both must
// come from malloc.
char* zp_cloud_url();
char* zp_ask_code();
}

namespace {
// A malloc'd string from the page, taken over.
std::string taken(char* p) {
    // Copied before the free below; a null pointer becomes an empty string.
    std::string s = p ? p : "";
    std::free(p);
    return s;
}
}  // namespace

namespace web {

WebSession::WebSession(uint64_t seed)
    : random_(seed), clock_(engine::SystemClock().now(), /*followMachine=*/true) {}

// The cloud save goes first, since its hooks reach into the session. The ads let go of the scene
// before it is destroyed, so they never hold a dangling pointer.
WebSession::~WebSession() {
    cloud_.reset();
    houseAds_.setScene(nullptr);
    scene_.reset();
}

// Needs the store and the tables already in place. The hooks capture `this`, so the session must
// stay at one address for as long as cloud_ lives.
void WebSession::startCloudSave() {
    app::CloudSaveSync::Hooks h;
    h.localCode = [this] {
        store_->flush();
        return records::SaveCode::encode(store_->entries());
    };
    h.replace = [this](const std::string& code, std::string* message) {
        return replaceSave(code, message);
    };
    h.backUp = [this]() -> std::optional<std::string> {
        store_->flush();
        if (!zp_cloud_set("backup", records::SaveCode::encode(store_->entries()).c_str()))
            return std::nullopt;
        return std::string("the page's backup");
    };
    h.clipboard = [] { return taken(zp_ask_code()); };
    h.notice = [this](const std::string& m) { services_.notice(m); };
    // An unanswered question reads as 0 and so counts as a refusal.
    h.consent = [this] { return store_->readInt(Quorvane::QVUtilities::kUserConsent, 0) == 1; };
    h.loadState = [] { return taken(zp_cloud_get("state")); };
    h.storeState = [](const std::string& json) { return zp_cloud_set("state", json.c_str()) == 1; };
    cloud_ = std::make_unique<app::CloudSaveSync>(web_, clock_, std::string(), taken(zp_cloud_url()),
                                                  tables_->services.cloudSaveUrl, "browser",
                                                  std::move(h));
    services_.cloud = cloud_.get();
}

// Runs every check and the backup before it touches the store, so a false return leaves the
// player's save as it was. `message` is written on each path and must not be null.
bool WebSession::replaceSave(const std::string& code, std::string* message) {
    std::string why;
    auto entries = records::SaveCode::decode(code, &why);
    if (!entries) {
        *message = why + " Nothing was changed.";
        return false;
    }
    // A single bad value refuses the whole save; the message quotes just the first one found.
    std::vector<std::string> bad = Zephyra::GameRecords::DamagedValues(
        *entries, units_, board_, static_cast<int>(tables_->levels.size()));
    if (!bad.empty()) {
        *message = "It holds a value Zephyra cannot have (" + bad.front() + "). Nothing was changed.";
        return false;
    }
    // The save it replaces is kept in the page's storage first.
    store_->flush();
    if (!zp_cloud_set("backup", records::SaveCode::encode(store_->entries()).c_str())) {
        *message = "This browser's storage could not keep a backup of your game. Nothing was changed.";
        return false;
    }
    // The old scene is gone before the store is emptied, so none of its objects live on over the
    // new values.
    houseAds_.setScene(nullptr);
    scene_.reset();
    store_->deleteAll();
    for (const engine::SaveStore::Entry& e : *entries) {
        switch (e.kind) {
            case engine::ValueKind::Int: store_->writeInt(e.key, e.i); break;
            case engine::ValueKind::Float: store_->writeFloat(e.key, e.f); break;
            case engine::ValueKind::String: store_->writeString(e.key, e.s); break;
        }
    }
    // The new save is written out before the scene is built from it.
    store_->flush();
    openScene();
    *message = "The game you had is kept in this browser as a backup.";
    return true;
}

std::unique_ptr<WebSession> WebSession::create(uint64_t seed, bool skipTutorials,
                                               std::string* error) {
    std::unique_ptr<WebSession> g(new WebSession(seed));
    WebSession* self = g.get();
    // Plain pointers to the session are enough in these callbacks: it lives on the heap, and
    // returning the unique_ptr does not move it.
    auto notice = [self](const std::string& msg) {
        std::fprintf(stderr, "zephyra: %s\n", msg.c_str());
        self->notices_.push_back(msg);
    };
    g->store_ = std::make_unique<BrowserSaveStore>(notice);
    engine::Services& sv = g->services_;
    sv.store = g->store_.get();
    sv.random = &g->random_;
    sv.clock = &g->clock_;
    sv.audio = &g->audio_;
    sv.ads = &g->houseAds_;
    sv.web = &g->web_;
    char id[33] = {};
    zp_device_id(id);
    sv.appInfo.deviceId = id;
    // Raises a flag and writes the save; the scene calling this is not torn down here.
    sv.quit = [self] {
        self->quit_ = true;
        self->store_->flush();
    };
    sv.notice = notice;

    // The tables, read and checked as on the desktop, from the page's preloaded /data.
    std::string why;
    if (auto loaded = content::loadGameTables(content::dataDir(), &why)) {
        g->tables_ = std::make_unique<content::GameTables>(std::move(loaded->tables));
        std::vector<std::string> sprites;
        for (const auto& u : loaded->units) sprites.push_back(u.sprite);
        g->records_ =
            Zephyra::GameRecords::create(*g->store_, loaded->units, loaded->board, sprites, &why);
        g->units_ = loaded->units;
        g->board_ = loaded->board;
    }
    // Covers both failures, tables that did not load and records that could not be made; `why`
    // holds the reason of whichever it was.
    if (!g->records_) {
        if (error) *error = why;
        return nullptr;
    }
    // A first start teaches the game, as on the desktop; the page's tests ask to start on the
    // board (the address's "?skip-tutorials", like the desktop's --skip-tutorials).
    if (skipTutorials) {
        Zephyra::TutorialFlags::set(*g->store_, Zephyra::TutorialFlags::kTut1, true);
        Zephyra::TutorialFlags::set(*g->store_, Zephyra::TutorialFlags::kTut2, true);
    }
    // Before the scene opens, so services_.cloud is already set when the scene is built.
    g->startCloudSave();
    g->openScene();
    g->store_->endFrame(0);
    return g;
}

// Used for the first scene and again after a replaced save. Saved values are repaired first, so
// the scene is built from the repaired ones.
void WebSession::openScene() {
    if (std::vector<std::string> keys =
            records_->RepairSavedValues(static_cast<int>(tables_->levels.size()));
        !keys.empty())
        services_.notice(
            "Some values in your save were damaged and have been set back to their "
            "starting values.");
    scene_ = std::make_unique<engine::Scene>(services_);
    houseAds_.setScene(scene_.get());
    scene_->audio().setClipProvider(
        [this](const std::string& name) -> std::shared_ptr<const engine::AudioClip> {
            // Static, so clips outlive the scene: one reopened after a replaced save gets the same
            // clips without synthesising them again.
            static std::map<std::string, std::shared_ptr<const engine::AudioClip>> made;
            if (auto it = made.find(name); it != made.end()) return it->second;
            std::shared_ptr<const engine::AudioClip> clip;
            if (std::optional<double> seconds = art::deferredSoundLength(name)) {
                // No workers in the page: the long clip (the music) is made on the frame, but
                // only once the board is on screen (kDeferredClipStep).
                clip = audio_.makeDeferredClip(name, static_cast<float>(*seconds), [name] {
                    auto c = art::buildSound(name, WebAudioDevice::kSampleRate);
                    return c ? std::move(*c) : art::Clip{};
                });
            } else if (auto c = art::buildSound(name, WebAudioDevice::kSampleRate)) {
                clip = WebAudioDevice::makeClip(*c);
            }
            // A name with no sound is stored as null too, and the look-up above then returns that
            // null instead of trying to build it again.
            made[name] = clip;
            return clip;
        });
    Zephyra::GameRecords* records = records_.get();
    content::GameTables* tables = tables_.get();
    scene_->load(
        [records, tables](engine::Scene& s) { content::buildGameScene(s, *records, *tables); });
}

// Steps are counted while paused as well, so the store's time keeps moving; the ads, web answers
// and scene wait until the game resumes.
void WebSession::step() {
    ++steps_;
    if (steps_ == kDeferredClipStep) audio_.makeDeferredClips();
    if (!paused_) {
        houseAds_.advance(kStep);
        web_.poll();
        scene_->step(kStep);
    }
    // Time is worked out from the step count instead of summed, so rounding errors do not pile up:
    // the third step passes 3 * kStep.
    store_->endFrame(static_cast<double>(steps_) * kStep);
    // After the frame: a cloud save that replaces this one reopens the scene.
    if (cloud_) cloud_->afterFrame();
}

void WebSession::setPaused(bool paused) {
    // A repeated call with the same state does nothing, so one hiding of the page gives one flush
    // and one sync.
    if (paused_ == paused) return;
    paused_ = paused;
    scene_->setApplicationPaused(paused);
    audio_.setPaused(paused);
    // After the scene has heard of the pause, so anything it saves in response is written too.
    if (paused) store_->flush();
    // Hidden: the cloud save syncs (the request leaves at once; the page may be closed next).
    if (paused && cloud_) {
        cloud_->syncSoon();
        // Called directly because no frames come while the page is hidden, so step() would not get
        // to it.
        cloud_->afterFrame();
    }
}

std::vector<std::string> WebSession::takeNotices() {
    std::vector<std::string> out;
    // The swap leaves the member empty, so each notice is handed out once.
    out.swap(notices_);
    return out;
}

}  // namespace web
