// The board layout table loader (data/layout.json) on any text, for the game's board.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "board/GridManager.h"
#include "content/LayoutTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const content::BoardArea board{{1080, 1200}, Zephyra::GridManager::kMaxSlots};
    auto table = content::parseLayoutTable(
        std::string_view(reinterpret_cast<const char*>(data), size), board, "layout.json", &error);
    if (!table && error.rfind("layout.json", 0) != 0) __builtin_trap();
    // A table that loads is one the board can use.
    if (table && !content::layoutTableProblem(*table, board).empty()) __builtin_trap();
    return 0;
}
