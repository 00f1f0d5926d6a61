// The board's grid layout: where the cells go for every start corner, fill direction and shape
// rule (on a bare scene with a layout and a few children), which table row the layout takes, and
// the real board as the player sees it while it grows from 6 to 40 cells.

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "TestGame.h"
#include "board/CustomGridLayout.h"
#include "board/ResetStoreGridPosition.h"
#include "board/ResizeAccordingToGrid.h"
#include "content/BoardContent.h"
#include "content/DataTables.h"
#include "content/LayoutTable.h"
#include "engine/EngineFixture.h"

using engine::GameObject;
using engine::Vec2;
using Zephyra::Axis;
using Zephyra::ChildAlignment;
using Zephyra::Constraint;
using Zephyra::Corner;
using Zephyra::CustomGridLayout;
using Zephyra::LayoutClass;

namespace {

std::string str(Vec2 v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ")";
}

// The tolerance applies to each axis on its own and includes its bound, so rounding in a layout's
// float sums does not fail a comparison.
bool near(Vec2 a, Vec2 b, float tol = 0.01f) {
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

// The comparisons are strict, so two cells that only share an edge do not count as overlapping.
bool overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// A bare scene: one area at the canvas's top-left with the layout and `n` active children.
class LayoutScene : public EngineTest {
  protected:
    GameObject* area = nullptr;
    CustomGridLayout* layout = nullptr;
    // Holds the children in creation order, so an index here is the digit that stands for the cell
    // in the pictures below. The pointers are of no use once the area is destroyed, and the list
    // must be cleared then.
    std::vector<GameObject*> cells;

    // Appends to `cells` without clearing it, so a test that builds twice must empty the list in
    // between, or index 0 would still name a cell of the earlier area. With n = 0 it makes an area
    // with a layout and no cells.
    void build(Vec2 size, int n) {
        area = scene.createObject("Area");
        area->rect().place({0, 0}, {0, 0}, size, {0, 0});
        layout = area->addComponent<CustomGridLayout>();
        for (int i = 0; i < n; ++i)
            cells.push_back(scene.createObject("c" + std::to_string(i), area));
    }
    // Top-left corner of a cell inside the area.
    Vec2 topLeft(int i) const {
        // Both rectangles are in canvas units; taking the area's corner away leaves a position
        // that can be compared with the start and pitch in the table of cases.
        const engine::Rect b = cells[static_cast<size_t>(i)]->rect().canvasBounds();
        const engine::Rect a = area->rect().canvasBounds();
        return {b.x - a.x, b.y - a.y};
    }
};

}  // namespace

// Each picture shows the grid as the player sees it, rows top to bottom separated by '/', with
// the child index in each place the layout fills and '.' where it leaves a gap.
TEST_F(LayoutScene, CellsGoWhereCornerAxisAndConstraintPutThem) {
    // Three cells of 100 with two gaps of 10 take 320, so 330 holds three columns with 10 to
    // spare, while a fourth would need 430.
    const Vec2 k330{330, 330};
    const struct Case {
        const char* what;
        Corner corner;
        Axis axis;
        Constraint constraint;
        // Columns or rows, depending on the constraint. The flexible cases set 1 here and still
        // expect several columns, because the room decides there.
        int count;
        int cells;
        Vec2 area;
        float padding;
        ChildAlignment alignment;
        // Follows from alignment and padding: two centred cells take 210 x 100 of 440 x 330 and so
        // start at (115, 115), and a 210 x 210 grid pushed to the lower right of 330 with padding
        // 20 starts at 330 - 20 - 210 = 100.
        Vec2 start;  // the grid's top-left corner in the area
        const char* picture;
        // Includes the padding: two columns take 210, and 20 on either side makes 250. For a
        // flexible grid the width is not the one laid out: four cells ask for 210, two columns,
        // though 330 of room puts three in the first row.
        Vec2 preferred;  // width and height from the input passes
        // A flexible grid can shrink to a single column, hence 100. A fixed one needs all its
        // columns, so four columns ask for 430 even when only two cells exist.
        float minWidth;
    } cases[] = {
        {"3 columns, 7 cells: the last row holds one",
         Corner::UpperLeft,
         Axis::Horizontal,
         Constraint::FixedColumnCount,
         3,
         7,
         k330,
         0,
         ChildAlignment::UpperLeft,
         {0, 0},
         "012/345/6..",
         {320, 320},
         320},
        {"from the upper right",
         Corner::UpperRight,
         Axis::Horizontal,
         Constraint::FixedColumnCount,
         3,
         7,
         k330,
         0,
         ChildAlignment::UpperLeft,
         {0, 0},
         "210/543/..6",
         {320, 320},
         320},
        {"from the lower left",
         Corner::LowerLeft,
         Axis::Horizontal,
         Constraint::FixedColumnCount,
         3,
         7,
         k330,
         0,
         ChildAlignment::UpperLeft,
         {0, 0},
         "6../345/012",
         {320, 320},
         320},
        {"from the lower right: first cell lower right, fourth upper right",
         Corner::LowerRight,
         Axis::Horizontal,
         Constraint::FixedColumnCount,
         3,
         6,
         k330,
         0,
         ChildAlignment::UpperLeft,
         {0, 0},
         "543/210",
         {320, 210},
         320},
        {"3 columns filled down",
         Corner::UpperLeft,
         Axis::Vertical,
         Constraint::FixedColumnCount,
         3,
         7,
         k330,
         0,
         ChildAlignment::UpperLeft,
         {0, 0},
         "036/14./25.",
         {320, 320},
         320},
        {"3 columns filled up from the lower right",
         Corner::LowerRight,
         Axis::Vertical,
         Constraint::FixedColumnCount,
         3,
         7,
         k330,
         0,
         ChildAlignment::UpperLeft,
         {0, 0},
         ".52/.41/630",
         {320, 320},
         320},
        {"2 rows filled across",
         Corner::UpperLeft,
         Axis::Horizontal,
         Constraint::FixedRowCount,
         2,
         5,
         k330,
         0,
         ChildAlignment::UpperLeft,
         {0, 0},
         "012/34.",
         {320, 210},
         320},
        {"2 rows filled down",
         Corner::UpperLeft,
         Axis::Vertical,
         Constraint::FixedRowCount,
         2,
         5,
         k330,
         0,
         ChildAlignment::UpperLeft,
         {0, 0},
         "024/13.",
         {320, 210},
         320},
        {"2 rows filled down from the upper right",
         Corner::UpperRight,
         Axis::Vertical,
         Constraint::FixedRowCount,
         2,
         5,
         k330,
         0,
         ChildAlignment::UpperLeft,
         {0, 0},
         "420/.31",
         {320, 210},
         320},
        {"2 rows filled up from the lower left",
         Corner::LowerLeft,
         Axis::Vertical,
         Constraint::FixedRowCount,
         2,
         5,
         k330,
         0,
         ChildAlignment::UpperLeft,
         {0, 0},
         "13./024",
         {320, 210},
         320},
        {"flexible: 330 wide holds 3 columns of 100 with 10 between",
         Corner::UpperLeft,
         Axis::Horizontal,
         Constraint::Flexible,
         1,
         5,
         k330,
         0,
         ChildAlignment::UpperLeft,
         {0, 0},
         "012/34.",
         {320, 210},
         100},
        {"flexible filled down: 220 high holds 2 rows",
         Corner::UpperLeft,
         Axis::Vertical,
         Constraint::Flexible,
         1,
         5,
         {330, 220},
         0,
         ChildAlignment::UpperLeft,
         {0, 0},
         "024/13.",
         {320, 210},
         100},
        {"flexible from the upper right uses only the filled rows",
         Corner::UpperRight,
         Axis::Horizontal,
         Constraint::Flexible,
         1,
         4,
         k330,
         0,
         ChildAlignment::UpperLeft,
         {0, 0},
         "210/..3",
         {210, 210},
         100},
        {"flexible, 2 cells centred in the room they leave",
         Corner::UpperLeft,
         Axis::Horizontal,
         Constraint::Flexible,
         1,
         2,
         {440, 330},
         0,
         ChildAlignment::MiddleCenter,
         {115, 115},
         "01",
         {210, 100},
         100},
        {"padding, aligned to the lower right",
         Corner::UpperLeft,
         Axis::Horizontal,
         Constraint::FixedColumnCount,
         2,
         3,
         k330,
         20,
         ChildAlignment::LowerRight,
         {100, 100},
         "01/2.",
         {250, 250},
         250},
        {"4 columns, 2 cells, from the right: only the columns used count",
         Corner::UpperRight,
         Axis::Horizontal,
         Constraint::FixedColumnCount,
         4,
         2,
         {440, 330},
         0,
         ChildAlignment::UpperLeft,
         {0, 0},
         "10",
         {430, 100},
         430},
    };
    // The expected positions below use a pitch of 110, which is this cell plus this gap; change
    // them together.
    const Vec2 cell{100, 100}, gap{10, 10};
    // The cases share one scene, so each one builds its own area and takes it down again at the
    // end of the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        build(c.area, c.cells);
        layout->setStartCorner(c.corner);
        layout->setStartAxis(c.axis);
        layout->setConstraint(c.constraint);
        layout->setConstraintCount(c.count);
        layout->setCellSize(cell);
        layout->setSpacing(gap);
        layout->paddingLeft = layout->paddingRight = layout->paddingTop = layout->paddingBottom =
            c.padding;
        layout->childAlignment = c.alignment;
        // The cells are placed during a frame, so the settings have to be made before this step
        // and the positions read after it.
        steps(1);

        // (-1, -1) is a corner no case expects. If a picture named one cell twice and left another
        // out, the count below would still match, but the cell left out would keep this value and
        // fail its position check.
        std::vector<Vec2> expected(static_cast<size_t>(c.cells), Vec2{-1, -1});
        int row = 0, column = 0, seen = 0;
        // Reads the picture into positions. In "6../345/012" the 6 is at row 0, column 0 and lands
        // at (0, 0), the 3 at (0, 110), and the 2 at row 2, column 2, which is (220, 220).
        for (const char* p = c.picture; *p; ++p) {
            if (*p == '/') {
                ++row;
                column = 0;
                // Skips the column increment at the end of the loop; otherwise every row after the
                // first would start at column 1.
                continue;
            }
            if (*p != '.') {
                // One character stands for one cell, so a picture can describe ten cells at most,
                // 0 to 9.
                expected[static_cast<size_t>(*p - '0')] =
                    c.start + Vec2{110.0f * column, 110.0f * row};
                ++seen;
            }
            // A '.' moves on as well without setting a position, which is how "..6" puts cell 6 at
            // 220 from the left.
            ++column;
        }
        ASSERT_EQ(seen, c.cells) << "the picture shows every cell once";
        for (int i = 0; i < c.cells; ++i) {
            EXPECT_TRUE(near(topLeft(i), expected[static_cast<size_t>(i)]))
                << "cell " << i << " at " << str(topLeft(i)) << ", expected "
                << str(expected[static_cast<size_t>(i)]);
            EXPECT_TRUE(near(cells[static_cast<size_t>(i)]->rect().size(), cell));
        }
        EXPECT_FLOAT_EQ(layout->preferredWidth(), c.preferred.x);
        EXPECT_FLOAT_EQ(layout->preferredHeight(), c.preferred.y);
        EXPECT_FLOAT_EQ(layout->minWidth(), c.minWidth);

        scene.destroy(area);
        // The cells went with their area. Emptying the list drops the dead pointers and lets the
        // next `build` start again at index 0.
        cells.clear();
        steps(1);
    }
}

