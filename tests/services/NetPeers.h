#pragma once
// Peers for the web tests on 127.0.0.1: a raw socket that answers the way the test says (late,
// never, cut off halfway), and the files the real control server serves (a banner picture drawn
// here, a short video encoded here).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

// One listening socket on an ephemeral port; each connection is read up to the end of the
// request's head and then handled as `mode` says.
class RawPeer {
  public:
    enum class Mode { Late, Never, Drop, Partial };
    RawPeer(Mode mode, std::string reply = {}, int delayMs = 0)
        : mode_(mode), reply_(std::move(reply)), delayMs_(delayMs) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 8);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~RawPeer() {
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    std::string base() const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/GSrvrsControl/";
    }
    int connections() const { return connections_; }

  private:
    void serve() {
        while (!stop_) {
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            ++connections_;
            std::string head;
            char buf[4096];
            while (head.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                head.append(buf, static_cast<size_t>(n));
            }
            switch (mode_) {
                case Mode::Late:
                    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs_));
                    sendAll(c, reply_);
                    break;
                case Mode::Never:
                    while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    break;
                case Mode::Drop:
                    break;
                case Mode::Partial:
                    sendAll(c, reply_.substr(0, reply_.size() / 2));
                    break;
            }
            ::close(c);
        }
    }
    static void sendAll(int c, const std::string& s) {
        size_t sent = 0;
        while (sent < s.size()) {
            ssize_t n = ::send(c, s.data() + sent, s.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    }
    Mode mode_;
    std::string reply_;
    int delayMs_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
};

// A whole HTTP answer with `body`.
inline std::string httpReply(const std::string& body, const std::string& type = "text/xml") {
    return "HTTP/1.1 200 OK\r\nContent-Type: " + type +
           "\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
           body;
}

// An ad-control answer; `promo` holds the cross-promotion elements (empty: showCrossPromo 0).
inline std::string answerXml(const std::string& customVariable, const std::string& promo = {},
                             const std::string& rate = "5") {
    return "<?xml version=\"1.0\"?>\n<AdNetwork>\n<interstitialRateGameOver>" + rate +
           "</interstitialRateGameOver>\n" +
           (promo.empty() ? "<showCrossPromo>0</showCrossPromo>\n"
                          : "<showCrossPromo>1</showCrossPromo>\n" + promo) +
           "<customVariable>" + customVariable + "</customVariable>\n</AdNetwork>\n";
}
inline std::string promoXml(const std::string& type, const std::string& image,
                            const std::string& video, const std::string& consistent = "0",
                            const std::string& bundle = "com.quorvane.skyharbor") {
    return "<crossPromoAdType>" + type +
           "</crossPromoAdType>\n<crossPromoGameName>Sky Harbor</crossPromoGameName>\n"
           "<crossPromoGameBundle>" +
           bundle +
           "</crossPromoGameBundle>\n<crossPromoGameIOSID>1234567</crossPromoGameIOSID>\n"
           "<isConsistent>" +
           consistent + "</isConsistent>\n<crossPromoBannerImageName>" + image +
           "</crossPromoBannerImageName>\n<promoVideoName>" + video + "</promoVideoName>\n";
}

// A banner picture (PNG, 400 x 100): bands of colour, so a screenshot shows where it landed.
std::string bannerPng();
// A short video (24 frames, 160 x 90, MPEG-4 in MP4) written to `path`; or of another size.
bool writeTestVideo(const std::string& path, int w = 160, int h = 90, int frames = 24);
// The first bytes of a PNG of w x h (its signature and header, then a little data that does not
// make the picture): enough for anything that reads the size before decoding.
inline std::string pngHead(std::uint32_t w, std::uint32_t h) {
    std::string b("\x89PNG\r\n\x1a\n", 8);
    auto be = [&](std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) b += static_cast<char>((v >> s) & 0xff);
    };
    be(13);
    b += "IHDR";
    be(w);
    be(h);
    b += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA
    be(0);                                          // (the checksum is not checked here)
    be(16);
    b += "IDAT";
    b += std::string(16, '\0');
    be(0);
    return b;
}
// A whole PNG of w x h in one colour.
std::string plainPng(int w, int h);
