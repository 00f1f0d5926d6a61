#pragma once
#include <string>
#include <vector>

#include "engine/Services.h"

// An advertising service the test scripts: it is ready or not as the test says, records every
// placement asked to play, and reports a finish with the result the test picks.
class ScriptedAds final : public engine::AdService {
  public:
    bool ready = true;
    bool loading = false;  // what isLoading says
    std::vector<std::string> shown;
    engine::AdListener* listener = nullptr;

    void initialize(const std::string&, bool, engine::AdListener* l) override {
        listener = l;
        initialized_ = true;
    }
    bool isInitialized() const override { return initialized_; }
    bool isReady(const std::string&) const override { return ready; }
    bool isLoading(const std::string&) const override { return loading; }
    void load(const std::string&) override {}
    void show(const std::string& placement) override { shown.push_back(placement); }
    void showBanner(const std::string&) override {}
    void hideBanner() override {}

    // Ends the last advert shown with `result`, as the service would once it stops playing.
    void finish(engine::AdResult result) {
        if (listener && !shown.empty()) listener->onAdFinish(shown.back(), result);
    }

  private:
    bool initialized_ = false;
};
