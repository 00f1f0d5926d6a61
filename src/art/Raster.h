#pragma once
// A small software rasteriser for the art Zephyra draws itself at start-up. It depends on the
// standard library only, so the sprites can be built and checked headless (tests, tools).
//
// Everything is drawn as filled paths: shapes, strokes and rings are turned into polygons and
// filled with anti-aliased coverage (several sub-scanlines per pixel row, exact horizontal
// coverage on each), then composited "over" the target with a paint (solid, gradient or any
// colour function) and an optional clip mask.

#include <cstdint>
#include <functional>
#include <vector>

namespace art {

// ---------------------------------------------------------------------------------------------
// Pixels and bitmaps

// Straight (not premultiplied) RGBA8. Each uint32_t holds the bytes R, G, B, A in that order in
// memory on every host, which is the layout of SDL_PIXELFORMAT_RGBA32, so a renderer can upload
// px.data() as it is. Use packPixel()/unpackPixel() rather than shifting by hand: the numeric
// value of a pixel depends on the host's byte order.
struct Rgba8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba8&) const = default;
};
std::uint32_t packPixel(Rgba8 c);
Rgba8 unpackPixel(std::uint32_t p);

struct Bitmap {
    int w = 0, h = 0;
    std::vector<std::uint32_t> px;  // w*h pixels, row-major, top row first

    Rgba8 at(int x, int y) const;  // throws std::out_of_range outside the bitmap
    bool empty() const { return w <= 0 || h <= 0; }
};

// A w x h bitmap of fully transparent pixels. Throws std::invalid_argument for a negative or
// absurd (over 8192) size.
Bitmap makeBitmap(int w, int h);

// ---------------------------------------------------------------------------------------------
// Geometry

struct Vec2 {
    float x = 0, y = 0;
};
inline Vec2 operator+(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}
inline Vec2 operator-(Vec2 a, Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}
inline Vec2 operator*(Vec2 a, float s) {
    return {a.x * s, a.y * s};
}
inline Vec2 operator*(float s, Vec2 a) {
    return {a.x * s, a.y * s};
}
float length(Vec2 v);
Vec2 normalized(Vec2 v);  // the zero vector stays zero
Vec2 lerp(Vec2 a, Vec2 b, float t);
Vec2 polar(Vec2 centre, float radius,
           float angle);  // angle in radians, 0 = +x, clockwise on screen

// 2-D affine map: x' = a*x + c*y + e, y' = b*x + d*y + f.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    static Affine translate(float tx, float ty);
    static Affine scale(float sx, float sy);
    static Affine rotate(float radians);  // about the origin
    static Affine rotateAbout(Vec2 centre, float radians);
    Vec2 apply(Vec2 p) const;
};
Affine operator*(const Affine& outer, const Affine& inner);  // apply inner first

enum class FillRule { NonZero, EvenOdd };

// A set of closed contours (each is closed implicitly when filled). Curves are flattened as they
// are added.
struct Path {
    std::vector<std::vector<Vec2>> contours;

    Path& moveTo(Vec2 p);
    Path& lineTo(Vec2 p);
    Path& quadTo(Vec2 control, Vec2 p);
    Path& cubicTo(Vec2 c1, Vec2 c2, Vec2 p);
    // Arc around centre from angle a0 to a1 (radians; a1 < a0 runs the other way), joined to the
    // current contour by a line.
    Path& arcTo(Vec2 centre, float rx, float ry, float a0, float a1);
    Path& add(const Path& other);
    bool empty() const;
};

Path transformed(const Path& p, const Affine& m);
Path polygonPath(const std::vector<Vec2>& points);
Path rectPath(float x, float y, float w, float h);
Path roundRectPath(float x, float y, float w, float h, float radius);
Path ellipsePath(Vec2 centre, float rx, float ry);
Path circlePath(Vec2 centre, float r);
// A ring (annulus) between radii r - width/2 and r + width/2; fill it with either rule.
Path ringPath(Vec2 centre, float r, float width);
// A star with `points` tips; rotation 0 puts the first tip straight up.
Path starPath(Vec2 centre, float outerR, float innerR, int points, float rotation = 0);
// A pie wedge from angle a0 to a1.
Path wedgePath(Vec2 centre, float r, float a0, float a1);
// Thick line through pts with round joins and caps (closed: back to the first point too).
// Fill the result with FillRule::NonZero: it is a union of overlapping pieces.
Path strokePolyline(const std::vector<Vec2>& pts, float width, bool closed = false);
// The outlines of all contours of p, as strokePolyline(closed) of each. Fill with NonZero.
Path strokePath(const Path& p, float width);
// A band along pts whose width goes from w0 at the start to w1 at the end (ribbons, tails).
Path taperedBand(const std::vector<Vec2>& pts, float w0, float w1);

