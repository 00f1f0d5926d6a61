/*
 * Turns the JSON text of a board layout into a checked table and copies such a table into a grid
 * layout. Loading reads the file, parses it, rejects unknown names, reads each field, and last
 * tests the rows against each other and the board area. The field readers return a problem as
 * text, empty when all is well, and the parser puts the file name in front of the first one it
 * meets. A table is returned only when no step found a problem, so partly filled values never
 * reach a caller.
 */
#include "content/LayoutTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <set>
#include <system_error>
#include <utility>

#include "content/JsonFile.h"

namespace content {

namespace {

using namespace content::jsonfile;
namespace fs = std::filesystem;

// A number as messages quote it: whole numbers without a fraction, others to 2 places at most.
std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    // Zeros go first, then the bare point: 12.50 gives "12.5", while 100.00 is cut to "100." and
    // then to "100".
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

std::string pairText(engine::Vec2 v) { return num(v.x) + " x " + num(v.y); }

// A number that fits a float and keeps its floor after narrowing.
bool amount(const json& v, Floor lowest, float* out) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    // Tested before the cast because a double beyond float's range has no defined float value.
    // Written as a negated comparison so that NaN is refused too.
    if (!(std::abs(d) <= std::numeric_limits<float>::max())) return false;
    const float f = static_cast<float>(d);
    // Judged on the float: 1e-50 is above 0 as a double but narrows to 0, so AboveZero refuses it.
    if (lowest == Floor::AboveZero ? !(f > 0) : !(f >= 0)) return false;
    *out = f;
    return true;
}

// obj[key] as [x, y]; the problem as "<key>: <what>", or empty.
std::string readPair(const json& obj, const char* key, Floor lowest, const char* names,
                     engine::Vec2* out) {
    const std::string rule = std::string("must be [") + names + "], numbers " +
                             (lowest == Floor::AboveZero ? "above 0" : "0 or more") +
                             " that fit a 32-bit float";
    auto it = obj.find(key);
    if (it == obj.end()) return std::string(key) + ": missing (" + rule + ")";
    // The size is tested before the elements are touched. If the second number is bad, the first
    // is already stored in out->x, so a caller must drop the pair whenever a problem comes back.
    if (!it->is_array() || it->size() != 2 || !amount((*it)[0], lowest, &out->x) ||
        !amount((*it)[1], lowest, &out->y))
        return std::string(key) + ": " + rule;
    return {};
}

// obj[key] as a whole number of 1 or more.
std::string readCount(const json& obj, const char* key, int32_t* out) {
    const std::string rule = "a whole number, 1 or more";
    auto it = obj.find(key);
    if (it == obj.end()) return std::string(key) + ": missing (" + rule + ")";
    int64_t v = 0;
    // Unsigned must be asked first, because is_number_integer is also true for unsigned values. A
    // value too large for int32_t becomes -1, so 3000000000 fails the range test below instead of
    // wrapping. Negative integers take the second branch, and 2.0 counts as a fraction and is
    // refused.
    if (it->is_number_unsigned()) {
        const uint64_t u = it->get<uint64_t>();
        v = u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) ? -1
                                                                         : static_cast<int64_t>(u);
    } else if (it->is_number_integer()) {
        v = it->get<int64_t>();
    } else {
        return std::string(key) + ": must be " + rule;
    }
    if (v < 1 || v > std::numeric_limits<int32_t>::max())
        return std::string(key) + ": must be " + rule;
    *out = static_cast<int32_t>(v);
    return {};
}

// obj[key] as one of `names`, which are the enumeration's values in order.
template <typename E>
std::string readChoice(const json& obj, const char* key, std::initializer_list<const char*> names,
                       E* out) {
    std::string list;
    std::size_t i = 0;
    for (const char* n : names) {
        // Joins the names for the message: three of them read "A", "B" or "C".
        list += (i == 0 ? "\"" : i + 1 == names.size() ? " or \"" : ", \"") + std::string(n) + "\"";
        ++i;
    }
    auto it = obj.find(key);
    if (it == obj.end()) return std::string(key) + ": missing (" + list + ")";
    i = 0;
    for (const char* n : names) {
        // The position in the list becomes the enumeration value, so the names must stay in step
        // with the enumeration, starting at 0. The match is case-sensitive, and a value that is
        // not a string matches nothing and ends in the message below.
        if (*it == n) {
            *out = static_cast<E>(i);
            return {};
        }
        ++i;
    }
    return std::string(key) + ": must be " + list;
}

