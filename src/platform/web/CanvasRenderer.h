#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Graphic.h"
#include "engine/Math.h"
#include "engine/Scene.h"
#include "render/DrawList.h"

namespace web {

// Plays the frame's draw list (render/DrawList.h) on the page's canvas (its 2D context): the list
// goes into one buffer of commands per frame that library_zephyra.js plays on the canvas:
// sprites as images uploaded once (drawn with the command's transform, tint and alpha), texts
// with the canvas's own text drawing in DejaVu Sans.
class CanvasRenderer {
  public:
    // How the 1080 x 1920 canvas sits in the page's canvas (device pixels): scaled to fit the
    // safe area, centred in it; the pictures on its edges reach the page's edges.
    struct Fit {
        float scale = 1, x = 0, y = 0, w = 0, h = 0;
    };

    void draw(engine::Scene& scene);
    const Fit& fit() const { return fit_; }
    // Sprites made so far (each is drawn by our art code the first time it shows).
    std::size_t spriteCount() const { return sprites_.size(); }
    // The list of the last draw.
    const render::DrawList& lastList() const { return list_; }

  private:
    struct Sprite {
        int id = 0;  // 0: no such sprite
        int w = 0, h = 0;
    };
    void play(const render::DrawList& list, int outW, int outH);
    void play(const render::DrawList& list, const render::Cmd& c);
    const Sprite& sprite(std::string_view name);
    void put(std::initializer_list<float> values) { cmds_.insert(cmds_.end(), values); }
    void putAffine(const engine::Affine& m) { put({m.a, m.b, m.c, m.d, m.tx, m.ty}); }

    Fit fit_;
    render::DrawList list_;  // reused from frame to frame
    std::map<std::string, Sprite, std::less<>> sprites_;
    int nextSprite_ = 1;
    struct Raw {
        std::weak_ptr<const engine::Picture> picture;
        int id = 0;
        std::uint64_t serial = 0;
    };
    std::map<const engine::Picture*, Raw> raw_;
    int nextRaw_ = 1;
    std::vector<float> cmds_;  // reused from frame to frame
};

}  // namespace web