// The row that applies is the first whose `validChildCount` is at least the number of active
// children: 6 active take the row for 6, and 7 move on to the row for 9. Inactive children stay in
// the area but do not count.
TEST_F(LayoutScene, TableRowFollowsTheNumberOfActiveChildren) {
    build({1000, 1000}, 12);
    auto row = [](int valid, int columns, float side) {
        LayoutClass r;
        r.validChildCount = valid;
        r.constraint = Constraint::FixedColumnCount;
        r.constraintCount = columns;
        r.cellSize = {side, side};
        r.spacing = {side / 10, side / 10};
        return r;
    };
    // The rows are in ascending order. The one for 40 is never reached with twelve children, which
    // shows that the smallest sufficient row wins and not the last one.
    layout->layoutClass = {row(6, 2, 300), row(9, 3, 200), row(12, 4, 100), row(40, 5, 50)};
    // Together these give the share of a cell that the picture takes: 160 / 200 = 0.8 of the width
    // and 120 / 200 = 0.6 of the height. The first row's 300 x 300 cell therefore holds a 240 x
    // 180 picture.
    layout->designerTileSize = {200, 200};
    layout->designerImageSize = {160, 120};
    const struct {
        int active;
        int validChildCount;  // of the row that applies
        int columns;
    } cases[] = {{1, 6, 2}, {6, 6, 2}, {7, 9, 3}, {9, 9, 3}, {10, 12, 4}, {12, 12, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.active);
        for (int i = 0; i < 12; ++i) cells[static_cast<size_t>(i)]->setActive(i < c.active);
        steps(1);
        // Points to the row in use. The rows above were made without an `itemSize`, so the value
        // checked below was worked out by the layout.
        const LayoutClass* r = layout->currentLayoutClass();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->validChildCount, c.validChildCount);
        EXPECT_EQ(layout->constraintCount(), c.columns);
        EXPECT_EQ(layout->cellSize(), r->cellSize);
        EXPECT_EQ(layout->spacing, r->spacing);
        EXPECT_EQ(cells[0]->rect().size(), r->cellSize) << "the cells take the row's size";
        // The picture keeps the artwork's 160 x 120 in 200 x 200.
        EXPECT_TRUE(near(r->itemSize, {r->cellSize.x * 0.8f, r->cellSize.y * 0.6f}))
            << str(r->itemSize);
    }
    // The worked example: a 100 x 100 cell holds an 80 x 60 picture.
    EXPECT_TRUE(near(layout->currentLayoutClass()->itemSize, {80, 60}));
}

