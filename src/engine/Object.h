#pragma once
#include <cstdint>
#include <vector>

namespace engine {

// Base of everything a Handle can refer to. Each live object owns a slot in a process-wide
// table; the slot's generation changes when the object is destroyed, so stale handles resolve
// to null instead of dangling.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t instanceId() const { return id_; }
    uint32_t generation() const { return gen_; }
    // False once destroyed (before the memory is freed at the end of the frame).
    bool alive() const { return alive_; }

protected:
    // Makes every handle to this object null from now on.
    void markDead();

private:
    uint32_t id_;
    uint32_t gen_;
    bool alive_ = true;
};

namespace detail {
Object* lookupObject(uint32_t id, uint32_t gen);
}

// Weak, generational reference. Resolves to null once the object is destroyed.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(const T* obj) {  // NOLINT: implicit on purpose, like a pointer
        if (obj) {
            id_ = obj->instanceId();
            gen_ = obj->generation();
        }
    }
    T* get() const { return id_ ? static_cast<T*>(detail::lookupObject(id_, gen_)) : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Handle& o) const { return id_ == o.id_ && gen_ == o.gen_; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    void reset() { id_ = gen_ = 0; }
    uint32_t id() const { return id_; }

private:
    uint32_t id_ = 0;
    uint32_t gen_ = 0;
};

// The static "instance slot" of a manager: at most one live instance; resolves to null once the
// instance is destroyed.
template <class T>
class InstanceSlot {
public:
    T* get() const { return h_.get(); }
    T* operator->() const { return h_.get(); }
    explicit operator bool() const { return h_.get() != nullptr; }
    // Claims the slot for `self`. Returns false when another live instance already holds it;
    // the caller then removes itself (the later copy goes).
    bool claim(T* self) {
        T* cur = h_.get();
        if (cur && cur != self) return false;
        h_ = Handle<T>(self);
        return true;
    }
    void release(T* self) {
        if (h_.get() == self) h_.reset();
    }

private:
    Handle<T> h_;
};

}  // namespace engine
