/*
 * Owns the game's SDL window: it turns SDL events into game events in canvas units and puts scenes
 * on the screen. start must succeed before open, and open before polling or drawing. A frame is
 * then draw, an optional savePng, present and pace. open records in vsync_ whether presenting
 * waits for the display, which pace relies on, and present sets presented_, which changes how poll
 * reads show and hide events.
 */
#include "platform/sdl/SdlWindow.h"

#include <exception>
#include <string_view>

#include "platform/sdl/Screenshot.h"

namespace sdl {
namespace {

// `text` broken into lines of at most `width` characters at spaces: the system's message box
// does not wrap on its own everywhere.
std::string wrapped(const std::string& text, std::size_t width) {
    // Greedy filling: at width 10, "aaaa bbbb cccc" first gives "aaaa bbbb" (9 characters); adding
    // " cccc" would make 14, so a new line starts. A word longer than the width is not cut but
    // gets a line to itself.
    std::string out, line;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(at, end - at);
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        at = end + 1;
    }
    return out + line;
}

}  // namespace

// Sets started_ only on success, and the destructor calls SDL_Quit only when it is set.
bool SdlWindow::start(std::string* why) {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // fingers arrive once, as fingers
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (why) *why = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    started_ = true;
    return true;
}

// Goes from the dependent to its owner: the Renderer's textures need sdl_, sdl_ needs the window,
// and all of them need SDL running. The null checks let it clean up after an open that failed
// halfway.
SdlWindow::~SdlWindow() {
    renderer_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (window_) SDL_DestroyWindow(window_);
    if (started_) SDL_Quit();
}

bool SdlWindow::open(const char* title, int width, int height, SpriteLookup sprites, MipLookup mips,
                     const FontPaths& fonts, std::string* why) {
    // Created hidden, so nothing appears until show() is called. On a later failure the handles
    // stay in the members and the destructor frees them.
    window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!window_) {
        if (why) *why = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 180, 320);
    sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // Falls back to software drawing when no accelerated renderer with vsync can be made. This one
    // is not asked for vsync.
    if (!sdl_) sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl_) {
        if (why) *why = std::string("cannot draw in the window: ") + SDL_GetError();
        return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdl_, &info);
    // Vsync is a request the driver may not grant, so the flag is read back from the renderer that
    // was made.
    vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    // Without a display (SDL's offscreen driver, as tests and benchmarks run the window) no
    // present waits for a frame to be shown, and a GL driver queues frame after frame: the
    // software one grew by 1.5 GB in two seconds. There each present waits for its frame.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::string_view(driver) == "offscreen" &&
        std::string_view(info.name) != "software")
        finish_ = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
    // The Renderer constructor reports trouble, such as a font that cannot be opened, by throwing;
    // here it becomes false and a reason, like the other failures of open.
    try {
        renderer_ = std::make_unique<Renderer>(sdl_, std::move(sprites), fonts);
        renderer_->setPreparedMips(std::move(mips));
    } catch (const std::exception& e) {
        if (why) *why = e.what();
        return false;
    }
    return true;
}

void SdlWindow::show() {
    if (window_) SDL_ShowWindow(window_);
}

// In a window 540 points wide with 1080 output pixels, wx = 100 becomes pixel 200. The renderer's
// current fit then maps pixels to canvas units, so renderer_ must exist.
engine::Vec2 SdlWindow::toCanvas(float wx, float wy) const {
    // Window points -> output pixels (high-DPI) -> canvas units.
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(sdl_, &ow, &oh);
    engine::Vec2 px{wx * static_cast<float>(ow) / static_cast<float>(ww),
                    wy * static_cast<float>(oh) / static_cast<float>(wh)};
    return renderer_->fit().toCanvas(px);
}

