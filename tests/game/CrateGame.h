#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ScriptedAds.h"
#include "TestGame.h"
#include "crates/Box.h"
#include "crates/BoxManager.h"
#include "crates/GiftboxPanel.h"
#include "engine/Controls.h"
#include "game/ServiceHooks.h"
#include "progression/LevelManager.h"
#include "services/VideoAds.h"
#include "ui/GUIManager.h"
#include "ui/MessagePanel.h"

// The game with crates: reaches the crate spawner, the crates on the board and the gift panel,
// and plays them as a player would (taps on cells and buttons).
class CrateGame : public TestGame {
  protected:
    ScriptedAds ads;

    void TearDown() override {
        // The video provider outlives scene reloads; it must not keep a test's ad service.
        if (Zephyra::VideoAds* v = Zephyra::VideoAds::instance.get())
            scene().destroy(v->gameObject());
        session->services().ads = nullptr;
        session.reset();
    }

    Zephyra::BoxManager& boxes() { return *Zephyra::BoxManager::instance.get(); }
    Quorvane::UI::GUIManager& gui() { return *Quorvane::UI::GUIManager::Instance.get(); }

    // The crate in cell n (1-based), or null.
    Zephyra::Box* boxAt(int n) {
        engine::GameObject* it = slot(n)->item();
        return it ? it->getComponent<Zephyra::Box>() : nullptr;
    }
    int crateCount() {
        int c = 0;
        for (int n = 1; n <= gameData().maxGridSlots(); ++n) c += boxAt(n) ? 1 : 0;
        return c;
    }
    int freeCount() {
        int c = 0;
        for (int n = 1; n <= gameData().maxGridSlots(); ++n) c += slot(n)->item() ? 0 : 1;
        return c;
    }

    void tapAt(engine::Vec2 p) {
        scene().pointerDown(p);
        steps(1);
        scene().pointerUp(p);
        steps(1);
    }
    void tapCell(int n) { tapAt(centre(n)); }
    // Taps the active object that `path` names (see the script driver's PATH).
    void tap(const std::string& path) {
        std::string why;
        engine::GameObject* o = automation::resolvePath(scene(), path, true, &why);
        ASSERT_TRUE(o) << why;
        tapAt(o->rect().canvasCenter());
    }
    bool active(const std::string& path) {
        std::string why;
        return automation::resolvePath(scene(), path, true, &why) != nullptr;
    }
    std::string text(const std::string& path) {
        std::string why;
        engine::GameObject* o = automation::resolvePath(scene(), path, false, &why);
        auto* t = o ? o->getComponent<engine::Text>() : nullptr;
        return t ? t->text : "<" + why + ">";
    }

    // Runs the level manager on the given player level (the scene may not carry one yet).
    void setPlayerLevel(int levelNo) {
        if (!Zephyra::LevelManager::instance) {
            std::vector<Zephyra::PlayerLevel> levels;
            for (int i = 1; i <= 35; ++i) levels.push_back({i, 10 * i});
            scene()
                .createObject("TestLevels", nullptr)
                ->addComponent<Zephyra::LevelManager>(levels);
        }
        Zephyra::LevelManager::instance->setCurrentLevelIndex(levelNo - 1);
    }

    // Plays rewarded videos through the scripted service from here on.
    void useScriptedAds() {
        if (Zephyra::VideoAds* v = Zephyra::VideoAds::instance.get())
            scene().destroy(v->gameObject());
        session->services().ads = &ads;
        Zephyra::HookUpVideoAds(
            *scene().createObject("VideoAds", nullptr)->addComponent<Zephyra::VideoAds>());
        steps(1);
    }

    Zephyra::GiftboxPanel* giftPanel() {
        engine::GameObject* p = scene().find("MystryGiftBox");
        return p ? p->getComponent<Zephyra::GiftboxPanel>() : nullptr;
    }
    // The kite the gift panel shows once its reveal is over.
    int shownKite() {
        Zephyra::GiftboxPanel* p = giftPanel();
        return p ? p->unitID : -1;
    }
    bool offersUpgrade() { return active("upgrade_Button"); }

    // Saves crates into the records (cell n, 1-based) and restarts, as a new run would load them.
    struct SavedCrate {
        int cell;
        Zephyra::BoxType kind;
        int level;
        int kite;  // -1: none
    };
    void layCrates(const std::vector<int>& kites, const std::vector<SavedCrate>& crates,
                   int open = -1, const std::function<void()>& more = {}) {
        layBoard(kites, open, [&] {
            auto slots = session->records()->slots();
            auto catalogue = session->records()->units();
            for (const SavedCrate& c : crates) {
                Zephyra::SlotData& s = slots[static_cast<size_t>(c.cell - 1)];
                s.setType(Zephyra::SlotType::Box);
                s.setBoxType(c.kind);
                s.setBoxLevel(c.level);
                s.setUnit(c.kite >= 0 ? &catalogue[static_cast<size_t>(c.kite)] : nullptr);
            }
            if (more) more();
        });
    }
};
