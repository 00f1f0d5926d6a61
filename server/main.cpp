// zephyra-control-server: serves Zephyra's ad control and promotion files from a folder, and
// the cloud save.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "server/ControlServer.h"
#include "server/SaveService.h"

namespace {
// Points at the server that lives in main, set once it is bound and before the handlers go in. The
// handler has no argument to receive it by.
zephyra_server::ControlServer* running = nullptr;
void onSignal(int) {
    if (running) running->stop();
}
}  // namespace

// Exit status 2 means the command line was refused, 3 that the storage, the certificate or the
// port could not be used, and 0 that help was printed or the server ran and ended.
int main(int argc, char** argv) {
    std::string root, host = "127.0.0.1", db, cert, key;
    int port = 8390;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the following argument by moving the loop's own index on, so the value is not read
        // again as an option. An option at the very end gets "": a bare --root then fails the
        // check below, and a bare --db falls back to the default file.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--root") {
            root = next();
        } else if (a == "--host") {
            host = next();
        } else if (a == "--db") {
            db = next();
        } else if (a == "--cert") {
            cert = next();
        } else if (a == "--key") {
            key = next();
        } else if (a == "--port") {
            std::string v = next();
            char* end = nullptr;
            long p = std::strtol(v.c_str(), &end, 10);
            // strtol stops at the first character it cannot use, so "80x" leaves end on the x and
            // is refused. An empty value needs its own test because *end is then the terminator. A
            // number too large for long comes back as its limit and fails the range test.
            if (v.empty() || *end || p < 0 || p > 65535) {
                std::fprintf(stderr, "zephyra-control-server: --port needs 0..65535, got \"%s\"\n",
                             v.c_str());
                return 2;
            }
            port = static_cast<int>(p);
        } else if (a == "--help" || a == "-h") {
            std::puts(
                "Usage: zephyra-control-server --root DIR [--host 127.0.0.1] [--port 8390]\n"
                "                              [--db FILE | --db postgresql://...]\n"
                "                              [--cert FILE --key FILE]\n"
                "Answers POST .../ADN/Seladn.php from DIR/answers/<bundle>.xml and serves\n"
                "DIR/PromoImages/ and DIR/PromoVideos/ as .../ADN/PromoImages/ and\n"
                ".../ADN/PromoVideos/. Port 0 takes a free port; the port is printed.\n"
                "The cloud save (/save/v1/...) keeps its accounts and saves in a SQLite file,\n"
                "DIR/saves.sqlite unless --db names another, or in PostgreSQL when --db is a\n"
                "connection string. With --cert and --key (PEM) it speaks HTTPS; plain HTTP\n"
                "listens on 127.0.0.1 only.");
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
    // True when exactly one of the two was given.
    if (cert.empty() != key.empty()) {
        std::fprintf(stderr, "zephyra-control-server: HTTPS needs both --cert and --key\n");
        return 2;
    }
    // Tokens and saves travel in the requests: without TLS they stay on this machine.
    if (cert.empty() && host != "127.0.0.1") {
        std::fprintf(stderr,
                     "zephyra-control-server: plain HTTP listens on 127.0.0.1 only; give --cert "
                     "and --key to listen on %s\n",
                     host.c_str());
        return 2;
    }
    // Comes after the check of root, so the default path lies inside a named folder.
    if (db.empty()) db = root + "/saves.sqlite";
    std::string error;
    std::unique_ptr<zephyra_server::SaveDb> storage = zephyra_server::SaveDb::open(db, &error);
    if (!storage) {
        std::fprintf(stderr, "zephyra-control-server: %s\n", error.c_str());
        return 3;
    }
    // Read now, because the next line moves storage away and leaves the pointer null.
    const std::string where = storage->describe();
    zephyra_server::SaveService saves(std::move(storage), {});
    // Declared after saves, so it is destroyed first and the service outlives the server it is
    // installed on.
    zephyra_server::ControlServer server(root, cert, key);
    if (!server.valid()) {
        std::fprintf(stderr, "zephyra-control-server: cannot use the certificate %s and key %s\n",
                     cert.c_str(), key.c_str());
        return 3;
    }
    saves.install(server.http());
    // With --port 0 the result differs from port, so the lines printed below use bound. A negative
    // result means failure.
    int bound = server.bind(host, port);
    if (bound < 0) {
        std::fprintf(stderr, "zephyra-control-server: cannot listen on %s:%d\n", host.c_str(),
                     port);
        return 3;
    }
    const char* scheme = cert.empty() ? "http" : "https";
    std::printf("zephyra-control-server: serving %s on %s://%s:%d/GSrvrsControl/\n", root.c_str(),
                scheme, host.c_str(), bound);
    std::printf("zephyra-control-server: cloud save on %s://%s:%d/save/v1/ in %s\n", scheme,
                host.c_str(), bound, where.c_str());
    // run() holds this thread from here on. Output to a pipe is buffered, so without the flush a
    // program that started the server could wait in vain for the port.
    std::fflush(stdout);
    running = &server;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    server.run();
    return 0;
}