// Covers a table that is too short: before any row has applied, the layout keeps the values it was
// constructed with; after one has, it keeps that row, even when the children outgrow it.
TEST_F(LayoutScene, NoRowLargeEnoughKeepsTheLastChoiceOrNone) {
    build({1000, 1000}, 5);
    LayoutClass small;
    small.validChildCount = 4;
    small.constraintCount = 2;
    small.cellSize = {120, 80};
    layout->layoutClass = {small};
    steps(1);
    EXPECT_EQ(layout->currentLayoutClass(), nullptr) << "no row was ever large enough";
    EXPECT_EQ(layout->cellSize(), Vec2(100, 100)) << "the construction size stays";
    EXPECT_EQ(layout->constraintCount(), 2);

    // Four active children fit the only row, so it is taken now. Showing the fifth again exceeds
    // the row, yet its size stays and the returning cell gets it too.
    cells[4]->setActive(false);
    steps(1);
    ASSERT_NE(layout->currentLayoutClass(), nullptr);
    cells[4]->setActive(true);
    steps(1);
    ASSERT_NE(layout->currentLayoutClass(), nullptr) << "the last row stays";
    EXPECT_EQ(layout->cellSize(), Vec2(120, 80));
    EXPECT_EQ(cells[4]->rect().size(), Vec2(120, 80));

    // Counts below 1 are raised to 1, and this shows at once, with no frame in between.
    layout->setConstraintCount(0);
    EXPECT_EQ(layout->constraintCount(), 1);
    layout->setConstraintCount(-3);
    EXPECT_EQ(layout->constraintCount(), 1);
}

