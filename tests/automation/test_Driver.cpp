/*
 * Scripts and recorded input are run against a real game session, and the exit code, messages,
 * event log and clocks are compared with exact values. The fixture builds an in-memory session
 * whose probes and button write to the fixture's own log and click counter. A script passes
 * through run(), which parses it and then alternates the driver's advance() with the session's
 * step(), so game time moves only when the driver asks for it. Two tests drive that loop by hand:
 * one feeds lines live, the other records input before replaying it through run(). The closing
 * test uses a save file on disk instead, because a second connection has to lock it.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>

#include <sstream>

#include "app/GameSession.h"
#include "automation/ScriptDriver.h"
#include "engine/Controls.h"
#include "engine/Graphic.h"
#include "engine/Pointer.h"
#include "records/SqliteSaveStore.h"

using app::GameSession;
using automation::ScriptDriver;
using engine::GameObject;
using engine::PointerEvent;

namespace {

// Logs the drag events in the order they arrive and moves its object to the pointer. It needs an
// Image on the same object, which onBeginDrag looks up and uses directly.
struct DragProbe : engine::Component,
                   engine::IBeginDragHandler,
                   engine::IDragHandler,
                   engine::IEndDragHandler {
    std::vector<std::string>* log;
    explicit DragProbe(std::vector<std::string>* l) : log(l) {}
    void onBeginDrag(PointerEvent&) override {
        log->push_back("begin");
        // With its own image out of hit testing, the kite cannot cover what lies under the
        // pointer, so the target can receive enter and exit. Nothing turns it back on, so one kite
        // can be picked up once per session.
        gameObject()->getComponent<engine::Image>()->raycastTarget = false;
    }
    void onDrag(PointerEvent& e) override {
        log->push_back("move");
        rect().setPosition(e.position);
    }
    void onEndDrag(PointerEvent&) override { log->push_back("end"); }
};
struct HoverProbe : engine::Component, engine::IPointerEnterHandler, engine::IPointerExitHandler {
    std::vector<std::string>* log;
    explicit HoverProbe(std::vector<std::string>* l) : log(l) {}
    void onPointerEnter(PointerEvent&) override { log->push_back("enter"); }
    void onPointerExit(PointerEvent&) override { log->push_back("exit"); }
};

// A small scene: a button with a counter label, a draggable kite, a target beyond it and a
// hidden panel.
class DriverTest : public ::testing::Test {
  protected:
    // Declared before session, so it is destroyed after it: the probes in the scene hold a raw
    // pointer to this vector.
    std::vector<std::string> log;
    int clicks = 0;
    std::unique_ptr<GameSession> session;
    std::ostringstream out, err;

    void SetUp() override {
        GameSession::Config c;
        c.inMemoryStore = true;
        // A fixed start time lets a second session begin at the same instant, which the replay
        // test needs to compare clocks to the millisecond.
        c.start = *engine::DateTime::parse("2026-12-22 10:00:00");
        c.sceneBuilder = [this](engine::Scene& s) {
            GameObject* root = s.createObject("Canvas");
            root->rect().stretchToParent();
            GameObject* b = s.createObject("Button_Count", root);
            b->rect().place({0, 0}, {300, 300}, {200, 100});
            b->addComponent<engine::Image>();
            auto* label = s.createObject("count_Text", b)->addComponent<engine::Text>("0");
            // The label shows the count after the click, so two taps leave "2" both in clicks and
            // on screen.
            b->addComponent<engine::Button>()->onClick.add(
                [this, label] { label->text = std::to_string(++clicks); });
            // Both rows hold a child called "Item", so that name alone is ambiguous while "Row
            // B/Item" names one object.
            for (const char* row : {"Row A", "Row B"}) {
                GameObject* r = s.createObject(row, root);
                s.createObject("Item", r);
            }
            GameObject* kite = s.createObject("Kite", root);
            kite->rect().place({0, 0}, {200, 800}, {120, 120});
            kite->addComponent<engine::Image>();
            kite->addComponent<DragProbe>(&log);
            GameObject* target = s.createObject("Target", root);
            target->rect().place({0, 0}, {800, 800}, {160, 160});
            target->addComponent<engine::Image>();
            target->addComponent<HoverProbe>(&log);
            s.createObject("Hidden", root, false);
        };
        std::string why;
        session = GameSession::create(c, &why);
        ASSERT_TRUE(session) << why;
    }

    // Runs a whole script to its end on the current session and returns the driver's exit code.
    // Each call makes a new driver, so line numbers start again at 1, but the session, out and err
    // carry over from earlier calls.
    int run(const std::string& text) {
        std::string why;
        auto cmds = automation::parseScript(text, &why);
        EXPECT_TRUE(cmds) << why;
        ScriptDriver d(*session, std::move(*cmds), out, err, nullptr);
        while (true) {
            auto st = d.advance();
            // Step means the driver needs one frame to pass before it can go on; any other status
            // ends the script.
            if (st == ScriptDriver::Status::Step) {
                session->step();
                continue;
            }
            return d.exitCode();
        }
    }
};

}  // namespace

TEST_F(DriverTest, ScriptedTapReachesTheButtonAndAssertsSeeTheResult) {
    EXPECT_EQ(run("tap Button_Count\ntap Button_Count\nassert text count_Text \"2\"\n"), 0)
        << err.str();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(session->stepCount(), 4) << "a tap is a press step and a release step";
    EXPECT_EQ(run("assert text count_Text \"3\"\n"), 1);
    EXPECT_EQ(err.str(), "script line 1: assert text count_Text: expected \"3\", shows \"2\"\n");
}

TEST_F(DriverTest, ScriptedDragGivesBeginMovesEnterExitAndEnd) {
    EXPECT_EQ(run("drag Kite Target\n"), 0) << err.str();
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log.front(), "begin");
    EXPECT_EQ(log.back(), "end");
    // The kite travels from x 200 to x 800, so 600 / 20 - 1 asks for at least 29 moves.
    EXPECT_GE(std::count(log.begin(), log.end(), "move"), 600 / 20 - 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "enter"), 1);
    log.clear();
    // The move ends 200 units from the target's centre, beyond its 160-unit size, so the pointer
    // must leave it.
    EXPECT_EQ(run("pointer down 800 800\npointer move 800 1000\npointer up 800 1000\n"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "exit"), 1) << "the kite now lies on the target";
}

// Exit code 1 is an assertion that did not hold; 2 is a command that could not be carried out,
// such as a path with no match or several. The last case also shows that blank lines count in the
// reported line number.
TEST_F(DriverTest, PathsMustNameExactlyOneObject) {
    struct Case {
        const char* script;
        int code;
        const char* message;
    } cases[] = {
        {"tap Nowhere", 2, "script line 1: PATH \"Nowhere\" matches no active object\n"},
        {"tap Item", 2,
         "script line 1: PATH \"Item\" matches 2 active objects; name a parent too "
         "(\"Parent/Item\")\n"},
        {"assert active \"Row B/Item\"", 0, ""},
        {"assert inactive Hidden", 0, ""},
        {"assert active Hidden", 1, "script line 1: assert active Hidden: it is inactive\n"},
        {"tap Hidden", 2, "script line 1: PATH \"Hidden\" matches no active object\n"},
        {"wait 1\n\nassert text Kite \"x\"", 2, "script line 3: \"Kite\" has no text\n"},
    };
    for (const auto& c : cases) {
        // The stream keeps the text of earlier runs, and each case compares the whole of it.
        err.str("");
        EXPECT_EQ(run(c.script), c.code) << c.script;
        EXPECT_EQ(err.str(), c.message) << c.script;
    }
}

TEST_F(DriverTest, WaitPauseAndClockMoveTheRightClocks) {
    engine::DateTime t0 = session->clock().now();
    EXPECT_EQ(run("wait 2\npause\nwait 10\nclock +3600\nresume\nframes 6\n"), 0);
    // At 60 steps a second, wait 2 is 120 steps and wait 10 is 600, even while paused; the clock
    // command adds no steps.
    EXPECT_EQ(session->stepCount(), 120 + 600 + 6);
    EXPECT_NEAR(session->scene().time().time, 2.1, 1e-6) << "no game time while paused";
    // The clock runs on through the pause: 2 + 10 seconds of waiting, 3600 from the command and 6
    // / 60 = 0.1 from the frames.
    EXPECT_NEAR(session->clock().now().secondsSince(t0), 2 + 10 + 3600 + 0.1, 1e-3);
}

TEST_F(DriverTest, DumpStoreWritesSortedJsonLines) {
    // Written as b, a, c so that the sorted output cannot come from insertion order. The float
    // prints with nine significant digits, enough to restore the same value.
    session->store().writeInt("b", 7);
    session->store().writeFloat("a", 0.1f);
    session->store().writeString("c", "say \"hi\"\n");
    EXPECT_EQ(run("dump store\n"), 0);
    EXPECT_EQ(out.str(),
              "{\"key\":\"a\",\"kind\":\"float\",\"value\":0.100000001}\n"
              "{\"key\":\"b\",\"kind\":\"int\",\"value\":7}\n"
              "{\"key\":\"c\",\"kind\":\"string\",\"value\":\"say \\\"hi\\\"\\n\"}\n");
    out.str("");
    EXPECT_EQ(run("dump tree\n"), 0);
    EXPECT_NE(out.str().find("Canvas\n  Button_Count\n    count_Text\n"), std::string::npos);
    EXPECT_EQ(out.str().find("Hidden"), std::string::npos);
}

TEST_F(DriverTest, ALiveScriptReadsALineOnlyWhenTheOneBeforeHasRun) {
    // The first line starts with a UTF-8 byte order mark, which must not spoil the tap; the single
    // click checked below proves it.
    const std::vector<std::string> input = {"\xEF\xBB\xBFtap Button_Count",
                                            "# thinking",
                                            "dump tree",
                                            "frames 3",
                                            "jump",
                                            "tap Button_Count"};
    size_t read = 0;
    std::vector<long> stepsWhenRead;
    ScriptDriver d(
        *session,
        [&](std::string& line) {
            // Noting the step count at each read shows when the driver asks for a line. The tap
            // moves it from 0 to 2, the comment and the dump leave it there, and frames 3 brings
            // it to 5 before "jump" is read.
            stepsWhenRead.push_back(session->stepCount());
            if (read == input.size()) return false;
            line = input[read++];
            return true;
        },
        out, err, nullptr);
    while (d.advance() == ScriptDriver::Status::Step) session->step();
    EXPECT_EQ(d.exitCode(), 2);
    EXPECT_EQ(err.str(), "script line 5: unknown command \"jump\"\n");
    EXPECT_EQ(read, 5u) << "nothing is read past the bad line";
    EXPECT_EQ(stepsWhenRead, (std::vector<long>{0, 2, 2, 2, 5})) << "a tap is two steps";
    EXPECT_EQ(clicks, 1);
    EXPECT_NE(out.str().find("Canvas\n  Button_Count\n"), std::string::npos);
    EXPECT_EQ(out.str().substr(out.str().size() - 2), "\n\n") << "a dump's answer ends empty";
}

TEST_F(DriverTest, RecordingReplaysStepForStep) {
    // Play a session through the same input path the window uses, recording it.
    std::ostringstream rec;
    automation::ScriptRecorder recorder(rec);
    automation::InputQueue input;
    // Takes at most one queued event per step, applies it, records it and then steps. The recorder
    // is told of steps without an event too, so the replay keeps the same gaps.
    auto play = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            auto e = input.pop();
            if (e) automation::applyInput(session->scene(), *e);
            recorder.step(e);
            session->step();
        }
    };
    using Kind = automation::InputEvent::Kind;
    play(10);
    input.push({Kind::Down, {300.4f, 300}});
    input.push({Kind::Up, {300, 300}});
    play(30);
    input.push({Kind::Down, {200, 800}});
    for (int x = 210; x <= 800; x += 7) input.push({Kind::Move, {float(x), 800}});
    // One step takes only the Down, so the moves are still waiting when the next ones are pushed.
    play(1);
    input.push({Kind::Move, {500, 800}});
    input.push({Kind::Move, {800, 800}});  // collapses with the one before
    input.push({Kind::Up, {800, 800}});
    play(20);
    recorder.pause();
    session->setPaused(true);
    session->clock().advance(42.5);
    // The recorder gets the same 42.5 seconds as the clock; otherwise the replayed clock would end
    // behind the recorded one.
    recorder.resume(42.5);
    session->setPaused(false);
    input.push({Kind::Back, {}});
    play(5);
    recorder.finish();
    std::ostringstream tree1;
    automation::dumpTree(session->scene(), tree1);
    auto clock1 = session->clock().now().ticksMs();
    auto kite1 = session->scene().find("Kite")->rect().anchoredPosition;
    auto log1 = log;
    int clicks1 = clicks;
    long steps1 = session->stepCount();

    // Replay the recording on a fresh session.
    log.clear();
    // SetUp() replaces the session but leaves the log and the counter alone, so both are cleared
    // by hand.
    clicks = 0;
    SetUp();
    EXPECT_EQ(run(rec.str()), 0) << err.str() << rec.str();
    EXPECT_EQ(session->stepCount(), steps1);
    EXPECT_EQ(clicks, clicks1);
    EXPECT_EQ(log, log1);
    EXPECT_EQ(session->scene().find("Kite")->rect().anchoredPosition, kite1);
    EXPECT_EQ(session->clock().now().ticksMs(), clock1);
    std::ostringstream tree2;
    automation::dumpTree(session->scene(), tree2);
    EXPECT_EQ(tree2.str(), tree1.str());
}

// Another program holds the save's write lock, so the player's progress cannot be written; when
// the game then closes, it says so (and the saying must not outlive the session's own parts).
TEST(GameSessionClose, ClosingWithProgressThatCouldNotBeSavedSaysSo) {
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/zephyra-close-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    GameSession::Config c;
    c.saveDir = dir;
    c.sceneBuilder = [](engine::Scene&) {};
    std::string why;
    auto session = GameSession::create(c, &why);
    ASSERT_TRUE(session) << why;
    session->step();

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir + "/" + records::SqliteSaveStore::kFileName).c_str(), &other),
              SQLITE_OK);
    // The lock is held until the ROLLBACK below, so both the write at the end of the frame and the
    // one at closing fail.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    session->store().writeInt("playerCoinsPlayer", 5);
    session->step();  // the write goes to the disk with the end of its frame
    EXPECT_EQ(session->takeNotices().size(), 1u) << "the failed write is reported";
    ::testing::internal::CaptureStderr();
    // Closing must happen while the lock is held and stderr is captured, since the message comes
    // out during destruction.
    session.reset();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("closing without having saved your latest progress"), std::string::npos)
        << said;
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    std::filesystem::remove_all(dir);
}
