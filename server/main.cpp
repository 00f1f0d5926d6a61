// zephyra-control-server: serves Zephyra's ad control and promotion files from a folder.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "server/ControlServer.h"

namespace {
// A signal handler is passed no context, so it reaches the server through this pointer, null until
// the port is bound.
zephyra_server::ControlServer* running = nullptr;
void onSignal(int) {
    if (running) running->stop();
}
}  // namespace

int main(int argc, char** argv) {
    std::string root, host = "127.0.0.1";
    int port = 8390;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Advances i past the value it takes. With no argument left it gives an empty string,
        // which the checks on --root and --port refuse.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--root") {
            root = next();
        } else if (a == "--host") {
            host = next();
        } else if (a == "--port") {
            std::string v = next();
            char* end = nullptr;
            long p = std::strtol(v.c_str(), &end, 10);
            // The empty test is needed because strtol reads "" as 0 with *end at the terminator,
            // which would pass as port 0. "80x" stops at the x and is refused; a number too big
            // for long is clamped and fails the range.
            if (v.empty() || *end || p < 0 || p > 65535) {
                std::fprintf(stderr, "zephyra-control-server: --port needs 0..65535, got \"%s\"\n",
                             v.c_str());
                return 2;
            }
            port = static_cast<int>(p);
        } else if (a == "--help" || a == "-h") {
            std::puts(
                "Usage: zephyra-control-server --root DIR [--host 127.0.0.1] [--port 8390]\n"
                "Answers POST .../ADN/Seladn.php from DIR/answers/<bundle>.xml and serves\n"
                "DIR/PromoImages/ and DIR/PromoVideos/ as .../ADN/PromoImages/ and\n"
                ".../ADN/PromoVideos/. Port 0 takes a free port; the port is printed.");
            return 0;
        } else {
            std::fprintf(stderr, "zephyra-control-server: unknown option \"%s\" (see --help)\n",
                         a.c_str());
            return 2;
        }
    }
    if (root.empty()) {
        std::fprintf(stderr, "zephyra-control-server: --root DIR is needed (see --help)\n");
        return 2;
    }
    zephyra_server::ControlServer server(root);
    int bound = server.bind(host, port);
    // Exit code 3 sets a port that cannot be bound apart from a bad command line, which gives 2.
    if (bound < 0) {
        std::fprintf(stderr, "zephyra-control-server: cannot listen on %s:%d\n", host.c_str(),
                     port);
        return 3;
    }
    std::printf("zephyra-control-server: serving %s on http://%s:%d/GSrvrsControl/\n", root.c_str(),
                host.c_str(), bound);
    // Output to a pipe is buffered and run() blocks, so without the flush a program waiting to
    // learn the port would not see it.
    std::fflush(stdout);
    // Set before the handlers are installed, so a signal they catch finds the server.
    running = &server;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    server.run();
    return 0;
}