// Both components do their work when their object becomes active, so no frame is stepped here: the
// results are read straight after `setActive`.
TEST_F(LayoutScene, ResizeAndStoreResetActOnEveryActivation) {
    build({1000, 1000}, 0);
    // Without a board layout there is no picture size.
    GameObject* holder = scene.createObject("holder", area);
    holder->rect().place({0, 0}, {0, 0}, {300, 300});
    // Created inactive, so that the component is already attached when the object is first
    // activated.
    GameObject* pic = scene.createObject("pic", holder, false);
    // Anchor, pivot, position and size all start with values other than those expected below, so
    // each check proves that the activation wrote them.
    pic->rect().place({0, 0}, {40, 40}, {10, 10}, {0, 0});
    pic->addComponent<Zephyra::ResizeAccordingToGrid>();
    pic->setActive(true);
    EXPECT_EQ(pic->rect().size(), Vec2(0, 0));
    EXPECT_EQ(pic->rect().anchorMin, Vec2(0.5f, 0.5f));
    EXPECT_EQ(pic->rect().pivot, Vec2(0.5f, 0.5f));
    EXPECT_EQ(pic->rect().anchoredPosition, Vec2(0, 0));

    GameObject* list = scene.createObject("storeGrid", area);
    GameObject* pointer = scene.createObject("tutorialObject", area);
    GameObject* target = scene.createObject("targetObject", list);
    target->rect().place({0, 0}, {200, 700}, {50, 50});
    GameObject* store = scene.createObject("UnitStore", area, false);
    // The store is still inactive here, which leaves time to set the three references before the
    // first activation uses them.
    auto* reset = store->addComponent<Zephyra::ResetStoreGridPosition>();
    reset->storeGrid = list;
    reset->tutorialObject = pointer;
    reset->targetObject = target;
    // The second round shows that the reset belongs to every opening and not just the first. It
    // needs the deactivation at the end of the loop, since only a change to active triggers it.
    for (int opening = 0; opening < 2; ++opening) {
        list->rect().setLocalPosition({0, -640});  // scrolled down
        store->setActive(true);
        EXPECT_EQ(list->rect().localPosition(), Vec2(0, 0));
        // The target sits inside the list and moves with it, so the pointer has to be placed after
        // the list is back at the top; placed earlier, it would be off by the distance scrolled.
        EXPECT_TRUE(near(pointer->rect().position(), target->rect().position()));
        store->setActive(false);
    }
}

