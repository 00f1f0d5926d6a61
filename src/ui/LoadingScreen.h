#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Graphic.h"
#include "engine/Routine.h"

namespace Zephyra {

// A frame-by-frame loading picture: steps through its frames, one every kFrameSeconds of game
// time, once per lifetime of its object, and stays on the last.
class LoadingScreen final : public engine::Component {
public:
    static constexpr double kFrameSeconds = 0.1;
    static constexpr int kLastFrame = 14;

    std::vector<std::string> LoadingImg;  // sprite names, at least kLastFrame + 1
    int Counter = 0;
    engine::Handle<engine::Image> LImg;

    void start() override;

private:
    void showFrame();
    engine::Routine Step();
};

}  // namespace Zephyra
