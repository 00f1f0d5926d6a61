// The game in a desktop window: the platform's window, input, audio and drawing
// (src/platform/sdl) around one session.
#ifdef __linux__
#include <malloc.h>
#include <sched.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

#include "app/Runner.h"
#include "art/SpriteCache.h"
#include "automation/ScriptDriver.h"
#include "platform/desktop/LibnotifyNotifier.h"
#include "platform/desktop/SpriteDiskCache.h"
#include "platform/sdl/SdlAudioDevice.h"
#include "platform/sdl/SdlClipboard.h"
#include "platform/sdl/SdlWindow.h"

namespace app {

namespace {

// The step from which the panels' pictures are drawn in the background.
constexpr long kPanelPrewarmStep = 30;

constexpr int kMaxStepsPerFrame = 4;  // catching up further would only stall the window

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

}  // namespace

int runWindow(const Options& options) {
#ifdef M_TOP_PAD
    // Until the first frame, the threads grow their heaps by 4 MB at a time, not 128 KB: every
    // growth changes the process's mappings, which stalls the other thread's page faults, and
    // the main thread opening the window and the worker building the game lost milliseconds
    // to each other. Only the pages written to are ever made.
    constexpr int kStartHeapPad = 4 << 20, kHeapPad = 128 << 10;  // the latter glibc's own
    mallopt(M_TOP_PAD, kStartHeapPad);
#endif
    std::string error;
    std::optional<std::vector<automation::ScriptCommand>> script;
    if (!options.script.empty()) {
        script = loadScript(options.script, &error);
        if (!script) {
            std::fprintf(stderr, "zephyra: %s\n", error.c_str());
            return 2;
        }
    }
    auto fonts = sdl::findFonts(&error);
    if (!fonts) {
        std::fprintf(stderr, "zephyra: %s\n", error.c_str());
        return 3;
    }
    // The window first, so that it is also the last to go: the sound and the game go before it.
    sdl::SdlWindow window;
    if (!window.start(&error)) {
        std::fprintf(stderr, "zephyra: %s\n", error.c_str());
        return 3;
    }
    sdl::SdlAudioDevice audio;  // silent, not failing, when the machine has no sound
    GameSession::Config config = sessionConfig(options);
    config.audio = &audio;
    desktop::LibnotifyNotifier notifier;
    config.notifier = &notifier;
    // A booster's hour is an hour of the machine's clock, not of steps: the window drops steps
    // whenever it falls behind, and it waits for nothing while it is in the background.
    config.machineClock = true;
    // The save code goes to and comes from the desktop's clipboard.
    config.setClipboard = sdl::setClipboardText;
    config.getClipboard = sdl::clipboardText;

    // Opening the window and its renderer is most of a start, and only this thread may do it;
    // meanwhile a worker opens the save, builds the scene and reads the first screen's sprites
    // from the last run's copy on disk (when this build wrote one), then starts drawing the
    // ones missing on more workers. Nothing touches the session or the sprites here until it
    // is done.
    art::SpriteCache sprites;
    std::unique_ptr<GameSession> session;
    std::string sessionError;
    std::vector<std::string> firstScreen;
    const std::string spriteFile = desktop::spriteCacheFile();
    const std::uint64_t spriteStamp = desktop::spriteCacheStamp();
    bool spritesKept = false;
    // The worker also lays out and draws the first screen's texts, with faces of its own, for
    // the window's size: the first frame has only to upload them.
    sdl::TextLibrary textLibrary;
    sdl::Renderer::PreparedText firstTexts;
    std::exception_ptr failed;  // thrown there, thrown again here as if made on this thread
    std::thread preparing([&] {
        try {
            session = GameSession::create(config, &sessionError);
            if (!session) return;
            firstScreen = art::visibleSpriteNames(session->scene().roots());
            sprites.adopt(desktop::loadSpriteCache(spriteFile, spriteStamp));
            spritesKept = sprites.holdsAll(firstScreen);  // the disk copy had them all
            sprites.prewarm(firstScreen, std::clamp(usableCores() - 1, 1u, 4u));
            if (textLibrary.ok())
                firstTexts = sdl::Renderer::prepareText(session->scene(), options.windowWidth,
                                                        options.windowHeight, *fonts);
        } catch (...) {
            failed = std::current_exception();
        }
    });
    const bool opened = window.open(
        "Zephyra", options.windowWidth, options.windowHeight,
        [&sprites](std::string_view n) { return sprites.find(n); },
        [&sprites](std::string_view n) { return sprites.mips(n); }, *fonts, &error);
    preparing.join();
    if (failed) std::rethrow_exception(failed);
    if (!session) {
        std::fprintf(stderr, "zephyra: %s\n", sessionError.c_str());
        sdl::SdlWindow::showError(sessionError);
        return 3;
    }
    if (!opened) {
        std::fprintf(stderr, "zephyra: %s\n", error.c_str());
        return 3;
    }
    window.adoptText(std::move(firstTexts));
    window.show();

    std::unique_ptr<automation::ScriptDriver> driver;
    if (script)
        driver = std::make_unique<automation::ScriptDriver>(
            *session, std::move(*script), std::cout, std::cerr,
            [&](const std::string& path, std::string* why) {
                // Read the frame back before it is presented: after a present the back buffer
                // holds nothing defined.
                window.draw(session->scene());
                return window.savePng(path, why);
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
    // The first frame shows the game as it plays, not as it was built: the labels that follow
    // the game (the coins, their rate) take their values in a step, so one is taken at once.
    double pending = GameSession::kStep;
    int exitCode = 0;
    bool running = true;
    bool shotRequested = false;
    bool panelsPrewarmed = false;
#ifdef M_TOP_PAD
    bool firstFrame = true;
#endif
    bool stepsDone = false;  // as many steps as --frames asked for have been taken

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
        sdl::SdlWindow::Event ev;
        for (bool wait = session->paused(); window.poll(ev, wait); wait = false) {
            switch (ev.kind) {
                case sdl::SdlWindow::Event::Kind::Quit:
                    running = false;
                    break;
                case sdl::SdlWindow::Event::Kind::Pause:
                    setPaused(true);
                    break;
                case sdl::SdlWindow::Event::Kind::Resume:
                    setPaused(false);
                    break;
                case sdl::SdlWindow::Event::Kind::Input:
                    input.push(ev.input);
                    break;
                case sdl::SdlWindow::Event::Kind::Screenshot:
                    shotRequested = true;
                    break;
            }
        }
        // In the background the game stands still, but what it scheduled is posted on time.
        if (running && session->paused()) session->pollNotifications();
        if (!running || session->paused()) continue;

        auto now = Clock::now();
        pending += std::chrono::duration<double>(now - last).count();
        last = now;
        int steps = 0;
        while (pending >= GameSession::kStep && steps < kMaxStepsPerFrame && running &&
               !stepsDone) {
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
            // The last step's frame is still shown: --frames 1 presents the game's first
            // frame, and quits.
            if (options.frames && session->stepCount() >= *options.frames) stepsDone = true;
            if (session->quitRequested()) running = false;
        }
        if (steps == kMaxStepsPerFrame) pending = 0;  // fell behind: drop the backlog

        if (running) {  // a frame drawn after the game has decided to quit is seen by nobody
            window.draw(session->scene());
            if (shotRequested) {
                shotRequested = false;
                std::string path = config.saveDir + "/" + screenshotName(session->clock().now());
                std::string why;
                if (window.savePng(path, &why))
                    std::fprintf(stderr, "zephyra: screenshot saved to %s\n", path.c_str());
                else
                    std::fprintf(stderr, "zephyra: screenshot failed: %s\n", why.c_str());
            }
            window.present();
#ifdef M_TOP_PAD
            if (firstFrame) mallopt(M_TOP_PAD, kHeapPad);  // and later frees go back at once
            firstFrame = false;
#endif
            if (stepsDone) running = false;
        }
        // A save that could not be read or written is the player's to know, not only the
        // terminal's: the game waits while the message is up.
        if (std::vector<std::string> notices = session->takeNotices(); !notices.empty()) {
            const bool wasPaused = session->paused();
            setPaused(true);
            for (const std::string& n : notices) window.showWarning(n);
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
        if (!panelsPrewarmed && running && session->stepCount() >= kPanelPrewarmStep) {
            // Half a second into play, the pictures of the panels not shown yet (the store's 45
            // kites above all) are drawn on workers, so opening a panel does not stall the window
            // while its pictures are drawn one by one. Nothing waits for them: a picture asked
            // for first is drawn on the spot, and quitting stops them.
            panelsPrewarmed = true;
            sprites.prewarmInBackground(art::allSpriteNames(session->scene().roots()),
                                        std::clamp(usableCores() - 1, 1u, 3u));
        }
        window.pace(Clock::now() - now);
    }
    if (recorder) recorder->finish();
    return exitCode;
}

}  // namespace app
