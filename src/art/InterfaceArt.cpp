// Plain interface pieces (9-slice panels and buttons, badges, rays), the title emblem and the
// loading ring.

#include "art/ArtRecipes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace art::sprites {

// Paints each piece onto its own new bitmap through a Canvas and returns the bitmap, so the
// functions share no state and can run in any order. Inside a function the order matters: later
// fills cover earlier ones, so shadows and outlines come first, highlights last. Coordinates are
// plain pixel numbers tied to the size given to makeBitmap, so a new size means new shapes too.
// Only drawButton and drawLoading take input, a base colour and a frame index; the other pieces
// come out the same on every call.
Bitmap drawRound() {
    Bitmap b = makeBitmap(128, 128);
    Canvas(b).fill(roundRectPath(0, 0, 128, 128, 32), kWhite);
    return b;
}

Bitmap drawCircle() {
    Bitmap b = makeBitmap(128, 128);
    Canvas(b).fill(circlePath({64, 64}, 64), kWhite);
    return b;
}

Bitmap drawPanel() {
    Bitmap b = makeBitmap(256, 256);
    Canvas cv(b);
    // The card spans 6 to 250 across and 4 to 248 down. The 8 px left below it, against 4 above,
    // makes room for the shadow, which is shifted 4 px down.
    const Path card = roundRectPath(6, 4, 244, 244, 40);
    softShadow(cv, card, {0, 4}, 3, 0.28f, rgb(0x1B2A44));
    cv.fill(card, vertical(4, 248, kWhite, rgb(0xF1F4F9)));
    cv.stroke(card, 3, rgb(0xD3DAE6));
    return b;
}

Bitmap drawButton(Color base) {
    Bitmap b = makeBitmap(256, 128);
    Canvas cv(b);
    // Both shapes have the same width, but the edge ends at y 124 and the face at 114. With the
    // edge filled first, its lowest 10 px stay visible as a darker lip that gives the button its
    // thickness.
    const Path edge = roundRectPath(4, 10, 248, 114, 40);
    const Path face = roundRectPath(4, 4, 248, 110, 40);
    softShadow(cv, edge, {0, 2}, 2, 0.3f);
    cv.fill(edge, darken(base, 0.42f));
    cv.fill(face, vertical(4, 114, lighten(base, 0.28f), darken(base, 0.06f)));
    // The gloss is inset 12 px from the sides of the face, and its gradient covers the same 10 to
    // 56 as the shape, so it has nearly faded out at its lower rim.
    cv.fill(roundRectPath(16, 10, 224, 46, 24),
            vertical(10, 56, withAlpha(kWhite, 0.55f), withAlpha(kWhite, 0.08f)));
    cv.stroke(face, 2.5f, withAlpha(darken(base, 0.5f), 0.7f));
    return b;
}

Bitmap drawBadge() {
    Bitmap b = makeBitmap(64, 64);
    Canvas cv(b);
    // Radius 31 in a 64 px bitmap leaves 1 px around the disc. The white disc of radius 26 then
    // leaves a 5 px rim showing.
    cv.fill(circlePath({32, 32}, 31), vertical(0, 64, rgb(0xB7C3D3), rgb(0x8C9AAF)));
    cv.fill(circlePath({32, 32}, 26), kWhite);
    cv.fill(ringPath({32, 33}, 25, 2), withAlpha(rgb(0x8C9AAF), 0.25f));
    return b;
}

Bitmap drawParticle() {
    Bitmap b = makeBitmap(32, 32);
    // The fade reaches zero alpha at radius 16, exactly the middle of each side, so the square
    // that carries it does not show.
    Canvas(b).fill(rectPath(0, 0, 32, 32), Paint::radial({16, 16}, 16,
                                                         {{0.0f, kWhite},
                                                          {0.35f, withAlpha(kWhite, 0.6f)},
                                                          {1.0f, withAlpha(kWhite, 0)}}));
    return b;
}

Bitmap drawShine() {
    Bitmap b = makeBitmap(128, 128);
    Canvas(b).fill(rectPath(0, 0, 128, 128), Paint::custom([](float x, float y) {
                       // Band along the diagonal from bottom-left to top-right.
                       const float d = (x + y - 128.0f) / std::numbers::sqrt2_v<float>;
                       // d is the distance from the diagonal x + y = 128, negative on its upper
                       // left side. The bell curve gives alpha 0.85 on the diagonal, about 0.52 at
                       // 16 px from it and practically nothing in the top left and bottom right
                       // corners.
                       return withAlpha(kWhite, 0.85f * std::exp(-(d * d) / (2 * 16.0f * 16.0f)));
                   }));
    return b;
}

