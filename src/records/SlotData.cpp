/*
 * Keeps one board slot's kind, unit, crate kind and crate level under four store keys that end in
 * the slot's name. Getters go back to the store on each call, and setters write to it at once. An
 * absent kind or crate kind is saved as its default by the read itself, while an absent unit or
 * level is worked out without saving that value.
 */
#include "records/SlotData.h"

#include <utility>

#include "records/GameData.h"

namespace Zephyra {

// The keys are built from name_, not from the moved-from parameter, so name_ must stay declared
// before them. A slot named "3" gets "slotType3".
SlotData::SlotData(std::string name, const SlotSpec& spec, engine::SaveStore& store,
                   const GameData& gameData, std::span<Unit> catalogue)
    : TUT_UID(spec.tutUid),
      TUT_Type(spec.tutType),
      store_(&store),
      gameData_(&gameData),
      catalogue_(catalogue),
      name_(std::move(name)),
      typeKey_("slotType" + name_),
      unitKey_("slotUnitID" + name_),
      boxKey_("slotBox" + name_),
      levelKey_("boxLevel" + name_) {}

SlotType SlotData::type() {
    if (!store_->hasKey(typeKey_)) {
        setType(TUT_Type);
        return TUT_Type;
    }
    _type = slotTypeFromCode(store_->readInt(typeKey_, slotTypeCode(_type)));
    return _type;
}

void SlotData::setType(SlotType t) {
    _type = t;
    store_->writeInt(typeKey_, slotTypeCode(t));
}

Unit* SlotData::catalogueUnit(int32_t id) const {
    // A save from a longer catalogue, or a damaged one, must not reach past the end.
    if (id < 0 || static_cast<size_t>(id) >= catalogue_.size()) return nullptr;
    return &catalogue_[static_cast<size_t>(id)];
}

Unit* SlotData::unit() {
    // A saved id wins even when it is out of range: the result is then null, not the TUT_UID unit.
    if (store_->hasKey(unitKey_)) return catalogueUnit(store_->readInt(unitKey_, -1));
    // type() may write the store here, saving TUT_Type if no kind is saved yet.
    if (TUT_UID >= 0 && type() == SlotType::Unit) return catalogueUnit(TUT_UID);
    return nullptr;
}

void SlotData::setUnit(const Unit* u) {
    if (u)
        store_->writeInt(unitKey_, u->id);
    else
        store_->deleteKey(unitKey_.name());
}

BoxType SlotData::boxType() {
    if (!store_->hasKey(boxKey_)) {
        setBoxType(BoxType::Normal);
        return BoxType::Normal;
    }
    _boxType = boxTypeFromText(store_->readString(boxKey_, boxTypeText(_boxType)));
    return _boxType;
}

void SlotData::setBoxType(BoxType b) {
    _boxType = b;
    store_->writeString(boxKey_, boxTypeText(b));
}

int32_t SlotData::boxLevel() const {
    // The fallback is not saved, so the result follows currentBoxLevel() until setBoxLevel() is
    // called.
    return store_->readInt(levelKey_, gameData_->currentBoxLevel());
}

void SlotData::setBoxLevel(int32_t level) {
    store_->writeInt(levelKey_, level);
}

void SlotData::Reset() {
    // The saved Empty kind stops unit() from falling back to TUT_UID once the unit key is deleted.
    // The saved crate level is left as it was.
    setType(SlotType::Empty);
    setUnit(nullptr);
    setBoxType(BoxType::Normal);
}

}  // namespace Zephyra
