/*
 * Software rasteriser: shapes become point lists, point lists become per-row coverage, and
 * coverage is blended into a bitmap. Curves are flattened as they are added to a Path, and strokes
 * are turned into filled outlines, so scanPath is the one place where geometry meets pixels.
 * Canvas::fill passes its rows to composite, which multiplies in the current clip, asks the Paint
 * for a colour and blends it over the stored straight-alpha pixel. coverageMask runs the same scan
 * into a float Mask, which can be blurred, drawn or pushed as a clip. A Canvas keeps a stack of
 * clips, so calls to pushClip and popClip must be paired around the drawing they limit. The noise
 * functions at the end depend on their arguments alone, so the same seed gives the same picture.
 */
#include "art/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>
#include <string>

namespace art {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Sub-scanlines per pixel row. Horizontal coverage is exact on each, so this only limits how
// smooth nearly horizontal edges look.
constexpr int kSubRows = 5;
constexpr int kMaxSide = 8192;

float clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// Rounds to the nearest byte, so 0.5 becomes 128. The clamp comes first because converting a float
// outside the byte range is undefined.
std::uint8_t toByte(float v) {
    return static_cast<std::uint8_t>(clamp01(v) * 255.0f + 0.5f);
}

// Segments to use for an arc so that the chord error stays around a twentieth of a pixel.
int arcSegments(float radius, float sweep) {
    // Tiny radii are treated as 0.5 to keep the division sensible. A full circle of radius 32 gets
    // a step of about 0.112 radians and so 57 segments.
    float r = std::max(radius, 0.5f);
    float step = 2.0f * std::acos(std::max(0.0f, 1.0f - 0.05f / r));
    int n = static_cast<int>(std::ceil(std::fabs(sweep) / std::max(step, 1e-3f)));
    return std::clamp(n, 4, 512);
}

// Shoelace sum over the closed contour. With y pointing down, a contour that runs clockwise on
// screen, such as the one from rectPath, comes out positive; the stroke code relies on that sign
// to orient its pieces.
float signedArea(const std::vector<Vec2>& c) {
    float s = 0;
    for (std::size_t i = 0, n = c.size(); i < n; ++i) {
        const Vec2& a = c[i];
        const Vec2& b = c[(i + 1) % n];
        s += a.x * b.y - b.x * a.y;
    }
    return s * 0.5f;
}

// A non-horizontal side stored top to bottom: y0 < y1, x0 is the x at y0, and dir remembers
// whether the contour ran down (1) or up (-1).
struct Edge {
    float y0, y1, x0, dxdy;
    int dir;
};

// Where an active edge meets the current sub-scanline, with the winding step taken on passing it
// from left to right.
struct Crossing {
    float x;
    int dir;
};

// Scan-converts p into per-row coverage and hands each non-empty row to emit(y, cov, x0, x1),
// cov[x] for x in [x0, x1] being the covered fraction of pixel (x, y) (can exceed 1 by rounding).
template <class Emit>
void scanPath(const Path& p, int w, int h, FillRule rule, Emit&& emit) {
    if (w <= 0 || h <= 0) return;
    std::vector<Edge> edges;
    float minY = 1e30f, maxY = -1e30f;
    for (const auto& c : p.contours) {
        const std::size_t n = c.size();
        if (n < 3) continue;
        for (std::size_t i = 0; i < n; ++i) {
            Vec2 a = c[i];
            Vec2 b = c[(i + 1) % n];
            // A NaN or infinite coordinate would spoil the row range and the integer casts below,
            // so the sides touching such a point are dropped.
            if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) ||
                !std::isfinite(b.y))
                continue;
            // A horizontal side crosses no sub-scanline, and its slope would divide by zero.
            if (a.y == b.y) continue;
            int dir = 1;
            if (a.y > b.y) {
                std::swap(a, b);
                dir = -1;
            }
            edges.push_back({a.y, b.y, a.x, (b.x - a.x) / (b.y - a.y), dir});
            minY = std::min(minY, a.y);
            maxY = std::max(maxY, b.y);
        }
    }
    if (edges.empty()) return;
    // Sorted by top end, the edges can be activated with a single index that just moves forward
    // over the whole scan.
    std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.y0 < r.y0; });

    const int rowBegin = std::max(0, static_cast<int>(std::floor(minY)));
    const int rowEnd = std::min(h - 1, static_cast<int>(std::ceil(maxY)));
    // The spare entries take writes at index w: a span that reaches the right border ends its run
    // there.
    std::vector<float> cov(static_cast<std::size_t>(w) + 2, 0.0f);
    std::vector<float> run(static_cast<std::size_t>(w) + 2, 0.0f);
    std::vector<std::size_t> active;
    std::vector<Crossing> xs;
    std::size_t next = 0;
    const float wt = 1.0f / kSubRows;
    const float fw = static_cast<float>(w);

    for (int y = rowBegin; y <= rowEnd; ++y) {
        int lo = w, hi = -1;
        for (int s = 0; s < kSubRows; ++s) {
            // Samples lie at the middle of the sub-rows, so row 10 is scanned at 10.1, 10.3, 10.5,
            // 10.7 and 10.9.
            const float sy = static_cast<float>(y) + (static_cast<float>(s) + 0.5f) * wt;
            while (next < edges.size() && edges[next].y0 <= sy) active.push_back(next++);
            // An edge counts while y0 <= sy < y1. With this half-open range, a vertex shared by
            // two downward edges is crossed once, not twice, and the winding stays right.
            std::erase_if(active, [&](std::size_t i) { return edges[i].y1 <= sy; });
            xs.clear();
            for (std::size_t i : active) {
                const Edge& e = edges[i];
                xs.push_back({e.x0 + (sy - e.y0) * e.dxdy, e.dir});
            }
            if (xs.size() < 2) continue;
            // Insertion sort is cheap for the short lists simple shapes give; longer ones go to
            // std::sort. Crossings must be in x order before the winding is summed.
            if (xs.size() <= 16) {
                for (std::size_t i = 1; i < xs.size(); ++i) {
                    Crossing v = xs[i];
                    std::size_t j = i;
                    for (; j > 0 && xs[j - 1].x > v.x; --j) xs[j] = xs[j - 1];
                    xs[j] = v;
                }
            } else {
                std::sort(xs.begin(), xs.end(),
                          [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
            }
            int winding = 0;
            // Walks the gaps between neighbouring crossings. The winding after crossing k holds up
            // to crossing k + 1, and the rule decides whether that gap is filled.
            for (std::size_t k = 0; k + 1 < xs.size(); ++k) {
                winding += xs[k].dir;
                const bool inside = rule == FillRule::NonZero ? winding != 0 : (winding & 1) != 0;
                if (!inside) continue;
                float xa = std::max(xs[k].x, 0.0f);
                float xb = std::min(xs[k + 1].x, fw);
                if (xb <= xa) continue;
                // The cast rounds down because xa was clamped to 0 or more. As xa < xb <= w, ia is
                // at most w - 1.
                const int ia = static_cast<int>(xa);
                const int ib = static_cast<int>(xb);
                if (ia == ib) {
                    cov[ia] += (xb - xa) * wt;
                } else {
                    // A span over several pixels writes its two partial ends directly and marks
                    // the full pixels between as a difference in run. From 2.25 to 5.5, cov[2]
                    // gets 0.75 wt, run[3] gains wt, run[5] loses it and cov[5] gets 0.5 wt, so
                    // pixels 3 and 4 count as full without being visited here.
                    cov[ia] += (static_cast<float>(ia + 1) - xa) * wt;
                    run[ia + 1] += wt;
                    run[ib] -= wt;
                    if (ib < w) cov[ib] += (xb - static_cast<float>(ib)) * wt;
                }
                lo = std::min(lo, ia);
                hi = std::max(hi, std::min(ib, w - 1));
            }
        }
        if (hi < lo) continue;
        float r = 0;
        for (int x = lo; x <= hi; ++x) {
            // The running sum of the differences turns the marks into the full-pixel coverage for
            // x.
            r += run[x];
            cov[x] += r;
        }
        emit(y, cov.data(), lo, hi);
        // Clears one entry past hi too, since a run may end there; anything left over would leak
        // into the next row. The buffers are reused, so emit must be done with cov when it
        // returns.
        for (int x = lo; x <= hi + 1; ++x) {
            cov[x] = 0;
            run[x] = 0;
        }
    }
}

// Mixes high bits into low ones and back through wrapping unsigned arithmetic. The steps are
// reversible, so different inputs give different outputs, and 0 maps to 0.
std::uint32_t hash32(std::uint32_t h) {
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// The cost does not depend on k, as the window sum is updated by one value entering and one
// leaving. src and dst must not overlap: src[i - k] is still read after dst[i] has been written.
void boxBlurLine(const float* src, float* dst, int n, int stride, int k) {
    // Running sum over a window of 2k+1 samples; outside the mask counts as empty.
    float sum = 0;
    // The window for i = 0 reaches from -k to k, of which 0 to k lie inside the line.
    for (int i = 0; i <= std::min(k, n - 1); ++i) sum += src[i * stride];
    const float inv = 1.0f / static_cast<float>(2 * k + 1);
    for (int i = 0; i < n; ++i) {
        dst[i * stride] = sum * inv;
        const int add = i + k + 1;
        const int sub = i - k;
        if (add < n) sum += src[add * stride];
        if (sub >= 0) sum -= src[sub * stride];
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------

std::uint32_t packPixel(Rgba8 c) {
    // Copying bytes fixes the memory order as r, g, b, a whatever the machine's byte order. Code
    // that walks a bitmap as bytes depends on this.
    const std::uint8_t bytes[4] = {c.r, c.g, c.b, c.a};
    std::uint32_t v;
    std::memcpy(&v, bytes, 4);
    return v;
}

Rgba8 unpackPixel(std::uint32_t p) {
    std::uint8_t bytes[4];
    std::memcpy(bytes, &p, 4);
    return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

Rgba8 Bitmap::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h)
        throw std::out_of_range("Bitmap::at(" + std::to_string(x) + ", " + std::to_string(y) +
                                ") outside a " + std::to_string(w) + "x" + std::to_string(h) +
                                " bitmap");
    return unpackPixel(px[static_cast<std::size_t>(y) * w + x]);
}

Bitmap makeBitmap(int w, int h) {
    // Zero is allowed and gives a bitmap without pixels. The upper limit bounds the allocation:
    // 8192 x 8192 packed pixels take 256 MiB.
    if (w < 0 || h < 0 || w > kMaxSide || h > kMaxSide)
        throw std::invalid_argument("makeBitmap: size " + std::to_string(w) + "x" +
                                    std::to_string(h) + " is not between 0 and " +
                                    std::to_string(kMaxSide));
    Bitmap b;
    b.w = w;
    b.h = h;
    b.px.assign(static_cast<std::size_t>(w) * h, packPixel({0, 0, 0, 0}));
    return b;
}

// ---------------------------------------------------------------------------------------------

float length(Vec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// A zero vector has no direction, so a default Vec2 is returned instead of dividing by zero.
Vec2 normalized(Vec2 v) {
    float l = length(v);
    return l > 0 ? Vec2{v.x / l, v.y / l} : Vec2{};
}

Vec2 lerp(Vec2 a, Vec2 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// The angle is in radians, from the x axis towards positive y. With y down, kPi / 2 therefore lies
// below the centre.
Vec2 polar(Vec2 centre, float radius, float angle) {
    return {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
}

Affine Affine::translate(float tx, float ty) {
    return {1, 0, 0, 1, tx, ty};
}
Affine Affine::scale(float sx, float sy) {
    return {sx, 0, 0, sy, 0, 0};
}
Affine Affine::rotate(float r) {
    const float c = std::cos(r), s = std::sin(r);
    return {c, s, -s, c, 0, 0};
}
// Read from right to left: p is moved to the origin, the turn is made there, and the result is
// moved back, so p itself stays put.
Affine Affine::rotateAbout(Vec2 p, float r) {
    return translate(p.x, p.y) * rotate(r) * translate(-p.x, -p.y);
}
Vec2 Affine::apply(Vec2 p) const {
    return {a * p.x + c * p.y + e, b * p.x + d * p.y + f};
}

// The product applies n first and then m. translate(10, 0) * scale(2, 2) takes x = 1 to 12, while
// the opposite order takes it to 22.
Affine operator*(const Affine& m, const Affine& n) {
    return {m.a * n.a + m.c * n.b, m.b * n.a + m.d * n.b,       m.a * n.c + m.c * n.d,
            m.b * n.c + m.d * n.d, m.a * n.e + m.c * n.f + m.e, m.b * n.e + m.d * n.f + m.f};
}

// ---------------------------------------------------------------------------------------------

Path& Path::moveTo(Vec2 p) {
    // Contours need no closing call for filling, because scanPath joins the last point to the
    // first.
    contours.push_back({p});
    return *this;
}

Path& Path::lineTo(Vec2 p) {
    if (contours.empty()) contours.emplace_back();
    contours.back().push_back(p);
    return *this;
}

// Splits the curve into roughly one piece per 3 units of control polygon: a length of 60 gives 20
// pieces. Without a current point there is no curve to draw, and p just becomes the first point.
Path& Path::quadTo(Vec2 ctl, Vec2 p) {
    if (contours.empty() || contours.back().empty()) return lineTo(p);
    const Vec2 p0 = contours.back().back();
    const float len = length(ctl - p0) + length(p - ctl);
    const int n = std::clamp(static_cast<int>(len / 3.0f), 4, 96);
    // Starts at 1 because p0 is already in the contour; i = n lands on p.
    for (int i = 1; i <= n; ++i) {
        const float t = static_cast<float>(i) / n;
        contours.back().push_back(lerp(lerp(p0, ctl, t), lerp(ctl, p, t), t));
    }
    return *this;
}

Path& Path::cubicTo(Vec2 c1, Vec2 c2, Vec2 p) {
    if (contours.empty() || contours.back().empty()) return lineTo(p);
    const Vec2 p0 = contours.back().back();
    const float len = length(c1 - p0) + length(c2 - c1) + length(p - c2);
    // Flattened at the path's own scale. If the path is later enlarged with transformed(), the
    // pieces grow too, so build at the final size where smoothness matters.
    const int n = std::clamp(static_cast<int>(len / 3.0f), 4, 128);
    for (int i = 1; i <= n; ++i) {
        const float t = static_cast<float>(i) / n;
        const float u = 1 - t;
        const float b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
        contours.back().push_back({b0 * p0.x + b1 * c1.x + b2 * c2.x + b3 * p.x,
                                   b0 * p0.y + b1 * c1.y + b2 * c2.y + b3 * p.y});
    }
    return *this;
}

// Both end points are added, so a straight side joins the previous point to the start of the arc;
// roundRectPath gets its four sides this way. With a1 < a0 the arc runs backwards.
Path& Path::arcTo(Vec2 c, float rx, float ry, float a0, float a1) {
    const int n = arcSegments(std::max(rx, ry), a1 - a0);
    if (contours.empty()) contours.emplace_back();
    for (int i = 0; i <= n; ++i) {
        const float t = a0 + (a1 - a0) * static_cast<float>(i) / n;
        contours.back().push_back({c.x + rx * std::cos(t), c.y + ry * std::sin(t)});
    }
    return *this;
}

Path& Path::add(const Path& other) {
    contours.insert(contours.end(), other.contours.begin(), other.contours.end());
    return *this;
}

bool Path::empty() const {
    return std::all_of(contours.begin(), contours.end(), [](const auto& c) { return c.empty(); });
}

Path transformed(const Path& p, const Affine& m) {
    Path out = p;
    for (auto& c : out.contours)
        for (auto& v : c) v = m.apply(v);
    return out;
}

Path polygonPath(const std::vector<Vec2>& points) {
    Path p;
    p.contours.push_back(points);
    return p;
}

Path rectPath(float x, float y, float w, float h) {
    return polygonPath({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

Path roundRectPath(float x, float y, float w, float h, float r) {
    // The radius can't exceed half the shorter side: asking for 100 on a 128x128 square gives 64,
    // which is a circle. The corners below must follow in this order, or the joining sides would
    // cross.
    r = std::clamp(r, 0.0f, std::min(w, h) * 0.5f);
    if (r <= 0) return rectPath(x, y, w, h);
    Path p;
    p.contours.emplace_back();
    p.arcTo({x + r, y + r}, r, r, kPi, 1.5f * kPi);
    p.arcTo({x + w - r, y + r}, r, r, 1.5f * kPi, 2 * kPi);
    p.arcTo({x + w - r, y + h - r}, r, r, 0, 0.5f * kPi);
    p.arcTo({x + r, y + h - r}, r, r, 0.5f * kPi, kPi);
    return p;
}

Path ellipsePath(Vec2 c, float rx, float ry) {
    Path p;
    p.contours.emplace_back();
    const int n = arcSegments(std::max(rx, ry), 2 * kPi);
    // Stops before the full turn, as the contour closes itself and a repeated first point would
    // add nothing.
    for (int i = 0; i < n; ++i) {
        const float t = 2 * kPi * static_cast<float>(i) / n;
        p.contours.back().push_back({c.x + rx * std::cos(t), c.y + ry * std::sin(t)});
    }
    return p;
}

Path circlePath(Vec2 c, float r) {
    return ellipsePath(c, r, r);
}

// The hole works because the inner circle runs the other way: inside it the windings 1 and -1
// cancel to 0 under NonZero. If width reaches 2r or more, the inner radius is 0 and the ring
// becomes a disc.
Path ringPath(Vec2 c, float r, float width) {
    Path p = circlePath(c, r + width * 0.5f);
    Path inner = circlePath(c, std::max(0.0f, r - width * 0.5f));
    std::reverse(inner.contours[0].begin(), inner.contours[0].end());
    return p.add(inner);
}

// Outer and inner corners alternate at steps of kPi / points, so 5 points give 10 corners 36
// degrees apart. The offset of -kPi / 2 puts the first tip at the top when rotation is 0.
Path starPath(Vec2 c, float outerR, float innerR, int points, float rotation) {
    std::vector<Vec2> pts;
    points = std::max(points, 2);
    for (int i = 0; i < points * 2; ++i) {
        const float a = rotation - kPi / 2 + kPi * static_cast<float>(i) / points;
        pts.push_back(polar(c, (i % 2 == 0) ? outerR : innerR, a));
    }
    return polygonPath(pts);
}

Path wedgePath(Vec2 c, float r, float a0, float a1) {
    Path p;
    p.moveTo(c);
    p.arcTo(c, r, r, a0, a1);
    // A backward arc would wind negatively and cancel against other shapes joined to it, so the
    // contour is turned round.
    if (signedArea(p.contours[0]) < 0) std::reverse(p.contours[0].begin(), p.contours[0].end());
    return p;
}

namespace {

// The angle grows from x towards y, which gives positive winding. The discs can therefore be added
// to stroke bands as they are.
std::vector<Vec2> discPoints(Vec2 p, float r) {
    const int n = std::clamp(static_cast<int>(r * 2.5f), 8, 48);
    std::vector<Vec2> disc;
    disc.reserve(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        const float t = 2 * kPi * static_cast<float>(k) / static_cast<float>(n);
        disc.push_back({p.x + r * std::cos(t), p.y + r * std::sin(t)});
    }
    return disc;
}

// Offsets of a smooth run of points to both sides (miter-joined; the caller only hands over
// runs without sharp turns, so the miters stay short).
void offsetRun(const std::vector<Vec2>& run, float hw, bool loop, std::vector<Vec2>& left,
               std::vector<Vec2>& right) {
    const std::size_t n = run.size();
    for (std::size_t i = 0; i < n; ++i) {
        const bool hasPrev = loop || i > 0;
        const bool hasNext = loop || i + 1 < n;
        const Vec2 dIn = hasPrev ? normalized(run[i] - run[(i + n - 1) % n]) : Vec2{};
        const Vec2 dOut = hasNext ? normalized(run[(i + 1) % n] - run[i]) : Vec2{};
        // The average of the two directions gives the tangent at the point. If they are exactly
        // opposite it vanishes, and one of them is used instead.
        Vec2 d = normalized(dIn + dOut);
        if (d.x == 0 && d.y == 0) d = hasNext ? dOut : dIn;
        Vec2 nrm{-d.y, d.x};
        const Vec2 ref = hasNext ? dOut : dIn;
        // Cosine of half the turn angle. Dividing by it lengthens the offset so that both
        // neighbouring sides keep the distance hw: a turn of 0.4 radians needs about 1.02 hw. The
        // floor of 0.5 limits the offset to 2 hw.
        const float cosHalf = std::max(0.5f, nrm.x * -ref.y + nrm.y * ref.x);
        nrm = nrm * (hw / cosHalf);
        left.push_back(run[i] + nrm);
        right.push_back(run[i] - nrm);
    }
}

// Reverses the contour if needed so that its area has the wanted sign. Passing false makes a hole
// when the surrounding contour is positive.
void addPositive(Path& out, std::vector<Vec2> c, bool positive = true) {
    if ((signedArea(c) < 0) == positive) std::reverse(c.begin(), c.end());
    out.contours.push_back(std::move(c));
}

}  // namespace

// Outlines the line as separate bands and discs that may overlap. Fill the result with NonZero;
// EvenOdd would punch holes where pieces overlap. A single point becomes a dot, and no points or
// no width gives an empty path.
Path strokePolyline(const std::vector<Vec2>& input, float width, bool closed) {
    Path out;
    if (input.empty() || width <= 0) return out;
    const float hw = width * 0.5f;
    std::vector<Vec2> pts;
    // Nearly coincident points are merged, because the direction between them would be undefined
    // or noise. A closed line that repeats its first point loses the copy for the same reason.
    for (const Vec2& v : input)
        if (pts.empty() || length(v - pts.back()) > 1e-3f) pts.push_back(v);
    if (closed && pts.size() > 1 && length(pts.front() - pts.back()) <= 1e-3f) pts.pop_back();
    if (pts.size() == 1) {
        out.contours.push_back(discPoints(pts[0], hw));
        return out;
    }
    const std::size_t n = pts.size();
    // Turns sharper than this get a round join (a disc) and split the line into smooth runs,
    // each filled as one band; everything comes out positively wound so NonZero unites it.
    const float kSharpCos = std::cos(0.45f);
    // Compares the cosine of the turn with that of 0.45 radians, about 26 degrees. The indices
    // wrap, so on an open line ask just for inner points.
    auto sharp = [&](std::size_t i) {
        const Vec2 dIn = normalized(pts[i] - pts[(i + n - 1) % n]);
        const Vec2 dOut = normalized(pts[(i + 1) % n] - pts[i]);
        return dIn.x * dOut.x + dIn.y * dOut.y < kSharpCos;
    };
    std::vector<std::size_t> corners;
    if (closed) {
        for (std::size_t i = 0; i < n; ++i)
            if (n < 3 || sharp(i)) corners.push_back(i);
        // A smooth loop has no place to split, so it becomes an outline with a hole. Which side is
        // the outer one depends on the direction of the points, hence the comparison of areas.
        if (corners.empty()) {
            std::vector<Vec2> left, right;
            offsetRun(pts, hw, true, left, right);
            const bool leftOuter = std::fabs(signedArea(left)) > std::fabs(signedArea(right));
            addPositive(out, leftOuter ? left : right, true);
            addPositive(out, leftOuter ? right : left, false);
            return out;
        }
    } else {
        // The ends of an open line are listed as corners, which gives them round caps from the
        // discs added below.
        corners.push_back(0);
        for (std::size_t i = 1; i + 1 < n; ++i)
            if (sharp(i)) corners.push_back(i);
        corners.push_back(n - 1);
    }
    const std::size_t runs = closed ? corners.size() : corners.size() - 1;
    for (std::size_t r = 0; r < runs; ++r) {
        const std::size_t from = corners[r];
        const std::size_t to = closed ? corners[(r + 1) % corners.size()] : corners[r + 1];
        std::vector<Vec2> run;
        for (std::size_t i = from;; i = (i + 1) % n) {
            run.push_back(pts[i]);
            // The size test matters for a closed line with one corner, where from == to. With 5
            // points and the corner at 2, the run goes 2, 3, 4, 0, 1, 2 instead of stopping at
            // once.
            if (i == to && run.size() > 1) break;
        }
        std::vector<Vec2> left, right;
        offsetRun(run, hw, false, left, right);
        // Going out along the left side and back along the right makes one closed band.
        std::reverse(right.begin(), right.end());
        left.insert(left.end(), right.begin(), right.end());
        addPositive(out, std::move(left));
    }
    for (std::size_t i : corners) out.contours.push_back(discPoints(pts[i], hw));
    return out;
}

// Contours are stroked as closed, including a side from the last point back to the first. Open
// lines need strokePolyline with closed set to false.
Path strokePath(const Path& p, float width) {
    Path out;
    for (const auto& c : p.contours) out.add(strokePolyline(c, width, true));
    return out;
}

// Width follows the point index, not the distance, so uneven spacing gives an uneven taper. From
// 10 to 2 over five points, the middle has width 6, or 3 to each side. The ends are cut flat, and
// fewer than two points give nothing.
Path taperedBand(const std::vector<Vec2>& pts, float w0, float w1) {
    Path out;
    const std::size_t n = pts.size();
    if (n < 2) return out;
    std::vector<Vec2> left, right;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 prev = pts[i == 0 ? 0 : i - 1];
        // The direction is taken from the point before to the point after, with the point itself
        // standing in at the ends.
        const Vec2 next = pts[i + 1 < n ? i + 1 : n - 1];
        const Vec2 d = normalized(next - prev);
        const float t = static_cast<float>(i) / static_cast<float>(n - 1);
        const float hw = 0.5f * (w0 + (w1 - w0) * t);
        const Vec2 nrm{-d.y * hw, d.x * hw};
        left.push_back(pts[i] + nrm);
        right.push_back(pts[i] - nrm);
    }
    std::reverse(right.begin(), right.end());
    left.insert(left.end(), right.begin(), right.end());
    out.contours.push_back(std::move(left));
    return out;
}

// ---------------------------------------------------------------------------------------------

Color rgb(std::uint32_t hex, float alpha) {
    return {static_cast<float>((hex >> 16) & 0xFF) / 255.0f,
            static_cast<float>((hex >> 8) & 0xFF) / 255.0f, static_cast<float>(hex & 0xFF) / 255.0f,
            alpha};
}

Color hsv(float h, float s, float v, float alpha) {
    // The hue is in turns and wraps, so 1.25 and -0.75 both mean 0.25.
    h = h - std::floor(h);
    const float hh = h * 6.0f;
    // A tiny negative hue can round to exactly 1 after wrapping, making hh 6; the remainder brings
    // it back to sector 0.
    const int i = static_cast<int>(hh) % 6;
    const float f = hh - std::floor(hh);
    const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
        case 0:
            return {v, t, p, alpha};
        case 1:
            return {q, v, p, alpha};
        case 2:
            return {p, v, t, alpha};
        case 3:
            return {p, q, v, alpha};
        case 4:
            return {t, p, v, alpha};
        default:
            return {v, p, q, alpha};
    }
}

// t is not clamped, so values outside 0 to 1 extrapolate beyond a or b.
Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

Color withAlpha(Color c, float a) {
    return {c.r, c.g, c.b, a};
}
// Mixes towards white that carries c's own alpha, so the opacity does not change; darken does the
// same with black.
Color lighten(Color c, float t) {
    return mix(c, {1, 1, 1, c.a}, t);
}
Color darken(Color c, float t) {
    return mix(c, {0, 0, 0, c.a}, t);
}
float luminance(Color c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

// Expects stops in rising order of t and holds the end colours outside their range. Two stops at
// the same t make a hard edge: with stops at 0, 0.5, 0.5 and 1, t = 0.5 gives the second colour
// and anything just above starts from the third.
Color sampleStops(const std::vector<GradientStop>& stops, float t) {
    if (stops.empty()) return {0, 0, 0, 0};
    if (t <= stops.front().t) return stops.front().color;
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].t) {
            const float span = stops[i].t - stops[i - 1].t;
            const float u = span > 0 ? (t - stops[i - 1].t) / span : 1.0f;
            return mix(stops[i - 1].color, stops[i].color, u);
        }
    }
    return stops.back().color;
}

Paint::Paint(Color c) : solid_(c) {}

Paint Paint::linear(Vec2 p0, Vec2 p1, std::vector<GradientStop> stops) {
    const Vec2 d = p1 - p0;
    // Projects the point onto the axis, so colour changes along d and stays constant across it.
    // From (0, 0) to (0, 100), the point (30, 25) gives 2500 / 10000 = 0.25. The minimum avoids a
    // division by zero when both ends coincide.
    const float len2 = std::max(d.x * d.x + d.y * d.y, 1e-6f);
    return custom([p0, d, len2, stops = std::move(stops)](float x, float y) {
        return sampleStops(stops, ((x - p0.x) * d.x + (y - p0.y) * d.y) / len2);
    });
}

// t is the distance from c as a fraction of radius, so pixels beyond the radius keep the last
// stop's colour.
Paint Paint::radial(Vec2 c, float radius, std::vector<GradientStop> stops) {
    const float inv = 1.0f / std::max(radius, 1e-3f);
    return custom([c, inv, stops = std::move(stops)](float x, float y) {
        return sampleStops(stops, std::sqrt((x - c.x) * (x - c.x) + (y - c.y) * (y - c.y)) * inv);
    });
}

Paint Paint::custom(std::function<Color(float, float)> fn) {
    Paint p;
    p.fn_ = std::move(fn);
    return p;
}

// An empty function falls back to the solid colour, so a Paint can be asked for a colour however
// it was made.
Color Paint::at(float x, float y) const {
    return fn_ ? fn_(x, y) : solid_;
}

namespace {

// Inlined into the compositing loops; blendOver() below is the public entry point.
inline std::uint32_t blendPixel(std::uint32_t dst, const Color& src, float coverage) {
    const float sa = clamp01(src.a * coverage);
    if (sa <= 0) return dst;
    const Rgba8 d = unpackPixel(dst);
    // A clear destination has no colour worth mixing, and full cover hides it, so the source is
    // stored as it is. Its colour is not multiplied by alpha.
    if (sa >= 1.0f || d.a == 0)
        return packPixel({toByte(src.r), toByte(src.g), toByte(src.b), toByte(sa)});
    if (d.a == 255) {
        // Over an opaque pixel (the common case) the result stays opaque: a plain lerp.
        const float k = 1 - sa;
        // Half-covered white over opaque black gives 0.5, stored as 128.
        return packPixel({toByte(clamp01(src.r) * sa + static_cast<float>(d.r) * (k / 255.0f)),
                          toByte(clamp01(src.g) * sa + static_cast<float>(d.g) * (k / 255.0f)),
                          toByte(clamp01(src.b) * sa + static_cast<float>(d.b) * (k / 255.0f)),
                          255});
    }
    // What shows through is the destination's alpha reduced by the source, so 0.5 over 0.5 gives
    // 0.5 + 0.25 = 0.75. Dividing by that total turns the weighted sum back into straight colour;
    // it can't be zero because sa is positive here.
    const float da = static_cast<float>(d.a) / 255.0f;
    const float k = da * (1 - sa);
    const float oa = sa + k;
    const float inv = 1.0f / (oa * 255.0f);
    return packPixel({toByte((clamp01(src.r) * 255.0f * sa + static_cast<float>(d.r) * k) * inv),
                      toByte((clamp01(src.g) * 255.0f * sa + static_cast<float>(d.g) * k) * inv),
                      toByte((clamp01(src.b) * 255.0f * sa + static_cast<float>(d.b) * k) * inv),
                      toByte(oa)});
}

}  // namespace

std::uint32_t blendOver(std::uint32_t dst, Color src, float coverage) {
    return blendPixel(dst, src, coverage);
}

// ---------------------------------------------------------------------------------------------

Mask coverageMask(const Path& p, int w, int h, FillRule rule) {
    Mask m;
    m.w = std::max(w, 0);
    m.h = std::max(h, 0);
    m.a.assign(static_cast<std::size_t>(m.w) * m.h, 0.0f);
    // Rows and pixels the path doesn't touch keep the 0 assigned above. The minimum removes the
    // slight excess that summing sub-rows can leave.
    scanPath(p, m.w, m.h, rule, [&](int y, const float* cov, int x0, int x1) {
        float* row = m.a.data() + static_cast<std::size_t>(y) * m.w;
        for (int x = x0; x <= x1; ++x) row[x] = std::min(cov[x], 1.0f);
    });
    return m;
}

void blurMask(Mask& m, float radius) {
    // Three box passes of half-width k have variance k(k+1), close to a gaussian of sigma k.
    const int k = std::max(1, static_cast<int>(std::lround(radius)));
    // An empty mask has nothing to blur. For others k is at least 1, so even a radius of 0 softens
    // the mask a little.
    if (m.w == 0 || m.h == 0) return;
    // Only the covered area plus what the three passes spread into needs work; masks are often
    // a small shape on a large canvas.
    int x0 = m.w, x1 = -1, y0 = m.h, y1 = -1;
    for (int y = 0; y < m.h; ++y) {
        const float* row = m.a.data() + static_cast<std::size_t>(y) * m.w;
        for (int x = 0; x < m.w; ++x)
            if (row[x] > 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = y;
            }
    }
    if (x1 < 0) return;
    // A pass carries coverage k pixels outwards, so three passes need 3k: with k = 4 the box grows
    // by 12 on each side, cut off at the mask's border.
    x0 = std::max(0, x0 - 3 * k);
    x1 = std::min(m.w - 1, x1 + 3 * k);
    y0 = std::max(0, y0 - 3 * k);
    y1 = std::min(m.h - 1, y1 + 3 * k);
    const int bw = x1 - x0 + 1, bh = y1 - y0 + 1;
    const float inv = 1.0f / static_cast<float>(2 * k + 1);
    std::vector<float> line(static_cast<std::size_t>(std::max(bw, bh)));
    std::vector<float> sums(static_cast<std::size_t>(bw));
    std::vector<float> out(static_cast<std::size_t>(bw) * bh);
    auto px = [&](int x, int y) -> float& { return m.a[static_cast<std::size_t>(y) * m.w + x]; };
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = y0; y <= y1; ++y) {
            float* row = &px(x0, y);
            // Goes through a scratch line because boxBlurLine can't work in place.
            boxBlurLine(row, line.data(), bw, 1, k);
            std::copy(line.begin(), line.begin() + bw, row);
        }
        // Vertical pass a whole row at a time, so memory is walked in order.
        std::fill(sums.begin(), sums.end(), 0.0f);
        // Starts the column sums with the rows that the window of the first row covers, y0 to y0 +
        // k.
        for (int y = y0; y <= std::min(y1, y0 + k); ++y)
            for (int i = 0; i < bw; ++i) sums[i] += px(x0 + i, y);
        for (int y = y0; y <= y1; ++y) {
            // Results are held in out until the pass is done, since the rows k back are still
            // subtracted in their unblurred form.
            float* o = out.data() + static_cast<std::size_t>(y - y0) * bw;
            for (int i = 0; i < bw; ++i) o[i] = sums[i] * inv;
            if (y + k + 1 <= y1) {
                const float* add = &px(x0, y + k + 1);
                for (int i = 0; i < bw; ++i) sums[i] += add[i];
            }
            if (y - k >= y0) {
                const float* sub = &px(x0, y - k);
                for (int i = 0; i < bw; ++i) sums[i] -= sub[i];
            }
        }
        for (int y = y0; y <= y1; ++y)
            std::copy(out.begin() + static_cast<std::ptrdiff_t>(y - y0) * bw,
                      out.begin() + static_cast<std::ptrdiff_t>(y - y0 + 1) * bw, &px(x0, y));
    }
}

// ---------------------------------------------------------------------------------------------

Canvas::Canvas(Bitmap& target) : bmp_(target) {
    // The drawing loops index px from w and h without further checks, so a bitmap whose size and
    // pixel count disagree is refused here.
    if (target.w < 0 || target.h < 0 ||
        target.px.size() != static_cast<std::size_t>(target.w) * static_cast<std::size_t>(target.h))
        throw std::invalid_argument("Canvas: bitmap says " + std::to_string(target.w) + "x" +
                                    std::to_string(target.h) + " but holds " +
                                    std::to_string(target.px.size()) + " pixels");
}

void Canvas::composite(int y, const float* cov, int x0, int x1, const Paint& paint) {
    // The top mask is enough, because pushClip has already multiplied the ones below into it.
    const Mask* clip = clips_.empty() ? nullptr : &clips_.back();
    std::uint32_t* row = bmp_.px.data() + static_cast<std::size_t>(y) * bmp_.w;
    // A solid colour is fetched once per row, which saves a call for each pixel.
    const bool solid = paint.isSolid();
    const Color sc = solid ? paint.at(0, 0) : Color{};
    for (int x = x0; x <= x1; ++x) {
        float c = std::min(cov[x], 1.0f);
        if (clip) c *= clip->at(x, y);
        // Coverage this small would change a byte by less than a quarter of a step, so the paint
        // isn't evaluated.
        if (c < 1.0f / 1024.0f) continue;
        // Paints are sampled at the pixel centre, in canvas coordinates.
        const Color col =
            solid ? sc : paint.at(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
        row[x] = blendPixel(row[x], col, c);
    }
}

// Coverage is settled for the whole path before blending, so overlapping contours in one path are
// blended once. Filling them in separate calls would show the overlap with a translucent paint.
void Canvas::fill(const Path& p, const Paint& paint, FillRule rule) {
    scanPath(p, bmp_.w, bmp_.h, rule,
             [&](int y, const float* cov, int x0, int x1) { composite(y, cov, x0, x1, paint); });
}

// Closes each contour, as strokePath does; use line() for open strokes.
void Canvas::stroke(const Path& p, float width, const Paint& paint) {
    fill(strokePath(p, width), paint);
}

void Canvas::line(const std::vector<Vec2>& pts, float width, const Paint& paint) {
    fill(strokePolyline(pts, width, false), paint);
}

// The offset is rounded to whole pixels, so the mask is moved but not resampled. With an offset of
// 3, canvas column 10 reads mask column 7. The clip and the paint stay in canvas coordinates and
// don't move with the mask.
void Canvas::fillMask(const Mask& m, const Paint& paint, Vec2 offset, float opacity) {
    const int dx = static_cast<int>(std::lround(offset.x));
    const int dy = static_cast<int>(std::lround(offset.y));
    std::vector<float> cov(static_cast<std::size_t>(bmp_.w) + 2, 0.0f);
    for (int y = 0; y < bmp_.h; ++y) {
        const int sy = y - dy;
        if (sy < 0 || sy >= m.h) continue;
        int lo = bmp_.w, hi = -1;
        for (int x = 0; x < bmp_.w; ++x) {
            const int sx = x - dx;
            const float v = (sx >= 0 && sx < m.w) ? m.at(sx, sy) * opacity : 0.0f;
            cov[x] = v;
            if (v > 0) {
                lo = std::min(lo, x);
                hi = x;
            }
        }
        if (hi >= lo) composite(y, cov.data(), lo, hi, paint);
    }
}

void Canvas::pushClip(const Path& p, FillRule rule) {
    pushClip(coverageMask(p, bmp_.w, bmp_.h, rule));
}

void Canvas::pushClip(const Mask& m) {
    // composite looks clips up at canvas coordinates, so a mask of another size can't be used.
    if (m.w != bmp_.w || m.h != bmp_.h)
        throw std::invalid_argument("Canvas::pushClip: a " + std::to_string(m.w) + "x" +
                                    std::to_string(m.h) + " mask does not fit a " +
                                    std::to_string(bmp_.w) + "x" + std::to_string(bmp_.h) +
                                    " canvas");
    // The stored mask is the product with the previous clip: two half-covered edges at a pixel
    // leave 0.25. popClip can then restore the outer clip just by dropping the top one.
    Mask c = m;
    if (!clips_.empty())
        for (std::size_t i = 0; i < c.a.size(); ++i) c.a[i] *= clips_.back().a[i];
    clips_.push_back(std::move(c));
}

void Canvas::popClip() {
    // Without a clip this does nothing.
    if (!clips_.empty()) clips_.pop_back();
}

// ---------------------------------------------------------------------------------------------

float hashNoise(int x, int y, std::uint32_t seed) {
    // Seed, y and x are hashed in turn, each into the next, so swapping x and y gives another
    // value. Negative coordinates wrap to unsigned values, and the constant added to the seed
    // keeps seed 0 from starting the chain at 0.
    const std::uint32_t h =
        hash32(static_cast<std::uint32_t>(x) * 0x8DA6B343u ^
               hash32(static_cast<std::uint32_t>(y) * 0xD8163841u ^ hash32(seed + 0x9E3779B9u)));
    // The top 24 bits fit a float exactly, and dividing by 2^24 gives a value from 0 up to but not
    // including 1.
    return static_cast<float>(h >> 8) / 16777216.0f;
}

float valueNoise(float x, float y, std::uint32_t seed) {
    // floor, unlike a plain cast, rounds negative values down too: -0.5 belongs to cell -1 with a
    // fraction of 0.5, so the pattern runs on across zero.
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    float tx = x - fx, ty = y - fy;
    // Eases the fraction so that its slope is 0 at the cell borders and no creases show there;
    // 0.25 becomes 0.15625.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const float a = hashNoise(ix, iy, seed), b = hashNoise(ix + 1, iy, seed);
    const float c = hashNoise(ix, iy + 1, seed), d = hashNoise(ix + 1, iy + 1, seed);
    // Blends the two upper corners, then the two lower ones, then those results by ty.
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float fbmNoise(float x, float y, int octaves, std::uint32_t seed) {
    float sum = 0, amp = 0.5f, total = 0, f = 1;
    // Each octave is twice as fine and half as strong, with its own seed so that the layers don't
    // repeat one lattice. At least one is drawn, which keeps total above 0.
    for (int i = 0; i < std::max(octaves, 1); ++i) {
        sum += amp * valueNoise(x * f, y * f, seed + static_cast<std::uint32_t>(i) * 1013u);
        total += amp;
        amp *= 0.5f;
        f *= 2.0f;
    }
    // Dividing by the summed weights, 0.875 for three octaves, keeps the range of a single layer
    // whatever the count.
    return sum / total;
}

}  // namespace art
