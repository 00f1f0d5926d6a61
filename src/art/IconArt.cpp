// Icons: coin, star, hand, lock, bin, gear, trophy, shop, video, the achievement rosettes and
// the settings rows.

#include "art/ArtRecipes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace art::sprites {

// Draws the icons, each function filling a bitmap of its own with fixed pixel coordinates and
// sharing no changing state with the others. The layers go down from back to front: a soft shadow,
// the dark outline, the coloured shapes, then highlights, often clipped to the shape below them.
// Because later paint covers earlier paint, the order of calls and the order of pieces given to
// inked decide what is hidden. Gradients are given the top and bottom of the shape they colour, so
// moving a shape usually means moving its gradient as well.
Bitmap drawCoin() {
    Bitmap b = makeBitmap(128, 128);
    Canvas cv(b);
    const Vec2 c{64, 62};
    // With the offset, the shadow's lower edge lies at 126 before blurring while the coin ends at
    // 122, so a thin rim shows below it.
    softShadow(cv, circlePath({64, 66}, 58), {0, 2}, 3, 0.35f);
    cv.fill(circlePath(c, 60), vertical(2, 122, rgb(0xF2B632), rgb(0x9A5E08)));
    cv.fill(circlePath(c, 51),
            Paint::radial({54, 50}, 64,
                          {{0.0f, rgb(0xFFEE8A)}, {0.6f, rgb(0xF9C53A)}, {1.0f, rgb(0xE29A18)}}));
    cv.fill(ringPath(c, 44, 2.5f), withAlpha(rgb(0xB87808), 0.7f));
    // Embossed kite: a dark copy below-right, then four bevelled facets lit from the top left.
    const Vec2 top{64, 34}, right{88, 60}, bottom{64, 96}, left{40, 60}, mid{64, 62};
    // This diamond is the facets' outline moved by about 2 right and 3 down (its top is at y 37
    // against 34), so only its lower right edge stays visible.
    cv.fill(kiteDiamond({66, 63}, 48, 62, 0.42f), withAlpha(rgb(0x9A5E08), 0.85f));
    cv.fill(polygonPath({top, mid, left}), rgb(0xFFF4B8));
    cv.fill(polygonPath({top, right, mid}), rgb(0xFFE070));
    cv.fill(polygonPath({left, mid, bottom}), rgb(0xF6C140));
    cv.fill(polygonPath({mid, right, bottom}), rgb(0xE0A024));
    cv.stroke(polygonPath({top, right, bottom, left}), 2, withAlpha(rgb(0xB87808), 0.8f));
    cv.pushClip(circlePath(c, 60));
    // The ellipse is built around the origin because the rotation applies first and turns about
    // that point; the translation then puts it in place.
    cv.fill(
        transformed(ellipsePath({0, 0}, 34, 16), Affine::translate(46, 34) * Affine::rotate(-0.6f)),
        withAlpha(kWhite, 0.35f));
    cv.popClip();
    cv.fill(sparklePath({92, 30}, 11), withAlpha(kWhite, 0.95f));
    return b;
}

Bitmap drawStar() {
    Bitmap b = makeBitmap(128, 128);
    Canvas cv(b);
    const Path star = starPath({64, 68}, 58, 27, 5);
    softShadow(cv, star, {0, 3}, 3, 0.3f);
    // Stroked before the fill, which covers the inner half of the line and leaves about 4.5 pixels
    // of outline.
    cv.stroke(star, 9, rgb(0xC2620C));
    cv.fill(star, vertical(10, 124, rgb(0xFFE55C), rgb(0xFF9F1C)));
    // The highlight's centre is 32 pixels from the star's, beyond the inner radius of 27, so the
    // clip keeps it from spilling out between the arms.
    cv.pushClip(star);
    cv.fill(starPath({64, 66}, 44, 19, 5), withAlpha(rgb(0xFFF3A0), 0.45f));
    cv.fill(
        transformed(ellipsePath({0, 0}, 26, 11), Affine::translate(48, 40) * Affine::rotate(-0.5f)),
        withAlpha(kWhite, 0.55f));
    cv.popClip();
    return b;
}

