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

#include "engine/GameObject.h"
#include "platform/web/CanvasRenderer.h"
#include "platform/web/WebSession.h"

extern "C" {
void zp_claim();                    // library_zephyra.js: calls zephyra_start when decided
void zp_notice(const char* text);   // shows a message over the page
void zp_stopped(const char* text);  // the game is over in this tab: the message stays
}

namespace web {
namespace {

constexpr int kMaxStepsPerFrame = 4;  // catching up further would only stall the page

// One pointer or key event per step, moves collapsed into the latest, as the desktop does.
struct Input {
    enum Kind { Down, Move, Up, Back } kind;
    engine::Vec2 pos;
};

// Everything of the page's run: one context handed to the frame callbacks.
struct Page {
    std::unique_ptr<WebSession> session;
    CanvasRenderer renderer;
    std::deque<Input> input;
    double last = -1;  // ms of the previous frame
    double pending = 0;
    bool stopped = false;
    std::string reply;  // the last string handed to the page
};

Page* page = nullptr;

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
    page->session = web::WebSession::create(seed, skipTutorials != 0, &error);
    if (!page->session) {
        web::stop(error);
        return;
    }
}

// One animation frame at `now` (ms): steps the game by the time that went by, then draws.
EMSCRIPTEN_KEEPALIVE void zephyra_frame(double now) {
    if (!page->session || page->stopped) return;
    web::WebSession& s = *page->session;
    if (!s.store().owner()) {
        web::stop(
            "Zephyra was opened in another tab, so it has stopped here. Your game goes on "
            "there.");
        return;
    }
    if (page->last >= 0 && !s.paused()) page->pending += (now - page->last) / 1000.0;
    page->last = now;
    int steps = 0;
    while (page->pending >= web::WebSession::kStep && steps < web::kMaxStepsPerFrame) {
        page->pending -= web::WebSession::kStep;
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
        s.step();
        if (s.quitRequested()) {
            web::stop("Your game is saved. You can close this tab, or reload it to play on.");
            return;
        }
    }
    if (steps == web::kMaxStepsPerFrame) page->pending = 0;  // fell behind: drop the backlog
    page->renderer.draw(s.scene());
    for (const std::string& n : s.takeNotices()) zp_notice(n.c_str());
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
    page->last = -1;
    page->pending = 0;
}

// For the page's tests: every key of the store as one JSON object ({"key": value}).
EMSCRIPTEN_KEEPALIVE const char* zephyra_dump() {
    page->reply = "{";
    if (page->session) {
        bool first = true;
        for (const auto& e : page->session->store().entries()) {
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