// ---------------------------------------------------------------------------------------------
// Colour and paint

// Straight-alpha colour, components 0..1.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
};
Color rgb(std::uint32_t hex, float alpha = 1);          // 0xRRGGBB
Color hsv(float h, float s, float v, float alpha = 1);  // h in turns (0..1, wraps)
Color mix(Color a, Color b, float t);
Color withAlpha(Color c, float a);
Color lighten(Color c, float t);  // towards white by t
Color darken(Color c, float t);   // towards black by t
float luminance(Color c);         // Rec. 709 weights on the stored values

struct GradientStop {
    float t;
    Color color;
};

// What a fill puts down at a pixel centre (before coverage and clip are applied).
class Paint {
  public:
    Paint(Color c);  // solid; implicit so a Color can be passed wherever a Paint is wanted
    static Paint linear(Vec2 p0, Vec2 p1, std::vector<GradientStop> stops);
    static Paint radial(Vec2 centre, float radius, std::vector<GradientStop> stops);
    static Paint custom(std::function<Color(float x, float y)> fn);

    Color at(float x, float y) const;
    bool isSolid() const { return !fn_; }

  private:
    Paint() = default;
    Color solid_;
    std::function<Color(float, float)> fn_;
};

// Colour at t along a stop list (sorted by t; clamps at both ends).
Color sampleStops(const std::vector<GradientStop>& stops, float t);

// `src` at `coverage` (0..1) composited over `dst` with the Porter-Duff "over" operator.
std::uint32_t blendOver(std::uint32_t dst, Color src, float coverage);

// ---------------------------------------------------------------------------------------------
// Coverage masks (clips, shadows, glows)

struct Mask {
    int w = 0, h = 0;
    std::vector<float> a;  // coverage 0..1, row-major
    float at(int x, int y) const { return a[static_cast<std::size_t>(y) * w + x]; }
};

Mask coverageMask(const Path& p, int w, int h, FillRule rule = FillRule::NonZero);
// Approximate gaussian blur (three box passes) with the given radius in pixels.
void blurMask(Mask& m, float radius);

// ---------------------------------------------------------------------------------------------
// Drawing

class Canvas {
  public:
    // Throws std::invalid_argument if target.px doesn't hold w*h pixels.
    explicit Canvas(Bitmap& target);

    void fill(const Path& p, const Paint& paint, FillRule rule = FillRule::NonZero);
    void stroke(const Path& p, float width, const Paint& paint);
    void line(const std::vector<Vec2>& pts, float width, const Paint& paint);
    // Composite paint through a mask shifted by offset, e.g. a blurred silhouette for a shadow.
    void fillMask(const Mask& m, const Paint& paint, Vec2 offset = {}, float opacity = 1);

    // Clips intersect: drawing is limited to the product of all pushed clip coverages.
    void pushClip(const Path& p, FillRule rule = FillRule::NonZero);
    void pushClip(const Mask& m);
    void popClip();

    Bitmap& target() { return bmp_; }

  private:
    void composite(int y, const float* cov, int x0, int x1, const Paint& paint);
    Bitmap& bmp_;
    std::vector<Mask> clips_;  // each already multiplied by the one below it
};

// ---------------------------------------------------------------------------------------------
// Deterministic noise for textures (same output on every host and run).

float hashNoise(int x, int y, std::uint32_t seed);       // 0..1, white noise
float valueNoise(float x, float y, std::uint32_t seed);  // 0..1, smooth, lattice spacing 1
float fbmNoise(float x, float y, int octaves, std::uint32_t seed);  // 0..1, fractal sum

}  // namespace art