Bitmap drawHand() {
    Bitmap b = makeBitmap(128, 128);
    Canvas cv(b);
    // One gradient for the whole glove, placed in canvas coordinates, so overlapping parts have
    // the same colour at the same height and merge without seams.
    const Paint glove = vertical(8, 104, kWhite, rgb(0xDDE3EC));
    const Path finger = roundRectPath(48, 6, 24, 66, 12);
    const Path fist = roundRectPath(38, 52, 62, 52, 20);
    const Path knuckles = roundRectPath(66, 50, 38, 22, 11)
                              .add(roundRectPath(70, 66, 34, 20, 10))
                              .add(roundRectPath(68, 80, 32, 20, 10));
    const Path thumb = transformed(roundRectPath(-11, -24, 22, 44, 11),
                                   Affine::translate(38, 74) * Affine::rotate(-0.5f));
    const Path cuff = roundRectPath(42, 98, 54, 24, 7);
    softShadow(cv, Path(finger).add(fist).add(cuff), {3, 4}, 3, 0.3f);
    // inked strokes the pieces before it fills any, so no ink remains where they overlap. Later
    // pieces cover earlier ones: the fist lies over the cuff, and the finger over the fist.
    inked(cv,
          {{cuff, vertical(98, 122, rgb(0x5AA9F0), rgb(0x2E76C8))},
           {fist, glove},
           {knuckles, glove},
           {thumb, glove},
           {finger, glove}},
          6);
    // The folds between the curled fingers have to be drawn by hand, since the fills above removed
    // the ink inside the glove.
    cv.line({{72, 64}, {100, 64}}, 2.5f, withAlpha(kInk, 0.6f));
    cv.line({{74, 79}, {100, 79}}, 2.5f, withAlpha(kInk, 0.6f));
    cv.line({{74, 93}, {96, 93}}, 2.5f, withAlpha(kInk, 0.6f));
    cv.fill(roundRectPath(53, 12, 8, 30, 4), withAlpha(kWhite, 0.9f));
    return b;
}

Bitmap drawLock() {
    Bitmap b = makeBitmap(128, 128);
    Canvas cv(b);
    // The shackle as an open line: a half circle from (40, 52) over the top at y 28 to (88, 52),
    // then a straight leg down to y 66 added at both ends. The body starts at y 56 and is painted
    // later, so it hides the ends of the legs.
    std::vector<Vec2> arc;
    for (int i = 0; i <= 24; ++i) {
        const float a = kPi + kPi * static_cast<float>(i) / 24;
        arc.push_back(polar({64, 52}, 24, a));
    }
    arc.insert(arc.begin(), {40, 66});
    arc.push_back({88, 66});
    const Path body = roundRectPath(24, 56, 80, 64, 14);
    softShadow(cv, body, {2, 4}, 3, 0.3f);
    // The same line twice, 19 wide in ink and 12 in metal, leaves 3.5 pixels of ink on both sides.
    cv.fill(strokePolyline(arc, 19), kInk);
    cv.fill(strokePolyline(arc, 12), vertical(20, 70, rgb(0xE4E9F0), rgb(0x8D98A8)));
    cv.stroke(body, 6, kInk);
    cv.fill(body, vertical(56, 120, rgb(0xFFD95A), rgb(0xE09412)));
    cv.fill(roundRectPath(30, 62, 68, 14, 7), withAlpha(kWhite, 0.35f));
    cv.fill(circlePath({64, 84}, 10), rgb(0x4A3008));
    cv.fill(polygonPath({{59, 86}, {69, 86}, {72, 106}, {56, 106}}), rgb(0x4A3008));
    return b;
}

