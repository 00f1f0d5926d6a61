#pragma once
#include <cstddef>
#include <optional>
#include <vector>

#include "board/LayoutClass.h"
#include "engine/Layout.h"

namespace Zephyra {

// The board area's grid. A grid layout of the usual kind (cell size, spacing, start corner, fill
// direction, fixed columns or rows) that takes its cell size, spacing and shape from a table
// row chosen by how many cells are open, so the cells shrink and re-arrange as the board grows.
// It also tells kites, crates and pop-ups how large one cell, and the picture in it, is now.
//
// The spacing in use is the base group's `spacing`; change it through setSpacing() so the
// layout is redone. Padding is the base group's too.
class CustomGridLayout final : public engine::LayoutGroup {
public:
    // The board's one layout.
    static inline engine::InstanceSlot<CustomGridLayout> instance;

    // The layout table, in rising order of validChildCount.
    std::vector<LayoutClass> layoutClass;
    // A cell of the artwork, and the picture within such a cell: pictures keep this proportion
    // to their cell at every cell size.
    engine::Vec2 designerTileSize{0, 0};
    engine::Vec2 designerImageSize{0, 0};
    ChildAlignment childAlignment = ChildAlignment::UpperLeft;

    // Cell and picture size for the board's open cells (GameData.maxGridSlots), from the board's
    // layout; (0, 0) while there is no layout, no game data or no table row large enough.
    static engine::Vec2 CURRENT_BOXSIZE();
    static engine::Vec2 CURRENT_ELEMENTSIZE();
    engine::Vec2 GetBoxSize() const;
    engine::Vec2 GetElementSize() const;

    // The first row of the table that holds `cells` cells, or null.
    const LayoutClass* rowFor(int cells) const;
    // The row last chosen by CheckLayoutClass(), or null.
    const LayoutClass* currentLayoutClass() const;
    // Picture size for a row: its cell size in the artwork's proportion. An artwork size that is
    // not given (0) leaves that axis of the picture as large as the cell.
    engine::Vec2 itemSizeFor(const LayoutClass& row) const;
    // Chooses the row for the active children and takes its cell size, spacing and shape.
    void CheckLayoutClass();

    Corner startCorner() const { return m_StartCorner; }
    void setStartCorner(Corner v);
    Axis startAxis() const { return m_StartAxis; }
    void setStartAxis(Axis v);
    engine::Vec2 cellSize() const { return m_CellSize; }
    void setCellSize(engine::Vec2 v);
    void setSpacing(engine::Vec2 v);
    Constraint constraint() const { return m_Constraint; }
    void setConstraint(Constraint v);
    int constraintCount() const { return m_ConstraintCount; }
    // Stores at least 1.
    void setConstraintCount(int v);

    // What the grid needs, from the input passes (flexible sizes are -1: none).
    float minWidth() const { return minWidth_; }
    float preferredWidth() const { return preferredWidth_; }
    float flexibleWidth() const { return -1; }
    float minHeight() const { return minHeight_; }
    float preferredHeight() const { return preferredHeight_; }
    float flexibleHeight() const { return -1; }

    void calculateLayoutInputHorizontal() override;
    void calculateLayoutInputVertical() override;
    void setLayoutHorizontal() override;
    void setLayoutVertical() override;

    // The grid that `n` cells form inside `inner` (the area less its padding).
    struct Shape {
        int columns = 1, rows = 1;      // of the whole grid (X, Y)
        int perLine = 1;                // cells per line along the fill direction
        int usedColumns = 1, usedRows = 1;
        engine::Vec2 required{0, 0};    // room the used cells take, spacing included
    };
    static Shape shapeOf(Constraint constraint, int constraintCount, Axis axis,
                         engine::Vec2 cellSize, engine::Vec2 spacing, engine::Vec2 inner, int n);

    void awake() override;
    void update(float dt) override;
    void onDestroy() override;

private:
    engine::Vec2 innerSize() const;
    int cellCount() const;  // the active children: the open cells

    engine::Vec2 m_CellSize{100, 100};
    int m_ConstraintCount = 2;
    Corner m_StartCorner = Corner::UpperLeft;
    Axis m_StartAxis = Axis::Horizontal;
    Constraint m_Constraint = Constraint::Flexible;
    std::optional<std::size_t> currentRow_;

    float minWidth_ = 0, preferredWidth_ = 0, minHeight_ = 0, preferredHeight_ = 0;
    engine::Vec2 laidOutFor_{-1, -1};  // area size of the last placement
};

}  // namespace Zephyra
