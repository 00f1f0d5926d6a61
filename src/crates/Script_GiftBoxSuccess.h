#pragma once
#include "engine/Component.h"

namespace Zephyra {

// The component of the screen GiftBoxSuccess. It has no behaviour of its own: nothing in the
// game opens that screen, and its buttons are the screen's own.
class Script_GiftBoxSuccess final : public engine::Component {};

}  // namespace Zephyra
