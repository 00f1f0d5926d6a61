/*
 * Arranges the board's cells in a grid whose cell size, spacing and shape come from a table row
 * chosen by the number of cells. Every layout pass first calls CheckLayoutClass() to bring the
 * grid's settings in line with that row. The calculate passes then work out the wanted width and
 * height, and the set passes size the cells and place them. The static getters give other code the
 * current sizes through the registered instance, going by the saved cell count so that they can
 * run ahead of the passes.
 */
#include "board/CustomGridLayout.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/Scene.h"
#include "records/DataProvider.h"

namespace Zephyra {

namespace {

// ceil(n / d - 0.001): the small allowance keeps an exact quotient from rounding up.
int linesFor(int n, int d) {
    // 7 cells in lines of 3 give 2.333 and so 3 lines, while 6 cells give 1.999 and so exactly 2.
    return static_cast<int>(std::ceil(static_cast<double>(n) / static_cast<double>(d) - 0.001));
}

// How many cells of `cell` with `gap` between them fit along `room`; unlimited when a cell and
// its gap take no room at all.
int cellsThatFit(float room, float cell, float gap) {
    // A line of n cells has only n - 1 gaps, so one gap is added to the room before dividing: 640
    // of room with cells of 200 and gaps of 20 gives 660 / 220 = 3.
    const double step = static_cast<double>(cell) + static_cast<double>(gap);
    if (!(step > 0)) return INT_MAX;
    const double q = std::floor((static_cast<double>(room) + gap + 0.001) / step);
    // Tested before the cast, since converting a double beyond the range of int is undefined.
    if (q >= static_cast<double>(INT_MAX)) return INT_MAX;
    // A cell larger than the room still gets its place, and the result can be used as a divisor.
    return std::max(1, static_cast<int>(q));
}

// Limits v to lo..hi; a range that ends below its start gives lo only for v below lo.
int limit(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Where the grid starts on one axis: 0, 0.5 or 1 of the free room by the alignment.
float alignmentFraction(ChildAlignment a, bool vertical) {
    // Relies on the enumerators being numbered row by row, three to a row: value 5 gives 5 % 3 =
    // 2, or 1.0 across, and 5 / 3 = 1, or 0.5 down. Reordering them would move the grid.
    const int i = static_cast<int>(a);
    return static_cast<float>(vertical ? i / 3 : i % 3) * 0.5f;
}

}  // namespace

// Makes this layout the one that the static size getters read.
void CustomGridLayout::awake() { instance.claim(this); }

void CustomGridLayout::onDestroy() { instance.release(this); }

void CustomGridLayout::update(float) {
    // A board area that changed size (a new screen shape) needs its cells placed anew.
    if (!(rect().size() == laidOutFor_)) markForRebuild();
}

// ---------------------------------------------------------------- table

engine::Vec2 CustomGridLayout::CURRENT_BOXSIZE() {
    CustomGridLayout* l = instance.get();
    // A zero size means that no layout is registered, so callers need a fallback of their own, as
    // CoinPopUp has.
    return l ? l->GetBoxSize() : engine::Vec2{0, 0};
}

engine::Vec2 CustomGridLayout::CURRENT_ELEMENTSIZE() {
    CustomGridLayout* l = instance.get();
    return l ? l->GetElementSize() : engine::Vec2{0, 0};
}

// Both go by the saved number of open cells rather than the children: a kite made while a cell
// is opening, before the next layout pass, must already get the new size.
engine::Vec2 CustomGridLayout::GetBoxSize() const {
    DataProvider* d = DataProvider::instance.get();
    // If the table has no row for the saved count the result is zero, unlike CheckLayoutClass(),
    // which keeps the row it chose last.
    const LayoutClass* row = d ? rowFor(d->gameData.maxGridSlots()) : nullptr;
    return row ? row->cellSize : engine::Vec2{0, 0};
}

engine::Vec2 CustomGridLayout::GetElementSize() const {
    DataProvider* d = DataProvider::instance.get();
    const LayoutClass* row = d ? rowFor(d->gameData.maxGridSlots()) : nullptr;
    return row ? itemSizeFor(*row) : engine::Vec2{0, 0};
}

const LayoutClass* CustomGridLayout::rowFor(int cells) const {
    // The first row that is large enough wins, so the table must be sorted by rising
    // validChildCount. With rows for 4, 9 and 16, five cells take the row for 9.
    for (const LayoutClass& row : layoutClass)
        if (row.validChildCount >= cells) return &row;
    return nullptr;
}

const LayoutClass* CustomGridLayout::currentLayoutClass() const {
    // Checks the index again because the table may have become shorter since the row was chosen.
    return currentRow_ && *currentRow_ < layoutClass.size() ? &layoutClass[*currentRow_] : nullptr;
}

engine::Vec2 CustomGridLayout::itemSizeFor(const LayoutClass& row) const {
    // Keeps the proportion between image and tile from the design: a cell of 150 with an image of
    // 160 on a tile of 200 gives 120. Without usable design sizes the item fills the cell.
    auto scaled = [](float cell, float image, float tile) {
        return tile > 0 && image > 0 ? cell * image / tile : cell;
    };
    return {scaled(row.cellSize.x, designerImageSize.x, designerTileSize.x),
            scaled(row.cellSize.y, designerImageSize.y, designerTileSize.y)};
}

// Goes by the children actually present, not the saved count. It runs at the start of every pass,
// which is harmless when nothing changed because the setters below ignore equal values.
void CustomGridLayout::CheckLayoutClass() {
    const int n = cellCount();
    for (std::size_t i = 0; i < layoutClass.size(); ++i)
        if (layoutClass[i].validChildCount >= n) {
            currentRow_ = i;
            break;
        }
    // No row large enough: the last one chosen stays.
    if (!currentRow_ || *currentRow_ >= layoutClass.size()) return;
    LayoutClass& row = layoutClass[*currentRow_];
    setSpacing(row.spacing);
    row.itemSize = itemSizeFor(row);
    setConstraintCount(row.constraintCount);
    setConstraint(row.constraint);
    setCellSize(row.cellSize);
    setStartAxis(row.axis);
}

// ---------------------------------------------------------------- properties

void CustomGridLayout::setStartCorner(Corner v) {
    // Only a real change asks for a rebuild. The passes themselves call setters like this one, so
    // marking every time would have each layout request another.
    if (m_StartCorner == v) return;
    m_StartCorner = v;
    markForRebuild();
}

void CustomGridLayout::setStartAxis(Axis v) {
    if (m_StartAxis == v) return;
    m_StartAxis = v;
    markForRebuild();
}

void CustomGridLayout::setCellSize(engine::Vec2 v) {
    if (m_CellSize == v) return;
    m_CellSize = v;
    markForRebuild();
}

void CustomGridLayout::setSpacing(engine::Vec2 v) {
    if (spacing == v) return;
    spacing = v;
    markForRebuild();
}

void CustomGridLayout::setConstraint(Constraint v) {
    if (m_Constraint == v) return;
    m_Constraint = v;
    markForRebuild();
}

void CustomGridLayout::setConstraintCount(int v) {
    // Limited before the comparison, so that passing 0 when 1 is stored does not count as a
    // change. The count also serves as a divisor in linesFor().
    v = std::max(1, v);
    if (m_ConstraintCount == v) return;
    m_ConstraintCount = v;
    markForRebuild();
}

// ---------------------------------------------------------------- passes

int CustomGridLayout::cellCount() const { return static_cast<int>(layoutChildren().size()); }

// May turn negative when the padding exceeds the area; cellsThatFit() still answers with at least
// one for a cell of positive size.
engine::Vec2 CustomGridLayout::innerSize() const {
    const engine::Vec2 area = rect().size();
    return {area.x - paddingLeft - paddingRight, area.y - paddingTop - paddingBottom};
}

// Works out how many columns and rows the grid allows, how many of them n cells really occupy, and
// the room these take. For 7 cells of 200 with gaps of 20 in 3 fixed columns, filled row by row,
// it gives 3 used columns, 3 used rows and 640 by 640. With 2 cells only 2 columns are used, so
// the width is 420 and alignment goes by the cells that exist.
CustomGridLayout::Shape CustomGridLayout::shapeOf(Constraint constraint, int constraintCount,
                                                  Axis axis, engine::Vec2 cell,
                                                  engine::Vec2 gap, engine::Vec2 inner, int n) {
    Shape s;
    const int count = std::max(1, constraintCount);
    switch (constraint) {
        case Constraint::FixedColumnCount:
            s.columns = count;
            s.rows = linesFor(n, count);
            break;
        case Constraint::FixedRowCount:
            s.rows = count;
            s.columns = linesFor(n, count);
            break;
        case Constraint::Flexible:
            s.columns = cellsThatFit(inner.x, cell.x, gap.x);
            s.rows = cellsThatFit(inner.y, cell.y, gap.y);
            break;
    }
    // Returns before the divisions below and leaves perLine without a value from this function, so
    // callers must not place cells by it when there are none.
    if (n <= 0) {
        s.usedColumns = s.usedRows = 0;
        return s;
    }
    // A line of a grid with no cells at all still holds one.
    s.columns = std::max(1, s.columns);
    s.rows = std::max(1, s.rows);
    if (axis == Axis::Horizontal) {
        s.perLine = s.columns;
        s.usedColumns = limit(s.columns, 1, n);
        s.usedRows = limit(s.rows, 1, static_cast<int>(std::ceil(n / static_cast<double>(s.columns))));
    } else {
        // Filling column by column can leave fixed columns unused: 4 cells in 3 columns make 2
        // rows, so 2 cells go in each column and only 2 columns are occupied.
        s.perLine = s.rows;
        s.usedRows = limit(s.rows, 1, n);
        s.usedColumns =
            limit(s.columns, 1, static_cast<int>(std::ceil(n / static_cast<double>(s.rows))));
    }
    // Uses the occupied counts, because an unlimited column or row count would make the size
    // meaningless.
    s.required = {s.usedColumns * cell.x + (s.usedColumns - 1) * gap.x,
                  s.usedRows * cell.y + (s.usedRows - 1) * gap.y};
    return s;
}

void CustomGridLayout::calculateLayoutInputHorizontal() {
    CheckLayoutClass();
    const int n = cellCount();
    int minColumns = 1, preferredColumns = 1;
    switch (m_Constraint) {
        case Constraint::FixedColumnCount: minColumns = preferredColumns = m_ConstraintCount; break;
        case Constraint::FixedRowCount:
            minColumns = preferredColumns = linesFor(n, m_ConstraintCount);
            break;
        case Constraint::Flexible:
            // Aims at a roughly square grid, so 7 cells prefer 3 columns, while the minimum stays
            // at one.
            preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
            break;
    }
    auto width = [&](int columns) {
        // The last column has no gap after it, so one spacing is taken off: 3 columns of 200 with
        // gaps of 20 need 220 * 3 - 20 = 640, plus padding.
        return paddingLeft + paddingRight + (m_CellSize.x + spacing.x) * columns - spacing.x;
    };
    minWidth_ = width(minColumns);
    preferredWidth_ = width(preferredColumns);
}

void CustomGridLayout::calculateLayoutInputVertical() {
    CheckLayoutClass();
    const int n = cellCount();
    int rows = 1;
    switch (m_Constraint) {
        case Constraint::FixedRowCount: rows = m_ConstraintCount; break;
        case Constraint::FixedColumnCount: rows = linesFor(n, m_ConstraintCount); break;
        case Constraint::Flexible: {
            // Uses the area's actual width, so the width must be settled before this pass. A width
            // of 640 holds 3 columns of 200 with gaps of 20, and 7 cells then need 3 rows.
            const int columns = cellsThatFit(innerSize().x, m_CellSize.x, spacing.x);
            rows = static_cast<int>(std::ceil(n / static_cast<double>(columns)));
            break;
        }
    }
    minHeight_ = preferredHeight_ =
        paddingTop + paddingBottom + (m_CellSize.y + spacing.y) * rows - spacing.y;
}

// Sets both dimensions of each cell but no positions; those depend on the area's final width and
// height and are left to setLayoutVertical().
void CustomGridLayout::setLayoutHorizontal() {
    CheckLayoutClass();
    // The layout owns the cells' anchors, positions and sizes.
    for (engine::GameObject* c : layoutChildren()) {
        engine::RectTransform& r = c->rect();
        r.anchorMin = r.anchorMax = {0, 0};  // the area's upper-left corner
        r.sizeDelta = m_CellSize;
    }
}

void CustomGridLayout::setLayoutVertical() {
    CheckLayoutClass();
    const std::vector<engine::GameObject*> cells = layoutChildren();
    const engine::Vec2 area = rect().size();
    // Recorded before the early return, or an empty board would be marked for rebuild on every
    // update.
    laidOutFor_ = area;
    const int n = static_cast<int>(cells.size());
    if (n == 0) return;
    const Shape s =
        shapeOf(m_Constraint, m_ConstraintCount, m_StartAxis, m_CellSize, spacing, innerSize(), n);
    const float padH = paddingLeft + paddingRight, padV = paddingTop + paddingBottom;
    // The room left after cells and padding is shared out by the alignment: an area 700 wide with
    // 640 of cells and no padding starts at 30 when centred. If the cells need more than the area,
    // the start moves out past the padding.
    const engine::Vec2 start{
        paddingLeft + (area.x - s.required.x - padH) * alignmentFraction(childAlignment, false),
        paddingTop + (area.y - s.required.y - padV) * alignmentFraction(childAlignment, true)};
    const bool fromRight = m_StartCorner == Corner::UpperRight || m_StartCorner == Corner::LowerRight;
    const bool fromBottom = m_StartCorner == Corner::LowerLeft || m_StartCorner == Corner::LowerRight;
    for (int i = 0; i < n; ++i) {
        // Turns the index into a place along the fill direction: filling by rows with 3 per line,
        // cell 5 lands in column 2 of row 1.
        int column = m_StartAxis == Axis::Horizontal ? i % s.perLine : i / s.perLine;
        int row = m_StartAxis == Axis::Horizontal ? i / s.perLine : i % s.perLine;
        // Mirrors within the occupied columns rather than the allowed ones, so the block keeps the
        // place that the alignment gave it. With 3 used columns, column 0 becomes 2.
        if (fromRight) column = s.usedColumns - 1 - column;
        if (fromBottom) row = s.usedRows - 1 - row;
        placeChild(cells[static_cast<std::size_t>(i)],
                   {start.x + (m_CellSize.x + spacing.x) * static_cast<float>(column),
                    start.y + (m_CellSize.y + spacing.y) * static_cast<float>(row)},
                   m_CellSize);
    }
}

}  // namespace Zephyra
