// scripts/soak HOURS: a bot plays the real game headless on a real save for HOURS game hours
// (opening crates, tapping the crate button, merging every pair it finds, closing what opens,
// jumping the clock as a player away for a while does) and checks the board after every game
// minute; at the end the save file, opened again, must hold exactly what the game held and
// what its board showed. Not a test of CI: it takes as long as the hours ask.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "board/DragableUnit.h"
#include "board/GridManager.h"
#include "board/Slot.h"
#include "crates/Box.h"
#include "records/SqliteSaveStore.h"
#include "ui/GUIManager.h"

namespace {

using app::GameSession;

constexpr int kStepsPerSecond = 60;

struct Soak {
    std::unique_ptr<GameSession> session;
    long checks = 0, merges = 0, crates = 0, jumps = 0;
    double minutes = 0;   // game minutes played, for the messages
    std::set<int> stuck;  // cells whose crate did not open this minute
    float coinsBefore = 0;
    int levelBefore = 0, cellsBefore = 0;
    std::vector<std::string> problems;

    engine::Scene& scene() { return session->scene(); }
    void steps(int n) {
        for (int i = 0; i < n; ++i) session->step();
    }
    engine::GameObject* cell(int n) {
        return scene().find("GridSlot - (" + std::to_string(n) + ")");
    }
    Zephyra::Slot* slot(int n) {
        engine::GameObject* c = cell(n);
        return c ? c->getComponent<Zephyra::Slot>() : nullptr;
    }
    int openCells() { return session->records()->gameData().maxGridSlots(); }
    // The kite shown in cell n: its unit id, -2 for a crate, -1 for nothing.
    int shown(int n) {
        Zephyra::Slot* s = slot(n);
        engine::GameObject* item = s ? s->item() : nullptr;
        if (!item) return -1;
        if (item->getComponent<Zephyra::Box>()) return -2;
        auto* kite = item->getComponent<Zephyra::DragableUnit>();
        return kite && kite->unit ? kite->unit->id : -1;
    }
    void tap(engine::Vec2 at) {
        scene().pointerDown(at);
        steps(1);
        scene().pointerUp(at);
        steps(1);
    }
    void drag(int a, int b) {
        engine::Vec2 from = cell(a)->rect().canvasCenter(), to = cell(b)->rect().canvasCenter();
        scene().pointerDown(from);
        steps(1);
        const int n = std::max(1, static_cast<int>(engine::distance(from, to) / 20));
        for (int k = 1; k <= n; ++k) {
            scene().pointerMove(engine::lerp(from, to, static_cast<float>(k) / n));
            steps(1);
        }
        scene().pointerUp(to);
        steps(1);
    }
    void problem(const std::string& what) {
        if (problems.size() < 20)
            std::fprintf(stderr, "soak: after %.1f game minutes: %s\n", minutes, what.c_str());
        problems.push_back(what);
    }

