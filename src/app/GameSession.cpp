#include "app/GameSession.h"

#include <cstdio>

#include "app/DiskFileStore.h"
#include "app/SdlAudioDevice.h"
#include "app/SoundLibrary.h"
#include "content/TitleScene.h"
#include "records/MemorySaveStore.h"
#include "records/SqliteSaveStore.h"

namespace app {

GameSession::GameSession(const Config& c) : config_(c), random_(c.seed), clock_(c.start) {}

GameSession::~GameSession() {
    scene_.reset();  // the scene's teardown may still touch the services
}

std::unique_ptr<GameSession> GameSession::create(const Config& config, std::string* error) {
    std::unique_ptr<GameSession> g(new GameSession(config));
    GameSession* self = g.get();
    auto notice = [self](const std::string& msg) {
        std::fprintf(stderr, "zephyra: %s\n", msg.c_str());
        self->notices_.push_back(msg);
    };
    if (config.inMemoryStore) {
        g->store_ = std::make_unique<records::MemorySaveStore>();
    } else {
        std::string why;
        auto s = records::SqliteSaveStore::open(config.saveDir, notice, &why);
        if (!s) {
            if (error) *error = why;
            return nullptr;
        }
        g->store_ = std::move(s);
    }
    g->files_ = std::make_unique<DiskFileStore>(config.saveDir.empty() ? "." : config.saveDir);
    engine::Services& sv = g->services_;
    sv.store = g->store_.get();
    sv.random = &g->random_;
    sv.clock = &g->clock_;
    sv.audio = config.audio ? config.audio : &g->silence_;
    sv.files = g->files_.get();
    sv.quit = [self] { self->quit_ = true; };
    sv.notice = notice;
    g->scene_ = std::make_unique<engine::Scene>(sv);
    g->scene_->audio().setClipProvider([](const std::string& name) -> std::shared_ptr<const engine::AudioClip> {
        auto c = buildSound(name, kClipSampleRate);
        if (!c) return nullptr;
        return std::make_shared<engine::AudioClip>(
            makeClip(c->name, c->sampleRate, std::move(c->samples)));
    });
    if (config.sceneBuilder)
        g->scene_->load(config.sceneBuilder);
    else
        g->scene_->load([](engine::Scene& s) { content::buildTitleScene(s); });
    return g;
}

void GameSession::step() {
    ++steps_;
    clock_.advance(kStep);
    if (paused_) return;
    scene_->step(kStep);
}

void GameSession::setPaused(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    scene_->setApplicationPaused(paused);
}

std::vector<std::string> GameSession::takeNotices() {
    std::vector<std::string> out;
    out.swap(notices_);
    return out;
}

}  // namespace app