// ---------------------------------------------------------------- the real board

namespace {

// What the shipped table gives for a number of open cells.
struct BoardSize {
    int open;
    // The expected cell size, gaps excluded. Six cells in two columns and three rows get (1032 -
    // 12) / 2 = 510 by (1152 - 24) / 3 = 376.
    Vec2 box;
};

}  // namespace

// The counts take in the last one of each table row and also 7, the first that needs the
// three-column row, so 7 and 9 expect the same size.
TEST_F(TestGame, BoardCellsFillTheBoardAreaWithoutOverlap) {
    const BoardSize cases[] = {
        {6, {510, 376}},  {7, {336, 376}},  {9, {336, 376}},  {12, {336, 279}}, {16, {249, 279}},
        {20, {249, 220}}, {25, {196, 220}}, {30, {196, 182}}, {35, {196, 154}}, {40, {162, 154}}};
    for (const BoardSize& c : cases) {
        SCOPED_TRACE(c.open);
        // Puts kites in cells 1 to 3, which the size check at the end of the loop relies on.
        layBoard({0, 1, 2}, c.open);
        ASSERT_EQ(gameData().maxGridSlots(), c.open);
        EXPECT_EQ(CustomGridLayout::CURRENT_BOXSIZE(), c.box);
        // The artwork is 195 x 150 for a tile of 200 x 146, so a picture is a little narrower than
        // its cell but slightly taller: a height of 376 gives about 386.3.
        EXPECT_TRUE(near(CustomGridLayout::CURRENT_ELEMENTSIZE(),
                         {c.box.x * 195 / 200, c.box.y * 150 / 146}));
        std::vector<engine::Rect> open;
        // Start values beyond any canvas position, so the first open cell replaces all four.
        float top = 1e9f, bottom = -1e9f, left = 1e9f, right = -1e9f;
        // Goes through every slot the board can have; the ones not yet opened are inactive and
        // skipped. The count after the loop proves that exactly the expected number was open.
        for (int n = 1; n <= Zephyra::GridManager::kMaxSlots; ++n) {
            if (!cell(n)->activeInHierarchy()) continue;
            const engine::Rect b = cell(n)->rect().canvasBounds();
            EXPECT_TRUE(near({b.w, b.h}, c.box)) << "cell " << n;
            // Comparing each cell with those collected before it covers every pair once.
            for (const engine::Rect& o : open) EXPECT_FALSE(overlap(b, o)) << "cell " << n;
            open.push_back(b);
            top = std::min(top, b.y);
            bottom = std::max(bottom, b.y + b.h);
            left = std::min(left, b.x);
            right = std::max(right, b.x + b.w);
        }
        ASSERT_EQ(static_cast<int>(open.size()), c.open);
        // Inside the board area (y 300 to 1500, full width) with its 24 of padding, and using
        // nearly all of it: less than one cell's spacing is left over on either axis.
        EXPECT_GE(left, 24 - 0.01f);
        EXPECT_LE(right, 1080 - 24 + 0.01f);
        EXPECT_GE(top, 300 + 24 - 0.01f);
        EXPECT_LE(bottom, 1500 - 24 + 0.01f);
        // 1032 and 1152 are the area's 1080 x 1200 less 24 on each side. Nine cells fill it
        // exactly: 3 x 336 + 2 x 12 = 1032 and 3 x 376 + 2 x 12 = 1152. Other rows may fall short,
        // as cell sizes are whole numbers.
        EXPECT_GT(right - left, 1032 - 12);
        EXPECT_GT(bottom - top, 1152 - 12);
        // The kites take the cell size; their pictures the picture size.
        for (int n = 1; n <= 3; ++n) {
            GameObject* kite = slot(n)->item();
            ASSERT_TRUE(kite);
            EXPECT_EQ(kite->rect().sizeDelta, c.box);
            EXPECT_TRUE(
                near(kite->child(1)->rect().sizeDelta, CustomGridLayout::CURRENT_ELEMENTSIZE()));
        }
    }
    // Past the table's last row there is no size to give.
    gameData().setMaxGridSlots(41);
    // This differs from a layout object, which holds on to its last row when the children outgrow
    // the table: these two answer from the number of open slots and give zero.
    EXPECT_EQ(CustomGridLayout::CURRENT_BOXSIZE(), Vec2(0, 0));
    EXPECT_EQ(CustomGridLayout::CURRENT_ELEMENTSIZE(), Vec2(0, 0));
}

