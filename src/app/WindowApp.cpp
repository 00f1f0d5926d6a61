// The game in a desktop window: SDL2 for the window, input, audio and drawing.
#include <SDL.h>
#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

#include "app/Renderer.h"
#include "app/Runner.h"
#include "app/Screenshot.h"
#include "app/SdlAudioDevice.h"
#include "art/SpriteCache.h"
#include "automation/ScriptDriver.h"
#include "platform/desktop/LibnotifyNotifier.h"
#include "platform/desktop/SpriteDiskCache.h"

namespace app {
namespace {

constexpr int kMaxStepsPerFrame = 4;  // catching up further would only stall the window

struct WindowContext {
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    ~WindowContext() {
        if (sdl) SDL_DestroyRenderer(sdl);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

// The cores this process may run on (a container or taskset may allow fewer than the machine
// has).
unsigned usableCores() {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

std::string screenshotName(const engine::DateTime& t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "zephyra-%04d%02d%02d-%02d%02d%02d.png", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return buf;
}

// `text` broken into lines of at most `width` characters at spaces: the system's message box
// does not wrap on its own everywhere.
std::string wrapped(const std::string& text, std::size_t width) {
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

int runWindow(const Options& options) {
    std::string error;
    std::optional<std::vector<automation::ScriptCommand>> script;
    if (!options.script.empty()) {
        script = loadScript(options.script, &error);
        if (!script) {
            std::fprintf(stderr, "zephyra: %s\n", error.c_str());
            return 2;
        }
    }
    auto fonts = findFonts(&error);
    if (!fonts) {
        std::fprintf(stderr, "zephyra: %s\n", error.c_str());
        return 3;
    }
    // SDL first, so that it is also the last to go: the sound and the game go before it.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // fingers arrive once, as fingers
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "zephyra: cannot open a window: %s\n", SDL_GetError());
        return 3;
    }
    WindowContext ctx;
    SdlAudioDevice audio;  // silent, not failing, when the machine has no sound
    GameSession::Config config = sessionConfig(options);
    config.audio = &audio;
    desktop::LibnotifyNotifier notifier;
    config.notifier = &notifier;
    // A booster's hour is an hour of the machine's clock, not of steps: the window drops steps
    // whenever it falls behind, and it waits for nothing while it is in the background.
    config.machineClock = true;
    // The save code goes to and comes from the desktop's clipboard.
    config.setClipboard = [](const std::string& text) {
        if (SDL_SetClipboardText(text.c_str()) != 0)
            std::fprintf(stderr, "zephyra: cannot use the clipboard: %s\n", SDL_GetError());
    };
    config.getClipboard = [] {
        char* text = SDL_GetClipboardText();
        std::string copy = text ? text : "";
        SDL_free(text);
        return copy;
    };
    auto session = GameSession::create(config, &error);
    if (!session) {
        std::fprintf(stderr, "zephyra: %s\n", error.c_str());
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Zephyra", error.c_str(), nullptr);
        return 3;
    }

    // The first screen's sprites come from the last run's copy on disk when this build wrote
    // one; the others are drawn on worker threads while this thread opens the window and its
    // renderer, which takes about as long.
    art::SpriteCache sprites;
    const std::vector<std::string> firstScreen = art::visibleSpriteNames(session->scene().roots());
    const std::string spriteFile = desktop::spriteCacheFile();
    const std::uint64_t spriteStamp = desktop::spriteCacheStamp();
    sprites.adopt(desktop::loadSpriteCache(spriteFile, spriteStamp));
    bool spritesKept = sprites.holdsAll(firstScreen);  // the disk copy had them all
    sprites.prewarm(firstScreen, std::clamp(usableCores() - 1, 1u, 4u));

    ctx.window = SDL_CreateWindow("Zephyra", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  options.windowWidth, options.windowHeight,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!ctx.window) {
        std::fprintf(stderr, "zephyra: cannot open a window: %s\n", SDL_GetError());
        return 3;
    }
    SDL_SetWindowMinimumSize(ctx.window, 180, 320);
    ctx.sdl =
        SDL_CreateRenderer(ctx.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!ctx.sdl) ctx.sdl = SDL_CreateRenderer(ctx.window, -1, SDL_RENDERER_SOFTWARE);
    if (!ctx.sdl) {
        std::fprintf(stderr, "zephyra: cannot draw in the window: %s\n", SDL_GetError());
        return 3;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(ctx.sdl, &info);
    const bool vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;

    std::unique_ptr<Renderer> renderer;
    try {
        renderer = std::make_unique<Renderer>(
            ctx.sdl, [&sprites](std::string_view n) { return sprites.find(n); }, *fonts);
        renderer->setPreparedMips([&sprites](std::string_view n) { return sprites.mips(n); });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zephyra: %s\n", e.what());
        return 3;
    }

    std::unique_ptr<automation::ScriptDriver> driver;
    if (script)
        driver = std::make_unique<automation::ScriptDriver>(
            *session, std::move(*script), std::cout, std::cerr,
            [&](const std::string& path, std::string* why) {
                // Read the frame back before it is presented: after a present the back buffer
                // holds nothing defined.
                int w = 0, h = 0;
                SDL_GetRendererOutputSize(ctx.sdl, &w, &h);
                renderer->draw(session->scene(), SDL_Rect{0, 0, w, h});
                return saveRendererPng(ctx.sdl, w, h, path, why);
            });
    std::ofstream recordFile;
    std::unique_ptr<automation::ScriptRecorder> recorder;
    if (!options.record.empty()) {
        recordFile.open(options.record, std::ios::trunc);
        if (!recordFile) {
            std::fprintf(stderr, "zephyra: cannot write %s\n", options.record.c_str());
            return 3;
        }
        recorder = std::make_unique<automation::ScriptRecorder>(recordFile);
        recorder->header(
            {config.saveDir, config.seed, config.start, config.skipTutorials, config.testScene},
            options.record);
    }

    automation::InputQueue input;
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    auto pausedAt = last;
    double pending = 0;
    int exitCode = 0;
    bool running = true;
    bool shotRequested = false;
    bool panelsPrewarmed = false;

    auto toCanvas = [&](float wx, float wy) {
        // Window points -> output pixels (high-DPI) -> canvas units.
        int ww = 1, wh = 1, ow = 1, oh = 1;
        SDL_GetWindowSize(ctx.window, &ww, &wh);
        SDL_GetRendererOutputSize(ctx.sdl, &ow, &oh);
        engine::Vec2 px{wx * static_cast<float>(ow) / static_cast<float>(ww),
                        wy * static_cast<float>(oh) / static_cast<float>(wh)};
        return renderer->fit().toCanvas(px);
    };
    auto setPaused = [&](bool p) {
        if (session->paused() == p) return;
        if (p) {
            session->setPaused(true);
            audio.setPaused(true);
            if (recorder) recorder->pause();
            pausedAt = Clock::now();
        } else {
            // The machine's clock went on by itself while the game was away; a recording says
            // how long, in whole milliseconds, so its replay moves its stepped clock as far.
            double away = std::chrono::duration<double>(Clock::now() - pausedAt).count();
            away = std::round(away * 1000.0) / 1000.0;
            if (recorder) recorder->resume(away);
            session->setPaused(false);
            audio.setPaused(false);
            last = Clock::now();
            pending = 0;
        }
    };

    while (running) {
        SDL_Event ev;
        bool any = session->paused() ? SDL_WaitEventTimeout(&ev, 100) : SDL_PollEvent(&ev);
        while (any) {
            switch (ev.type) {
                case SDL_QUIT: running = false; break;
                case SDL_WINDOWEVENT:
                    if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                        ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                        setPaused(true);
                    else if (ev.window.event == SDL_WINDOWEVENT_RESTORED ||
                             ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                        setPaused(false);
                    break;
                case SDL_APP_WILLENTERBACKGROUND: setPaused(true); break;
                case SDL_APP_DIDENTERFOREGROUND: setPaused(false); break;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP:
                    if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT)
                        input.push({ev.type == SDL_MOUSEBUTTONDOWN
                                        ? automation::InputEvent::Kind::Down
                                        : automation::InputEvent::Kind::Up,
                                    toCanvas(static_cast<float>(ev.button.x),
                                             static_cast<float>(ev.button.y))});
                    break;
                case SDL_MOUSEMOTION:
                    if (ev.motion.which != SDL_TOUCH_MOUSEID)
                        input.push({automation::InputEvent::Kind::Move,
                                    toCanvas(static_cast<float>(ev.motion.x),
                                             static_cast<float>(ev.motion.y))});
                    break;
                case SDL_MOUSEWHEEL: {
                    if (ev.wheel.which == SDL_TOUCH_MOUSEID || ev.wheel.y == 0) break;
                    int mx = 0, my = 0;
                    SDL_GetMouseState(&mx, &my);
                    const int sign = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
                    automation::InputEvent e{
                        automation::InputEvent::Kind::Wheel,
                        toCanvas(static_cast<float>(mx), static_cast<float>(my))};
                    e.notches = static_cast<float>(sign * ev.wheel.y);
                    input.push(e);
                    break;
                }
                case SDL_FINGERDOWN:
                case SDL_FINGERUP:
                case SDL_FINGERMOTION: {
                    int ww = 1, wh = 1;
                    SDL_GetWindowSize(ctx.window, &ww, &wh);
                    automation::InputEvent::Kind k =
                        ev.type == SDL_FINGERDOWN ? automation::InputEvent::Kind::Down
                        : ev.type == SDL_FINGERUP ? automation::InputEvent::Kind::Up
                                                  : automation::InputEvent::Kind::Move;
                    input.push({k, toCanvas(ev.tfinger.x * static_cast<float>(ww),
                                            ev.tfinger.y * static_cast<float>(wh))});
                    break;
                }
                case SDL_KEYDOWN:
                    if (ev.key.repeat) break;
                    if (ev.key.keysym.sym == SDLK_ESCAPE || ev.key.keysym.sym == SDLK_AC_BACK) {
                        input.push({automation::InputEvent::Kind::Back, {}});
                    } else if (ev.key.keysym.sym == SDLK_F12) {
                        shotRequested = true;
                    }
                    break;
                default: break;
            }
            any = SDL_PollEvent(&ev);
        }
        // In the background the game stands still, but what it scheduled is posted on time.
        if (running && session->paused()) session->pollNotifications();
        if (!running || session->paused()) continue;

        auto now = Clock::now();
        pending += std::chrono::duration<double>(now - last).count();
        last = now;
        int steps = 0;
        while (pending >= GameSession::kStep && steps < kMaxStepsPerFrame && running) {
            pending -= GameSession::kStep;
            ++steps;
            if (driver) {
                auto st = driver->advance();
                if (st == automation::ScriptDriver::Status::Step) {
                    session->step();
                    continue;
                }
                exitCode = driver->exitCode();
                if (st == automation::ScriptDriver::Status::Failed || driver->quitRequested())
                    running = false;
                driver.reset();  // the script is over: the player takes over
            }
            auto e = input.pop();
            if (e) automation::applyInput(session->scene(), *e);
            if (recorder) recorder->step(e);
            session->step();
            if (options.frames && session->stepCount() >= *options.frames) running = false;
            if (session->quitRequested()) running = false;
        }
        if (steps == kMaxStepsPerFrame) pending = 0;  // fell behind: drop the backlog

        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(ctx.sdl, &ow, &oh);
        renderer->draw(session->scene(), SDL_Rect{0, 0, ow, oh});
        if (shotRequested) {
            shotRequested = false;
            std::string path = config.saveDir + "/" + screenshotName(session->clock().now());
            std::string why;
            if (saveRendererPng(ctx.sdl, ow, oh, path, &why))
                std::fprintf(stderr, "zephyra: screenshot saved to %s\n", path.c_str());
            else
                std::fprintf(stderr, "zephyra: screenshot failed: %s\n", why.c_str());
        }
        SDL_RenderPresent(ctx.sdl);
        // A save that could not be read or written is the player's to know, not only the
        // terminal's: the game waits while the message is up.
        if (std::vector<std::string> notices = session->takeNotices(); !notices.empty()) {
            const bool wasPaused = session->paused();
            setPaused(true);
            for (const std::string& n : notices)
                SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, "Zephyra",
                                         wrapped(n, 72).c_str(), ctx.window);
            setPaused(wasPaused);
        }
        if (!spritesKept) {
            // Once, after the first frame is out: the next start reads these instead.
            spritesKept = true;
            std::vector<std::pair<std::string, const desktop::MipLevels*>> made;
            for (const std::string& n : firstScreen) made.emplace_back(n, sprites.mips(n));
            std::string why;
            if (!desktop::saveSpriteCache(spriteFile, spriteStamp, made, &why))
                std::fprintf(stderr, "zephyra: the first screen's pictures are not kept: %s\n",
                             why.c_str());
        }
        if (!panelsPrewarmed && running) {
            // Once the first frame is out, the pictures of the panels not shown yet (the store's
            // 45 kites above all) are drawn on workers, so opening a panel does not stall the
            // window while its pictures are drawn one by one. A run that ends now skips it.
            panelsPrewarmed = true;
            sprites.prewarm(art::allSpriteNames(session->scene().roots()),
                            std::clamp(usableCores() - 1, 1u, 4u));
        }
        if (!vsync) {
            auto spent = Clock::now() - now;
            auto frame = std::chrono::microseconds(16667);
            if (spent < frame)
                SDL_Delay(static_cast<Uint32>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(frame - spent).count()));
        }
    }
    if (recorder) recorder->finish();
    return exitCode;
}

}  // namespace app
