#include "server/ControlServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace zephyra_server {

namespace {

bool readWhole(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    *out = ss.str();
    return static_cast<bool>(in) || in.eof();
}

std::string typeOf(const std::string& name) {
    auto ends = [&](const char* e) {
        std::string s(e);
        return name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0;
    };
    if (ends(".png")) return "image/png";
    if (ends(".jpg") || ends(".jpeg")) return "image/jpeg";
    if (ends(".mp4")) return "video/mp4";
    if (ends(".webm")) return "video/webm";
    if (ends(".avi")) return "video/x-msvideo";
    return "application/octet-stream";
}

}  // namespace

bool ControlServer::plainName(const std::string& name) {
    if (name.empty() || name.size() > 100 || name[0] == '.') return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '_' || c == '-'))
            return false;
    return true;
}

ControlServer::ControlServer(std::string root, const std::string& certFile,
                             const std::string& keyFile)
    : root_(std::move(root)) {
    if (!certFile.empty() || !keyFile.empty())
        http_ = std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str());
    else
        http_ = std::make_unique<httplib::Server>();
    http_->set_payload_max_length(64 * 1024);  // the game's form is a few short fields
    http_->set_read_timeout(10, 0);
    // One request a connection: a game asks once per run, and a stop need not wait for idle
    // connections to time out.
    http_->set_keep_alive_max_count(1);
    // Many devices sync at once: enough workers that a slow database answer does not hold the
    // others back (each waits on the database, not on the processor).
    http_->new_task_queue = [] { return new httplib::ThreadPool(32); };
    http_->set_socket_options([this](socket_t sock) {
        httplib::default_socket_options(sock);
        listenSocket_ = static_cast<int>(sock);
    });
    http_->set_write_timeout(30, 0);

    http_->Post(R"((/.*)?/ADN/Seladn\.php)",
                [this](const httplib::Request& rq, httplib::Response& rs) {
                    Request seen{rq.get_param_value("bundle"), rq.get_param_value("platform"),
                                 rq.get_param_value("domain")};
                    {
                        std::lock_guard<std::mutex> lock(mutex_);
                        requests_.push_back(seen);
                    }
                    if (!plainName(seen.bundle)) {
                        rs.status = 400;
                        rs.set_content("no such game\n", "text/plain");
                        return;
                    }
                    std::string xml;
                    if (!readWhole(root_ + "/answers/" + seen.bundle + ".xml", &xml)) {
                        rs.status = 404;
                        rs.set_content("no answer for this game\n", "text/plain");
                        return;
                    }
                    rs.set_content(xml, "text/xml");
                });
    auto files = [this](const char* folder) {
        return [this, folder](const httplib::Request& rq, httplib::Response& rs) {
            const std::string name = rq.matches.size() > 2 ? rq.matches[2].str() : "";
            {
                std::lock_guard<std::mutex> lock(mutex_);
                fileRequests_.push_back(std::string(folder) + "/" + name);
            }
            std::string bytes;
            if (!plainName(name) || !readWhole(root_ + "/" + folder + "/" + name, &bytes)) {
                rs.status = 404;
                rs.set_content("not found\n", "text/plain");
                return;
            }
            rs.set_content(bytes, typeOf(name));
        };
    };
    http_->Get(R"((/.*)?/ADN/PromoImages/([^/]+))", files("PromoImages"));
    http_->Get(R"((/.*)?/ADN/PromoVideos/([^/]+))", files("PromoVideos"));
}

bool ControlServer::valid() const {
    return http_->is_valid();
}

ControlServer::~ControlServer() {
    stop();
}

int ControlServer::bind(const std::string& host, int port) {
    const int bound = port == 0 ? http_->bind_to_any_port(host)
                                : (http_->bind_to_port(host, port) ? port : -1);
    // The library listens with a queue of 5: a burst of devices connecting at once overflows it
    // and each connection beyond waits a second for its retry. Listening again deepens it.
    if (bound > 0 && listenSocket_ >= 0) ::listen(listenSocket_, 512);
    return bound;
}

void ControlServer::run() {
    http_->listen_after_bind();
}

void ControlServer::start() {
    thread_ = std::thread([this] { run(); });
    // Bound already: connections queue until the loop takes them.
    for (int i = 0; i < 5000 && !http_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void ControlServer::stop() {
    if (http_) http_->stop();
    if (thread_.joinable()) thread_.join();
}

std::vector<std::string> ControlServer::fileRequests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fileRequests_;
}

std::vector<ControlServer::Request> ControlServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

}  // namespace zephyra_server
