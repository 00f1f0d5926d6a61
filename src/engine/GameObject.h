#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/Object.h"
#include "engine/RectTransform.h"

namespace engine {

class Component;
class Graphic;
class Scene;

// A scene object: name, parent, ordered children, components, active flag and a RectTransform.
// Created and destroyed through its Scene; refer to it beyond one call with Handle<GameObject>.
class GameObject final : public Object {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    Scene& scene() const { return scene_; }
    RectTransform& rect() { return rect_; }
    const RectTransform& rect() const { return rect_; }

    // Hierarchy. Child order matters (the sibling index).
    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    size_t childCount() const { return children_.size(); }
    GameObject* child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsLastSibling();
    void setAsFirstSibling() { setSiblingIndex(0); }
    // Moves the object under `newParent` (null: a root object) at `index` (-1: last).
    // Local placement values are kept.
    void setParent(GameObject* newParent, int index = -1);
    bool isChildOf(const GameObject* ancestor) const;

    // Activation.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    // Components.
    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        attach(std::move(c));
        return raw;
    }
    template <class T>
    T* getComponent() const {
        // Most lookups name a component's own class: compare type identities first (cheap),
        // then fall back to a cast for base classes and interfaces.
        for (size_t i = 0; i < components_.size(); ++i)
            if (componentTypes_[i] == &typeid(T)) return static_cast<T*>(components_[i].get());
        if constexpr (std::is_final_v<T>) return nullptr;  // nothing derives from it
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    // The first drawable component, if any (kept at attach time; hit tests ask it often).
    Graphic* graphic() const { return graphic_; }
    template <class T>
    T* getComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (T* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    T* getComponentInChildren() const {
        if (T* t = getComponent<T>()) return t;
        for (GameObject* ch : children_)
            if (T* t = ch->getComponentInChildren<T>()) return t;
        return nullptr;
    }
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (GameObject* ch : children_) ch->getComponentsInChildren(out);
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Finding by name: a direct child; a deep search (this object's subtree, preorder);
    // a path of direct-child names joined by '/'.
    GameObject* find(std::string_view childName) const;
    GameObject* findDeep(std::string_view objName) const;
    GameObject* findPath(std::string_view path) const;

private:
    friend class Scene;
    void attach(std::unique_ptr<Component> c);

    Scene& scene_;
    std::string name_;
    RectTransform rect_;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<const std::type_info*> componentTypes_;  // parallel to components_
    Graphic* graphic_ = nullptr;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool persistent_ = false;
    bool destroying_ = false;
};

}  // namespace engine
