#pragma once
#include <map>
#include <string>

namespace engine {

// A material shared by many images; the renderer reads its float properties each frame
// (the kites' moving shine reads "_ShineLocation", say).
class Material {
public:
    explicit Material(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    float getFloat(const std::string& prop, float def = 0) const {
        auto it = floats_.find(prop);
        return it == floats_.end() ? def : it->second;
    }
    void setFloat(const std::string& prop, float v) { floats_[prop] = v; }
    bool hasFloat(const std::string& prop) const { return floats_.count(prop) != 0; }

private:
    std::string name_;
    std::map<std::string, float> floats_;
};

}  // namespace engine