TEST_F(TestGame, OpeningACellRelaysTheBoardAndResizesTheKites) {
    // The -1 entries leave cells 3 to 5 empty, so the kites are in cells 1, 2 and 6. Six open
    // cells is the most the two-column row allows, and one more changes the whole grid.
    layBoard({0, 1, -1, -1, -1, 2}, 6);
    GameObject* first = slot(1)->item();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->rect().sizeDelta, Vec2(510, 376));

    grid().UnlockNewGridSlot();
    // The new count is already in the store when the unlock returns, with no frame needed to save
    // it.
    EXPECT_EQ(store().readInt("maxGridSlotsPlayer", 0), 7);
    // The kites fit the new cells at once, before the cells themselves move.
    for (int n : {1, 2, 6}) {
        GameObject* kite = slot(n)->item();
        ASSERT_TRUE(kite) << n;
        EXPECT_EQ(kite->rect().sizeDelta, Vec2(336, 376)) << n;
        EXPECT_TRUE(
            near(kite->child(1)->rect().sizeDelta, {336 * 195 / 200.0f, 376 * 150 / 146.0f}));
    }
    // The cells themselves take their new size and place in this frame.
    steps(1);
    ASSERT_TRUE(cell(7)->activeInHierarchy());
    // Now three columns: cell 4 starts the second row under cell 1, cell 7 the third.
    for (int n = 1; n <= 7; ++n) EXPECT_EQ(cell(n)->rect().size(), Vec2(336, 376)) << n;
    const engine::Rect c1 = cell(1)->rect().canvasBounds();
    const engine::Rect c3 = cell(3)->rect().canvasBounds();
    const engine::Rect c4 = cell(4)->rect().canvasBounds();
    const engine::Rect c7 = cell(7)->rect().canvasBounds();
    EXPECT_FLOAT_EQ(c1.x, 24);
    // The pitch is cell plus gap: 336 + 12 = 348 across and 376 + 12 = 388 down. Cell 3 is two
    // pitches to the right, and cell 7, alone in the third row, two pitches down.
    EXPECT_FLOAT_EQ(c3.x, 24 + 2 * 348);
    EXPECT_FLOAT_EQ(c3.y, c1.y);
    EXPECT_FLOAT_EQ(c4.x, c1.x);
    EXPECT_FLOAT_EQ(c4.y, c1.y + 388);
    EXPECT_FLOAT_EQ(c7.y, c1.y + 2 * 388);
    // The kites sit centred in their (moved) cells.
    for (int n : {1, 2, 6})
        EXPECT_TRUE(
            near(slot(n)->item()->rect().canvasCenter(), cell(n)->rect().canvasCenter(), 0.5f));
}

// The counterpart of the bare scene, where the size came out as zero: with nine open cells the
// component finds a cell of 336 x 376 and makes the picture 327.6 wide and about 386.3 high.
TEST_F(TestGame, PicturesSizedByTheGridWhenTheyAppear) {
    layBoard({0}, 9);
    GameObject* pic = scene().createObject("reward", cell(5), false);
    pic->addComponent<Zephyra::ResizeAccordingToGrid>();
    pic->setActive(true);
    EXPECT_TRUE(near(pic->rect().size(), {336 * 195 / 200.0f, 376 * 150 / 146.0f}));
    EXPECT_TRUE(near(pic->rect().canvasCenter(), cell(5)->rect().canvasCenter()));
}

// ---------------------------------------------------------------- the table file

namespace {

// The size the rows must fit into and the number of cells the last row must reach.
const content::BoardArea kBoard{{1080, 1200}, 40};

// A table of one row for all 40 cells; the cases below change one piece of it.
const std::string kGood = R"({
  "designerTileSize": [200, 146],
  "designerImageSize": [195, 150],
  "padding": {"left": 24, "right": 24, "top": 24, "bottom": 24},
  "childAlignment": "MiddleCenter",
  "startCorner": "UpperLeft",
  "rows": [
    {"validChildCount": 40, "axis": "Horizontal", "constraint": "FixedColumnCount", "constraintCount": 6, "cellSize": [162, 154], "spacing": [12, 12]}
  ]
})";

