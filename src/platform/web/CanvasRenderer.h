#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "art/Raster.h"
#include "engine/Graphic.h"
#include "engine/Math.h"
#include "engine/Particles.h"
#include "engine/Scene.h"

namespace web {

// Draws the scene's UI tree on the page's canvas (its 2D context). The walk over the tree is
// the desktop renderer's (alpha from canvas groups, masks as clips, images, texts, particles);
// what it draws goes into one list of commands per frame that library_zephyra.js plays on the
// canvas: sprites as images uploaded once (drawn with the object's transform, tint and alpha),
// texts with the canvas's own text drawing in DejaVu Sans.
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

    static constexpr const char* kShineLocation = "_ShineLocation";

  private:
    struct Sprite {
        int id = 0;  // 0: no such sprite
        int w = 0, h = 0;
    };
    void drawObject(engine::GameObject& obj, float alpha);
    void drawImage(const engine::Image& img, const engine::Affine& m, float alpha,
                   const engine::Affine* toCanvas = nullptr);
    void drawRawImage(const engine::RawImage& img, const engine::Affine& m, float alpha);
    void drawText(const engine::Text& txt, const engine::Affine& m, float alpha);
    void drawParticles(const engine::ParticleEffect& fx, const engine::Affine& m, float alpha);
    const Sprite& sprite(std::string_view name);
    void put(std::initializer_list<float> values) { cmds_.insert(cmds_.end(), values); }
    void putAffine(const engine::Affine& m) { put({m.a, m.b, m.c, m.d, m.tx, m.ty}); }

    Fit fit_;
    engine::Vec2 canvasSize_;
    engine::Rect screen_;  // the whole page canvas, in canvas units
    engine::Affine canvasToOutput_;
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
    std::string text_;         // the frame's texts, which commands refer to by offset
};

}  // namespace web
