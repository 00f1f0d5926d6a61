/*
 * Answers the game's ad requests and promotion file requests over HTTP or HTTPS, keeping every
 * connection within a time limit and a share per address. A worker thread enters at
 * process_and_close_socket and goes through takeUp, which admits the address, runs the request on
 * a deadline stream and closes the socket. The library then routes the request to the handlers set
 * in the constructor, which find their files through servable. Workers share the request logs, the
 * address counts and the refusal total, all under mutex_. bind must come before run or start.
 */
#include "server/ControlServer.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zephyra_server {

namespace {

using Clock = std::chrono::steady_clock;

// A connection's socket whose reads all end by one deadline: a client that sends its request a
// byte at a time, or nothing at all, is let go when that passes instead of keeping a worker.
class DeadlineStream : public httplib::Stream {
  public:
    // Reads share the one fixed deadline, while each wait to write gets the full writeTimeout, so
    // a long answer may outlast the request's deadline.
    DeadlineStream(int sock, Clock::time_point deadline, std::chrono::milliseconds writeTimeout)
        : sock_(sock), deadline_(deadline), writeTimeout_(writeTimeout) {}
    bool is_readable() const override { return wait(POLLIN, left()); }
    bool is_writable() const override { return wait(POLLOUT, writeTimeout_.count()); }
    ssize_t read(char* ptr, size_t size) override {
        if (!wait(POLLIN, left())) return -1;
        ssize_t n;
        // A signal may interrupt the call before any data came, so it is tried again; 0 means the
        // client has closed its side.
        do n = ::recv(sock_, ptr, size, 0);
        while (n < 0 && errno == EINTR);
        return n;
    }
    ssize_t write(const char* ptr, size_t size) override {
        if (!wait(POLLOUT, writeTimeout_.count())) return -1;
        ssize_t n;
        // MSG_NOSIGNAL turns a write to a client that has gone into an error return; without it
        // SIGPIPE could end the whole process.
        do n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
        while (n < 0 && errno == EINTR);
        return n;
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        address(&::getpeername, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        address(&::getsockname, ip, port);
    }
    int socket() const override { return sock_; }

  protected:
    long long left() const {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
        // Never negative, since poll takes a negative timeout as "wait forever"; 0 makes it look
        // once and return.
        return ms > 0 ? ms : 0;
    }
    bool wait(short what, long long ms) const {
        pollfd p{sock_, what, 0};
        int r;
        do r = ::poll(&p, 1, static_cast<int>(ms));
        while (r < 0 && errno == EINTR);
        // A hang-up counts as ready so that the following recv can report the end of the stream; a
        // timeout or an error alone gives false.
        return r > 0 && (p.revents & (what | POLLHUP)) != 0;
    }
    // The getter is passed in, so one body serves both ends of the connection. On failure the ip
    // stays empty and the port 0.
    void address(int (*get)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const {
        sockaddr_storage a{};
        socklen_t n = sizeof a;
        ip.clear();
        port = 0;
        if (get(sock_, reinterpret_cast<sockaddr*>(&a), &n) != 0) return;
        // Sized for the longer IPv6 text, so either family fits. Ports arrive in network byte
        // order: bytes 0x1F 0x90 become 8080 through ntohs.
        char text[INET6_ADDRSTRLEN] = {};
        if (a.ss_family == AF_INET) {
            const auto* v4 = reinterpret_cast<const sockaddr_in*>(&a);
            inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
            port = ntohs(v4->sin_port);
        } else if (a.ss_family == AF_INET6) {
            const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&a);
            inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
            port = ntohs(v6->sin6_port);
        }
        ip = text;
    }

    // Borrowed: the stream never closes it, takeUp does.
    int sock_;
    Clock::time_point deadline_;
    std::chrono::milliseconds writeTimeout_;
};

// The same deadlines over TLS. The socket is non-blocking: a record that arrives a byte at a
// time cannot keep a read waiting past the deadline, as a blocking SSL_read would.
class TlsDeadlineStream final : public DeadlineStream {
  public:
    TlsDeadlineStream(SSL* ssl, int sock, Clock::time_point deadline,
                      std::chrono::milliseconds writeTimeout)
        : DeadlineStream(sock, deadline, writeTimeout), ssl_(ssl) {}
    // The handshake, under the request's deadline.
    bool accept() {
        // False when the deadline passes as well as when the handshake fails.
        return retry([this] { return SSL_accept(ssl_); }, [this] { return left(); }) > 0;
    }
    // OpenSSL may already hold decrypted bytes while the socket itself is silent, so polling alone
    // would wait for data that is already here.
    bool is_readable() const override { return SSL_pending(ssl_) > 0 || wait(POLLIN, left()); }
    ssize_t read(char* ptr, size_t size) override {
        // SSL_read takes an int length, so a request is cut to at most 1048576 bytes; the caller
        // learns the real count from the return value.
        const int n = static_cast<int>(size > 1 << 20 ? 1 << 20 : size);
        return retry([&] { return SSL_read(ssl_, ptr, n); }, [this] { return left(); });
    }
    ssize_t write(const char* ptr, size_t size) override {
        const int n = static_cast<int>(size > 1 << 20 ? 1 << 20 : size);
        const long long ms = writeTimeout_.count();
        // A repeated SSL_write must be given the same buffer and length, which the captured ptr
        // and n ensure.
        return retry([&] { return SSL_write(ssl_, ptr, n); }, [ms] { return ms; });
    }

