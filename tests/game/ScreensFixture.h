#pragma once
#include <string>

#include "TestGame.h"
#include "content/DataTables.h"
#include "content/LevelTable.h"
#include "progression/LevelManager.h"
#include "ui/GUIManager.h"
#include "ui/MessagePanel.h"

// The game played through its screens: taps on what the player sees, the back key, and a
// player level to start from.
class ScreensTest : public TestGame {
  protected:
    // A new game from scratch. The old scene goes first: its managers hold the instance slots
    // that the new scene's managers claim.
    void newGame() {
        session.reset();
        start();
    }

    Quorvane::UI::GUIManager& gui() { return *Quorvane::UI::GUIManager::Instance.get(); }
    Quorvane::UI::ScreenName top() { return gui().CURRENTSCREENNAME(); }

    engine::GameObject* object(const std::string& path) {
        size_t slash = path.find('/');
        engine::GameObject* o = scene().find(path.substr(0, slash));
        if (o && slash != std::string::npos) o = o->findPath(path.substr(slash + 1));
        EXPECT_TRUE(o) << path;
        return o;
    }
    bool shown(const std::string& path) {
        engine::GameObject* o = object(path);
        return o && o->activeInHierarchy();
    }
    std::string text(const std::string& path) {
        engine::GameObject* o = object(path);
        auto* t = o ? o->getComponent<engine::Text>() : nullptr;
        return t ? t->text : "<no text>";
    }

    // A finger tap on the middle of what `path` names.
    void tap(const std::string& path) {
        engine::GameObject* o = object(path);
        if (!o) return;
        engine::Vec2 at = o->rect().canvasCenter();
        scene().pointerDown(at);
        steps(1);
        scene().pointerUp(at);
        steps(1);
    }
    void backKey() {
        scene().backKey();
        steps(1);
    }

    // Puts the player on level `levelNo` (counted from 1). A scene without its own level manager
    // gets one with the game's level table.
    void atLevel(int levelNo) {
        if (!Zephyra::LevelManager::instance.get()) {
            std::string why;
            auto levels = content::loadLevelTable(content::dataDir() + "/levels.json", &why);
            ASSERT_TRUE(levels) << why;
            scene().createObject("TestLevelManager")->addComponent<Zephyra::LevelManager>(*levels);
            steps(1);
        }
        gameData().setCurrentPlayerLevelIndex(levelNo - 1);
    }

    // Drags the kite of cell n onto the delete target and lets go there.
    void dropOnDeleteTarget(int n) {
        engine::Vec2 from = centre(n);
        scene().pointerDown(from);
        steps(1);
        scene().pointerMove(from + engine::Vec2{0, -30});
        steps(1);
        engine::Vec2 at = object("deleteItemObject")->rect().canvasCenter();
        for (int k = 1; k <= 20; ++k) {
            scene().pointerMove(engine::lerp(from, at, k / 20.0f));
            steps(1);
        }
        scene().pointerUp(at);
        steps(1);
    }
};
