#pragma once
#include <functional>
#include <vector>

namespace engine {

// A list of listeners called in the order they were added.
template <class... Args>
class Event {
public:
    void add(std::function<void(Args...)> fn) { fns_.push_back(std::move(fn)); }
    void removeAll() { fns_.clear(); }
    size_t size() const { return fns_.size(); }
    void invoke(Args... args) const {
        auto copy = fns_;  // listeners may change the list while it runs
        for (auto& f : copy) f(args...);
    }

private:
    std::vector<std::function<void(Args...)>> fns_;
};

}  // namespace engine
