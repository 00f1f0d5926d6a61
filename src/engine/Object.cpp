/*
 * Gives each live object a numbered slot and resolves handles by comparing the slot's generation
 * with theirs.
 */
#include "engine/Object.h"

namespace engine {
namespace {
struct Slot {
    Object* obj = nullptr;
    uint32_t gen = 1;
};
struct Registry {
    std::vector<Slot> slots{Slot{}};  // id 0 is never used: it means "no object"
    std::vector<uint32_t> freeIds;
};
// Built on first use, so objects created during static initialisation find it ready.
Registry& registry() {
    static Registry r;
    return r;
}
}  // namespace

Object::Object() {
    Registry& r = registry();
    if (!r.freeIds.empty()) {
        id_ = r.freeIds.back();
        r.freeIds.pop_back();
    } else {
        id_ = static_cast<uint32_t>(r.slots.size());
        r.slots.push_back({});
    }
    r.slots[id_].obj = this;
    gen_ = r.slots[id_].gen;
}

Object::~Object() { markDead(); }

void Object::markDead() {
    // The destructor calls this again after an early markDead; a second pass would free the id
    // twice and let two objects share a slot.
    if (!alive_) return;
    alive_ = false;
    Registry& r = registry();
    Slot& s = r.slots[id_];
    s.obj = nullptr;
    // A handle made at generation 1 no longer matches when the slot is reused at 2.
    ++s.gen;
    r.freeIds.push_back(id_);
}

namespace detail {
Object* lookupObject(uint32_t id, uint32_t gen) {
    Registry& r = registry();
    if (id >= r.slots.size()) return nullptr;
    const Slot& s = r.slots[id];
    return s.gen == gen ? s.obj : nullptr;
}
}  // namespace detail
}  // namespace engine