// Returns at most one event per call, so callers repeat it until it gives false to empty the
// queue. Events without a meaning here are skipped within the same call, and on false `out` is
// left untouched.
bool SdlWindow::poll(Event& out, bool wait) {
    using automation::InputEvent;
    auto input = [&out](InputEvent e) {
        out.kind = Event::Kind::Input;
        out.input = e;
        return true;
    };
    auto tell = [&out](Event::Kind k) {
        out.kind = k;
        return true;
    };
    SDL_Event ev;
    // Only the first fetch may block, for up to 100 ms; the rest of the loop polls, so a run of
    // ignored events adds no further waits.
    bool any = wait ? SDL_WaitEventTimeout(&ev, 100) : SDL_PollEvent(&ev);
    for (; any; any = SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT:
                return tell(Event::Kind::Quit);
            case SDL_WINDOWEVENT:
                // The game stands still only when it cannot be seen. A window merely behind
                // another one (focus lost) goes on earning, as the quit question promises.
                // X11 hides and shows a new window once as it sets it up: that is no absence.
                if (!presented_ && (ev.window.event == SDL_WINDOWEVENT_HIDDEN ||
                                    ev.window.event == SDL_WINDOWEVENT_SHOWN))
                    break;
                if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                    ev.window.event == SDL_WINDOWEVENT_HIDDEN)
                    return tell(Event::Kind::Pause);
                if (ev.window.event == SDL_WINDOWEVENT_RESTORED ||
                    ev.window.event == SDL_WINDOWEVENT_SHOWN ||
                    ev.window.event == SDL_WINDOWEVENT_MAXIMIZED)
                    return tell(Event::Kind::Resume);
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                return tell(Event::Kind::Pause);
            case SDL_APP_DIDENTERFOREGROUND:
                return tell(Event::Kind::Resume);
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // Mouse events that SDL makes from touches carry SDL_TOUCH_MOUSEID and are
                // dropped, since the finger cases below already report them; otherwise one tap
                // would count twice.
                if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT)
                    return input({ev.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::Down
                                                                 : InputEvent::Kind::Up,
                                  toCanvas(static_cast<float>(ev.button.x),
                                           static_cast<float>(ev.button.y))});
                break;
            case SDL_MOUSEMOTION:
                if (ev.motion.which != SDL_TOUCH_MOUSEID)
                    return input(
                        {InputEvent::Kind::Move, toCanvas(static_cast<float>(ev.motion.x),
                                                          static_cast<float>(ev.motion.y))});
                break;
            case SDL_MOUSEWHEEL: {
                // A purely horizontal scroll has y == 0 and is ignored.
                if (ev.wheel.which == SDL_TOUCH_MOUSEID || ev.wheel.y == 0) break;
                int mx = 0, my = 0;
                // The pointer position is asked for separately, so the wheel event carries the
                // place on the canvas it applies to.
                SDL_GetMouseState(&mx, &my);
                // With flipped ("natural") scrolling SDL reports the opposite sign; multiplying by
                // -1 gives notches the same meaning either way, so a flipped y of -2 becomes 2.
                const int sign = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
                InputEvent e{InputEvent::Kind::Wheel,
                             toCanvas(static_cast<float>(mx), static_cast<float>(my))};
                e.notches = static_cast<float>(sign * ev.wheel.y);
                return input(e);
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                // SDL gives finger positions as fractions of the window, while toCanvas expects
                // window points: x = 0.5 in a window 540 wide is 270.
                int ww = 1, wh = 1;
                SDL_GetWindowSize(window_, &ww, &wh);
                InputEvent::Kind k = ev.type == SDL_FINGERDOWN ? InputEvent::Kind::Down
                                     : ev.type == SDL_FINGERUP ? InputEvent::Kind::Up
                                                               : InputEvent::Kind::Move;
                return input({k, toCanvas(ev.tfinger.x * static_cast<float>(ww),
                                          ev.tfinger.y * static_cast<float>(wh))});
            }
            case SDL_KEYDOWN:
                // A held key sends repeats; dropping them makes one press one Back or one
                // screenshot.
                if (ev.key.repeat) break;
                if (ev.key.keysym.sym == SDLK_ESCAPE || ev.key.keysym.sym == SDLK_AC_BACK)
                    return input({InputEvent::Kind::Back, {}});
                if (ev.key.keysym.sym == SDLK_F12) return tell(Event::Kind::Screenshot);
                break;
            default:
                break;
        }
    }
    return false;
}

// The output size is asked for on every draw, so a resized window or a move to a display of
// another density takes effect with the next frame.
void SdlWindow::draw(engine::Scene& scene) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl_, &w, &h);
    renderer_->draw(scene, SDL_Rect{0, 0, w, h});
}

// Reads the back buffer, so it belongs between draw and present.
bool SdlWindow::savePng(const std::string& path, std::string* why) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl_, &w, &h);
    return saveRendererPng(sdl_, w, h, path, why);
}

void SdlWindow::present() {
    SDL_RenderPresent(sdl_);
    // Set only for the offscreen driver with a non-software renderer; it blocks until the GL work
    // of this frame is done.
    if (finish_) finish_();
    presented_ = true;
}

// `spent` is the time the frame has already used. Without vsync the rest of 1/60 s is slept, cut
// down to whole milliseconds: 4 ms spent leaves 12.667 ms, so the delay is 12. A frame that took
// longer does not sleep.
void SdlWindow::pace(std::chrono::steady_clock::duration spent) {
    if (vsync_) return;
    const auto frame = std::chrono::microseconds(16667);
    if (spent < frame)
        SDL_Delay(static_cast<Uint32>(
            std::chrono::duration_cast<std::chrono::milliseconds>(frame - spent).count()));
}

void SdlWindow::showWarning(const std::string& text) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, "Zephyra", wrapped(text, 72).c_str(), window_);
}

// Has no parent window, so it does not depend on open having succeeded.
void SdlWindow::showError(const std::string& text) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Zephyra", text.c_str(), nullptr);
}

}  // namespace sdl
