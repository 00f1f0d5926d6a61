/*
 * Plays the game with no web client and checks what its service hub does for the player: the
 * consent question, the hub's delayed start, event reports, the log view, store pages, preferences
 * and the pacing of adverts. A test sets config before start(), lets game time pass with wait or
 * steps, taps objects by name, and then reads the scene, the store, the event lines, the notices
 * and the opened addresses. Lists such as events and opened addresses gather everything since they
 * were last cleared, so tests clear them before the part they measure.
 */
#include <gtest/gtest.h>

#include "HubGame.h"
#include "engine/Graphic.h"
#include "services/QV.h"
#include "services/QVCrossPromo.h"
#include "ui/GUIManager.h"

using Quorvane::QV;
using Quorvane::QVUtilities;

namespace {

class ServiceHub : public HubGame {};

// Runs the first start once for each answer, because a "no" has to be kept and has to let the hub
// start just as a "yes" does.
TEST_F(ServiceHub, AFirstStartAsksForConsentWithGameTimeHeldAndKeepsTheAnswer) {
    const struct {
        const char* button;
        int stored;
    } cases[] = {{"Button_ConsentYes", 1}, {"Button_ConsentNo", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        config.skipTutorials = false;
        start();
        EXPECT_TRUE(shown("ConsentPopUpPortrait"));
        EXPECT_EQ(scene().time().timeScale, 0);
        EXPECT_FALSE(store().hasKey(QVUtilities::kUserConsent));
        // Longer than the one second after which the hub starts when no question is asked, so the
        // missing answer is what holds it back.
        wait(3);
        EXPECT_FALSE(hub().initialized()) << "nothing starts before the answer";

        tap(std::string("ConsentPopUpPortrait/Card/") + c.button);
        EXPECT_FALSE(shown("ConsentPopUpPortrait"));
        EXPECT_EQ(scene().time().timeScale, 1);
        // The default of -1 tells a stored "no", which is 0, from no value at all.
        EXPECT_EQ(store().readInt(QVUtilities::kUserConsent, -1), c.stored);
        steps(2);
        EXPECT_TRUE(hub().initialized());
        EXPECT_EQ(store().readInt("prefsSet", 0), 1);

        // The next run does not ask again, whatever the answer was.
        session->restartScene();
        steps(1);
        EXPECT_FALSE(shown("ConsentPopUpPortrait"));
        EXPECT_EQ(scene().time().timeScale, 1);
        // The next case expects a store without the consent key, so it needs a new session.
        session.reset();
    }
}

TEST_F(ServiceHub, TheBackKeyOpensNothingUnderTheConsentQuestion) {
    config.skipTutorials = false;
    start();
    scene().backKey();
    steps(10);
    EXPECT_FALSE(shown("OutPanel"));
    EXPECT_TRUE(shown("ConsentPopUpPortrait"));
    tap("ConsentPopUpPortrait/Card/Button_ConsentYes");
    steps(10);
    scene().backKey();
    steps(2);
    EXPECT_FALSE(shown("OutPanel")) << "answered, the first tutorial still holds the screen";
}

// The waits of 0.9 and then 0.2 seconds look at the hub on both sides of its one-second start.
TEST_F(ServiceHub, SkipTutorialsAnswersYesAndTheHubStartsOneSecondLater) {
    start();
    EXPECT_FALSE(shown("ConsentPopUpPortrait"));
    EXPECT_EQ(store().readInt(QVUtilities::kUserConsent, 0), 1);
    wait(0.9);
    EXPECT_FALSE(hub().initialized());
    wait(0.2);
    EXPECT_TRUE(hub().initialized());
    EXPECT_FALSE(shown("QVUtilities/QVPreLoaderCanvas"));
}

TEST_F(ServiceHub, ASecondHubOfAReloadedSceneRemovesItselfAndTheFirstKeepsItsState) {
    start();
    // The hub starts after one second and the fallback a second after that, so 2.5 leaves half a
    // second to spare.
    wait(2.5);  // no web client: the fallback starts the network
    ASSERT_TRUE(hub().ADNETWORKSTARTED);
    // The address is kept for comparison: the state alone would not show whether the old hub
    // survived or a new one had reached the same state.
    QVUtilities* first = &hub();
    scene().reload();
    steps(2);
    EXPECT_EQ(&hub(), first);
    EXPECT_TRUE(hub().ADNETWORKSTARTED);
    int hubs = 0;
    // Counts the root objects by name, since a leftover second hub would not show through hub().
    for (engine::GameObject* r : scene().roots()) hubs += r->name() == "QVUtilities";
    EXPECT_EQ(hubs, 1);
}

TEST_F(ServiceHub, EventsAndScreensGoToTheEventLogAsJsonLines) {
    start();
    wait(6);  // screens shown in the first five seconds are the start screens: not reported
    // Drops what the start itself reported, so the counts below belong to the taps and the
    // countdown.
    events.clear();
    tap("CreateBox_Button");
    wait(11);  // the countdown drops a crate
    ASSERT_EQ(eventsNamed("BoxButtonTapped").size(), 1u);
    std::vector<std::string> dropped = eventsNamed("BoxDropped");
    ASSERT_FALSE(dropped.empty());
    EXPECT_NE(dropped[0].find("\"params\":{\"Type\":\"NormalBox0\"}"), std::string::npos)
        << dropped[0];
    EXPECT_NE(dropped[0].find("\"type\":\"event\""), std::string::npos);

    tap("settingsButton");
    ASSERT_EQ(eventsNamed("Settings").size(), 1u);
    EXPECT_NE(eventsNamed("Settings")[0].find("\"type\":\"screen\""), std::string::npos);
    // One event to a line: each starts as a JSON object and has no line break inside, so a reader
    // can split the log at newlines.
    for (const std::string& l : events) {
        EXPECT_EQ(l.front(), '{') << l;
        EXPECT_EQ(l.find('\n'), std::string::npos) << l;
    }
}

// The store and the boosters report what the player does there.
TEST_F(ServiceHub, TheStoreAndTheBoostersReportTheirEvents) {
    start();
    wait(6);
    events.clear();
    // Coins enough for the purchase; without them the tap on the buy button would not have to
    // report anything.
    store().writeFloat("playerCoinsPlayer", 1e6f);
    store().writeInt("unitStatus1", 0);  // unlocked
    tap("storeButton");
    tap("Item_UnitStore - (1)/buy_Button");
    // The event carries the number of the tapped store item, written as a string.
    std::vector<std::string> bought = eventsNamed("ItemPurchased");
    ASSERT_EQ(bought.size(), 1u);
    EXPECT_NE(bought[0].find("\"params\":{\"ItemID\":\"1\"}"), std::string::npos) << bought[0];
    tap("Button_CrossClicked");
    wait(1);
    tap("Button_OpenDoubleCoin");
    wait(0.5);
    tap("DoubleCoin/Card/DoubleCoins");
    EXPECT_EQ(eventsNamed("CoinDoublerButtonClicked").size(), 1u);
}

TEST_F(ServiceHub, TheLogViewNumbersItsLinesAndItsButtonBringsItIn) {
    config.logView = true;
    start();
    engine::GameObject* viewport = object("QVLogScrollView/Viewport");
    EXPECT_EQ(viewport->rect().anchoredPosition.x, 1000) << "starts off the screen";
    // The counter is static and goes on across sessions, and the start has already logged lines.
    // Both the number and the text are reset so that the exact text below can be compared.
    QV::logCounter = 1;
    auto* text = object("QVLogScrollView/Viewport/LogText")->getComponent<engine::Text>();
    text->text.clear();
    QV::Log("first");
    QV::Log("second");
    EXPECT_EQ(text->text,
              "\n----------------------------------\n1 - first"
              "\n----------------------------------\n2 - second");
    tap("QVLogScrollView/Button_ShowHideLogClicked");
    // The one button works both ways: the first tap moves the view from x = 1000 to 0, the second
    // moves it back.
    EXPECT_EQ(viewport->rect().anchoredPosition.x, 0);
    tap("QVLogScrollView/Button_ShowHideLogClicked");
    EXPECT_EQ(viewport->rect().anchoredPosition.x, 1000);
}

TEST_F(ServiceHub, WithoutTheLogViewTheCounterStays) {
    start();
    // The counter advances only when there is a view to write to, as the test above shows with 1
    // and then 2.
    QV::logCounter = 1;
    QV::Log("nobody sees this");
    EXPECT_EQ(QV::logCounter, 1);
}

TEST_F(ServiceHub, TheRateScreensRateOpensTheStorePageAndPacedRequestsOpenEveryTenth) {
    start();
    auto* gui = Quorvane::UI::GUIManager::Instance.get();
    gui->OpenScreenExplicitly(Quorvane::UI::ScreenName::RateUs);
    steps(20);
    tap("RateUs/Card/Button_LetsRateClicked");
    ASSERT_EQ(urls.opened.size(), 1u);
    EXPECT_EQ(urls.opened[0], "market://details?id=com.quorvane.zephyra");
    EXPECT_FALSE(shown("RateUs"));

    urls.opened.clear();
    // Integer division gives the expected total: 0 for calls 1 to 9, 1 from call 10 and 2 at call
    // 20.
    for (int i = 1; i <= 20; ++i) {
        hub().RateGame(true);
        EXPECT_EQ(urls.opened.size(), static_cast<size_t>(i / 10)) << "call " << i;
    }
    store().writeInt("rateClicked", 1);
    // Ten more calls would reach the next opening at call 30, so an unchanged total of 2 shows
    // that the stored flag stops it.
    for (int i = 0; i < 10; ++i) hub().RateGame(true);
    EXPECT_EQ(urls.opened.size(), 2u) << "a player who rated is not asked again";
}

// Where the system cannot open "market:" addresses the store's web page opens instead, and where
// nothing opens the player is told, for the rate button and a promotion alike.
TEST_F(ServiceHub, AStorePageThatCannotOpenFallsBackToTheWebPageOrTellsThePlayer) {
    // Each case refuses one more kind of address than the one before, which walks through the
    // order in which they are tried: the market address, the web page, then a notice.
    const struct {
        std::vector<std::string> refused;
        const char* opened;  // null: nothing
    } cases[] = {
        {{}, "market://details?id=com.quorvane.zephyra"},
        {{"market:"}, "https://store.quorvane.example/apps/details?id=com.quorvane.zephyra"},
        {{"market:", "https:"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opened ? c.opened : "nothing opens");
        urls.refused = c.refused;
        urls.opened.clear();
        start();
        // Taking the notices also empties the list. Without this call, notices from the start
        // would be counted with those of the tap.
        session->takeNotices();
        auto* gui = Quorvane::UI::GUIManager::Instance.get();
        gui->OpenScreenExplicitly(Quorvane::UI::ScreenName::RateUs);
        steps(20);
        tap("RateUs/Card/Button_LetsRateClicked");
        const std::vector<std::string> notices = session->takeNotices();
        if (c.opened) {
            EXPECT_EQ(urls.opened, std::vector<std::string>{c.opened});
            EXPECT_TRUE(notices.empty());
        } else {
            EXPECT_TRUE(urls.opened.empty());
            ASSERT_EQ(notices.size(), 1u);
            EXPECT_EQ(notices[0], "The store page could not be opened: nothing on this system opens it.");
        }
        // A promotion's tap goes the same way, to the promoted game's page.
        auto game = std::make_shared<Quorvane::CrossPromoGame>();
        game->Bundle = "com.quorvane.skyharbor";
        // The list is replaced by this one game, so the tap can only mean that one.
        hub().Games = {game};
        urls.opened.clear();
        hub().ItemClicked();
        if (c.opened) {
            ASSERT_EQ(urls.opened.size(), 1u);
            EXPECT_NE(urls.opened[0].find("com.quorvane.skyharbor"), std::string::npos);
            // The two addresses name different games, so only the first six characters are
            // compared: "market" or "https:".
            EXPECT_EQ(urls.opened[0].substr(0, 6), std::string(c.opened).substr(0, 6));
        } else {
            EXPECT_EQ(session->takeNotices().size(), 1u);
        }
        session.reset();
    }
}

// A page handed to the system that the system then fails to open (no browser): the player is told.
TEST_F(ServiceHub, APageTheSystemFailedToOpenIsToldToThePlayer) {
    start();
    session->takeNotices();
    hub().Button_PrivacyPolicyLinkClicked();
    ASSERT_EQ(urls.opened, std::vector<std::string>{"https://quorvane.example/privacy"});
    steps(1);
    // The system accepted the address, so there is nothing to tell yet. The failure is known only
    // once the opener lists the address as unopened, and a later frame turns that into a notice.
    EXPECT_TRUE(session->takeNotices().empty());
    urls.unopened = urls.opened;  // as the opener finds out later
    steps(1);
    EXPECT_EQ(session->takeNotices(),
              std::vector<std::string>{"Nothing on this system could open https://quorvane.example/privacy"});
    // One more frame shows that the player is told once and not on every frame.
    steps(1);
    EXPECT_TRUE(session->takeNotices().empty());
}

TEST_F(ServiceHub, ThePrivacyLinkOpensOnlyForTheStudiosDomains) {
    start();
    const struct {
        const char* domain;
        bool opens;
    } cases[] = {{"Quorvane", true},  {"Fernhollow", true}, {"Ostrel", true},
                 {"quorvane", false}, {"Elsewhere", false}, {"", false}};
    // The domain has to match exactly, upper and lower case included: "Quorvane" opens the page,
    // "quorvane" and an empty domain do not.
    for (const auto& c : cases) {
        urls.opened.clear();
        hub().domain = c.domain;
        hub().Button_PrivacyPolicyLinkClicked();
        EXPECT_EQ(urls.opened.size(), c.opens ? 1u : 0u) << c.domain;
    }
}

TEST_F(ServiceHub, AudioPausesInTheBackgroundAndResumesAfterReturn) {
    start();
    session->setPaused(true);
    EXPECT_TRUE(scene().audio().paused());
    session->setPaused(false);
    EXPECT_TRUE(scene().audio().paused()) << "back on after a hundredth of a second";
    // Returning does not resume the sound by itself; it needs frames to run so that the short
    // delay can pass.
    steps(2);
    EXPECT_FALSE(scene().audio().paused());
}

TEST_F(ServiceHub, PreferencesStoreTheirDefaultOnFirstReadAndRemovingAdsStoresNo) {
    start();
    Quorvane::QVGame* g = Quorvane::QVGame::Instance();
    ASSERT_TRUE(g);
    EXPECT_FALSE(store().hasKey("showAds"));
    // This read has a side effect: it writes the default to the store, which is why the missing
    // key is checked before it.
    EXPECT_TRUE(g->showAds());
    EXPECT_EQ(store().readInt("showAds", -1), 1);
    g->AllAdsRemoved();
    EXPECT_EQ(store().readInt("showAds", -1), 0);
    // The same holds for a default of no: the read leaves a 0 behind, and the -1 below would show
    // if it had not.
    EXPECT_FALSE(g->rateClicked());
    EXPECT_EQ(store().readInt("rateClicked", -1), 0);
}

TEST_F(ServiceHub, InterstitialPacingCountsOnlyWhatMayShow) {
    start();
    hub().INTERSTITIALRATE = 3;
    int done = 0;
    // Counts requests, not adverts shown: at a rate of 3, six calls bring the counter to 6. Each
    // call also hands over an action that would raise done.
    for (int i = 1; i <= 6; ++i) hub().ShowInterstitialAd(true, [&] { ++done; });
    EXPECT_EQ(hub().INTERSTITALCOUNTER, 6);
    hub().game()->setShowAds(false);
    hub().ShowInterstitialAd(true, nullptr);
    EXPECT_EQ(hub().INTERSTITALCOUNTER, 6) << "no ads and no action: nothing at all";
    // With adverts off, a request that brings an action is still counted, so the counter goes from
    // 6 to 7.
    hub().ShowInterstitialAd(true, [] {});
    EXPECT_EQ(hub().INTERSTITALCOUNTER, 7);
    // Closing runs the action of the latest request, here the empty one, so done stays at 0 after
    // six requests that would have raised it.
    hub().actionForInterstitialDidClose("p", "");
    EXPECT_EQ(done, 0) << "the last request's action replaced the earlier one";
}

}  // namespace
