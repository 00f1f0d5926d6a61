/*
 * Copies the device id into the label once, at start.
 */
#include "ui/Script_TestScene.h"

#include "engine/Services.h"

namespace Zephyra {

void Script_TestScene::start() {
    if (engine::Text* t = text_label_deviceID.get()) t->text = services().appInfo.deviceId;
}

}  // namespace Zephyra
