#pragma once
#include "engine/Component.h"

namespace Zephyra {

// Marks the first panel of tutorial 2 in the scene; it has no behaviour of its own.
class Tut2P1 final : public engine::Component {
  public:
    void start() override {}
    void update(float) override {}
};

}  // namespace Zephyra
