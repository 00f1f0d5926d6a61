// The game in a browser page. The page's JavaScript (library_zephyra.js) owns the browser's
// side: it claims the save for this tab, then calls zephyra_start(); it drives the frames from
// requestAnimationFrame (none while the page is hidden) and hands in the player's pointer, the
// back navigation and the page's visibility.

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include <vector>

#include "art/SoundLibrary.h"
#include "content/GameScene.h"
#include "engine/GameObject.h"
#include "platform/web/BrowserSaveStore.h"
#include "platform/web/CanvasRenderer.h"
#include "platform/web/FetchWebClient.h"
#include "platform/web/WebAudioDevice.h"
#include "records/SaveCode.h"
#include "services/QVUtilities.h"
#include "session/Session.h"

extern "C" {
void zp_claim();                    // library_zephyra.js: calls zephyra_start when decided
void zp_notice(const char* text);   // shows a message over the page
void zp_stopped(const char* text);  // the game is over in this tab: the message stays
void zp_device_id(char* out33);     // kept in the page's storage
char* zp_cloud_get(const char* key);  // the cloud save's own storage (malloc'd, "" if none)
int zp_cloud_set(const char* key, const char* value);
char* zp_cloud_url();  // the address's ?cloud=, "" without one
char* zp_ask_code();   // the browser's prompt for a link code
}