// Changes the first occurrence only, in a copy, so `kGood` stays intact. If the piece is not
// found, the test fails with its text; otherwise a case could go on with an unchanged, valid
// table.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

TEST(LayoutTableFile, BadTablesNameTheFileAndTheField) {
    // The unchanged table has to parse first; only then can each failure below be put down to the
    // one piece changed. It also shows that the reason may be left out by passing null.
    ASSERT_TRUE(content::parseLayoutTable(kGood, kBoard, "layout.json", nullptr));
    // Must match the row in `kGood` character for character, because the cases that drop, double
    // or alter the whole row search for this text.
    const std::string row40 =
        R"({"validChildCount": 40, "axis": "Horizontal", "constraint": "FixedColumnCount", "constraintCount": 6, "cellSize": [162, 154], "spacing": [12, 12]})";
    const struct {
        std::string text;
        // The numbers follow from the change. A width of 163 takes 6 x 163 + 5 x 12 = 1038, and 40
        // cells in 6 columns need 7 rows, 7 x 154 + 6 x 12 = 1150. The broken first text has 10
        // characters, so its error is at column 11.
        const char* message;  // the start of the message
    } cases[] = {
        {"{\"rows\": [", "layout.json: line 1, column 11: "},
        {replaced(kGood, "\"axis\": \"Horizontal\", ",
                  "\"axis\": \"Horizontal\", \"axis\": \"Vertical\", "),
         "layout.json: rows[0].axis: given twice"},
        {"[]", "layout.json: must hold an object"},
        {replaced(kGood, "\"startCorner\"", "\"startcorner\""),
         "layout.json: startcorner: unknown field"},
        {replaced(kGood, "[200, 146]", "[0, 146]"),
         "layout.json: designerTileSize: must be [width, height], numbers above 0"},
        {replaced(kGood, "\"top\": 24, ", ""), "layout.json: padding.top: missing"},
        {replaced(kGood, "\"bottom\": 24", "\"bottom\": -1"),
         "layout.json: padding.bottom: must be a number, 0 or more"},
        {replaced(kGood, "\"MiddleCenter\"", "\"Centre\""),
         "layout.json: childAlignment: must be \"UpperLeft\""},
        {replaced(kGood, "\"FixedColumnCount\"", "\"FixedColumns\""),
         "layout.json: rows[0].constraint: must be \"Flexible\", \"FixedColumnCount\" or "
         "\"FixedRowCount\""},
        {replaced(kGood, "\"validChildCount\": 40", "\"validChildCount\": 0"),
         "layout.json: rows[0].validChildCount: must be a whole number, 1 or more"},
        {replaced(kGood, "\"constraintCount\": 6", "\"constraintCount\": 2.5"),
         "layout.json: rows[0].constraintCount: must be a whole number, 1 or more"},
        {replaced(kGood, "[162, 154]", "[162, -154]"),
         "layout.json: rows[0].cellSize: must be [width, height], numbers above 0"},
        {replaced(kGood, "[12, 12]", "[12]"),
         "layout.json: rows[0].spacing: must be [horizontal, vertical]"},
        {replaced(kGood, "\"spacing\"", "\"gap\""), "layout.json: rows[0].gap: unknown field"},
        {replaced(kGood, "\"rows\": [", "\"rows\": [7, "),
         "layout.json: rows[0]: must be an object"},
        {replaced(kGood, "[162, 154]", "[163, 154]"),
         "layout.json: rows[0]: 40 cells of 163 x 154 in 6 columns and 7 rows take 1038 x 1150, "
         "more than the 1032 x 1152 inside the padding of the 1080 x 1200 board area"},
        {replaced(kGood, row40, replaced(row40, "40", "35")),
         "layout.json: rows: the last row is valid for 35 cells, but the board opens up to 40"},
        {replaced(kGood, row40, row40 + ", " + row40),
         "layout.json: rows[1].validChildCount: 40 is not above the 40 of rows[0]"},
        {replaced(kGood, row40, ""), "layout.json: rows: must list at least one row"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string why;
        EXPECT_FALSE(content::parseLayoutTable(c.text, kBoard, "layout.json", &why));
        // `rfind` with position 0 can match only at the start, so this tests for a prefix and
        // leaves the rest of the message free.
        EXPECT_EQ(why.rfind(c.message, 0), 0u) << why;
    }
}

// The shipped rows: for every row, no other number of columns would give the pictures more room,
// and its cells are as large as the area inside the padding allows on both axes.
TEST(LayoutTableFile, ShippedRowsKeepCellsAsLargeAsTheBoardAllows) {
    std::string why;
    std::optional<content::LayoutTable> t = content::loadBoardLayout(&why);
    ASSERT_TRUE(t) << why;
    const Vec2 inner{1080 - t->paddingLeft - t->paddingRight,
                     1200 - t->paddingTop - t->paddingBottom};
    // The tighter axis decides. A 162 x 154 cell allows 162 x 195 / 200 = 157.95 across and about
    // 158.2 down, so the side is 157.95.
    auto picture = [&](Vec2 cell) {  // the side of a square picture that fits the cell's artwork
        return std::min(cell.x * t->designerImageSize.x / t->designerTileSize.x,
                        cell.y * t->designerImageSize.y / t->designerTileSize.y);
    };
    std::vector<int> counts;
    for (const LayoutClass& r : t->rows) {
        SCOPED_TRACE(r.validChildCount);
        counts.push_back(r.validChildCount);
        // The formula below starts from a number of columns, so it means nothing for a row with
        // another constraint.
        ASSERT_EQ(r.constraint, Constraint::FixedColumnCount);
        // The largest whole-number cell for this many columns. The rows are rounded up: 40 cells
        // in 6 columns give (40 + 5) / 6 = 7. With gaps of 12 that leaves (1032 - 60) / 6 = 162
        // across and (1152 - 72) / 7 = 154.3 down, cut to 154.
        auto largest = [&](int columns) {
            const int rows = (r.validChildCount + columns - 1) / columns;
            return Vec2{std::floor((inner.x - (columns - 1) * r.spacing.x) / columns),
                        std::floor((inner.y - (rows - 1) * r.spacing.y) / rows)};
        };
        EXPECT_EQ(r.cellSize, largest(r.constraintCount)) << str(largest(r.constraintCount));
        // More columns than cells would only add empty ones, so the search stops there. The half
        // unit of slack keeps the rounding down of cell sizes from deciding between two close
        // column counts.
        for (int columns = 1; columns <= r.validChildCount; ++columns)
            EXPECT_LE(picture(largest(columns)), picture(r.cellSize) + 0.5f)
                << columns << " columns";
    }
    // Fixes the shipped steps. They rise strictly and end at 40, as the parser demands of any
    // table.
    EXPECT_EQ(counts, (std::vector<int>{6, 9, 12, 16, 20, 25, 30, 35, 40}));
}

TEST(LayoutTableFile, BadTableStopsTheStartWithTheReason) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's directory.
    const fs::path dir =
        fs::temp_directory_path() / ("zephyra-layout-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Has to be read before the variable is changed below, while it still leads to the shipped
    // tables.
    const std::string shipped = content::dataDir();
    // The other tables are copied unchanged, so the layout is the only one that can stop the
    // start. A file the shipped directory lacks is passed over.
    for (const char* f : {"kites.json", "board.json", "levels.json"})
        if (fs::exists(fs::path(shipped) / f))
            fs::copy_file(fs::path(shipped) / f, dir / f, fs::copy_options::overwrite_existing);
    // The stream is a temporary and closes at the end of this statement, so the whole file is on
    // disk before the session reads it.
    std::ofstream(dir / "layout.json") << replaced(kGood, "[162, 154]", "[162, 0]");
    const char* old = std::getenv("ZEPHYRA_DATA_DIR");
    // Copied because `setenv` may invalidate the pointer from `getenv`; afterwards `old` serves
    // only to tell whether the variable was set at all.
    const std::string saved = old ? old : "";
    setenv("ZEPHYRA_DATA_DIR", dir.c_str(), 1);

    app::GameSession::Config c;
    c.inMemoryStore = true;
    std::string why;
    auto session = app::GameSession::create(c, &why);
    // The environment belongs to the whole process, so it is put back before the checks and before
    // any other test runs. A variable that was unset is removed again, not left as an empty
    // string.
    if (old)
        setenv("ZEPHYRA_DATA_DIR", saved.c_str(), 1);
    else
        unsetenv("ZEPHYRA_DATA_DIR");
    fs::remove_all(dir);
    EXPECT_FALSE(session);
    EXPECT_EQ(why.rfind("layout.json: rows[0].cellSize: must be [width, height]", 0), 0u) << why;
}