    // One game second of play, or about.
    void play() {
        auto* gui = Quorvane::UI::GUIManager::Instance.get();
        const auto screen = gui ? gui->CURRENTSCREENNAME() : Quorvane::UI::ScreenName::MainMenu;
        if (screen != Quorvane::UI::ScreenName::MainMenu) {
            // A panel or dialog: a crate's gift panel or the welcome back takes what it offers
            // as it is ("Button_Cancel": COLLECT, TAKE); anything else closes with the back key.
            steps(kStepsPerSecond);  // once it is in
            engine::GameObject* panel = gui->CURRENTPANEL();
            engine::GameObject* take = panel ? panel->findDeep("Button_Cancel") : nullptr;
            if (take && take->activeInHierarchy()) {
                tap(take->rect().canvasCenter());
                steps(kStepsPerSecond / 2);
            }
            if (gui->CURRENTSCREENNAME() == screen) scene().backKey();
            steps(kStepsPerSecond / 2);
            return;
        }
        const int open = openCells();
        for (int n = 1; n <= open; ++n) {
            if (shown(n) != -2 || stuck.count(n)) continue;
            // The crate's picture, which takes the tap, sits where the crate stands.
            engine::GameObject* crate = slot(n)->item();
            engine::GameObject* picture = crate->findDeep("BoxClick_Button");
            tap((picture ? picture : crate)->rect().canvasCenter());
            steps(kStepsPerSecond / 2);  // it opens, or its panel does
            if (shown(n) != -2 || gui->CURRENTSCREENNAME() != screen) {
                ++crates;
                return;
            }
            // Something covers the board (a dialog the screen manager does not list, like the
            // new kite's): the back key closes it. The crate waits for the next minute.
            stuck.insert(n);
            scene().backKey();
            steps(kStepsPerSecond / 2);
        }
        std::map<int, int> firstOfLevel;
        for (int n = 1; n <= open; ++n) {
            const int id = shown(n);
            if (id < 0) continue;
            auto [it, fresh] = firstOfLevel.emplace(id, n);
            if (!fresh && id + 1 < static_cast<int>(session->records()->units().size())) {
                drag(n, it->second);
                ++merges;
                return;
            }
        }
        if (engine::GameObject* button = scene().find("CreateBox_Button"))
            tap(button->rect().canvasCenter());  // a second off the countdown
        // The unit store is to come: buying kites goes here once it exists.
        steps(kStepsPerSecond / 2);
    }

    void check() {
        ++checks;
        stuck.clear();
        minutes = session->stepCount() / 3600.0;
        Zephyra::GameRecords& records = *session->records();
        const auto units = static_cast<int>(records.units().size());
        const int open = openCells();
        for (int n = 1; n <= open; ++n) {
            Zephyra::SlotData& data = records.slots()[static_cast<size_t>(n - 1)];
            const int on = shown(n);
            const Zephyra::SlotType type = data.type();
            const Zephyra::Unit* unit = data.unit();
            const std::string where = "cell " + std::to_string(n);
            if (type == Zephyra::SlotType::Unit && (!unit || unit->id != on))
                problem(where + " saves kite " + std::to_string(unit ? unit->id : -1) +
                        " and shows " + std::to_string(on));
            if (type == Zephyra::SlotType::Box && on != -2)
                problem(where + " saves a crate and shows " + std::to_string(on));
            if (type == Zephyra::SlotType::Empty && on != -1)
                problem(where + " saves nothing and shows " + std::to_string(on));
            if (on >= units) problem(where + " shows kite " + std::to_string(on));
        }
        const float coins = records.gameData().playerCoins();
        // Nothing spends coins yet (the store is to come): they only grow.
        if (!std::isfinite(coins) || coins < coinsBefore)
            problem("coins went from " + std::to_string(coinsBefore) + " to " +
                    std::to_string(coins));
        const int level = records.gameData().currentPlayerLevelIndex();
        if (level < levelBefore) problem("the level went back");
        if (open < cellsBefore || open > Zephyra::GameRecords::kSlotCount)
            problem("open cells went from " + std::to_string(cellsBefore) + " to " +
                    std::to_string(open));
        coinsBefore = coins;
        levelBefore = level;
        cellsBefore = open;
    }
};

}  // namespace

