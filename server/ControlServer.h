#pragma once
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
// Names from a request are used only when plain ([A-Za-z0-9._-], no leading dot), so no request
// reaches a file outside those folders.
class ControlServer {
  public:
    struct Request {
        std::string bundle, platform, domain;
    };

    // With a certificate and key (PEM files) it speaks HTTPS only; valid() says whether they
    // could be used.
    explicit ControlServer(std::string root, const std::string& certFile = "",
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
    // The ad-control requests answered or refused so far, oldest first.
    std::vector<Request> requests() const;
    // The promotion files asked for ("PromoImages/banner.png"), found or not, oldest first.
    std::vector<std::string> fileRequests() const;

    static bool plainName(const std::string& name);

    bool valid() const;
    // The HTTP server, for other services of the program to add their routes (SaveService).
    httplib::Server& http() { return *http_; }

  private:
    std::string root_;
    std::unique_ptr<httplib::Server> http_;
    int listenSocket_ = -1;  // the bound socket, to give it a deeper queue of new connections
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
    std::vector<std::string> fileRequests_;
};

}  // namespace zephyra_server
