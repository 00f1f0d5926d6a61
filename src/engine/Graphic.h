#pragma once
#include <algorithm>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/Picture.h"

namespace engine {

// Something the renderer draws in its object's rectangle. With raycastTarget it catches the
// pointer (hit tests stop at it).
class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;
    std::shared_ptr<Material> material;
};

// A picture by sprite name, or a solid (optionally rounded) panel when the sprite is empty.
class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    std::string sprite;  // "kite/7", "ui/coin", ...; empty: a solid panel of `color`
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1;     // 0..1, for Filled
    int fillOrigin = 0;       // Horizontal: 0 left, 1 right; Vertical: 0 bottom, 1 top; Radial: 0 top
    bool fillClockwise = true;
    bool preserveAspect = false;
    float cornerRadius = 0;   // rounded panel corners, canvas units
    float sliceBorder = 0;    // Sliced: border kept unscaled, canvas units

    Image() = default;
    explicit Image(std::string spriteName, Color c = Color::white())
        : sprite(std::move(spriteName)) {
        color = c;
    }
};

// A picture made at run time, drawn in the rectangle (letterboxed when preserveAspect). Nothing is
// drawn while `picture` is null or empty.
class RawImage : public Graphic {
  public:
    std::shared_ptr<const Picture> picture;
    bool preserveAspect = true;
};

// A text label. Texts do not catch the pointer unless asked.
class Text : public Graphic {
public:
    enum class Align { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
                       LowerLeft, LowerCenter, LowerRight };
    std::string text;
    float fontSize = 48;
    Align alignment = Align::MiddleCenter;
    bool bold = false;
    bool wrap = true;
    // A text too long for its rectangle is drawn smaller, down to this size (0: kFitFloor of
    // fontSize), as a best-fit label is; see engine/TextFit.h.
    float minFontSize = 0;
    static constexpr float kFitFloor = 0.6f;
    float fitFloor() const { return minFontSize > 0 ? std::min(minFontSize, fontSize) : fontSize * kFitFloor; }
    // Outline for legibility over busy backgrounds (alpha 0: none).
    Color outline = Color::clear();

    Text() { raycastTarget = false; }
    explicit Text(std::string t, float size = 48, Color c = Color::white(),
                  Align a = Align::MiddleCenter)
        : text(std::move(t)), fontSize(size), alignment(a) {
        color = c;
        raycastTarget = false;
    }
};

// Clips the drawing and the hit testing of its children to its rectangle.
class RectMask final : public Component {};

// Alpha for a subtree, and whether the subtree catches the pointer / is interactable.
class CanvasGroup final : public Component {
public:
    float alpha = 1;
    bool blocksRaycasts = true;
    bool interactable = true;
};

}  // namespace engine
