#pragma once

namespace Zephyra {

// What a board cell can hold as its item: a kite or a crate. The cell asks it which of the two
// it is, and asks it to fit a new cell size.
class BoardItem {
public:
    virtual ~BoardItem() = default;
    virtual bool isCrate() const = 0;
    virtual void AdjustSize() = 0;
};

}  // namespace Zephyra
