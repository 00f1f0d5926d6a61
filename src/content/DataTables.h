#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/SlotData.h"
#include "records/Unit.h"

// The game's data tables (data/kites.json, data/board.json; data/README.md gives their format)
// and where to find them. Loading checks every field, so a damaged or mistyped file stops the
// game at start with one message naming the file and the field, instead of running on half a
// table. On failure each function returns nothing and, if `error` is not null, sets it.
namespace content {

// The folder holding the data files: $ZEPHYRA_DATA_DIR if set; else "../share/games/zephyra/data"
// or "../share/zephyra/data" beside the executable, if that folder exists (an installed or
// unpacked game); else the source tree's data folder, as compiled in (not in a packaged build).
std::string dataDir();

// The kite catalogue in id order (id == position), each sprite set to "kite/<id>".
std::optional<std::vector<Zephyra::UnitSpec>> loadKiteCatalogue(const std::string& path,
                                                                std::string* error);

// The new-game content of every board slot, slot 1 first (GameRecords::kSlotCount entries);
// slots the file does not list start empty. Kite ids must be below `unitCount`.
std::optional<std::vector<Zephyra::SlotSpec>> loadBoardStart(const std::string& path, int unitCount,
                                                             std::string* error);

// The same from JSON text; messages start with `fileNameForMessages`.
std::optional<std::vector<Zephyra::UnitSpec>> parseKiteCatalogue(
    std::string_view text, const std::string& fileNameForMessages, std::string* error);
std::optional<std::vector<Zephyra::SlotSpec>> parseBoardStart(
    std::string_view text, int unitCount, const std::string& fileNameForMessages,
    std::string* error);

}  // namespace content