Bitmap drawRays() {
    Bitmap b = makeBitmap(512, 512);
    Canvas cv(b);
    Path wedges;
    const int n = 16;
    for (int i = 0; i < n; ++i) {
        const float a = -kPi / 2 + 2 * kPi * static_cast<float>(i) / n;
        // Wedges sit 22.5 degrees apart and are 11.25 degrees wide, so rays and gaps are equally
        // wide and a turn of one sixteenth maps the picture onto itself.
        wedges.add(wedgePath({256, 256}, 256, a - kPi / (2.0f * n), a + kPi / (2.0f * n)));
    }
    cv.fill(wedges, Paint::radial({256, 256}, 256,
                                  {{0.0f, withAlpha(kWhite, 0.75f)},
                                   {0.45f, withAlpha(kWhite, 0.4f)},
                                   {1.0f, withAlpha(kWhite, 0)}}));
    return b;
}

Bitmap drawLogo() {
    Bitmap b = makeBitmap(512, 512);
    Canvas cv(b);
    // mid is where the two spars cross, level with the side tips, and not halfway between top and
    // bottom, which would be y 178.
    const Vec2 top{256, 20}, right{420, 152}, bottom{256, 336}, left{92, 152}, mid{256, 152};
    cv.fill(circlePath(mid, 150), Paint::radial(mid, 150,
                                                {{0, withAlpha(rgb(0xFFF6C8), 0.85f)},
                                                 {0.6f, withAlpha(rgb(0xFFF6C8), 0.3f)},
                                                 {1, withAlpha(rgb(0xFFF6C8), 0)}}));
    // Ribbon tail: an S from the bottom tip towards the lower right, bows along it.
    std::vector<Vec2> tail;
    for (int i = 0; i <= 80; ++i) {
        const float t = static_cast<float>(i) / 80;
        // The curve starts on the kite's bottom tip at (256, 336) and ends at (366, 490), since
        // the sine is zero at both ends. The band's gradient below uses the same two points.
        tail.push_back({256 + 110 * t - 45 * std::sin(t * 2 * kPi), 336 + 154 * t});
    }
    const Path band = taperedBand(tail, 30, 8);
    cv.fill(strokePath(band, 7), rgb(0x7A1230));
    cv.fill(band, Paint::linear({256, 336}, {366, 490}, {{0, rgb(0xFF6A86)}, {1, rgb(0xD81E5B)}}));
    const Color bowColours[3] = {rgb(0x39C0FF), rgb(0xFFD23F), rgb(0x4FD36B)};
    for (int i = 0; i < 3; ++i) {
        // Gives points 24, 47 and 70 of the 81. The direction is read from the next point, so idx
        // + 1 has to stay within the list.
        const std::size_t idx = static_cast<std::size_t>(24 + 23 * i);
        const Path bow = bowPath(tail[idx], tail[idx + 1] - tail[idx], 30);
        cv.fill(strokePath(bow, 7), kInk);
        cv.fill(bow, bowColours[i]);
        cv.fill(circlePath(tail[idx], 7), gold(tail[idx].y - 7, tail[idx].y + 7));
    }
    const Path kite = polygonPath({top, right, bottom, left});
    // Comes after the tail and before the quarters, so the sail's shadow also falls on the upper
    // part of the ribbon.
    softShadow(cv, kite, {8, 12}, 8, 0.3f);
    const Color quarter[4] = {rgb(0xFF4D5E), rgb(0xFFC93A), rgb(0x3DA5FF), rgb(0x46C96A)};
    const Path quads[4] = {polygonPath({top, right, mid}), polygonPath({right, bottom, mid}),
                           polygonPath({bottom, left, mid}), polygonPath({left, top, mid})};
    for (int i = 0; i < 4; ++i) cv.fill(quads[i], quarter[i]);
    // Stripes and both light layers are larger than the kite and rely on this clip. It is popped
    // before the spars and frame, whose strokes reach past the silhouette.
    cv.pushClip(kite);
    // Stripes across each quarter for richness, then light from the top left.
    Path stripes;
    for (int k = -8; k <= 8; ++k)
        stripes.add(rectPath(-300, mid.y + 44.0f * static_cast<float>(k), 1100, 14));
    cv.fill(transformed(stripes, Affine::rotateAbout(mid, kPi / 4)), withAlpha(kWhite, 0.22f));
    cv.fill(
        rectPath(0, 0, 512, 512),
        Paint::radial({170, 70}, 300, {{0, withAlpha(kWhite, 0.45f)}, {1, withAlpha(kWhite, 0)}}));
    cv.fill(rectPath(0, 0, 512, 512),
            vertical(154, 342, withAlpha(kBlack, 0), withAlpha(kBlack, 0.2f)));
    cv.popClip();
    cv.line({top, bottom}, 9, rgb(0xE9B533));
    cv.line({left, right}, 9, rgb(0xE9B533));
    // The dark stroke is 20 wide and the gold one over it 11, which leaves a 4.5 px dark border on
    // either side of the gold.
    cv.stroke(kite, 20, rgb(0x6E4305));
    cv.stroke(kite, 11, gold(20, 336));
    const Path medal = circlePath(mid, 36);
    cv.fill(strokePath(medal, 9), rgb(0x6E4305));
    cv.fill(medal, gold(116, 188));
    cv.fill(starPath(mid, 25, 11, 5), kWhite);
    for (const auto& [p, r] : std::vector<std::pair<Vec2, float>>{{{96, 52}, 24},
                                                                  {{420, 56}, 18},
                                                                  {{440, 268}, 22},
                                                                  {{80, 290}, 15},
                                                                  {{476, 150}, 12}}) {
        softShadow(cv, circlePath(p, r * 0.6f), {}, 6, 0.8f, rgb(0xFFE680));
        cv.fill(sparklePath(p, r), kWhite);
    }
    return b;
}

