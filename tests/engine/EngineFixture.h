#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Scene.h"

// A scene with no platform services, stepped at the game's fixed 1/60 s.
class EngineTest : public ::testing::Test {
protected:
    // Declared before the scene: the scene's teardown still runs hooks that write here.
    std::vector<std::string> log;
    engine::Services services;
    engine::Scene scene{services};
    void steps(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) scene.step(dt);
    }
};

// Records every hook into a shared log as "<name>.<hook>".
class HookLog : public engine::Component {
public:
    HookLog(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    void awake() override { log_.push_back(name_ + ".awake"); }
    void onEnable() override { log_.push_back(name_ + ".onEnable"); }
    void start() override { log_.push_back(name_ + ".start"); }
    void update(float) override {
        if (logUpdates) log_.push_back(name_ + ".update");
    }
    void onDisable() override { log_.push_back(name_ + ".onDisable"); }
    void onDestroy() override { log_.push_back(name_ + ".onDestroy"); }
    void onApplicationPause(bool p) override {
        log_.push_back(name_ + (p ? ".pause" : ".resume"));
    }
    bool logUpdates = true;

private:
    std::vector<std::string>& log_;
    std::string name_;
};
