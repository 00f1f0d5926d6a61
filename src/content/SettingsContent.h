#pragma once
#include "engine/Scene.h"

namespace content {

// The settings page (screen "Settings") and its manager, which goes on the always-active
// "Managers" object so the stored settings apply from the first frame, page shown or not.
void buildSettings(engine::Scene& s, engine::GameObject* canvas);

}  // namespace content
