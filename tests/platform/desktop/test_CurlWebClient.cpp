/*
 * Runs the curl client against two plain-http servers on loopback and checks where it goes after a
 * redirect. The handlers run on server threads and count hits per path under a mutex, and the test
 * reads those counts once a request has ended. A followed redirect would show up as a hit on
 * "/target". The client moves forward only while it is polled, so requests go through a helper
 * that polls until the response is done.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/desktop/CurlWebClient.h"

namespace {

// A small web server on 127.0.0.1 that writes down every path asked for.
class Site {
  public:
    // Binding comes before the thread starts, so the port is known here; the loop then gives the
    // server about five seconds to begin listening.
    Site() {
        port = http.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { http.listen_after_bind(); });
        for (int i = 0; i < 5000 && !http.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Stopping makes the listen call return, which lets join finish; destroying a thread that is
    // still joinable would end the program.
    ~Site() {
        http.stop();
        thread.join();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port); }
    void redirect(const std::string& path, int status, const std::string& to) {
        auto h = [this, path, status, to](const httplib::Request&, httplib::Response& rs) {
            hit(path);
            rs.status = status;
            rs.set_header("Location", to);
        };
        // Both methods are registered, so a redirected form would be counted whether it was sent
        // again as a POST or turned into a GET.
        http.Get(path, h);
        http.Post(path, h);
    }
    void page(const std::string& path, const std::string& body) {
        auto h = [this, path, body](const httplib::Request&, httplib::Response& rs) {
            hit(path);
            rs.set_content(body, "text/plain");
        };
        http.Get(path, h);
        http.Post(path, h);
    }
    int hits(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex);
        // A path nobody asked for is inserted with a count of 0.
        return seen[path];
    }
    int port = -1;

  private:
    void hit(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex);
        ++seen[path];
    }
    httplib::Server http;
    std::thread thread;
    std::mutex mutex;
    std::map<std::string, int> seen;
};

// Gives up after about five seconds, longer than the 3000 ms timeout set in the table cases, and
// then returns an unfinished response, so callers check done first.
std::shared_ptr<engine::WebResponse> fetch(desktop::CurlWebClient& web, engine::WebRequest rq) {
    auto r = web.send(std::move(rq));
    for (int i = 0; i < 5000 && !r->done; ++i) {
        web.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return r;
}

// A redirect is followed only for a download, only to the same host and only over https: never
// to another host or another port of this machine, never back to plain http, and never for the
// ad-control form, which would be sent again to wherever the answer points.
TEST(CurlWebClient, FollowsRedirectsOnlyToTheSameHostOverHttps) {
    Site site, other;
    ASSERT_GT(site.port, 0);
    ASSERT_GT(other.port, 0);
    site.page("/target", "the target");
    other.page("/target", "another port");
    site.redirect("/to-other-port", 302, other.base() + "/target");
    // Same machine and same port: only the host name differs from the one in the request.
    site.redirect("/to-other-host", 302, "http://localhost:" + std::to_string(site.port) + "/target");
    site.redirect("/to-plain-http", 301, site.base() + "/target");
    site.redirect("/relative", 302, "/target");
    site.redirect("/form", 307, site.base() + "/target");
    site.redirect("/to-https", 302, "https://127.0.0.1:" + std::to_string(site.port) + "/target");
    using Method = engine::WebRequest::Method;
    const struct {
        const char* path;
        Method method;
        bool followed;
    } cases[] = {
        {"/to-other-port", Method::Get, false}, {"/to-other-host", Method::Get, false},
        {"/to-plain-http", Method::Get, false}, {"/relative", Method::Get, false},
        {"/form", Method::Post, false},         {"/to-https", Method::Get, true},
    };
    desktop::CurlWebClient web;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        engine::WebRequest rq;
        rq.method = c.method;
        rq.url = site.base() + c.path;
        if (c.method == Method::Post) rq.form = {{"bundle", "com.quorvane.zephyra"}};
        rq.timeoutMs = 3000;
        auto r = fetch(web, rq);
        ASSERT_TRUE(r->done);
        EXPECT_FALSE(r->ok);
        EXPECT_TRUE(r->body.empty());
        EXPECT_EQ(site.hits(c.path), 1);
        // Holds for the https case too: a TLS handshake sent to a plain server never becomes a
        // request for the path.
        EXPECT_EQ(site.hits("/target"), 0);
        EXPECT_EQ(other.hits("/target"), 0);
        if (c.followed) {
            // Followed to https on the same host (which this plain server cannot speak).
            EXPECT_EQ(r->error.find("the server answered"), std::string::npos) << r->error;
        } else {
            // The prefix "30" matches each status used above: 301, 302 and 307.
            EXPECT_NE(r->error.find("the server answered 30"), std::string::npos) << r->error;
        }
    }
    // Asked for directly, the target does answer, so the zero counts above come from redirects not
    // reaching it and not from a broken page.
    engine::WebRequest rq;
    rq.url = site.base() + "/target";
    auto r = fetch(web, rq);
    EXPECT_TRUE(r->ok) << r->error;
    EXPECT_EQ(r->body, "the target");
}

}  // namespace
