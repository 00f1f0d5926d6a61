/*
 * Plays the game with no window, either on its own or under the commands of a script. The options
 * become a session's settings, a script file is parsed before that session exists, and then a loop
 * takes one step at a time. Between steps it looks at the step limit, the session's quit request
 * and a flag set by the signal handler, and whichever ends the loop decides the exit code.
 */
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>

#include "app/Runner.h"
#include "art/SpriteCache.h"
#include "automation/ScriptDriver.h"
#include "platform/sdl/Screenshot.h"

namespace app {

GameSession::Config sessionConfig(const Options& o) {
    GameSession::Config c;
    c.saveDir = o.saveDir.empty() ? defaultSaveDir() : o.saveDir;
    if (o.seed) {
        c.seed = *o.seed;
    } else {
        // Without a given seed two draws fill the 64 bits, one of them shifted to the upper half,
        // because random_device gives one unsigned int at a time.
        std::random_device rd;
        c.seed = (static_cast<uint64_t>(rd()) << 32) ^ rd();
    }
    c.start = o.now ? *o.now : engine::SystemClock().now();
    c.skipTutorials = o.skipTutorials;
    c.testScene = o.testScene;
    c.platform = true;
    c.headless = o.headless;
    c.eventLogPath = o.eventLog;
    c.adControlUrl = o.adControl;
    c.cloudUrl = o.cloudUrl;
    c.logView = o.logView;
    return c;
}

std::optional<std::vector<automation::ScriptCommand>> loadScript(const std::string& path,
                                                                 std::string* error) {
    std::error_code ec;
    // Opening a folder for reading can succeed on Linux, so it is told apart here. With `ec` the
    // test does not throw: a missing path gives false and fails at the open below.
    if (std::filesystem::is_directory(path, ec)) {
        if (error) *error = "cannot read script " + path + ": it is a folder, not a file";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read script " + path;
        return std::nullopt;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        if (error) *error = "cannot read script " + path + ": read stopped early";
        return std::nullopt;
    }
    std::string why;
    auto cmds = automation::parseScript(ss.str(), &why);
    if (!cmds && error) *error = path + ": " + why;
    return cmds;
}

namespace {

// SIGTERM or SIGINT: the run ends between two steps, as a quit does, so the coins that were
// still waiting for the disk are saved when the session closes.
volatile std::sig_atomic_t stopRequested = 0;  // the signal's number

void requestStop(int signal) {
    // Storing to a volatile sig_atomic_t is one of the few things a signal handler may do; the
    // loops in runHeadless read it between steps.
    stopRequested = signal;
}

void stopOnSignals() {
    struct sigaction sa {};
    sa.sa_handler = requestStop;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no restart: a live script's read of its input ends at once
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

}  // namespace

int runHeadless(const Options& options) {
    std::optional<std::vector<automation::ScriptCommand>> script;
    std::string error;
    const bool live = options.script == kScriptFromInput;
    if (!options.script.empty() && !live) {
        script = loadScript(options.script, &error);
        if (!script) {
            std::fprintf(stderr, "zephyra: %s\n", error.c_str());
            return 2;
        }
    }
    auto session = GameSession::create(sessionConfig(options), &error);
    if (!session) {
        std::fprintf(stderr, "zephyra: %s\n", error.c_str());
        return 3;
    }
    // Pictures are drawn only when a script asks for a screenshot.
    std::unique_ptr<art::SpriteCache> sprites;
    // Declared after `sprites`, so it is destroyed first: its lookup holds a bare pointer to the
    // sprite cache.
    std::unique_ptr<sdl::OffscreenCanvas> canvas;
    auto shot = [&](const std::string& path, std::string* why) {
        if (!sprites) sprites = std::make_unique<art::SpriteCache>();
        if (!canvas) {
            canvas = sdl::OffscreenCanvas::create(
                session->scene().canvasSize(),
                [s = sprites.get()](std::string_view n) { return s->find(n); }, why);
            if (!canvas) return false;
        }
        return canvas->savePng(session->scene(), path, why);
    };
    // -1 stands for no limit; `--frames 0` is a real limit and ends the run before its first step.
    long limit = options.frames ? *options.frames : -1;
    stopOnSignals();
    if (!script && !live) {
        while ((limit < 0 || session->stepCount() < limit) && !session->quitRequested() &&
               !stopRequested) {
            session->waitForNetwork(1);
            session->step();
        }
        // The shell's convention for a run ended by a signal: SIGINT is 2 and gives 130, SIGTERM
        // is 15 and gives 143.
        return stopRequested ? 128 + stopRequested : 0;
    }
    auto readLine = [](std::string& line) {
        return static_cast<bool>(std::getline(std::cin, line));
    };
    automation::ScriptDriver driver =
        live ? automation::ScriptDriver(*session, readLine, std::cout, std::cerr, shot)
             : automation::ScriptDriver(*session, std::move(*script), std::cout, std::cerr, shot);
    while (true) {
        // The limit and a quit are tested before the signal, so a run that reached either still
        // returns 0.
        if (limit >= 0 && session->stepCount() >= limit) return 0;
        if (session->quitRequested()) return 0;
        if (stopRequested) return 128 + stopRequested;
        switch (driver.advance()) {
            case automation::ScriptDriver::Status::Step:
                session->waitForNetwork(1);
                session->step();
                break;
            case automation::ScriptDriver::Status::Done:
                // A signal can cut off a live script's input, which then looks like its end; the
                // flag tells the two apart.
                return stopRequested ? 128 + stopRequested : 0;
            case automation::ScriptDriver::Status::Failed:
                return driver.exitCode();
        }
    }
}

}  // namespace app
