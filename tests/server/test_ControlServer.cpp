#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "server/ControlServer.h"

namespace {

namespace fs = std::filesystem;
using zephyra_server::ControlServer;

const char* kAnswer = "<AdNetwork><interstitialRateGameOver>3</interstitialRateGameOver></AdNetwork>";

// A self-signed certificate for 127.0.0.1 and its key, as the PEM files the server is given.
void writeCertificate(const fs::path& certFile, const fs::path& keyFile) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    ASSERT_NE(key, nullptr);
    X509* cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    ASSERT_GT(X509_sign(cert, key, EVP_sha256()), 0);
    FILE* c = std::fopen(certFile.c_str(), "w");
    FILE* k = std::fopen(keyFile.c_str(), "w");
    ASSERT_TRUE(c && k);
    PEM_write_X509(c, cert);
    PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(c);
    std::fclose(k);
    X509_free(cert);
    EVP_PKEY_free(key);
}

class ControlServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("zephyra-server-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "www/answers");
        fs::create_directories(dir / "www/PromoImages");
        std::ofstream(dir / "www/answers/com.quorvane.zephyra.xml") << kAnswer;
    }
    void TearDown() override {
        if (server) server->stop();
        fs::remove_all(dir);
    }
    // Over HTTPS when `tls`, with a certificate made for the test.
    void serve(ControlServer::Limits limits = {}, bool overTls = false) {
        tls = overTls;
        std::string cert, key;
        if (tls) {
            writeCertificate(dir / "cert.pem", dir / "key.pem");
            cert = (dir / "cert.pem").string();
            key = (dir / "key.pem").string();
        }
        server = std::make_unique<ControlServer>((dir / "www").string(), limits, cert, key);
        ASSERT_TRUE(server->valid());
        port = server->bind("127.0.0.1", 0);
        ASSERT_GT(port, 0);
        server->start();
    }
    // The game's own request, from 127.0.0.1, given up after `seconds`.
    httplib::Result ask(const std::string& bundle = "com.quorvane.zephyra", int seconds = 10) {
        httplib::Client c(std::string(tls ? "https" : "http") + "://127.0.0.1:" +
                          std::to_string(port));
        c.enable_server_certificate_verification(false);  // the test's own certificate
        c.set_connection_timeout(seconds, 0);
        c.set_read_timeout(seconds, 0);
        c.set_write_timeout(seconds, 0);
        return c.Post("/GSrvrsControl/ADN/Seladn.php",
                      httplib::Params{{"bundle", bundle}, {"platform", "Android"},
                                      {"domain", "Quorvane"}});
    }
    httplib::Result get(const std::string& path) {
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(10, 0);
        return c.Get(path.c_str());
    }
    // A connection from another address of this machine (all of 127/8 is local), so that what
    // it holds is not counted against the game's own 127.0.0.1.
    int connectFrom(const char* source) {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, source, &a.sin_addr);
        EXPECT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
        a.sin_port = htons(static_cast<uint16_t>(port));
        EXPECT_EQ(::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        return s;
    }

    fs::path dir;
    std::unique_ptr<ControlServer> server;
    int port = 0;
    bool tls = false;
};

