// The save service under load, on 127.0.0.1: simulated devices, each with an account of its
// own, sync over and over (fetch the cloud's save, upload one over its revision), on SQLite and
// on a PostgreSQL started for the run. Bounded in count and in time. Prints syncs per second and
// the 99th percentile of a sync's time for each back end, and the worse p99 against 100 ms.
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "records/SaveCode.h"
#include "server/ControlServer.h"
#include "server/SaveService.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Each back end goes through load(), which serves its database on a local port, makes one account
// per device and lets kDevices threads sync at once. The threads read tokens that are complete
// before they start, and merge their times under a lock. main measures SQLite first, then
// PostgreSQL, and builds the ratio from whichever of them ran.
constexpr int kDevices = 32;
constexpr int kSyncsEach = 40;
constexpr auto kTimeLimit = std::chrono::seconds(30);

// A save code the size of a played game's: the records of 40 slots and the player.
std::string sampleCode(int n) {
    std::vector<engine::SaveStore::Entry> entries;
    for (int slot = 1; slot <= 40; ++slot) {
        for (const char* field : {"slotType", "unitLevel", "boxLevel", "boxType"}) {
            engine::SaveStore::Entry e;
            e.key = std::string(field) + "Slot" + std::to_string(slot);
            e.kind = engine::ValueKind::Int;
            // Values stay within 0 to 4 and shift with n, so successive uploads differ: slot 3
            // gives 21 % 5 = 1 for n = 0 and 22 % 5 = 2 for n = 1.
            e.i = (slot * 7 + n) % 5;
            entries.push_back(e);
        }
    }
    engine::SaveStore::Entry coins;
    coins.key = "playerCoinsPlayer";
    coins.kind = engine::ValueKind::Float;
    // Tells apart codes whose slot values coincide, as those of n = 0 and n = 5 do.
    coins.f = 1000.0f + static_cast<float>(n);
    entries.push_back(coins);
    return records::SaveCode::encode(entries);
}

// `ran` turns true only once a sync was timed; after a failed setup `why` holds the reason and the
// figures stay 0.
struct Result {
    bool ran = false;
    std::string why;
    double syncsPerSecond = 0, p99Ms = 0, medianMs = 0;
    int syncs = 0, failures = 0;
};