Bitmap drawBin() {
    Bitmap b = makeBitmap(128, 128);
    Canvas cv(b);
    const Path bodyShape = polygonPath({{30, 40}, {98, 40}, {90, 118}, {38, 118}});
    const Path lid = roundRectPath(22, 26, 84, 16, 6);
    const Path handle = roundRectPath(50, 14, 28, 16, 6);
    softShadow(cv, Path(bodyShape).add(lid), {2, 4}, 3, 0.3f);
    // The handle is only stroked, never filled, so its middle stays open. It comes before the lid,
    // which covers its lower part from y 26 to 30.
    cv.stroke(handle, 12, kInk);
    cv.fill(strokePath(handle, 5), rgb(0x9AA8BA));
    inked(cv,
          {{bodyShape, Paint::linear({30, 0}, {98, 0}, {{0, rgb(0xB9C6D6)}, {1, rgb(0x7F8EA3)}})},
           {lid, vertical(26, 42, rgb(0xD5DEE9), rgb(0x8E9DB2))}},
          6);
    for (float x : {48.0f, 64.0f, 80.0f}) {
        // Leans the outer grooves inwards like the tapering sides: the one at x 48 ends at 49.6,
        // the one at 80 ends at 78.4, and the middle one stays upright.
        const float spread = (x - 64) * 0.1f;
        cv.line({{x, 52}, {x - spread, 106}}, 6, withAlpha(rgb(0x56657B), 0.8f));
    }
    return b;
}

Bitmap drawGear() {
    Bitmap b = makeBitmap(128, 128);
    Canvas cv(b);
    const Vec2 c{64, 64};
    std::vector<Vec2> pts;
    const int teeth = 8;
    // Five points make a tooth: two on the root circle of 44, two on the tip circle of 57, and one
    // back on the root. With 8 teeth t is 45 degrees, so a tooth is about 24 degrees wide at its
    // base and 15 at its tip. The first point lies halfway to the previous tooth and closes the
    // valley between them.
    for (int i = 0; i < teeth; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / teeth;
        const float t = 2 * kPi / teeth;
        pts.push_back(polar(c, 44, a - t * 0.5f));
        pts.push_back(polar(c, 44, a - t * 0.27f));
        pts.push_back(polar(c, 57, a - t * 0.17f));
        pts.push_back(polar(c, 57, a + t * 0.17f));
        pts.push_back(polar(c, 44, a + t * 0.27f));
    }
    Path gearShape = polygonPath(pts);
    Path withHole = gearShape;
    withHole.add(circlePath(c, 17));
    softShadow(cv, gearShape, {2, 3}, 3, 0.3f);
    cv.stroke(withHole, 6, kInk);
    // A point inside the circle is enclosed by two contours, an even number, so this rule leaves
    // the hole empty whichever way the contours wind. The stroke above has already inked both
    // rims.
    cv.fill(withHole, vertical(6, 122, rgb(0xDCE3EC), rgb(0x7C8A9E)), FillRule::EvenOdd);
    cv.fill(ringPath(c, 31, 5), withAlpha(rgb(0x56657B), 0.35f));
    cv.fill(ringPath(c, 20, 2.5f), withAlpha(kWhite, 0.6f));
    return b;
}

Bitmap drawTrophy() {
    Bitmap b = makeBitmap(128, 128);
    Canvas cv(b);
    Path cup;
    cup.moveTo({30, 14})
        .lineTo({98, 14})
        .cubicTo({98, 52}, {86, 74}, {64, 78})
        .cubicTo({42, 74}, {30, 52}, {30, 14});
    const Path stem = rectPath(57, 76, 14, 18);
    const Path foot = roundRectPath(40, 90, 48, 12, 5);
    const Path plinth = roundRectPath(32, 100, 64, 20, 6);
    // The handles are outlines of thick rings, so inked puts ink on their inner and outer rims and
    // leaves the openings clear.
    Path handles = strokePath(ellipsePath({30, 36}, 16, 17), 7);
    handles.add(strokePath(ellipsePath({98, 36}, 16, 17), 7));
    softShadow(cv, Path(cup).add(plinth), {2, 4}, 3, 0.3f);
    // Listed from back to front: the cup hides the inner halves of the handles, which are centred
    // on its edges at x 30 and 98. Neighbouring parts overlap by 2 to 4 pixels, so no ink line
    // parts them.
    inked(cv,
          {{handles, gold(14, 60)},
           {plinth, vertical(100, 120, rgb(0x9A5B34), rgb(0x5E341B))},
           {foot, gold(90, 102)},
           {stem, gold(76, 94)},
           {cup, gold(14, 78)}},
          6);
    cv.fill(starPath({64, 40}, 15, 7, 5), withAlpha(rgb(0xFFF7C8), 0.95f));
    cv.fill(roundRectPath(38, 20, 8, 36, 4), withAlpha(kWhite, 0.55f));
    cv.fill(roundRectPath(50, 106, 28, 7, 3), rgb(0xF4CF5A));
    return b;
}