namespace web {
namespace {

constexpr int kMaxStepsPerFrame = 4;  // catching up further would only stall the page
constexpr float kStep = session::Session::kStep;
// The step at which the long clips are made: the board has been on screen a moment, and the
// player has hardly had the time to touch it.
constexpr long kDeferredClipStep = 20;

// One pointer or key event per step, moves collapsed into the latest, as the desktop does.
struct Input {
    enum Kind { Down, Move, Up, Back } kind;
    engine::Vec2 pos;
};

// Everything of the page's run: one context handed to the frame callbacks. The page's bundle of
// services (the browser's storage, Web Audio, fetch) goes to the one session every platform
// runs. What the page lacks stays out behind its interface: no picture decoder (promotion
// banners do not show), no video player, no file store beyond the page's memory.
struct Page {
    // Before the session, which uses them.
    std::vector<std::string> notices;
    std::unique_ptr<BrowserSaveStore> store;
    WebAudioDevice audio;
    FetchWebClient web;
    std::unique_ptr<session::Session> session;
    CanvasRenderer renderer;
    std::deque<Input> input;
    double last = -1;  // ms of the previous frame
    double pending = 0;
    bool stopped = false;
    std::string reply;  // the last string handed to the page
};

Page* page = nullptr;

// A malloc'd string from the page, taken over.
std::string taken(char* p) {
    std::string s = p ? p : "";
    std::free(p);
    return s;
}

// The save as a code, everything written to the page's storage first.
std::string saveCode(Page& pg) {
    pg.store->flush();
    return records::SaveCode::encode(pg.store->entries());
}

// The cloud save's newer save put in place of the page's: checked as an import is, the save it
// replaces kept in the page's storage first. The message for the player, and whether it was done.
bool replaceSave(Page& pg, const std::string& code, std::string* message) {
    const std::string unchanged = " Nothing was changed.";
    std::string why;
    auto entries = records::SaveCode::decode(code, &why);
    if (!entries) {
        *message = why + unchanged;
        return false;
    }
    if (!Zephyra::GameRecords::HoldsAGame(*entries)) {
        *message = records::SaveCode::kNoGame + unchanged;
        return false;
    }
    session::Session& s = *pg.session;
    std::vector<std::string> bad = Zephyra::GameRecords::DamagedValues(
        *entries, s.unitSpecs(), s.slotSpecs(), static_cast<int>(s.tables()->levels.size()));
    if (!bad.empty()) {
        *message = "It holds a value Zephyra cannot have (" + bad.front() + ")." + unchanged;
        return false;
    }
    if (!zp_cloud_set("backup", saveCode(pg).c_str())) {
        *message = "This browser's storage could not keep a backup of your game." + unchanged;
        return false;
    }
    s.replaceSave(*entries, [&pg] { pg.store->flush(); });
    *message = "The game you had is kept in this browser as a backup.";
    return true;
}

// The page's cloud save: its state and token in the page's storage apart from the save's keys,
// the service from the address's ?cloud= (else the setting), the link code from a prompt.
std::unique_ptr<session::CloudSaveSync> makeCloudSave(Page& pg, session::Session& s) {
    Page* p = &pg;
    session::CloudSaveSync::Hooks h;
    h.localCode = [p] { return saveCode(*p); };
    h.replace = [p](const std::string& code, std::string* message) {
        return replaceSave(*p, code, message);
    };
    h.backUp = [p]() -> std::optional<std::string> {
        if (!zp_cloud_set("backup", saveCode(*p).c_str())) return std::nullopt;
        return std::string("the page's backup");
    };
    h.clipboard = [] { return taken(zp_ask_code()); };
    h.notice = [p](const std::string& m) { p->session->services().notice(m); };
    // The player's answer to the privacy question: with it refused, nothing is sent.
    h.consent = [p] { return p->store->readInt(Quorvane::QVUtilities::kUserConsent, 0) == 1; };
    h.loadState = [] { return taken(zp_cloud_get("state")); };
    h.storeState = [](const std::string& json) { return zp_cloud_set("state", json.c_str()) == 1; };
    return std::make_unique<session::CloudSaveSync>(
        p->web, s.clock(), std::string(), taken(zp_cloud_url()),
        s.tables() ? s.tables()->services.cloudSaveUrl : std::string(), "browser", std::move(h));
}

void stop(const std::string& why) {
    if (page->stopped) return;
    page->stopped = true;
    zp_stopped(why.c_str());
}

std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace
}  // namespace web

using web::page;

extern "C" {

EMSCRIPTEN_KEEPALIVE void zephyra_start(int claimed, int skipTutorials) {
    if (!claimed) return;  // another tab plays this save; the page says so
    std::string error;
    uint64_t seed = (static_cast<uint64_t>(emscripten_random() * 4294967296.0) << 32) ^
                    static_cast<uint64_t>(emscripten_get_now() * 1000.0);
    web::Page* pg = page;
    auto notice = [pg](const std::string& msg) {
        std::fprintf(stderr, "zephyra: %s\n", msg.c_str());
        pg->notices.push_back(msg);
    };
    session::Platform p;
    p.services.audio = &pg->audio;
    p.services.web = &pg->web;
    p.services.notice = notice;
    p.openStore = [pg, notice](const session::ValueCheck&, engine::Services& services,
                               std::string*) -> engine::SaveStore* {
        pg->store = std::make_unique<web::BrowserSaveStore>(notice);
        char id[33] = {};
        zp_device_id(id);
        services.appInfo.deviceId = id;
        return pg->store.get();
    };
    p.endFrame = [pg](double seconds) { pg->store->endFrame(seconds); };
    p.flush = [pg] { pg->store->flush(); };
    p.makeClip = [pg](const std::string& name) -> std::shared_ptr<const engine::AudioClip> {
        if (std::optional<double> seconds = art::deferredSoundLength(name))
            // No workers in the page: the long clip (the music) is made on the frame, but
            // only once the board is on screen (kDeferredClipStep).
            return pg->audio.makeDeferredClip(name, static_cast<float>(*seconds), [name] {
                auto c = art::buildSound(name, web::WebAudioDevice::kSampleRate);
                return c ? std::move(*c) : art::Clip{};
            });
        if (auto c = art::buildSound(name, web::WebAudioDevice::kSampleRate))
            return web::WebAudioDevice::makeClip(*c);
        return nullptr;
    };
    p.makeCloud = [pg](session::Session& s) { return web::makeCloudSave(*pg, s); };
    session::Options o;
    o.seed = seed;
    o.start = engine::SystemClock().now();
    o.machineClock = true;
    // A first start teaches the game, as on the desktop; the page's tests ask to start on the
    // board (the address's "?skip-tutorials", like the desktop's --skip-tutorials), and still
    // meet the privacy question.
    o.skipTutorials = skipTutorials != 0;
    page->session = session::Session::create(std::move(p), o, &error);
    if (!page->session) {
        web::stop(error);
        return;
    }
}

// One animation frame at `now` (ms): steps the game by the time that went by, then draws.
EMSCRIPTEN_KEEPALIVE void zephyra_frame(double now) {
    if (!page->session || page->stopped) return;
    session::Session& s = *page->session;
    if (!page->store->owner()) {
        web::stop(
            "Zephyra was opened in another tab, so it has stopped here. Your game goes on "
            "there.");
        return;
    }
    if (page->last >= 0 && !s.paused()) page->pending += (now - page->last) / 1000.0;
    page->last = now;
    // The first frame shows the game as it plays, not as it was built: the labels that follow
    // the game (the coins, their rate) take their values in a step, so one is taken at once.
    if (s.stepCount() == 0) page->pending = std::max(page->pending, static_cast<double>(web::kStep));
    int steps = 0;
    while (page->pending >= web::kStep && steps < web::kMaxStepsPerFrame) {
        page->pending -= web::kStep;
        ++steps;
        if (!page->input.empty()) {
            web::Input e = page->input.front();
            page->input.pop_front();
            engine::Scene& scene = s.scene();
            switch (e.kind) {
                case web::Input::Down:
                    scene.pointerDown(e.pos);
                    break;
                case web::Input::Move:
                    scene.pointerMove(e.pos);
                    break;
                case web::Input::Up:
                    scene.pointerUp(e.pos);
                    break;
                case web::Input::Back:
                    scene.backKey();
                    break;
            }
        }
        if (s.stepCount() + 1 == web::kDeferredClipStep) page->audio.makeDeferredClips();
        s.step();
        if (s.quitRequested()) {
            web::stop("Your game is saved. You can close this tab, or reload it to play on.");
            return;
        }
    }
    if (steps == web::kMaxStepsPerFrame) page->pending = 0;  // fell behind: drop the backlog
    page->renderer.draw(s.scene());
    std::vector<std::string> notices;
    notices.swap(page->notices);
    for (const std::string& n : notices) zp_notice(n.c_str());
}

// The player's pointer at a point of the 1080 x 1920 canvas (kind: 0 down, 1 move, 2 up), or
// the back key (3).
EMSCRIPTEN_KEEPALIVE void zephyra_input(int kind, float x, float y) {
    if (!page->session) return;
    web::Input e{static_cast<web::Input::Kind>(std::clamp(kind, 0, 3)),
                 {std::round(x), std::round(y)}};
    if (e.kind == web::Input::Move && !page->input.empty() &&
        page->input.back().kind == web::Input::Move) {
        page->input.back() = e;
        return;
    }
    page->input.push_back(e);
}

// The page was hidden (0) or shown again (1). While hidden the game stands and its save is
// written; shown again, it goes on from the wall clock, as after a phone's pause.
EMSCRIPTEN_KEEPALIVE void zephyra_visible(int visible) {
    if (!page->session || page->stopped) return;
    page->session->setPaused(!visible);
    page->audio.setPaused(!visible);
    page->last = -1;
    page->pending = 0;
}

// For the page's tests: every key of the store as one JSON object ({"key": value}).
EMSCRIPTEN_KEEPALIVE const char* zephyra_dump() {
    page->reply = "{";
    if (page->session) {
        bool first = true;
        for (const auto& e : page->store->entries()) {
            page->reply += (first ? "" : ",") + web::jsonString(e.key) + ":";
            first = false;
            char buf[32];
            switch (e.kind) {
                case engine::ValueKind::Int:
                    page->reply += std::to_string(e.i);
                    break;
                case engine::ValueKind::Float:
                    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(e.f));
                    page->reply += std::isfinite(e.f) ? buf : "null";
                    break;
                case engine::ValueKind::String:
                    page->reply += web::jsonString(e.s);
                    break;
            }
        }
    }
    page->reply += "}";
    return page->reply.c_str();
}

// For the page's tests: the centre of the active object a path names ("GridSlot - (3)", or
// "Parent/Child"), in canvas units, as "[x,y]"; "null" when there is none.
EMSCRIPTEN_KEEPALIVE const char* zephyra_where(const char* path) {
    page->reply = "null";
    if (!page->session) return page->reply.c_str();
    std::string p(path);
    std::size_t slash = p.find('/');
    std::string first = p.substr(0, slash);
    for (engine::GameObject* root : page->session->scene().roots()) {
        engine::GameObject* obj = root->name() == first ? root : root->findDeep(first);
        if (obj && slash != std::string::npos) obj = obj->findPath(p.substr(slash + 1));
        if (!obj || !obj->activeInHierarchy()) continue;
        engine::Rect r = obj->rect().localRect();
        engine::Vec2 c = obj->rect().localToCanvas().apply(r.center());
        page->reply = "[" + std::to_string(c.x) + "," + std::to_string(c.y) + "]";
        break;
    }
    return page->reply.c_str();
}

}  // extern "C"

int main() {
    // The tables are in the page's preloaded /data. Said at once: looking for an installed
    // copy beside the program (as the desktop does) costs the page's file system a few failed
    // look-ups, each a thrown JavaScript error, milliseconds of the start.
    setenv("ZEPHYRA_DATA_DIR", ZEPHYRA_DATA_DIR, 0);
    page = new web::Page();  // lives as long as the page
    zp_claim();
    return 0;
}
