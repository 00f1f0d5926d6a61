#include "content/BoardContent.h"

#include <string>

#include "board/CustomGridLayout.h"
#include "board/GridManager.h"
#include "board/PosTempGridSlot.h"
#include "content/DataTables.h"
#include "content/LayoutTable.h"
#include "content/Prefabs.h"
#include "engine/Tween.h"

namespace content {
namespace {
// The board area: the canvas's full width between the top bar and the bottom buttons
// (canvas y 300 to 1500).
constexpr engine::Vec2 kBoardArea{1080, 1200};
constexpr float kCellCorner = 22;
}  // namespace

std::optional<LayoutTable> loadBoardLayout(std::string* error) {
    return loadLayoutTable(dataDir() + "/layout.json",
                           BoardArea{kBoardArea, Zephyra::GridManager::kMaxSlots}, error);
}

void buildBoard(engine::Scene& s, engine::GameObject* main, Zephyra::GameRecords& records,
                const LayoutTable& table) {
    using engine::Color;
    using engine::GameObject;
    GameObject* board =
        makeObject(s, "Board", main, {0.5f, 0}, {0, 300 + kBoardArea.y * 0.5f}, kBoardArea);

    // The cells take their size and place from the layout table, by how many are open.
    auto* layout = board->addComponent<Zephyra::CustomGridLayout>();
    table.applyTo(*layout);
    const engine::Vec2 firstSize = table.rows.back().cellSize;  // until the first layout pass

    // The board's manager lives beside the main screen, not on it: full-screen pages hide the
    // main screen, and the board's timed checks must go on meanwhile.
    GameObject* manager = s.createObject("GridManager", main->parent() ? main->parent() : main);
    auto* gm = manager->addComponent<Zephyra::GridManager>();
    auto slots = records.slots();
    // 40 cells, closed until opened.
    for (size_t i = 0; i < slots.size() && i < Zephyra::GridManager::kMaxSlots; ++i) {
        GameObject* cell =
            s.createObject("GridSlot - (" + std::to_string(i + 1) + ")", board, false);
        cell->rect().place({0, 0}, {0, 0}, firstSize);
        auto* bg = addImage(cell, "", Color{1, 1, 1, 0.28f});
        bg->cornerRadius = kCellCorner;
        GameObject* dest = makeFull(s, "DestinationMarker", cell);
        auto* di = addImage(dest, "", Color::rgb(0x7bed9f, 0.55f));
        di->cornerRadius = kCellCorner;
        di->raycastTarget = false;
        GameObject* hi = makeFull(s, "HighlightMarker", cell);
        auto* hii = addImage(hi, "", Color::rgb(0xffd43b, 0.55f));
        hii->cornerRadius = kCellCorner;
        hii->raycastTarget = false;
        gm->gridSlots.emplace_back(cell->addComponent<Zephyra::Slot>(&slots[i]));
    }
    gm->arrayCounter.assign(records.units().size(), 0);
}

engine::GameObject* buildTutorialCrateOverlay(engine::Scene& s, engine::GameObject* parent,
                                              engine::GameObject* cell) {
    using engine::GameObject;
    if (!cell) return nullptr;
    // It moves onto its cell, and takes the cell's size, each time it is shown.
    GameObject* overlay = s.createObject("PosTempGridSlot", parent);
    overlay->rect().place({0, 0}, {0, 0}, cell->rect().size());
    auto* hit = addImage(overlay, "", engine::Color{1, 1, 1, 0});  // seen through, still tapped
    hit->raycastTarget = true;
    makePointingHand(s, "hand", overlay, {60, 60});
    auto* target = overlay->addComponent<Zephyra::PosTempGridSlot>();
    target->targetSlot = cell;
    engine::Handle<Zephyra::PosTempGridSlot> h(target);
    overlay->addComponent<engine::Button>()->onClick.add([h] {
        if (h) h->OnClick();
    });
    return overlay;
}

}  // namespace content