// A star not yet earned: the same shape as the gold one, in flat stone grey.
Bitmap drawGreyStar() {
    Bitmap b = makeBitmap(128, 128);
    Canvas cv(b);
    const Path star = starPath({64, 68}, 58, 27, 5);
    softShadow(cv, star, {0, 3}, 3, 0.2f);
    cv.stroke(star, 9, rgb(0x8C96A6));
    cv.fill(star, vertical(10, 124, rgb(0xDCE2EA), rgb(0xB4BDCA)));
    cv.pushClip(star);
    cv.fill(starPath({64, 66}, 44, 19, 5), withAlpha(kWhite, 0.25f));
    cv.popClip();
    return b;
}

// The rosette of an achievement tier: a scalloped medal over two ribbon tails, bronze for the
// first tier, silver for the second, gold for the third and a finished set.
Bitmap drawAchievementRibbon(int tier) {
    struct Metal {
        Color light, mid, dark, tail;
    };
    static const Metal kMetals[3] = {
        {rgb(0xF6C79A), rgb(0xCD7F32), rgb(0x7A4316), rgb(0x3D93F0)},
        {rgb(0xFFFFFF), rgb(0xC3CCD8), rgb(0x6E7A8C), rgb(0xFF4D5E)},
        {rgb(0xFFF4B0), rgb(0xFFC93A), rgb(0xB8780C), rgb(0x8E44D6)},
    };
    // Tiers outside 1 to 3 take the nearest metal: 0 gives bronze and 5 gives gold.
    const Metal& m = kMetals[std::clamp(tier, 1, 3) - 1];
    Bitmap b = makeBitmap(192, 256);
    Canvas cv(b);
    const Vec2 c{96, 92};
    // Tails first, so the medal covers their tops; each ends in a swallow-tail notch.
    const Path left = polygonPath({{70, 110}, {100, 124}, {70, 246}, {54, 222}, {34, 234}});
    // The left tail reflected about x 96 and written out by hand (70 becomes 122), so a change to
    // one has to be made to both.
    const Path right = polygonPath({{122, 110}, {92, 124}, {122, 246}, {138, 222}, {158, 234}});
    softShadow(cv, Path(left).add(right), {0, 3}, 3, 0.25f);
    inked(cv,
          {{left, vertical(110, 246, lighten(m.tail, 0.15f), darken(m.tail, 0.25f))},
           {right, vertical(110, 246, lighten(m.tail, 0.05f), darken(m.tail, 0.35f))}},
          6);
    std::vector<Vec2> scallops;
    for (int i = 0; i < 48; ++i) {
        // Points lie 7.5 degrees apart and alternate between radius 80 and 70, which gives 24
        // small tips.
        const float a = 2 * kPi * static_cast<float>(i) / 48;
        scallops.push_back(polar(c, (i % 2) ? 70 : 80, a));
    }
    const Path rosette = polygonPath(scallops);
    softShadow(cv, rosette, {0, 4}, 4, 0.3f);
    // A separate call from the tails, so the medal's ink lies on top of them. In one shared call
    // the ink would show only around the joined shape.
    inked(cv, {{rosette, vertical(12, 172, m.mid, m.dark)}}, 6);
    cv.fill(circlePath(c, 58), vertical(34, 150, m.light, m.mid));
    cv.fill(ringPath(c, 50, 3), withAlpha(m.dark, 0.55f));
    cv.fill(starPath({96, 95}, 36, 16, 5), withAlpha(m.dark, 0.6f));
    cv.fill(starPath({96, 92}, 36, 16, 5), vertical(56, 128, kWhite, m.light));
    // The tilted highlight reaches about 60 pixels from the centre, just over the face's radius of
    // 58.
    cv.pushClip(circlePath(c, 58));
    cv.fill(
        transformed(ellipsePath({0, 0}, 40, 16), Affine::translate(74, 58) * Affine::rotate(-0.6f)),
        withAlpha(kWhite, 0.35f));
    cv.popClip();
    return b;
}

