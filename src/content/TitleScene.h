#pragma once
#include "engine/Scene.h"

namespace content {

// The title screen: the sky, drifting clouds, the emblem, the name and a play button.
void buildTitleScene(engine::Scene& s);

}  // namespace content
