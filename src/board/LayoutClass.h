#pragma once
#include <cstdint>

#include "engine/Math.h"

namespace Zephyra {

// Corner of the board where the first cell goes.
enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
// Direction in which cells fill a line before starting the next one.
enum class Axis { Horizontal = 0, Vertical = 1 };
// How the shape of the grid is fixed.
enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };
// Where the grid sits inside the board area when it needs less room than there is.
enum class ChildAlignment {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};

// One row of the board's layout table: the grid to use while the board has at most
// `validChildCount` cells.
struct LayoutClass {
    int32_t validChildCount = 0;
    Axis axis = Axis::Horizontal;
    Constraint constraint = Constraint::FixedColumnCount;
    int32_t constraintCount = 1;  // columns (FixedColumnCount) or rows (FixedRowCount)
    engine::Vec2 cellSize{0, 0};
    // Size of the picture inside such a cell; worked out by the layout from the artwork's
    // proportions, not given with the table.
    engine::Vec2 itemSize{0, 0};
    engine::Vec2 spacing{0, 0};  // horizontal, vertical gap between cells
};

}  // namespace Zephyra