// The reward button of a finished set: a gold plate with a white check mark.
Bitmap drawAchievementComplete() {
    Bitmap b = makeBitmap(256, 128);
    Canvas cv(b);
    // The face is as wide as this plate but ends 10 pixels higher, at 114 against 124, so the
    // plate shows as a thick lower rim.
    const Path edge = roundRectPath(4, 10, 248, 114, 40);
    const Path face = roundRectPath(4, 4, 248, 110, 40);
    softShadow(cv, edge, {0, 2}, 2, 0.3f);
    cv.fill(edge, rgb(0x8A5A06));
    cv.fill(face, gold(4, 114));
    cv.fill(roundRectPath(16, 10, 224, 46, 24),
            vertical(10, 56, withAlpha(kWhite, 0.55f), withAlpha(kWhite, 0.08f)));
    cv.stroke(face, 2.5f, withAlpha(rgb(0x8A5A06), 0.8f));
    const std::vector<Vec2> tick = {{96, 62}, {120, 86}, {164, 38}};
    cv.fill(strokePolyline(tick, 24), withAlpha(rgb(0x8A5A06), 0.9f));
    cv.fill(strokePolyline(tick, 14), kWhite);
    return b;
}

Bitmap drawShop() {
    Bitmap b = makeBitmap(128, 128);
    Canvas cv(b);
    const Path bag = polygonPath({{28, 42}, {100, 42}, {108, 118}, {20, 118}});
    // The handle's ends are at y 46, just below the bag's top at 42, so the bag must be painted
    // afterwards to cover them.
    std::vector<Vec2> arc;
    for (int i = 0; i <= 20; ++i)
        arc.push_back(polar({64, 46}, 20, kPi + kPi * static_cast<float>(i) / 20));
    softShadow(cv, bag, {2, 4}, 3, 0.3f);
    cv.fill(strokePolyline(arc, 13), kInk);
    cv.fill(strokePolyline(arc, 6), rgb(0xFFC2DA));
    inked(cv, {{bag, vertical(42, 118, rgb(0xFF6FA8), rgb(0xD62E70))}}, 6);
    cv.fill(polygonPath({{28, 42}, {100, 42}, {101, 54}, {27, 54}}),
            withAlpha(rgb(0x8E1446), 0.35f));
    cv.fill(circlePath({44, 50}, 4), kInk);
    cv.fill(circlePath({84, 50}, 4), kInk);
    cv.fill(starPath({64, 86}, 20, 9, 5), kWhite);
    return b;
}

// A rewarded video: a white play sign on a red rounded screen, for the buttons that play one.
Bitmap drawVideo() {
    Bitmap b = makeBitmap(128, 128);
    Canvas cv(b);
    const Path screen = roundRectPath(10, 22, 108, 84, 22);
    softShadow(cv, screen, {2, 4}, 3, 0.3f);
    inked(cv, {{screen, vertical(22, 106, rgb(0xFF6B6B), rgb(0xD62839))}}, 6);
    // The gloss spans x 2 to 102 and y 18 to 50, while the screen starts at x 10 and y 22, so the
    // clip trims it.
    cv.pushClip(screen);
    cv.fill(transformed(ellipsePath({0, 0}, 50, 16), Affine::translate(52, 34)),
            withAlpha(kWhite, 0.25f));
    cv.popClip();
    const Path tri = polygonPath({{52, 44}, {86, 64}, {52, 84}});
    // Stroking in the colour of the fill makes the sign about 4 pixels larger all round.
    cv.fill(strokePath(tri, 8), kWhite);
    cv.fill(tri, kWhite);
    return b;
}

