// The one session every platform runs, on a bundle a test builds the way a platform's entry point
// does: an in-memory save, and counters for what the session asks of the platform.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "records/CloudSave.h"
#include "records/MemorySaveStore.h"
#include "records/SaveCode.h"
#include "session/CloudSaveSync.h"
#include "session/Session.h"

namespace {

// Creates a session on a fake platform whose save lives in memory, then checks what the session
// asked of that platform. The callbacks made by bundle() record into the fields of TestPlatform,
// and the tests read those fields back after creating, stepping, pausing or quitting. Other tests
// damage, restart or replace the save, or give the session a cloud sync whose web client never
// answers. The session works on objects local to the test, so each test declares these before the
// session and they are destroyed after it.
struct TestPlatform {
    records::MemorySaveStore store;
    std::vector<std::string> notices;
    std::vector<double> frames;  // the endFrame calls
    int flushes = 0;
    bool checked = false;  // the save was opened with the tables' value check
    std::string refuse;    // a reason to refuse the save

    // The lambdas capture this, so the TestPlatform must stay where it is for as long as a bundle
    // or a session made from it is in use.
    session::Platform bundle() {
        session::Platform p;
        p.services.notice = [this](const std::string& m) { notices.push_back(m); };
        p.openStore = [this](const session::ValueCheck& check, engine::Services& services,
                             std::string* why) -> engine::SaveStore* {
            // Recorded before the refusal below, and only as present or absent: the check itself
            // is not called here.
            checked = static_cast<bool>(check);
            if (!refuse.empty()) {
                *why = refuse;
                // A null store with the reason in *why is a refusal; create then returns nothing
                // and hands the same reason to its caller.
                return nullptr;
            }
            services.appInfo.deviceId = "0123456789abcdef0123456789abcdef";
            // The store stays a member here and only its address is given out, so a test can read
            // or damage the save while the session runs.
            return &store;
        };
        p.endFrame = [this](double seconds) { frames.push_back(seconds); };
        p.flush = [this] { ++flushes; };
        return p;
    }
};

session::Options options() {
    session::Options o;
    o.seed = 3;
    // The parse result is dereferenced unchecked, so the text must be a valid date and time.
    o.start = *engine::DateTime::parse("2026-12-22 10:00:00");
    o.skipTutorials = true;
    o.skipConsent = true;
    return o;
}

TEST(Session, APlatformsBundleRunsTheWholeGame) {
    TestPlatform platform;
    std::string why;
    auto s = session::Session::create(platform.bundle(), options(), &why);
    ASSERT_TRUE(s) << why;
    EXPECT_TRUE(platform.checked) << "a backup put in place is checked against the tables";
    EXPECT_EQ(s->services().appInfo.deviceId, "0123456789abcdef0123456789abcdef");
    EXPECT_TRUE(s->houseAds()) << "no ad service handed in: the game's own house adverts";
    ASSERT_TRUE(s->records());
    ASSERT_EQ(platform.frames.size(), 1u) << "what the start wrote ends a frame";

    for (int i = 0; i < 60; ++i) s->step();
    EXPECT_EQ(s->stepCount(), 60);
    EXPECT_EQ(platform.frames.size(), 61u);
    // endFrame gets the running total, not the length of a frame: 60 steps of 1/60 s end at 1.0.
    // The tolerance takes up the rounding of the sum.
    EXPECT_NEAR(platform.frames.back(), 1.0, 1e-6);
    EXPECT_EQ(s->clock().now().toString(), "2026-12-22 10:00:01") << "a stepped clock";
    engine::GameObject* cell = s->scene().find("GridSlot - (1)");
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->activeInHierarchy()) << "the board is on the screen";
    EXPECT_EQ(platform.store.readInt("USERCONSENT", -1), 1);

    s->setPaused(true);
    EXPECT_EQ(platform.flushes, 1) << "going to the background writes the save";
    s->step();
    EXPECT_EQ(s->clock().now().toString(), "2026-12-22 10:00:01")
        << "paused, the game does not run";
    s->setPaused(false);
    s->services().quit();
    EXPECT_TRUE(s->quitRequested());
    // One flush from the pause and one from the quit: the resume between them adds none.
    EXPECT_EQ(platform.flushes, 2) << "quitting writes the save";
}

TEST(Session, ASaveThePlatformRefusesOrADamagedOneIsToldOfAndLosesNothingElse) {
    {
        TestPlatform platform;
        platform.refuse = "the save is locked by another copy of Zephyra";
        std::string why;
        EXPECT_FALSE(session::Session::create(platform.bundle(), options(), &why));
        EXPECT_EQ(why, platform.refuse);
    }
    TestPlatform platform;
    // Planted before create, because the repair under test happens while the session starts.
    platform.store.writeInt("maxGridSlotsPlayer", -1);
    platform.store.writeString("someoneElsesKey", "kept");
    std::string why;
    auto s = session::Session::create(platform.bundle(), options(), &why);
    ASSERT_TRUE(s) << why;
    ASSERT_EQ(platform.notices.size(), 1u);
    EXPECT_EQ(platform.notices[0],
              "Some values in your save were damaged and have been set back to their starting "
              "values (maxGridSlotsPlayer).");
    EXPECT_TRUE(s->repairedAtStart());
    EXPECT_EQ(platform.store.readString("someoneElsesKey"), "kept");
}