  private:
    template <class Call, class Ms>
    int retry(Call call, Ms ms) const {
        // Calls first and waits only when OpenSSL asks, in the direction it names, because a TLS
        // read can need to send and a write can need to receive. The time is asked for anew on
        // each pass: with 5000 ms allowed and 1200 spent, the next wait is at most 3800. Anything
        // else, a clean close by the client included, ends in -1.
        for (;;) {
            const int r = call();
            if (r > 0) return r;
            const int e = SSL_get_error(ssl_, r);
            const short what = e == SSL_ERROR_WANT_READ    ? POLLIN
                               : e == SSL_ERROR_WANT_WRITE ? POLLOUT
                                                           : 0;
            if (what == 0 || !wait(what, ms())) return -1;
        }
    }
    SSL* ssl_;
};

// An empty file gives true and an empty string, because the insertion that copies nothing marks ss
// as failed, not in. When the file cannot be opened, out is left as it was.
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
        // The length is checked first because the subtraction is unsigned and would wrap for a
        // name shorter than the ending. For "banner.png" the comparison starts at 10 - 4 = 6. Case
        // counts, so "A.PNG" goes out as application/octet-stream.
        return name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0;
    };
    if (ends(".png")) return "image/png";
    if (ends(".jpg") || ends(".jpeg")) return "image/jpeg";
    if (ends(".mp4")) return "video/mp4";
    if (ends(".webm")) return "video/webm";
    if (ends(".avi")) return "video/x-msvideo";
    return "application/octet-stream";
}

// Drops from the front, so the log stays oldest first; a limit of 0 keeps nothing. It takes no
// lock itself: callers hold mutex_.
template <class T>
void keepLatest(std::deque<T>& log, T entry, std::size_t kept) {
    log.push_back(std::move(entry));
    while (log.size() > kept) log.pop_front();
}

}  // namespace

// httplib's server with each connection taken up here: one request, under the deadline, and
// only while its address is within its share.
class ControlServer::Http final : public httplib::Server {
  public:
    explicit Http(ControlServer& owner) : owner_(owner) {
        const std::size_t workers = owner.limits_.workers;
        // The library calls this when it starts listening and owns the pool it gets. A worker
        // stays with its connection until that ends, so this is also the number of connections
        // served at once.
        new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
    }

  private:
    bool process_and_close_socket(int sock) override {
        return owner_.takeUp(sock, [&](Clock::time_point deadline) {
            DeadlineStream stream(sock, deadline, std::chrono::milliseconds(30000));
            bool closed = false;
            // The true tells the library to close after this request, so there is no keep-alive
            // loop to hold the worker.
            return process_request(stream, true, closed, [](httplib::Request&) {});
        });
    }
    ControlServer& owner_;
};

// The same for HTTPS: the address is admitted before the handshake, and the handshake and the
// request share the one deadline.
class ControlServer::Https final : public httplib::SSLServer {
  public:
    Https(ControlServer& owner, const std::string& cert, const std::string& key)
        : httplib::SSLServer(cert.c_str(), key.c_str()), owner_(owner) {
        const std::size_t workers = owner.limits_.workers;
        new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
    }

