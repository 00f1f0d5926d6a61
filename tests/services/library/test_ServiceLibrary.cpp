// The studio's service library on its own: this program links the engine and the library and
// nothing of a game, so it shows the library stands without one. A game here is what the test
// writes in a few lines: a planner, a screen opener, a message panel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Scene.h"
#include "game/FakePlatform.h"
#include "records/MemorySaveStore.h"
#include "services/QVGameHooks.h"
#include "services/QVNotificationsManager.h"
#include "services/QVUtilities.h"

namespace {

using N = Zephyra::QVNotificationsManager;
const engine::DateTime kNow = *engine::DateTime::parse("2026-12-22 10:00:00");

// Time stands still at kNow however many frames are stepped, so the expected notification times
// can be written out exactly.
class HandClock final : public engine::WallClock {
  public:
    engine::DateTime now() const override { return kNow; }
};

// A game that foresees two moments, handed over latest first.
class TwoMoments final : public Quorvane::QVNotificationPlanner {
  public:
    bool wanted = true;
    // Counts calls to Plan(), which is const, hence mutable.
    mutable int asked = 0;
    bool NotificationsWanted(engine::SaveStore&) const override { return wanted; }
    std::vector<engine::LocalNotification> Plan(const N& m, engine::SaveStore& store,
                                                const engine::DateTime& now) const override {
        ++asked;
        return {m.make(N::EarningsCapped, now.addSeconds(3600), "late", store.readString("who")),
                m.make(N::BoardFull, now.addSeconds(60), "soon", "")};
    }
};

class LibraryAlone : public ::testing::Test {
  protected:
    // The order of the members matters: `services` holds pointers to the store, the notifier and
    // the clock, and `scene` is built from `services`. Destruction runs backwards, so the scene
    // goes while the others still exist.
    records::MemorySaveStore store;
    RecordingNotifier notes;
    HandClock clock;
    engine::Services services = [this] {
        engine::Services s;
        s.store = &store;
        s.notifier = &notes;
        s.clock = &clock;
        return s;
    }();
    engine::Scene scene{services};
    void steps(int n) {
        for (int i = 0; i < n; ++i) scene.step(1.0f / 60);
    }
};

TEST_F(LibraryAlone, TheGamesPlannerSaysWhetherAndWhatToNotifyEarliestFirst) {
    auto planner = std::make_shared<TwoMoments>();
    store.writeString("who", "the player");
    N* manager = scene.createObject("Managers")->addComponent<N>();
    manager->planner = planner;
    steps(1);

    const std::vector<engine::LocalNotification> predicted = manager->Predict(kNow);
    ASSERT_EQ(predicted.size(), 2u);
    // The planner returned "late" first, so the order by time comes from Predict().
    EXPECT_EQ(predicted[0].title, "soon");
    EXPECT_EQ(predicted[1].title, "late");
    EXPECT_EQ(predicted[1].body, "the player") << "the planner reads the store it is handed";
    EXPECT_EQ(predicted[0].channel, manager->DEFAULT_NOTIFICATION_CHANNEL);

    // Pausing the application schedules what the planner foresees; resuming withdraws it.
    scene.setApplicationPaused(true);
    EXPECT_EQ(notes.scheduled.size(), 2u);
    // Entries are looked up by the notification's id. BoardFull was planned 60 seconds after
    // 10:00:00.
    EXPECT_EQ(notes.scheduled.at(N::BoardFull).at.toString(), "2026-12-22 10:01:00");
    scene.setApplicationPaused(false);
    EXPECT_TRUE(notes.scheduled.empty()) << "back in the game, they are withdrawn";

    // A game that wants none now is not even asked what it foresees.
    planner->wanted = false;
    // The calls so far have already raised the count, so it starts again from 0 before the pause.
    planner->asked = 0;
    scene.setApplicationPaused(true);
    EXPECT_TRUE(notes.scheduled.empty());
    EXPECT_EQ(planner->asked, 0);
    scene.setApplicationPaused(false);

    // Without a planner the library foresees nothing of its own.
    manager->planner.reset();
    EXPECT_TRUE(manager->Predict(kNow).empty());
    scene.setApplicationPaused(true);
    EXPECT_TRUE(notes.scheduled.empty());
}

class CountingScreens final : public Quorvane::QVScreenOpener {
  public:
    // The answer HoldScreens() gives: whether there was anything to hold. The hub must give
    // screens back only after a true.
    bool screens = true;
    int holds = 0, releases = 0;
    bool HoldScreens() override {
        ++holds;
        return screens;
    }
    void ReleaseScreens() override { ++releases; }
    bool MainScreenCovered() const override { return false; }
};

// Sits on the panel object as a component, where the hub has to find it through the QVMessageSink
// interface; no field points to it.
class MessageBoard final : public engine::Component, public Quorvane::QVMessageSink {
  public:
    std::vector<std::pair<std::string, std::string>> shown;
    void ShowMessage(const std::string& t, const std::string& m) override {
        shown.emplace_back(t, m);
    }
};

TEST_F(LibraryAlone, TheHubHoldsTheGamesScreensWhileItAsksAndShowsMessagesInTheGamesPanel) {
    const struct {
        const char* what;
        bool screens;  // whether the game has screens to hold
        int releases;  // given back after the answer
    } cases[] = {{"a game with screens", true, 1}, {"a game with none to hold", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The first pass stores a consent answer. Without clearing it, the second would not start
        // from a fresh store and the popup expected below would not be due.
        store.deleteAll();
        auto screens = std::make_shared<CountingScreens>();
        screens->screens = c.screens;
        // The root is created inactive, so the hub does not start before its popup, panel and
        // screen opener are set; setActive(true) below starts it with everything in place.
        engine::GameObject* root = scene.createObject("QVUtilities", nullptr, false);
        engine::GameObject* consent = scene.createObject("ConsentPopUpPortrait", root, false);
        engine::GameObject* panel = scene.createObject("QVMessagePanel", root, false);
        MessageBoard* board = panel->addComponent<MessageBoard>();
        auto* hub = root->addComponent<Quorvane::QVUtilities>();
        hub->consentPopUpPortrait = consent;
        hub->qvMessagePanel = panel;
        hub->screenOpener = screens;
        root->setActive(true);
        steps(1);

        EXPECT_TRUE(consent->activeSelf()) << "a fresh store is asked for consent";
        // The hub asks once in both cases, even when the answer is that there is nothing to hold.
        EXPECT_EQ(screens->holds, 1);
        EXPECT_EQ(screens->releases, 0);
        hub->ConsentReceived(true);
        // With screens the hold is paired with one release; with none the count stays 0.
        EXPECT_EQ(screens->releases, c.releases);
        EXPECT_EQ(store.readInt(Quorvane::QVUtilities::kUserConsent), 1);

        hub->ShowMessagePopUp("SAVED", "Your game is safe.");
        EXPECT_TRUE(panel->activeSelf());
        // Fatal, because the next two lines read the first entry.
        ASSERT_EQ(board->shown.size(), 1u);
        EXPECT_EQ(board->shown[0].first, "SAVED");
        EXPECT_EQ(board->shown[0].second, "Your game is safe.");
        // The next pass builds a root with the same name, so this one is destroyed and a frame
        // stepped before the loop goes on.
        scene.destroy(root);
        steps(1);
    }
}

}  // namespace
