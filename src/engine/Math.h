/*
 * Supplies the value types behind layout and drawing: vectors, colours, rectangles and affine
 * transforms. Points go through Affine::apply, nested transforms are joined with operator*, and
 * inverse() leads from the outer space back to the inner one. The types hold plain floats and
 * share no state, and == compares exactly, without tolerance.
 */
#pragma once
#include <cmath>
#include <cstdint>

namespace engine {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator*(Vec2 o) const { return {x * o.x, y * o.y}; }
    constexpr Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    constexpr Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
};

inline float distance(Vec2 a, Vec2 b) { return (a - b).length(); }
inline Vec2 lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
// t is not clamped, so values beyond [0, 1] run past the ends: lerp(10, 20, 1.5) gives 25.
inline float lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Colour with straight alpha, components in [0, 1].
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    // Reads hex as 0xRRGGBB and ignores higher bits, so 0xFF8000 gives r = 1, g = 128/255, b = 0.
    static constexpr Color rgb(uint32_t hex, float alpha = 1) {
        return {((hex >> 16) & 255) / 255.0f, ((hex >> 8) & 255) / 255.0f, (hex & 255) / 255.0f,
                alpha};
    }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
};
inline Color lerp(Color a, Color b, float t) {
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}

// Axis-aligned rectangle, y growing downwards (canvas convention).
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    constexpr bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    constexpr Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    constexpr Vec2 min() const { return {x, y}; }
    constexpr Vec2 max() const { return {x + w, y + h}; }
};

// 2D affine transform: p' = (a*x + c*y + tx, b*x + d*y + ty).
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    constexpr Affine operator*(const Affine& o) const {  // this after o
        // Scaling by 2 after moving by 5 puts the origin at 10; the other order leaves it at 5.
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Affine inverse() const {
        float det = a * d - b * c;
        // A zero scale on either axis gives det 0; the all-zero transform then sends every point
        // to the origin instead of dividing by zero.
        if (det == 0) return {0, 0, 0, 0, 0, 0};
        float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    static Affine trs(Vec2 t, float degrees, Vec2 s) {
        // Nearly every rectangle is unturned: cos 0 and sin 0 are exact, so no need to ask.
        float cs = 1.0f, sn = 0.0f;
        if (degrees != 0) {
            float r = degrees * 3.14159265358979f / 180.0f;
            cs = std::cos(r);
            sn = std::sin(r);
        }
        // Scales first, then turns, then moves. As y grows downwards, 90 degrees takes (1, 0) to
        // (0, 1), clockwise on screen.
        return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
    }
    // Length of the transformed x axis, so a mirrored scale of -2 reads as 2.
    float scaleX() const { return std::sqrt(a * a + b * b); }
    float scaleY() const { return std::sqrt(c * c + d * d); }
    float rotationDegrees() const { return std::atan2(b, a) * 180.0f / 3.14159265358979f; }
};

}  // namespace engine
