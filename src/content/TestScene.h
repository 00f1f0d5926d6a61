#pragma once
#include "engine/Scene.h"

namespace content {

// The separate test scene (--test-scene): one screen that shows the device identifier.
void buildTestScene(engine::Scene& s);

}  // namespace content