  private:
    bool process_and_close_socket(int sock) override {
        return owner_.takeUp(sock, [&](Clock::time_point deadline) {
            ::fcntl(sock, F_SETFL, ::fcntl(sock, F_GETFL) | O_NONBLOCK);
            SSL* ssl = SSL_new(ssl_context());
            bool served = false;
            if (ssl && SSL_set_fd(ssl, sock) == 1) {
                TlsDeadlineStream stream(ssl, sock, deadline, std::chrono::milliseconds(30000));
                // A failed handshake leaves served false and never reaches the request handlers.
                if (stream.accept()) {
                    bool closed = false;
                    served = process_request(stream, true, closed, [](httplib::Request&) {});
                    // Called once, this sends the closing notice without waiting for the client's
                    // own.
                    SSL_shutdown(ssl);
                }
            }
            // Frees the session only: SSL_set_fd does not hand over the socket, which takeUp still
            // has to shut down and close.
            if (ssl) SSL_free(ssl);
            return served;
        });
    }
    ControlServer& owner_;
};

bool ControlServer::takeUp(int sock,
                           const std::function<bool(std::chrono::steady_clock::time_point)>& serve) {
    // Time starts when a worker picks the connection up, so time spent queued for a worker is not
    // charged to the client.
    const Clock::time_point deadline = Clock::now() + limits_.requestDeadline;
    std::string ip;
    int port = 0;
    // A throwaway stream, made only to read the peer's address. If that fails, the address is
    // empty and all such connections share one count.
    DeadlineStream(sock, deadline, std::chrono::milliseconds(0)).get_remote_ip_and_port(ip, port);
    bool served = false;
    // release belongs only to a successful admit: a refused connection was never counted, and
    // releasing it would free a place another one still holds.
    if (admit(ip)) {
        served = serve(deadline);
        release(ip);
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return served;
}

// Checks and counts under one lock, so two workers cannot both take the last place. With a limit
// of 4, the first four connections raise n from 0 to 4 and a fifth finds 4 >= 4 and is refused.
bool ControlServer::admit(const std::string& address) {
    std::lock_guard<std::mutex> lock(mutex_);
    int& n = open_[address];
    if (n >= limits_.connectionsPerAddress) {
        ++refused_;
        // The lookup above creates an entry for a new address; with a limit of 0 it would stay
        // behind for each address refused.
        if (n == 0) open_.erase(address);
        return false;
    }
    ++n;
    return true;
}

// Erases the entry when its count reaches 0, so the map holds only addresses with a connection
// open.
void ControlServer::release(const std::string& address) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto it = open_.find(address); it != open_.end() && --it->second <= 0) open_.erase(it);
}

std::string ControlServer::servable(const std::string& folder, const std::string& name) const {
    namespace fs = std::filesystem;
    if (!plainName(name)) return {};
    std::error_code ec;
    // The base is resolved too, since root_ may be relative or pass through a link and the
    // comparison below needs both paths in the same form. The error_code overloads turn a missing
    // path into an empty result instead of an exception.
    const fs::path base = fs::canonical(fs::path(root_) / folder, ec);
    if (ec) return {};
    const fs::path file = fs::canonical(base / name, ec);
    // canonical has followed links by now, so a link in answers pointing to /etc/hosts has the
    // parent /etc, which differs from the base and is turned down.
    if (ec || file.parent_path() != base || !fs::is_regular_file(file, ec)) return {};
    return file.string();
}

std::size_t ControlServer::refusedConnections() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return refused_;
}

// With no slash in the set and no leading dot, a name cannot be "..", a hidden file or a path. A
// name of 100 characters passes, 101 does not.
bool ControlServer::plainName(const std::string& name) {
    if (name.empty() || name.size() > 100 || name[0] == '.') return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '_' || c == '-'))
            return false;
    return true;
}

