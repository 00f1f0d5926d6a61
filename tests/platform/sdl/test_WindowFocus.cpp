// The real program in a real X window (a private Xvfb display): another window taking the focus
// leaves the game running; hiding the game's window stands it still until it shows again. What
// the game did is read from its own recording ("pause" / "resume" lines).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

// After every other header: Xlib's macros (None, Bool, Status) would break them.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int countLines(const std::string& text, const std::string& line) {
    int n = 0;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) n += l == line;
    return n;
}

// Waits (in short naps, for at most `seconds`) until `ready` holds.
bool eventually(const std::function<bool()>& ready, double seconds = 20) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

class WindowFocus : public ::testing::Test {
  protected:
    fs::path dir;
    pid_t xvfb = -1;
    pid_t game = -1;
    std::string display;
    Display* x = nullptr;

    void SetUp() override {
        dir = fs::temp_directory_path() / ("zephyra_focus_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Xvfb picks a free display number and writes it to the pipe.
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        xvfb = fork();
        ASSERT_GE(xvfb, 0);
        if (xvfb == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "720x1280x24",
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start (is the xvfb package installed?)";
        display = ":" + number;
        x = XOpenDisplay(display.c_str());
        ASSERT_TRUE(x) << display;
        // A window of the game's may go while the tree is read: not a failure of this test.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }

    void TearDown() override {
        if (game > 0) {
            kill(game, SIGKILL);
            waitpid(game, nullptr, 0);
        }
        if (x) XCloseDisplay(x);
        if (xvfb > 0) {
            kill(xvfb, SIGTERM);
            waitpid(xvfb, nullptr, 0);
        }
        fs::remove_all(dir);
    }

    void startGame() {
        game = fork();
        ASSERT_GE(game, 0);
        if (game == 0) {
            setenv("DISPLAY", display.c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("SDL_RENDER_DRIVER", "software", 1);
            setenv("SDL_VIDEO_EGL_DRIVER", "/nonexistent/libEGL.so", 1);
            setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
            if (chdir(dir.c_str()) != 0) _exit(126);
            if (!freopen("out.txt", "w", stdout) || !freopen("err.txt", "w", stderr)) _exit(126);
            execl(ZEPHYRA_BIN, ZEPHYRA_BIN, "--save-dir", "save", "--seed", "3",
                  "--skip-tutorials", "--record", "rec.txt", static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    // The game's top-level window, once it is mapped.
    Window gameWindow() {
        Window root = DefaultRootWindow(x), parent = 0, *kids = nullptr, found = 0;
        unsigned n = 0;
        if (!XQueryTree(x, root, &root, &parent, &kids, &n)) return 0;
        for (unsigned i = 0; i < n && !found; ++i) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(x, kids[i], &a) || a.map_state != IsViewable) continue;
            char* name = nullptr;
            if (XFetchName(x, kids[i], &name) && name) {
                if (std::string(name).find("Zephyra") != std::string::npos) found = kids[i];
                XFree(name);
            }
        }
        if (kids) XFree(kids);
        return found;
    }

    // Whether the game has shown a frame in `w` (its middle is no longer the blank window's
    // black): only then is it past setting its window up.
    bool drawn(Window w) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(x, w, &a) || a.map_state != IsViewable) return false;
        XImage* img = XGetImage(x, w, a.width / 2, a.height / 2, 1, 1, AllPlanes, ZPixmap);
        if (!img) return false;
        const unsigned long pixel = XGetPixel(img, 0, 0);
        XDestroyImage(img);
        return pixel != 0;
    }

    // Ends the game as the desktop would (SDL turns the signal into a quit) and returns its
    // recording.
    std::string endGame() {
        kill(game, SIGTERM);
        int status = 0;
        bool done = eventually([&] { return waitpid(game, &status, WNOHANG) == game; });
        EXPECT_TRUE(done) << "the game did not end";
        if (!done) return "";
        game = -1;
        EXPECT_TRUE(WIFEXITED(status)) << slurp(dir / "err.txt");
        return slurp(dir / "rec.txt");
    }

    static void nap(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

TEST_F(WindowFocus, AnotherWindowInFrontKeepsTheGameRunningHidingItStandsItStill) {
    // Phase one: the focus goes to another window and comes back.
    startGame();
    Window w = 0;
    ASSERT_TRUE(eventually([&] { return (w = gameWindow()) != 0; })) << slurp(dir / "err.txt");
    ASSERT_TRUE(eventually([&] { return drawn(w); })) << slurp(dir / "err.txt");
    Window other = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 200, 200, 0, 0, 0);
    XMapWindow(x, other);
    XSync(x, False);
    nap(300);
    XSetInputFocus(x, w, RevertToParent, CurrentTime);
    XSync(x, False);
    nap(300);
    XSetInputFocus(x, other, RevertToParent, CurrentTime);
    XSync(x, False);
    nap(600);
    XSetInputFocus(x, w, RevertToParent, CurrentTime);
    XSync(x, False);
    nap(300);
    std::string rec = endGame();
    EXPECT_EQ(countLines(rec, "pause"), 0) << "a window behind another goes on\n" << rec;

    // Phase two: the game's window is hidden, then shown again.
    startGame();
    w = 0;
    ASSERT_TRUE(eventually([&] { return (w = gameWindow()) != 0; })) << slurp(dir / "err.txt");
    ASSERT_TRUE(eventually([&] { return drawn(w); })) << slurp(dir / "err.txt");
    nap(300);
    XUnmapWindow(x, w);
    XSync(x, False);
    nap(600);
    XMapWindow(x, w);
    XSync(x, False);
    nap(300);
    rec = endGame();
    EXPECT_EQ(countLines(rec, "pause"), 1) << rec;
    EXPECT_EQ(countLines(rec, "resume"), 1) << rec;
    XDestroyWindow(x, other);
}

}  // namespace