// A round video sign: a play triangle in a white ring on a dark disc, as on the video crate.
Bitmap drawPlay() {
    Bitmap b = makeBitmap(128, 128);
    Canvas cv(b);
    const Vec2 c{64, 64};
    softShadow(cv, circlePath(c, 58), {0, 3}, 3, 0.3f);
    cv.fill(circlePath(c, 58), vertical(6, 122, rgb(0x3A4668), rgb(0x1D2540)));
    cv.fill(ringPath(c, 52, 8), kWhite);
    // The corners' x values average 64, the middle of the disc. Centring the triangle by its width
    // instead would make it look shifted to the left.
    const Path tri = polygonPath({{50, 38}, {92, 64}, {50, 90}});
    cv.fill(strokePath(tri, 8), kWhite);
    cv.fill(tri, kWhite);
    return b;
}

// The store's stand-in for a kite not yet discovered: a plain grey kite with a question mark,
// so a locked row still reads as a kite to come.
Bitmap drawLockedKite() {
    Bitmap b = makeBitmap(256, 256);
    Canvas cv(b);
    const Vec2 top{128, 20}, right{214, 104}, bottom{128, 236}, left{42, 104};
    const Path kite = polygonPath({top, right, bottom, left});
    softShadow(cv, kite, {4, 6}, 4, 0.25f);
    cv.fill(strokePath(kite, 8), rgb(0x6B778A));
    cv.fill(kite, vertical(20, 236, rgb(0xC9D2DE), rgb(0x98A4B6)));
    cv.fill(polygonPath({top, {128, 104}, left}), withAlpha(kWhite, 0.3f));
    cv.line({top, bottom}, 3, withAlpha(rgb(0x6B778A), 0.7f));
    cv.line({left, right}, 3, withAlpha(rgb(0x6B778A), 0.7f));
    // The question mark: a hook and a dot.
    std::vector<Vec2> hook;
    // The arc turns through 243 degrees, from the left over the top and round to about (136, 121),
    // where the two points added below lead it into the stem.
    for (int i = 0; i <= 20; ++i) {
        const float a = kPi * (1.05f + 1.35f * static_cast<float>(i) / 20);
        hook.push_back(polar({128, 96}, 26, a));
    }
    hook.push_back({128, 132});
    hook.push_back({128, 148});
    cv.fill(strokePolyline(hook, 22), rgb(0x56627A));
    cv.fill(strokePolyline(hook, 13), kWhite);
    cv.fill(circlePath({128, 178}, 12), rgb(0x56627A));
    cv.fill(circlePath({128, 178}, 7), kWhite);
    return b;
}

namespace {

// The settings page's row icons, drawn in the same inked style as the other icons.

// An arc of sound waves around `c`, from angle a0 to a1 (radians, y down).
std::vector<Vec2> arcPoints(Vec2 c, float r, float a0, float a1) {
    // Gives 17 points with both ends included. They form an open line, which the caller has to
    // stroke to make it visible.
    std::vector<Vec2> pts;
    for (int i = 0; i <= 16; ++i)
        pts.push_back(polar(c, r, a0 + (a1 - a0) * static_cast<float>(i) / 16));
    return pts;
}

}  // namespace