// True once the server has closed the connection (the end of the stream or a reset).
bool closedByServer(int s) {
    pollfd p{s, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    char b[256];
    const ssize_t n = ::recv(s, b, sizeof b, MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

// Forty connections from one address that send nothing, or a byte of a header every so often:
// the game's request is answered all the while, the address keeps only its share of them, and
// those it keeps are let go at the request deadline however they drip.
// Over HTTPS the same holds: the address is counted before the handshake, and a handshake that
// never ends is let go at the same deadline.
TEST_F(ControlServerTest, IdleOrDrippingConnectionsDoNotHoldTheServer) {
    for (const bool overTls : {false, true})
    for (const bool drip : {false, true}) {
        SCOPED_TRACE(std::string(overTls ? "https, " : "http, ") + (drip ? "dripping" : "idle"));
        ControlServer::Limits limits;
        limits.requestDeadline = std::chrono::milliseconds(1000);
        limits.connectionsPerAddress = 4;
        limits.workers = 8;  // fewer than the connections, as on any machine under such a load
        serve(limits, overTls);
        std::vector<int> held;
        for (int i = 0; i < 40; ++i) held.push_back(connectFrom("127.0.0.2"));
        std::atomic<bool> dripping{drip};
        std::thread dripper([&] {
            const char* header = "POST /GSrvrsControl/ADN/Seladn.php HTTP/1.1\r\nHost: x\r\n";
            for (std::size_t k = 0; dripping; ++k) {
                for (int s : held) ::send(s, header + k % 40, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });

        httplib::Result r = ask();
        ASSERT_TRUE(r) << "no answer while the connections were held";
        EXPECT_EQ(r->status, 200);
        EXPECT_EQ(r->body, kAnswer);

        // Bounded: far longer than the deadline, and it ends as soon as every one is closed.
        std::vector<bool> closed(held.size(), false);
        std::size_t open = held.size();
        for (int round = 0; round < 300 && open > 0; ++round) {
            for (std::size_t i = 0; i < held.size(); ++i)
                if (!closed[i] && closedByServer(held[i])) closed[i] = true, --open;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        dripping = false;
        dripper.join();
        EXPECT_EQ(open, 0u) << "connections the server still keeps";
        EXPECT_GE(server->refusedConnections(), 36u);
        for (int s : held) ::close(s);
        EXPECT_EQ(server->requests().size(), 1u);  // the game's, and nothing from the others
        server->stop();
        server.reset();
    }
}

TEST_F(ControlServerTest, RemembersOnlyTheLatestRequests) {
    ControlServer::Limits limits;
    limits.requestsKept = 5;
    serve(limits);
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(ask("com.quorvane.game" + std::to_string(i)));
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(get("/ADN/PromoImages/p" + std::to_string(i) + ".png"));
    const std::vector<ControlServer::Request> seen = server->requests();
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen.front().bundle, "com.quorvane.game7");
    EXPECT_EQ(seen.back().bundle, "com.quorvane.game11");
    const std::vector<std::string> files = server->fileRequests();
    ASSERT_EQ(files.size(), 5u);
    EXPECT_EQ(files.front(), "PromoImages/p2.png");
}

// Only a regular file under the root is served: not a folder, not a link to a file elsewhere.
TEST_F(ControlServerTest, ServesRegularFilesUnderItsRootOnly) {
    std::ofstream(dir / "www/PromoImages/banner.png") << "picture bytes";
    std::ofstream(dir / "secret.txt") << "not for the world";
    fs::create_directories(dir / "www/PromoImages/folder.png");
    fs::create_symlink(dir / "secret.txt", dir / "www/PromoImages/secret.png");
    fs::create_symlink(dir / "secret.txt", dir / "www/answers/com.quorvane.other.xml");
    fs::create_directories(dir / "www/answers/com.quorvane.dir.xml");
    serve();
    const struct {
        const char* path;
        int status;
    } cases[] = {
        {"/ADN/PromoImages/banner.png", 200},
        {"/ADN/PromoImages/folder.png", 404},
        {"/ADN/PromoImages/secret.png", 404},
        {"/ADN/PromoImages/missing.png", 404},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        httplib::Result r = get(c.path);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status);
        if (c.status == 200) {
            EXPECT_EQ(r->body, "picture bytes");
        }
        EXPECT_EQ(r->body.find("not for the world"), std::string::npos);
    }
    for (const char* bundle : {"com.quorvane.other", "com.quorvane.dir"}) {
        SCOPED_TRACE(bundle);
        httplib::Result r = ask(bundle);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 404);
        EXPECT_EQ(r->body.find("not for the world"), std::string::npos);
    }
    httplib::Result r = ask();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, kAnswer);
}

}  // namespace