TEST(Session, ARestartOpensTheSceneAnewOnTheSaveAsItIsThen) {
    TestPlatform platform;
    std::string why;
    auto s = session::Session::create(platform.bundle(), options(), &why);
    ASSERT_TRUE(s) << why;
    s->step();
    // The notice count below is the total since create, so the first start gave none and the value
    // written in this callback gave the one.
    s->restartScene([&] { platform.store.writeInt("maxGridSlotsPlayer", -1); }, true);
    EXPECT_EQ(platform.notices.size(), 1u) << "the value written meanwhile is repaired";
    s->step();
    EXPECT_TRUE(s->scene().find("GridSlot - (1)"));
}

// A web client that keeps what it is sent and never answers: the service is slow today.
struct SilentWeb final : engine::WebClient {
    std::vector<engine::WebRequest> sent;
    std::shared_ptr<engine::WebResponse> send(engine::WebRequest request) override {
        // The response handed back is a fresh one that nothing here keeps or fills in, and poll()
        // does nothing, so the request stays pending for good.
        sent.push_back(std::move(request));
        return std::make_shared<engine::WebResponse>();
    }
    void poll() override {}
};

TEST(Session, TheCloudSaveIsMadeBeforeTheSceneWritesAndSyncsOnceTheGameSteps) {
    TestPlatform platform;
    SilentWeb web;
    records::CloudState linked;
    linked.url = "http://127.0.0.1:9/";
    linked.token = "token";
    linked.device = "d1";
    std::string seenAtStart;  // the tutorial flag as the sync found the save
    session::Platform p = platform.bundle();
    p.services.web = &web;
    p.makeCloud = [&](session::Session& s) {
        // The default of -1 stands for a key not yet in the save, which tells "not written" from
        // any stored flag of 0 or 1.
        seenAtStart = std::to_string(s.store().readInt("TUT_1_COMPLETE", -1));
        session::CloudSaveSync::Hooks h;
        h.localCode = [&s] { return records::SaveCode::encode(s.store().entries()); };
        h.consent = [] { return true; };
        h.loadState = [&] { return linked.toJson(); };
        // Reports success but keeps nothing, so loadState gives the same linked state each time.
        h.storeState = [](const std::string&) { return true; };
        return std::make_unique<session::CloudSaveSync>(web, s.clock(), std::string(),
                                                        std::string(), std::string(), "test",
                                                        std::move(h));
    };
    std::string why;
    auto s = session::Session::create(std::move(p), options(), &why);
    ASSERT_TRUE(s) << why;
    EXPECT_EQ(seenAtStart, "-1") << "made before the start wrote the tutorials done";
    ASSERT_TRUE(s->cloud());
    EXPECT_EQ(s->services().cloud, s->cloud()) << "Settings reach the session's sync";
    EXPECT_TRUE(web.sent.empty()) << "nothing leaves before the first step";
    s->step();
    ASSERT_FALSE(web.sent.empty()) << "the first step starts the run's first sync";
    // rfind with position 0 can match only at the very start, so a result of 0 means the address
    // begins with the linked one; otherwise it is npos.
    EXPECT_EQ(web.sent.front().url.rfind(linked.url, 0), 0u) << web.sent.front().url;
    // No answer comes: the game plays on, and the platform that cannot wait is not made to.
    s->setPaused(true);
    s->setPaused(false);
    for (int i = 0; i < 10; ++i) s->step();
    EXPECT_TRUE(s->scene().find("GridSlot - (1)"));
}

TEST(Session, AReplacedSaveIsTheWholeSaveAndTheSceneOpensOnIt) {
    TestPlatform platform;
    std::string why;
    auto s = session::Session::create(platform.bundle(), options(), &why);
    ASSERT_TRUE(s) << why;
    s->step();
    std::vector<engine::SaveStore::Entry> other;
    for (const engine::SaveStore::Entry& e : platform.store.entries())
        if (e.key != "playerCoinsPlayer") other.push_back(e);
    // The loop above left this key out, so the list holds it once, with the new amount in the
    // float field.
    other.push_back({"playerCoinsPlayer", engine::ValueKind::Float, 0, 12345, ""});
    // Written after the list was copied, so only the live save has this key and the replacement
    // has to remove it.
    platform.store.writeString("onlyInTheOldSave", "x");
    int written = 0;
    s->replaceSave(other, [&] {
        ++written;
        EXPECT_FLOAT_EQ(platform.store.readFloat("playerCoinsPlayer"), 12345)
            << "written before the platform is told to keep it";
    });
    // Without this count, a callback that never ran would go unnoticed, as the expectation inside
    // it would not run either.
    EXPECT_EQ(written, 1);
    EXPECT_FALSE(platform.store.hasKey("onlyInTheOldSave")) << "nothing of the old save stays";
    ASSERT_TRUE(s->records());
    // The records are asked for again after the replacement, so the amount comes from what the
    // reopened scene loaded.
    EXPECT_FLOAT_EQ(s->records()->gameData().playerCoins(), 12345);
    s->step();
    EXPECT_TRUE(s->scene().find("GridSlot - (1)"));
}

}  // namespace