// Either path alone selects HTTPS, so a forgotten key shows up in valid() instead of quietly
// giving plain HTTP. limits_ has to be set before the server is made, because Http and Https read
// the worker count from it.
ControlServer::ControlServer(std::string root, Limits limits, const std::string& certFile,
                             const std::string& keyFile)
    : root_(std::move(root)), limits_(limits) {
    if (!certFile.empty() || !keyFile.empty())
        http_ = std::make_unique<Https>(*this, certFile, keyFile);
    else
        http_ = std::make_unique<Http>(*this);
    http_->set_payload_max_length(64 * 1024);  // the game's form is a few short fields
    // One request a connection (Http, Https): a game asks once per run, and a stop need not wait
    // for idle connections to time out.
    http_->set_socket_options([this](socket_t sock) {
        // Setting a callback replaces the library's own, so its defaults are applied here by hand.
        // The callback runs while binding, which is how bind comes to know the socket.
        httplib::default_socket_options(sock);
        listenSocket_ = static_cast<int>(sock);
    });

    http_->Post(R"((/.*)?/ADN/Seladn\.php)",
                [this](const httplib::Request& rq, httplib::Response& rs) {
                    // A missing field reads as an empty string, and an empty bundle is then
                    // refused with 400.
                    Request seen{rq.get_param_value("bundle"), rq.get_param_value("platform"),
                                 rq.get_param_value("domain")};
                    {
                        // Logged before the checks, so refused requests are remembered as well.
                        // The lock ends with this block and is not held while the file is read.
                        std::lock_guard<std::mutex> lock(mutex_);
                        keepLatest(requests_, seen, limits_.requestsKept);
                    }
                    if (!plainName(seen.bundle)) {
                        rs.status = 400;
                        rs.set_content("no such game\n", "text/plain");
                        return;
                    }
                    std::string xml;
                    // The name is checked again with its ending: a bundle of 97 characters passes
                    // above, but makes 101 here and gets 404.
                    const std::string path = servable("answers", seen.bundle + ".xml");
                    if (path.empty() || !readWhole(path, &xml)) {
                        rs.status = 404;
                        rs.set_content("no answer for this game\n", "text/plain");
                        return;
                    }
                    rs.set_content(xml, "text/xml");
                });
    // Makes one handler per folder. The handler keeps the bare pointer, so folder must outlive the
    // server, as the string literals passed below do.
    auto files = [this](const char* folder) {
        return [this, folder](const httplib::Request& rq, httplib::Response& rs) {
            // Group 1 is the optional prefix, so the file is group 2:
            // "/x/ADN/PromoImages/banner.png" gives "/x" and "banner.png".
            const std::string name = rq.matches.size() > 2 ? rq.matches[2].str() : "";
            {
                std::lock_guard<std::mutex> lock(mutex_);
                keepLatest(fileRequests_, std::string(folder) + "/" + name, limits_.requestsKept);
            }
            std::string bytes;
            const std::string path = servable(folder, name);
            if (path.empty() || !readWhole(path, &bytes)) {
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

// Stopping first matters because the serving thread and the handlers use this object's members.
ControlServer::~ControlServer() {
    stop();
}

int ControlServer::bind(const std::string& host, int port) {
    // Only the any-port call returns a number; the other says just yes or no, so the requested
    // port is passed back.
    const int bound = port == 0 ? http_->bind_to_any_port(host)
                                : (http_->bind_to_port(host, port) ? port : -1);
    // The library listens with a queue of 5: a burst of devices connecting at once overflows it
    // and each connection beyond waits a second (the client's retry) before being seen at all.
    // Listening again deepens it.
    if (bound > 0 && listenSocket_ >= 0) ::listen(listenSocket_, 512);
    return bound;
}

void ControlServer::run() {
    http_->listen_after_bind();
}

// Waits up to about 5 seconds for the loop to be running, so that a stop() soon after has a
// running loop to end.
void ControlServer::start() {
    thread_ = std::thread([this] { run(); });
    // Bound already: connections queue until the loop takes them.
    for (int i = 0; i < 5000 && !http_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// May be called again, as the destructor does, since a joined thread is no longer joinable. After
// run() there is no thread to join and the loop ends on its caller's thread. Do not call it from a
// handler: join waits for the loop, which waits for its workers.
void ControlServer::stop() {
    if (http_) http_->stop();
    if (thread_.joinable()) thread_.join();
}

// Returns a copy made under the lock, so the caller can go through it while workers add more.
std::vector<std::string> ControlServer::fileRequests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return {fileRequests_.begin(), fileRequests_.end()};
}

std::vector<ControlServer::Request> ControlServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return {requests_.begin(), requests_.end()};
}

}  // namespace zephyra_server