// Problems start with ":" or "." because the caller puts "rows[i]" directly in front, giving for
// example "rows[2].axis: missing (...)".
std::string readRow(const json& r, Zephyra::LayoutClass* row) {
    if (!r.is_object()) return ": must be an object";
    if (std::string p = unknownField(r, {"validChildCount", "axis", "constraint",
                                         "constraintCount", "cellSize", "spacing"});
        !p.empty())
        return "." + p;
    // All six reads run while the list is being built, before the loop looks at any result. The
    // first problem in the listed order is the one reported, and the row may then be partly
    // filled.
    for (std::string p :
         {readCount(r, "validChildCount", &row->validChildCount),
          readChoice(r, "axis", {"Horizontal", "Vertical"}, &row->axis),
          readChoice(r, "constraint", {"Flexible", "FixedColumnCount", "FixedRowCount"},
                     &row->constraint),
          readCount(r, "constraintCount", &row->constraintCount),
          readPair(r, "cellSize", Floor::AboveZero, "width, height", &row->cellSize),
          readPair(r, "spacing", Floor::ZeroOrMore, "horizontal, vertical", &row->spacing)})
        if (!p.empty()) return "." + p;
    return {};
}

std::string readPadding(const json& doc, LayoutTable* t) {
    auto it = doc.find("padding");
    const char* rule = "an object {\"left\", \"right\", \"top\", \"bottom\"}, numbers 0 or more";
    if (it == doc.end()) return std::string("padding: missing (") + rule + ")";
    if (!it->is_object()) return std::string("padding: must be ") + rule;
    if (std::string p = unknownField(*it, {"left", "right", "top", "bottom"}); !p.empty())
        return "padding." + p;
    // Ties each key to the member it fills. All four sides are required; a missing one is a
    // problem, not a 0.
    for (auto [key, out] : {std::pair{"left", &t->paddingLeft}, std::pair{"right", &t->paddingRight},
                            std::pair{"top", &t->paddingTop}, std::pair{"bottom", &t->paddingBottom}}) {
        auto v = it->find(key);
        if (v == it->end()) return std::string("padding.") + key + ": missing (a number, 0 or more)";
        if (!amount(*v, Floor::ZeroOrMore, out))
            return std::string("padding.") + key + ": must be a number, 0 or more";
    }
    return {};
}

}  // namespace

void LayoutTable::applyTo(Zephyra::CustomGridLayout& layout) const {
    layout.layoutClass = rows;
    layout.designerTileSize = designerTileSize;
    layout.designerImageSize = designerImageSize;
    layout.paddingLeft = paddingLeft;
    layout.paddingRight = paddingRight;
    layout.paddingTop = paddingTop;
    layout.paddingBottom = paddingBottom;
    layout.childAlignment = childAlignment;
    layout.setStartCorner(startCorner);
    // Asked for last, so that the rebuild works from the complete table and not from a mix of old
    // and new values.
    layout.markForRebuild();
}