Bitmap drawLoading(int frame) {
    Bitmap b = makeBitmap(256, 256);
    Canvas cv(b);
    const Vec2 c{128, 128};
    const float r = 88, width = 26;
    const float start = -kPi / 2;
    // Frame 0 already shows one step and the last frame, kLoadingFrames - 1, a full turn. With 8
    // frames, for example, frame 1 would sweep a quarter turn.
    const float sweep = 2 * kPi * static_cast<float>(frame + 1) / kLoadingFrames;
    const float head = start + sweep;

    const Path track = ringPath(c, r, width);
    softShadow(cv, track, {0, 3}, 4, 0.25f, rgb(0x1B2A44));
    cv.fill(track, withAlpha(kWhite, 0.45f), FillRule::EvenOdd);
    cv.stroke(track, 2, withAlpha(rgb(0x1D4E89), 0.35f));

    // The filled part: the ring cut by a wedge, with round ends.
    Path filled = wedgePath(c, r + width, start, head);
    cv.pushClip(filled);
    cv.fill(track, Paint::linear({40, 40}, {216, 216}, {{0, rgb(0xFFD23F)}, {1, rgb(0x4CC35A)}}),
            FillRule::EvenOdd);
    cv.popClip();
    cv.fill(circlePath(polar(c, r, start), width / 2), rgb(0xFFD23F));
    // In the last frame head meets start, and a second cap would cover the yellow one, so it is
    // left out.
    if (frame + 1 < kLoadingFrames) cv.fill(circlePath(polar(c, r, head), width / 2), rgb(0x9BD54A));

    // The kite at the head, nose along the direction of travel, tail trailing behind.
    const Vec2 at = polar(c, r, head);
    const float dir = head + kPi / 2;  // tangent, clockwise
    std::vector<Vec2> tail;
    for (int i = 0; i <= 20; ++i) {
        const float t = static_cast<float>(i) / 20;
        const float back = head - t * 0.9f;
        // The sway is zero at t = 0 and t = 1, so the tail begins under the kite and ends on the
        // ring's centre line, 0.9 radians behind the head.
        tail.push_back(polar(c, r + 18 * std::sin(t * 3 * kPi) * (1 - t * 0.5f), back));
    }
    cv.fill(strokePath(taperedBand(tail, 7, 2), 3), kInk);
    cv.fill(taperedBand(tail, 7, 2), rgb(0xFF6A86));
    // The kite is designed nose up, which is angle -pi/2, hence the extra quarter turn to make it
    // face dir. Rotation comes first, about the kite's own origin, then the move onto the ring.
    const Affine place = Affine::translate(at.x, at.y) * Affine::rotate(dir + kPi / 2);
    const Path kite = transformed(kiteDiamond({0, 0}, 40, 56), place);
    // These points repeat the kite's size: 20 is half of 40, and 21 + 35 is 56. Change them
    // together with kiteDiamond's arguments.
    const Path left = transformed(polygonPath({{0, -21}, {0, 35}, {-20, 0}}), place);
    cv.fill(strokePath(kite, 6), kInk);
    cv.fill(kite, rgb(0xFF4D5E));
    cv.fill(left, rgb(0x3DA5FF));
    cv.line({place.apply({0, -21}), place.apply({0, 35})}, 2.5f, rgb(0xE9B533));
    return b;
}

}  // namespace art::sprites