Bitmap drawSpeaker() {
    Bitmap b = makeBitmap(128, 128);
    Canvas cv(b);
    const Path body = polygonPath({{14, 48}, {36, 48}, {66, 22}, {66, 106}, {36, 80}, {14, 80}});
    softShadow(cv, body, {2, 4}, 3, 0.3f);
    inked(cv, {{body, vertical(22, 106, rgb(0x6FB6FF), rgb(0x2F6FD0))}}, 6);
    // Both waves are centred on the middle of the speaker's mouth. With ink 13 wide the inner one
    // ends at 28.5 and the outer one begins at 33.5, leaving a gap of 5 pixels.
    for (float r : {22.0f, 40.0f}) {
        const auto arc = arcPoints({66, 64}, r, -0.9f, 0.9f);
        cv.fill(strokePolyline(arc, 13), kInk);
        cv.fill(strokePolyline(arc, 6), rgb(0x6FB6FF));
    }
    return b;
}

Bitmap drawNote() {
    Bitmap b = makeBitmap(128, 128);
    Canvas cv(b);
    const Path heads = Path(ellipsePath({38, 96}, 17, 13)).add(ellipsePath({92, 84}, 17, 13));
    const Path stems = Path(rectPath(48, 28, 9, 70)).add(rectPath(102, 16, 9, 70));
    const Path beam = polygonPath({{48, 26}, {111, 12}, {111, 32}, {48, 46}});
    // Joined into one path so that a single gradient runs through the whole note and no ink shows
    // where the parts meet. Parts that overlap in one path need the same winding to add up, as in
    // mirrored.
    const Path all = Path(heads).add(stems).add(beam);
    softShadow(cv, all, {2, 4}, 3, 0.3f);
    inked(cv, {{all, vertical(12, 110, rgb(0xB985FF), rgb(0x6B3FD0))}}, 6);
    cv.fill(ellipsePath({32, 92}, 6, 4), withAlpha(kWhite, 0.6f));
    cv.fill(ellipsePath({86, 80}, 6, 4), withAlpha(kWhite, 0.6f));
    return b;
}

Bitmap drawBell() {
    Bitmap b = makeBitmap(128, 128);
    Canvas cv(b);
    Path bell;
    bell.moveTo({64, 16})
        .cubicTo({94, 16}, {98, 44}, {98, 66})
        .cubicTo({98, 80}, {108, 88}, {112, 96})
        .lineTo({16, 96})
        .cubicTo({20, 88}, {30, 80}, {30, 66})
        .cubicTo({30, 44}, {34, 16}, {64, 16});
    const Path clapper = circlePath({64, 104}, 12);
    const Path knob = circlePath({64, 14}, 8);
    softShadow(cv, Path(bell).add(clapper), {2, 4}, 3, 0.3f);
    // The bell comes last and covers the top of the clapper, from y 92 to 96, and the bottom of
    // the knob, from 16 to 22.
    inked(cv, {{clapper, gold(92, 116)}, {knob, gold(6, 22)}, {bell, gold(16, 96)}}, 6);
    cv.fill(roundRectPath(40, 34, 9, 40, 4), withAlpha(kWhite, 0.55f));
    return b;
}

Bitmap drawVibrate() {
    Bitmap b = makeBitmap(128, 128);
    Canvas cv(b);
    const Path phone = roundRectPath(40, 12, 48, 104, 12);
    softShadow(cv, phone, {2, 4}, 3, 0.3f);
    inked(cv, {{phone, vertical(12, 116, rgb(0x5C6B80), rgb(0x2E3848))}}, 6);
    cv.fill(roundRectPath(47, 24, 34, 74, 5), vertical(24, 98, rgb(0x9FE3FF), rgb(0x3DA5E0)));
    cv.fill(circlePath({64, 106}, 4), withAlpha(kWhite, 0.7f));
    // side mirrors the zigzag about x 64: the lines start at x 26 and 102 and swing 8 pixels
    // outwards, away from the phone.
    for (float side : {-1.0f, 1.0f}) {
        const float x = 64 + side * 38;
        const std::vector<Vec2> zig = {
            {x, 36}, {x + side * 8, 48}, {x, 60}, {x + side * 8, 72}, {x, 84}};
        cv.fill(strokePolyline(zig, 12), kInk);
        cv.fill(strokePolyline(zig, 5), rgb(0xFFC94D));
    }
    return b;
}

}  // namespace art::sprites
