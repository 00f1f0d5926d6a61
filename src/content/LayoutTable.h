#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/CustomGridLayout.h"
#include "board/LayoutClass.h"
#include "engine/Math.h"

// The board's layout table (data/layout.json; data/README.md gives its format): which grid the
// board's cells form for each number of open cells, and the artwork's cell and picture sizes.
// Loading checks every field and that every row's grid fits the board area, so a mistyped cell
// size shows up as one message naming the file and the field rather than as cells running off
// the screen. On failure each function returns nothing and, if `error` is not null, sets it.
namespace content {

struct LayoutTable {
    std::vector<Zephyra::LayoutClass> rows;  // rising validChildCount; itemSize left at (0, 0)
    engine::Vec2 designerTileSize{0, 0};
    engine::Vec2 designerImageSize{0, 0};
    float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
    Zephyra::ChildAlignment childAlignment = Zephyra::ChildAlignment::MiddleCenter;
    Zephyra::Corner startCorner = Zephyra::Corner::UpperLeft;

    // Gives the layout this table, its artwork sizes, padding, alignment and start corner.
    void applyTo(Zephyra::CustomGridLayout& layout) const;
};

// The board a table is meant for: the size of its area and how many cells it can open.
struct BoardArea {
    engine::Vec2 size;
    int cells = 0;
};

std::optional<LayoutTable> loadLayoutTable(const std::string& path, const BoardArea& board,
                                           std::string* error);
// The same from JSON text; messages start with `fileNameForMessages`.
std::optional<LayoutTable> parseLayoutTable(std::string_view text, const BoardArea& board,
                                            const std::string& fileNameForMessages,
                                            std::string* error);

// What is wrong with a table for `board`, as "<field>: <what>", or empty when nothing is: rows in
// rising order, the last row holding every cell of the board, and each row's grid fitting the
// area inside the padding with as many cells as the row is valid for.
std::string layoutTableProblem(const LayoutTable& table, const BoardArea& board);


}  // namespace content
