#include "content/Screens.h"

namespace content {

void buildScreens(engine::Scene&, engine::GameObject*, Zephyra::GameRecords&) {}

}  // namespace content
