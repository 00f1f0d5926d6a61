// The frame loop while the ad-control server never answers: the game's real web client (libcurl
// multi, polled each frame) must not hold a frame. The slowest of the frames stepped during the
// hanging request is compared with 2 ms.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "app/GameSession.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // A peer that takes the connection and never says a word.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        std::printf("INFO bench_services: no local socket\n");
        return 0;
    }
    char tmpl[] = "/tmp/zephyra-bench-services-XXXXXX";
    if (!mkdtemp(tmpl)) return 0;
    app::GameSession::Config c;
    c.saveDir = tmpl;
    c.skipTutorials = true;
    c.platform = true;
    c.headless = true;
    c.adControlUrl = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/GSrvrsControl/";
    c.start = *engine::DateTime::parse("2026-12-22 10:00:00");
    std::string why;
    auto session = app::GameSession::create(c, &why);
    if (!session) {
        std::printf("INFO bench_services: %s\n", why.c_str());
        return 0;
    }
    using Clock = std::chrono::steady_clock;
    double slowest = 0;
    for (int i = 0; i < 240; ++i) {  // four seconds of game: the request goes out after one
        auto t0 = Clock::now();
        session->step();
        if (i >= 90)
            slowest = std::max(slowest, std::chrono::duration<double>(Clock::now() - t0).count());
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    session.reset();
    ::close(fd);
    std::filesystem::remove_all(tmpl);
    std::printf("RATIO slowest_frame_hanging_request_vs_2ms %.4f\n", slowest * 1000 / 2.0);
    return 0;
}
