#pragma once
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "board/Slot.h"
#include "engine/Component.h"
#include "records/Unit.h"

namespace Zephyra {

// The unit catalogue and the making of kites in cells.
class UnitManager : public engine::Component {
public:
    static inline engine::InstanceSlot<UnitManager> instance;
    // Builds a fresh kite object (a DragableUnit with its parts) under a parent.
    using Prefab = std::function<engine::GameObject*(engine::Scene&, engine::GameObject* parent)>;

    UnitManager(std::span<Unit> catalogue, Prefab prefab)
        : units(catalogue), unitPrefab(std::move(prefab)) {}

    std::span<Unit> units;
    std::vector<std::string> itemUnlockedSprites;  // large pictures by unit id
    Prefab unitPrefab;
    engine::Handle<engine::GameObject> currentUnit;
    engine::Vec2 offset{0, 0};

    // Lowest and highest unit id that crates and offers draw from.
    int MinItemID() const;
    int MaxItemID() const;
    Unit* MaxUnit() const;

    // Creates a kite of catalogue unit `_unitID` in `slot` and saves the cell.
    void SpawnUnit(Slot* slot, int _unitID);

    void awake() override;
    void onDestroy() override;

private:
    Unit* catalogue(int id) const;
};

}  // namespace Zephyra
