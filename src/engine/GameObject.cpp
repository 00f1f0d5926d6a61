/*
 * Maintains the tree that the scene draws and searches: parent links, ordered child lists, the
 * active flag, attached components and lookups by name. An object is listed either in its parent's
 * children_ or, without a parent, in the scene's roots_, and the functions that move it edit those
 * lists in place. The scene is notified after a change is complete, so its callbacks see the new
 * state.
 */
#include "engine/GameObject.h"

#include <algorithm>

#include "engine/Component.h"
#include "engine/Graphic.h"
#include "engine/Scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name)
    : scene_(scene), name_(std::move(name)), rect_(*this) {}

GameObject::~GameObject() = default;

// Searches the list the object belongs to, so the cost grows with the number of siblings; -1 means
// it is not listed there.
int GameObject::siblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene_.roots();
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void GameObject::setSiblingIndex(int index) {
    if (!parent_) {
        // Root order is the scene's draw order.
        auto& list = scene_.roots_;
        auto it = std::find(list.begin(), list.end(), this);
        if (it == list.end()) return;
        list.erase(it);
        // Clamped after the erase, so the size counts only the other siblings: with three in the
        // list, index 5 becomes 2, the last place.
        index = std::clamp(index, 0, static_cast<int>(list.size()));
        list.insert(list.begin() + index, this);
        return;
    }
    auto& list = parent_->children_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
    scene_.onChildrenChanged(parent_);
}

// Relies on the clamp in setSiblingIndex to turn the huge index into the last place.
void GameObject::setAsLastSibling() { setSiblingIndex(1 << 30); }

// Starts at the parent, so an object is not a child of itself; setParent tests that case
// separately.
bool GameObject::isChildOf(const GameObject* ancestor) const {
    for (const GameObject* p = parent_; p; p = p->parent_)
        if (p == ancestor) return true;
    return false;
}

void GameObject::setParent(GameObject* newParent, int index) {
    // Moving an object under itself or its own descendant would close a loop, and walks up the
    // parents would never end.
    if (newParent == this || (newParent && newParent->isChildOf(this))) return;
    GameObject* old = parent_;
    // With the same parent, only an explicit index goes on, and it reorders the object.
    if (old == newParent && index < 0) return;
    if (old) {
        auto& list = old->children_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    } else {
        auto& list = scene_.roots_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    parent_ = newParent;
    auto& list = newParent ? newParent->children_
                           : scene_.roots_;
    if (index < 0 || index > static_cast<int>(list.size())) index = static_cast<int>(list.size());
    list.insert(list.begin() + index, this);
    scene_.onParentChanged(this, old);
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    scene_.onActiveChanged(this);
}

void GameObject::attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->owner_ = this;
    // Takes the dynamic type, which getComponent compares by address; it must be pushed together
    // with the component to keep both lists parallel.
    componentTypes_.push_back(&typeid(*raw));
    if (!graphic_) graphic_ = dynamic_cast<Graphic*>(raw);
    components_.push_back(std::move(c));
    scene_.onComponentAttached(raw);
}

GameObject* GameObject::find(std::string_view childName) const {
    for (GameObject* c : children_)
        if (c->name_ == childName) return c;
    return nullptr;
}

// A match deep below the first child wins over a direct child that comes later.
GameObject* GameObject::findDeep(std::string_view objName) const {
    for (GameObject* c : children_) {
        if (c->name_ == objName) return c;
        if (GameObject* g = c->findDeep(objName)) return g;
    }
    return nullptr;
}

// For "a/b" it finds child "a", then "b" below it. An empty path gives this object, and a missing
// part ends the walk with null.
GameObject* GameObject::findPath(std::string_view path) const {
    const GameObject* cur = this;
    while (cur && !path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        cur = cur->find(part);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(cur);
}

}  // namespace engine