int main(int argc, char** argv) {
    const double hours = argc > 1 ? std::atof(argv[1]) : 0;
    if (argc != 2 || !(hours > 0)) {
        std::fprintf(stderr, "usage: zephyra_soak HOURS (game hours, e.g. 0.5 or 8)\n");
        return 2;
    }
    char pattern[] = "/tmp/zephyra-soak-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string dir = pattern;
    GameSession::Config config;
    config.saveDir = dir;
    config.seed = 2026;
    config.start = *engine::DateTime::parse("2026-12-22 08:00:00");
    config.skipTutorials = true;
    std::string why;
    Soak soak;
    soak.session = GameSession::create(config, &why);
    if (!soak.session) {
        std::fprintf(stderr, "soak: %s\n", why.c_str());
        return 1;
    }
    const long endStep = static_cast<long>(hours * 3600 * kStepsPerSecond);
    long nextCheck = 60 * kStepsPerSecond, nextJump = 15 * 60 * kStepsPerSecond;
    while (soak.session->stepCount() < endStep) {
        soak.play();
        if (soak.session->stepCount() >= nextCheck) {
            soak.steps(kStepsPerSecond / 4);  // let a landing kite settle
            soak.check();
            nextCheck += 60 * kStepsPerSecond;
        }
        if (soak.session->stepCount() >= nextJump) {
            // Away for forty minutes: the game in the background, the clock moving on.
            soak.session->setPaused(true);
            soak.session->clock().advance(40 * 60);
            soak.session->setPaused(false);
            ++soak.jumps;
            nextJump += 15 * 60 * kStepsPerSecond;
        }
    }
    // Close what is open (a welcome-back dialog pays as it closes), so the board is all there is.
    soak.steps(2 * kStepsPerSecond);  // a dialog the last jump brings is in
    for (int n = 0; n < 10; ++n) {
        auto* gui = Quorvane::UI::GUIManager::Instance.get();
        if (gui && gui->CURRENTSCREENNAME() == Quorvane::UI::ScreenName::MainMenu) break;
        soak.play();
    }
    soak.steps(kStepsPerSecond);
    soak.check();

    // The save against the board: everything on the disk, read back by a fresh store.
    std::vector<int> board;
    for (int n = 1; n <= Zephyra::GameRecords::kSlotCount; ++n) board.push_back(soak.shown(n));
    const int open = soak.openCells();
    soak.session->setPaused(true);  // writes everything, as going to the background does
    const std::vector<engine::SaveStore::Entry> held = soak.session->store().entries();
    soak.session.reset();
    auto reopened = records::SqliteSaveStore::open(dir, nullptr, &why);
    if (!reopened) {
        std::fprintf(stderr, "soak: the save does not open again: %s\n", why.c_str());
        return 1;
    }
    const std::vector<engine::SaveStore::Entry> saved = reopened->entries();
    if (saved.size() != held.size()) soak.problem("the save holds a different number of keys");
    for (size_t n = 0; n < saved.size() && n < held.size(); ++n) {
        const auto &a = saved[n], &b = held[n];
        if (a.key != b.key || a.kind != b.kind || a.i != b.i || a.s != b.s ||
            std::memcmp(&a.f, &b.f, sizeof a.f) != 0)
            soak.problem("the save's \"" + b.key + "\" is not what the game held (" +
                         std::to_string(a.i) + "/" + std::to_string(a.f) + "/" + a.s + " for " +
                         std::to_string(b.i) + "/" + std::to_string(b.f) + "/" + b.s + ")");
    }
    for (int n = 1; n <= open; ++n) {
        const std::string name = "Slot" + std::to_string(n);
        const int type = reopened->readInt("slotType" + name, -1);
        const int shownThere = board[static_cast<size_t>(n - 1)];
        const bool ok = shownThere >= 0
                            ? type == 1 && reopened->readInt("slotUnitID" + name, -1) == shownThere
                        : shownThere == -2 ? type == 2
                                           : type <= 0;
        if (!ok) soak.problem("the save's " + name + " is not what the board showed");
    }
    reopened.reset();
    std::filesystem::remove_all(dir);
    std::printf(
        "soak: %.2f game hours, %ld checks, %ld crates opened, %ld merges, %ld clock jumps, "
        "level index %d, %d open cells: %s\n",
        hours, soak.checks, soak.crates, soak.merges, soak.jumps, soak.levelBefore, open,
        soak.problems.empty() ? "no problems" : "PROBLEMS FOUND");
    return soak.problems.empty() ? 0 : 1;
}
