#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "automation/ScriptDriver.h"
#include "board/DragableUnit.h"
#include "board/GridManager.h"
#include "board/UnitManager.h"
#include "records/DataProvider.h"

// The real game scene on an in-memory store, a seeded random source and a hand-set clock,
// stepped one fixed frame at a time and played through the pointer, as a player would.
class TestGame : public ::testing::Test {
  protected:
    // Hears every sound the game starts, by clip name, with the frame it started in.
    struct SoundLog final : engine::AudioDevice {
        struct Played {
            std::string clip;
            bool loop;
            long step;
            uint32_t voice = 0;
            bool muted = false;  // as it started
        };
        std::vector<Played> played;
        std::map<uint32_t, bool> mutedNow;  // by voice, as the latest call left it
        const app::GameSession* session = nullptr;
        void startVoice(uint32_t v, const engine::AudioClip& c, bool loop, float,
                        bool muted) override {
            played.push_back({c.name, loop, session ? session->stepCount() : 0, v, muted});
            mutedNow[v] = muted;
        }
        void stopVoice(uint32_t) override {}
        void setVoiceMuted(uint32_t v, bool muted) override { mutedNow[v] = muted; }
        void setPaused(bool) override {}
        // How many times `clip` started.
        int count(const std::string& clip) const {
            int n = 0;
            for (const Played& p : played) n += p.clip == clip;
            return n;
        }
    };
    SoundLog sounds;
    std::unique_ptr<app::GameSession> session;
    // The ad service a test hands in before start(); null: the game's own house adverts.
    engine::AdService* adService = nullptr;
    // A folder for a real save file, set before start(); empty: the in-memory store.
    std::string saveDir;
    // The notifier and address opener a test hands in before start(); null: none.
    engine::Notifier* notifier = nullptr;
    engine::UrlOpener* urls = nullptr;

    void SetUp() override { start(); }
    // The session goes first: services a test hands in (an ad service, say) are told goodbye
    // by the scene while they still exist.
    void TearDown() override { session.reset(); }

    void start(bool skipTutorials = true) {
        app::GameSession::Config c;
        c.inMemoryStore = saveDir.empty();
        c.saveDir = saveDir;
        c.seed = 11;
        c.start = *engine::DateTime::parse("2026-12-22 10:00:00");
        c.skipTutorials = skipTutorials;
        c.ads = adService;
        c.notifier = notifier;
        c.urls = urls;
        c.audio = &sounds;
        std::string why;
        session = app::GameSession::create(c, &why);
        ASSERT_TRUE(session) << why;
        sounds.session = session.get();
        steps(1);
    }

    engine::Scene& scene() { return session->scene(); }
    engine::SaveStore& store() { return session->store(); }
    Zephyra::GameData& gameData() { return session->records()->gameData(); }
    Zephyra::GridManager& grid() { return *Zephyra::GridManager::instance.get(); }
    Zephyra::UnitManager& units() { return *Zephyra::UnitManager::instance.get(); }

    void steps(int n) {
        for (int i = 0; i < n; ++i) session->step();
    }
    void wait(double seconds) { steps(static_cast<int>(seconds * 60 + 0.5)); }

    engine::GameObject* cell(int n) {
        return scene().find("GridSlot - (" + std::to_string(n) + ")");
    }
    Zephyra::Slot* slot(int n) { return cell(n)->getComponent<Zephyra::Slot>(); }
    // Unit id of the kite in cell n (1-based), -1 for none.
    int kiteAt(int n) {
        engine::GameObject* it = slot(n)->item();
        auto* k = it ? it->getComponent<Zephyra::DragableUnit>() : nullptr;
        return k && k->unit ? k->unit->id : -1;
    }
    engine::Vec2 centre(int n) { return cell(n)->rect().canvasCenter(); }

    // Lays out a saved board (unit id per cell, -1 empty) with `open` cells, then restarts the
    // scene so the board loads it the way a new run would.
    void layBoard(const std::vector<int>& kites, int open = -1,
                  const std::function<void()>& more = {}) {
        session->restartScene([&] {
            auto slots = session->records()->slots();
            auto catalogue = session->records()->units();
            for (size_t i = 0; i < slots.size(); ++i) {
                int id = i < kites.size() ? kites[i] : -1;
                slots[i].setType(id >= 0 ? Zephyra::SlotType::Unit : Zephyra::SlotType::Empty);
                slots[i].setUnit(id >= 0 ? &catalogue[static_cast<size_t>(id)] : nullptr);
            }
            gameData().setMaxGridSlots(open > 0 ? open
                                                : std::max<int>(6, static_cast<int>(kites.size())));
            if (more) more();
        });
        steps(1);
    }

    // A player's drag: press on cell a, move in steps of 20 canvas units, release over cell b.
    void drag(int a, int b) { dragTo(a, centre(b)); }
    void dragTo(int a, engine::Vec2 to) {
        engine::Vec2 from = centre(a);
        scene().pointerDown(from);
        steps(1);
        int n = std::max(1, static_cast<int>(engine::distance(from, to) / 20));
        for (int k = 1; k <= n; ++k) {
            scene().pointerMove(engine::lerp(from, to, static_cast<float>(k) / n));
            steps(1);
        }
        scene().pointerUp(to);
        steps(1);
    }

    std::string runScript(const std::string& text) {
        std::string why;
        auto cmds = automation::parseScript(text, &why);
        EXPECT_TRUE(cmds) << why;
        std::ostringstream out, err;
        automation::ScriptDriver d(*session, std::move(*cmds), out, err, nullptr);
        while (d.advance() == automation::ScriptDriver::Status::Step) session->step();
        EXPECT_EQ(d.exitCode(), 0) << err.str();
        return out.str();
    }
};
