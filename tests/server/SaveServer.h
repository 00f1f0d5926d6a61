#pragma once
// The real save service on 127.0.0.1 for a test, on SQLite (a file in a temporary folder) or on
// the PostgreSQL that tests/server/postgres.sh started for the run (one fresh database a test),
// with a hand-set clock.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>

#include "server/ControlServer.h"
#include "server/SaveService.h"

namespace savetest {

enum class Backend { Sqlite, Postgres };

inline std::string readLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The PostgreSQL of this run: its connection string, or empty with the reason it is missing.
inline std::string postgresUrl(std::string* why) {
#ifdef ZEPHYRA_PG_STATE
    const std::string state = ZEPHYRA_PG_STATE;
    std::string url = readLine(state + "/url");
    if (url.empty()) {
        std::string reason = readLine(state + "/why");
        *why = reason.empty() ? "no PostgreSQL was started for the tests (run them through ctest, "
                                "whose fixture tests/server/postgres.sh starts one)"
                              : reason;
    }
    return url;
#else
    *why = "built without the PostgreSQL test fixture";
    return "";
#endif
}

class SaveServer {
  public:
    std::atomic<int64_t> now{1767225600};  // 2026-01-01 00:00 UTC
    std::string skipReason;                // set when the back end cannot be had here
    int port = 0;

    explicit SaveServer(Backend backend, zephyra_server::SaveService::Limits limits = {}) {
        std::random_device rd;
        const std::string tag = std::to_string(rd()) + std::to_string(rd());
        folder_ = std::filesystem::temp_directory_path() / ("zephyra-saves-" + tag);
        std::filesystem::create_directories(folder_);
        std::string where = (folder_ / "saves.sqlite").string();
        if (backend == Backend::Postgres) {
            const std::string admin = postgresUrl(&skipReason);
            if (admin.empty()) return;
            // A database of this test's own, so tests run side by side on one PostgreSQL.
            dbName_ = "t" + tag;
            std::string error;
            auto adminDb = zephyra_server::SaveDb::open(admin, &error);
            if (!adminDb) {
                skipReason = error;
                return;
            }
            adminDb->run("CREATE DATABASE " + dbName_);  // our own name: digits and a letter
            admin_ = admin;
            where = admin.substr(0, admin.rfind('/') + 1) + dbName_;
        }
        std::string error;
        auto db = zephyra_server::SaveDb::open(where, &error);
        if (!db) {
            ADD_FAILURE() << "cannot open the save storage: " << error;
            return;
        }
        dbUrl = where;
        service_ = std::make_unique<zephyra_server::SaveService>(std::move(db), limits,
                                                                 [this] { return now.load(); });
        server_ = std::make_unique<zephyra_server::ControlServer>(folder_.string());
        service_->install(server_->http());
        holdUploads(server_->http());
        port = server_->bind("127.0.0.1", 0);
        server_->start();
    }
    ~SaveServer() {
        if (server_) server_->stop();
        server_.reset();
        service_.reset();
        if (!dbName_.empty()) {
            std::string error;
            if (auto adminDb = zephyra_server::SaveDb::open(admin_, &error))
                adminDb->run("DROP DATABASE IF EXISTS " + dbName_ + " WITH (FORCE)");
        }
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    bool ready() const { return service_ != nullptr; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }
    zephyra_server::SaveDb& db() { return service_->db(); }
    void restart() {  // the same storage, a new process's worth of server
        server_->stop();
        server_ = std::make_unique<zephyra_server::ControlServer>(folder_.string());
        service_->install(server_->http());
        server_->bind("127.0.0.1", port);
        server_->start();
    }

    // While set, an upload that arrives waits (counted in heldUploads) before it is served: a
    // test catches a client in the middle of its sync.
    std::atomic<bool> holdingUploads{false};
    std::atomic<int> heldUploads{0};

    // The service stops answering (as a network gone away would) and comes back on its port.
    void stopServing() { server_->stop(); }
    void resumeServing() {
        server_ = std::make_unique<zephyra_server::ControlServer>(folder_.string());
        service_->install(server_->http());
        server_->bind("127.0.0.1", port);
        server_->start();
    }

    struct Answer {
        int status = 0;
        nlohmann::json body;
        std::string text;
    };
    Answer post(const std::string& path, const httplib::Params& form) {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(10, 0);
        auto res = client.Post(path.c_str(), form);
        Answer a;
        if (!res) return a;
        a.status = res->status;
        a.text = res->body;
        a.body = nlohmann::json::parse(res->body, nullptr, false);
        return a;
    }

    std::string dbUrl;

  private:
    void holdUploads(httplib::Server& http) {
        http.set_pre_routing_handler([this](const httplib::Request& rq, httplib::Response&) {
            if (rq.path == "/save/v1/put" && holdingUploads) {
                ++heldUploads;
                while (holdingUploads) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });
    }
    std::filesystem::path folder_;
    std::string dbName_, admin_;
    std::unique_ptr<zephyra_server::SaveService> service_;
    std::unique_ptr<zephyra_server::ControlServer> server_;
};

}  // namespace savetest
