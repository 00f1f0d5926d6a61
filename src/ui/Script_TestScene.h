#pragma once
#include "engine/Component.h"
#include "engine/Graphic.h"

namespace Zephyra {

// The test scene's screen: shows the device's unique identifier, as the platform reports it.
class Script_TestScene final : public engine::Component {
public:
    engine::Handle<engine::Text> text_label_deviceID;

    void start() override;
};

}  // namespace Zephyra
