#pragma once
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace zephyra_server {

// Zephyra's ad-control server. It answers the game's POST to ".../ADN/Seladn.php" with the XML
// file of the game's bundle and serves the promotion pictures and videos, all from one folder:
//
//   <root>/answers/<bundle>.xml    the answer for that bundle (com.quorvane.zephyra.xml, ...)
//   <root>/PromoImages/<file>      banner pictures
//   <root>/PromoVideos/<file>      promotion videos
//
// Names from a request are used only when plain ([A-Za-z0-9._-], no leading dot), and only
// regular files that lie under the root are served (no folders, no links out of it).
//
// A client cannot hold the server: each connection carries one request, which must have arrived
// whole within `requestDeadline` of the connection being taken up, and one address keeps at most
// `connectionsPerAddress` connections open at a time (more are closed at once).
class ControlServer {
  public:
    struct Request {
        std::string bundle, platform, domain;
    };
    struct Limits {
        std::chrono::milliseconds requestDeadline{5000};
        int connectionsPerAddress = 4;
        std::size_t workers = 32;
        // How many of the latest requests requests() and fileRequests() remember.
        std::size_t requestsKept = 1000;
    };

    // With a certificate and key (PEM files) it speaks HTTPS only, under the same limits;
    // valid() says whether they could be used.
    explicit ControlServer(std::string root, const std::string& certFile = "",
                           const std::string& keyFile = "")
        : ControlServer(std::move(root), Limits{}, certFile, keyFile) {}
    ControlServer(std::string root, Limits limits, const std::string& certFile = "",
                  const std::string& keyFile = "");
    ~ControlServer();
    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;

    // Binds to host:port; port 0 takes any free one. Returns the port, or -1.
    int bind(const std::string& host, int port);
    // Serves until stop(), on this thread (run) or on one of its own (start).
    void run();
    void start();
    void stop();
    // The latest ad-control requests answered or refused (at most `requestsKept`), oldest first.
    std::vector<Request> requests() const;
    // The latest promotion files asked for ("PromoImages/banner.png"), found or not, oldest first.
    std::vector<std::string> fileRequests() const;
    // Connections closed unserved because their address had too many open.
    std::size_t refusedConnections() const;

    static bool plainName(const std::string& name);

    bool valid() const;
    // The HTTP server, for other services of the program to add their routes (SaveService).
    httplib::Server& http() { return *http_; }

  private:
    class Http;
    class Https;
    // Takes up one connection: `serve` runs (given the request's deadline) only while the
    // connection's address is within its share; the socket is closed after.
    bool takeUp(int sock, const std::function<bool(std::chrono::steady_clock::time_point)>& serve);
    bool admit(const std::string& address);
    void release(const std::string& address);
    // The file's path when it is a regular file under the root; empty otherwise.
    std::string servable(const std::string& folder, const std::string& name) const;

    std::string root_;
    Limits limits_;
    std::unique_ptr<httplib::Server> http_;
    int listenSocket_ = -1;  // the bound socket, to give it a deeper queue of new connections
    std::thread thread_;
    mutable std::mutex mutex_;
    std::deque<Request> requests_;
    std::deque<std::string> fileRequests_;
    std::map<std::string, int> open_;  // connections open per address
    std::size_t refused_ = 0;
};

}  // namespace zephyra_server