// `where` is a SQLite path or a PostgreSQL URL. A failed setup is returned, not fatal, so the
// other back end still gets its turn.
Result load(const std::string& where, const fs::path& root) {
    Result out;
    std::string error;
    auto db = zephyra_server::SaveDb::open(where, &error);
    if (!db) {
        out.why = error;
        return out;
    }
    zephyra_server::SaveService service(std::move(db), {});
    // Every device of the run connects from 127.0.0.1: the share one address may hold is
    // widened to all of them, or the run would measure the refusals.
    zephyra_server::ControlServer::Limits limits;
    limits.connectionsPerAddress = kDevices * 2;
    zephyra_server::ControlServer server(root.string(), limits);
    service.install(server.http());
    // Port 0 lets the system choose a free port; the clients need the number returned.
    const int port = server.bind("127.0.0.1", 0);
    if (port <= 0) {
        out.why = "cannot listen on 127.0.0.1";
        return out;
    }
    server.start();

    // Accounts are made one after another before the clock starts, so their cost is in neither the
    // times nor the rate.
    std::vector<std::string> tokens(kDevices);
    {
        httplib::Client c("127.0.0.1", port);
        for (int d = 0; d < kDevices; ++d) {
            auto r = c.Post("/save/v1/accounts", httplib::Params{{"device", "bench" + std::to_string(d)}});
            if (!r || r->status != 200) {
                out.why = "cannot make the accounts";
                server.stop();
                return out;
            }
            tokens[d] = nlohmann::json::parse(r->body).value("token", "");
        }
    }
    std::vector<double> times;
    std::mutex timesLock;
    std::atomic<int> failures{0};
    const auto deadline = Clock::now() + kTimeLimit;
    const auto started = Clock::now();
    std::vector<std::thread> devices;
    for (int d = 0; d < kDevices; ++d) {
        // `d` is copied because the loop goes on changing it; the rest may be captured by
        // reference since every thread is joined before load() returns.
        devices.emplace_back([&, d] {
            httplib::Client c("127.0.0.1", port);
            c.set_read_timeout(10, 0);
            std::vector<double> mine;
            for (int n = 0; n < kSyncsEach && Clock::now() < deadline; ++n) {
                const auto t0 = Clock::now();
                auto got = c.Post("/save/v1/get", httplib::Params{{"token", tokens[d]}});
                // -1 means no usable revision: a failed fetch leaves it, and the sync then counts
                // as failed without an upload.
                long long revision = -1;
                if (got && got->status == 200)
                    revision = nlohmann::json::parse(got->body, nullptr, false).value("revision", -1LL);
                bool ok = revision >= 0;
                if (ok) {
                    // One thread alone uses each account, so no other device moves the revision
                    // between fetch and upload. Building the code is part of the timed sync.
                    auto put = c.Post("/save/v1/put",
                                      httplib::Params{{"token", tokens[d]},
                                                      {"base", std::to_string(revision)},
                                                      {"code", sampleCode(n + d)}});
                    ok = put && put->status == 200;
                }
                if (!ok) ++failures;

                // Failed syncs are timed too, so a timeout shows up in the p99.
                mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            }
            // Taken once per thread, after its last sync, so waiting for the lock is in no
            // measured time.
            std::lock_guard<std::mutex> hold(timesLock);
            times.insert(times.end(), mine.begin(), mine.end());
        });
    }
    for (auto& t : devices) t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    server.stop();
    std::sort(times.begin(), times.end());
    out.ran = !times.empty();
    out.syncs = static_cast<int>(times.size());
    out.failures = failures.load();
    if (out.ran) {
        out.syncsPerSecond = out.syncs / seconds;
        // With all 1280 syncs done the index is 1280 * 99 / 100 = 1267, which leaves 12 slower
        // ones above it.
        out.p99Ms = times[std::min(times.size() - 1, times.size() * 99 / 100)];
        out.medianMs = times[times.size() / 2];
    }
    return out;
}

// A missing file gives an empty string, as an empty first line does.
std::string readLine(const fs::path& p) {
    std::ifstream in(p);
    std::string line;
    std::getline(in, line);
    return line;
}

void report(const char* name, const Result& r) {
    if (!r.ran) {
        std::printf("INFO cloud_sync_%s skipped: %s\n", name, r.why.c_str());
        return;
    }
    std::printf("INFO cloud_sync_%s %d devices, %d syncs (%d failed): %.0f syncs/s, median %.2f ms, "
                "p99 %.2f ms\n",
                name, kDevices, r.syncs, r.failures, r.syncsPerSecond, r.medianMs, r.p99Ms);
}

}  // namespace

int main() {
    char pattern[] = "/tmp/zephyra-bench-cloud-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const fs::path root = pattern;

    const Result sqlite = load((root / "saves.sqlite").string(), root);
    report("sqlite", sqlite);

    // A PostgreSQL of the run's own, as the tests start one.
    const fs::path pgState = root / "pg";
    const std::string script = std::string(ZEPHYRA_SOURCE_DIR) + "/tests/server/postgres.sh";
    Result postgres;
    if (std::system(("bash '" + script + "' start '" + pgState.string() + "' >/dev/null").c_str()) == 0) {
        const std::string url = readLine(pgState / "url");
        // The script can succeed without a server: an empty url means none, and the reason is read
        // from `why`.
        if (url.empty())
            postgres.why = readLine(pgState / "why");
        else
            postgres = load(url, root);
    } else {
        postgres.why = "postgres.sh could not run";
    }
    // Runs even when the start failed, and before the removal of root, which contains the server's
    // state folder.
    if (std::system(("bash '" + script + "' stop '" + pgState.string() + "' >/dev/null").c_str()) != 0) {
    }
    report("postgresql", postgres);

    double worst = 0;
    // The cast gives both list elements the same pointer type, since only `sqlite` is const.
    for (const Result* r : {&sqlite, static_cast<const Result*>(&postgres)})
        if (r->ran) worst = std::max(worst, r->p99Ms);
    if (sqlite.ran || postgres.ran) std::printf("RATIO sync_p99_vs_100ms %.3f\n", worst / 100.0);
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