std::string layoutTableProblem(const LayoutTable& t, const BoardArea& board) {
    // The check after the loop reads rows.back(), which needs at least one row.
    if (t.rows.empty()) return "rows: must list at least one row";
    // The space left for cells: a board 1000 wide with 40 of padding on each side leaves 920.
    // Padding larger than the board makes this negative, which the message below shows as 0.
    const engine::Vec2 inner{board.size.x - t.paddingLeft - t.paddingRight,
                             board.size.y - t.paddingTop - t.paddingBottom};
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
        const Zephyra::LayoutClass& r = t.rows[i];
        const std::string at = "rows[" + std::to_string(i) + "]";
        // Strictly rising, so two rows with the same count are refused as well.
        if (i > 0 && r.validChildCount <= t.rows[i - 1].validChildCount)
            return at + ".validChildCount: " + std::to_string(r.validChildCount) +
                   " is not above the " + std::to_string(t.rows[i - 1].validChildCount) +
                   " of rows[" + std::to_string(i - 1) + "] (rows go in rising order)";
        // The row must hold as many cells as it is valid for, or as the board has if fewer.
        const int n = std::min(r.validChildCount, std::max(1, board.cells));
        // With a row valid for 30 cells and a board of 24, n is 24, so the row is not refused for
        // cells the board can't have.
        const auto s = Zephyra::CustomGridLayout::shapeOf(r.constraint, r.constraintCount, r.axis,
                                                          r.cellSize, r.spacing, inner, n);
        // The 0.01 absorbs float rounding: with 920 available, 920.005 still fits and 920.02 does
        // not.
        const bool fitsAcross = s.required.x <= inner.x + 0.01f;
        const bool fitsDown = s.required.y <= inner.y + 0.01f;
        if (!fitsAcross || !fitsDown)
            return at + ": " + std::to_string(n) + " cells of " + pairText(r.cellSize) + " in " +
                   std::to_string(s.usedColumns) + " columns and " + std::to_string(s.usedRows) +
                   " rows take " + pairText(s.required) + ", more than the " +
                   pairText({std::max(0.0f, inner.x), std::max(0.0f, inner.y)}) +
                   " inside the padding of the " + pairText(board.size) + " board area";
    }
    // Counts rise from row to row, so the last is the largest and the only one to compare: a last
    // row valid for 20 fails on a board of 24 cells.
    if (t.rows.back().validChildCount < board.cells)
        return "rows: the last row is valid for " + std::to_string(t.rows.back().validChildCount) +
               " cells, but the board opens up to " + std::to_string(board.cells);
    return {};
}

std::optional<LayoutTable> parseLayoutTable(std::string_view text, const BoardArea& board,
                                            const std::string& file, std::string* error) {
    auto fail = [&](const std::string& what) -> std::optional<LayoutTable> {
        if (error) *error = file + ": " + what;
        return std::nullopt;
    };
    // parseJson writes a complete message with the file name in it, so its failure is returned
    // directly; going through fail would replace that message.
    std::optional<json> doc = parseJson(text, file, error);
    if (!doc) return std::nullopt;
    if (!doc->is_object()) return fail("must hold an object {\"rows\": [...], ...}");
    if (std::string p = unknownField(*doc, {"designerTileSize", "designerImageSize", "padding",
                                            "childAlignment", "startCorner", "rows"});
        !p.empty())
        return fail(p);

    LayoutTable t;
    // As in readRow, every reader runs first and the earliest problem in this order is reported.
    // The half-filled table is dropped on return.
    for (std::string p :
         {readPair(*doc, "designerTileSize", Floor::AboveZero, "width, height", &t.designerTileSize),
          readPair(*doc, "designerImageSize", Floor::AboveZero, "width, height",
                   &t.designerImageSize),
          readPadding(*doc, &t),
          readChoice(*doc, "childAlignment",
                     {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                      "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"},
                     &t.childAlignment),
          readChoice(*doc, "startCorner", {"UpperLeft", "UpperRight", "LowerLeft", "LowerRight"},
                     &t.startCorner)})
        if (!p.empty()) return fail(p);

    auto list = doc->find("rows");
    if (list == doc->end()) return fail("rows: missing");
    if (!list->is_array()) return fail("rows: must be an array");
    // Rows keep the file's order and are not sorted, so the rising-order rule applies to the file
    // as written. An empty array passes through here and is refused by layoutTableProblem.
    for (std::size_t i = 0; i < list->size(); ++i) {
        Zephyra::LayoutClass row;
        if (std::string p = readRow((*list)[i], &row); !p.empty())
            return fail("rows[" + std::to_string(i) + "]" + p);
        t.rows.push_back(row);
    }
    // Comes after all fields are read, because the fit test relies on counts of at least 1 and
    // cell sizes above 0.
    if (std::string p = layoutTableProblem(t, board); !p.empty()) return fail(p);
    return t;
}

std::optional<LayoutTable> loadLayoutTable(const std::string& path, const BoardArea& board,
                                           std::string* error) {
    std::string text;
    // readFile has already set the error. Later messages name the file without its folders.
    if (!readFile(path, &text, error)) return std::nullopt;
    return parseLayoutTable(text, board, fs::path(path).filename().string(), error);
}

}  // namespace content
