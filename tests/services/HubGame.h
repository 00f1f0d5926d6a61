#pragma once
// The real game scene with the service hub, on an in-memory store, with the platform services a
// test hands in: a URL opener that only writes down what it is asked, an event log kept in
// memory, and (for the ad-control tests) the real web client and picture decoder.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "automation/ScriptDriver.h"
#include "services/QVUtilities.h"

class HubGame : public ::testing::Test {
  protected:
    struct Urls final : engine::UrlOpener {
        std::vector<std::string> opened;
        // Addresses starting so are not opened (as a desktop with no program for them).
        std::vector<std::string> refused;
        bool open(const std::string& url) override {
            for (const std::string& r : refused)
                if (url.rfind(r, 0) == 0) return false;
            opened.push_back(url);
            return true;
        }
        // What the system, afterwards, turned out not to open.
        std::vector<std::string> unopened;
        std::vector<std::string> takeUnopened() override {
            std::vector<std::string> out;
            out.swap(unopened);
            return out;
        }
    };
    Urls urls;
    std::vector<std::string> events;  // the event log's lines
    std::unique_ptr<app::GameSession> session;
    app::GameSession::Config config;

    void SetUp() override {
        config.inMemoryStore = true;
        config.seed = 11;
        config.start = *engine::DateTime::parse("2026-12-22 10:00:00");
        config.skipTutorials = true;
        config.urls = &urls;
    }
    void TearDown() override { session.reset(); }

    void start() {
        std::string why;
        session = app::GameSession::create(config, &why);
        ASSERT_TRUE(session) << why;
        session->services().eventLog = [this](const std::string& l) { events.push_back(l); };
        steps(1);
    }

    engine::Scene& scene() { return session->scene(); }
    engine::SaveStore& store() { return session->store(); }
    Quorvane::QVUtilities& hub() { return *Quorvane::QVUtilities::Instance.get(); }
    void steps(int n) {
        for (int i = 0; i < n; ++i) session->step();
    }
    void wait(double seconds) { steps(static_cast<int>(seconds * 60 + 0.5)); }

    engine::GameObject* object(const std::string& path) {
        std::string why;
        engine::GameObject* o = automation::resolvePath(scene(), path, false, &why);
        EXPECT_TRUE(o) << why;
        return o;
    }
    bool shown(const std::string& path) {
        std::string why;
        return automation::resolvePath(scene(), path, true, &why) != nullptr;
    }
    void tapAt(engine::Vec2 p) {
        scene().pointerDown(p);
        steps(1);
        scene().pointerUp(p);
        steps(1);
    }
    void tap(const std::string& path) {
        std::string why;
        engine::GameObject* o = automation::resolvePath(scene(), path, true, &why);
        ASSERT_TRUE(o) << why;
        tapAt(o->rect().canvasCenter());
    }
    // The event log lines that name `name`.
    std::vector<std::string> eventsNamed(const std::string& name) const {
        std::vector<std::string> out;
        for (const std::string& l : events)
            if (l.find("\"name\":\"" + name + "\"") != std::string::npos) out.push_back(l);
        return out;
    }
};
