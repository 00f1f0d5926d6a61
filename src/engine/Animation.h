#pragma once
#include <functional>
#include <map>
#include <string>

#include "engine/Component.h"

namespace engine {

// Plays named states on its object. A state is a length and a function of normalised time that
// poses the object (scale, position, alpha, sprite ...); looping states go on until another plays.
class AnimationPlayer : public Component {
public:
    struct State {
        float length = 1;
        bool loop = false;
        std::function<void(GameObject&, float)> pose;
    };
    std::map<std::string, State> states;
    std::function<void(const std::string&)> onFinished;
    bool ignoreTimeScale = false;

    void addState(const std::string& name, float length, bool loop,
                  std::function<void(GameObject&, float)> pose) {
        states[name] = {length, loop, std::move(pose)};
    }
    // Starts `name` from its beginning; unknown names stop the player.
    void play(const std::string& name);
    void stop() { current_.clear(); }
    bool isPlaying() const { return !current_.empty(); }
    bool isPlaying(const std::string& name) const { return current_ == name; }
    const std::string& currentState() const { return current_; }
    float normalizedTime() const;
    void update(float dt) override;

private:
    std::string current_;
    float elapsed_ = 0;
};

}  // namespace engine
