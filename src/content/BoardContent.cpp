#include "content/BoardContent.h"

#include "board/GridManager.h"
#include "content/Prefabs.h"
#include "engine/Layout.h"

namespace content {
namespace {
constexpr float kCellW = 200, kCellH = 146;
constexpr int kColumns = 5;
}  // namespace

void buildBoard(engine::Scene& s, engine::GameObject* main, Zephyra::GameRecords& records) {
    using engine::Color;
    using engine::GameObject;
    // 40 cells, closed until opened.
    GameObject* board = makeObject(s, "Board", main, {0.5f, 0}, {0, 900}, {1080, 1200});
    auto* grid = board->addComponent<engine::GridLayoutGroup>();
    grid->cellSize = {kCellW, kCellH};
    grid->columns = kColumns;
    grid->spacing = {8, 8};
    grid->paddingLeft = (1080 - kColumns * kCellW - (kColumns - 1) * 8) * 0.5f;
    grid->paddingTop = 20;
    auto* gm = board->addComponent<Zephyra::GridManager>();
    auto slots = records.slots();
    for (size_t i = 0; i < slots.size() && i < Zephyra::GridManager::kMaxSlots; ++i) {
        GameObject* cell = s.createObject("GridSlot - (" + std::to_string(i + 1) + ")", board, false);
        cell->rect().place({0, 0}, {0, 0}, {kCellW, kCellH});
        auto* bg = addImage(cell, "", Color{1, 1, 1, 0.28f});
        bg->cornerRadius = 22;
        GameObject* dest = makeFull(s, "DestinationMarker", cell);
        auto* di = addImage(dest, "", Color::rgb(0x7bed9f, 0.55f));
        di->cornerRadius = 22;
        di->raycastTarget = false;
        GameObject* hi = makeFull(s, "HighlightMarker", cell);
        auto* hii = addImage(hi, "", Color::rgb(0xffd43b, 0.55f));
        hii->cornerRadius = 22;
        hii->raycastTarget = false;
        gm->gridSlots.emplace_back(cell->addComponent<Zephyra::Slot>(&slots[i]));
    }
    gm->arrayCounter.assign(records.units().size(), 0);

}

}  // namespace content
