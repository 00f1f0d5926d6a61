// Where the promotions of another game go: in every one of the board's layouts, no banner place,
// no video holder and no logo overlay covers a cell or a button, so every cell still takes the
// player's taps; over a full-screen page or a dialog no promotion shows or takes a tap.

#include <string>
#include <vector>

#include "TestGame.h"
#include "engine/Controls.h"
#include "engine/Graphic.h"
#include "services/QVCrossPromo.h"
#include "ui/GUIManager.h"

using engine::GameObject;
using engine::Rect;

namespace {

// True only when the two areas really share space. The comparisons are strict, so rectangles that
// merely touch do not count: with a from x 0 to 10 and b starting at x 10, 10 < 10 fails and the
// result is false.
bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

std::string str(const Rect& r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.w) +
           " x " + std::to_string(r.h) + ")";
}

class PromotionPlaces : public TestGame {
  protected:
    // The button search compares scene roots with this object and skips it, so a promotion's own
    // buttons are not reported as covered by the promotion.
    GameObject* hubRoot() { return scene().find("QVUtilities"); }
    // Every promotion the hub can show, shown at once.
    std::vector<GameObject*> showEveryPromotion() {
        std::vector<GameObject*> promos;
        GameObject* canvas = scene().find("QVCrossPromoBannerCanvas");
        // The canvas goes on first: a place under an inactive parent stays inactive in the
        // hierarchy whatever its own flag says.
        canvas->setActive(true);
        // The enum values 0 to 8 are turned into text, and that text must match the name of a
        // child of the canvas, since the result of find is used without a check.
        for (int i = 0; i < 9; ++i) {
            GameObject* place = canvas->find(
                Quorvane::crossPromoAdTypeText(static_cast<Quorvane::CrossPromoAdType>(i)));
            place->setActive(true);
            promos.push_back(place);
        }
        for (const char* name : {"CrossPromoVideoHolder", "GameLogoAnimation"}) {
            GameObject* o = scene().find(name);
            o->setActive(true);
            promos.push_back(o);
        }
        // One frame runs with everything active before a caller reads rectangles or casts taps.
        steps(1);
        return promos;
    }
};

TEST_F(PromotionPlaces, NoPromotionCoversACellOrAButtonOfAnyLayout) {
    for (int open : {6, 9, 12, 16, 20, 25, 30, 35, 40}) {
        SCOPED_TRACE(std::to_string(open) + " cells");
        layBoard({0, 0, 1}, open);
        const std::vector<GameObject*> promos = showEveryPromotion();
        std::vector<GameObject*> cells;
        for (int n = 1; n <= Zephyra::GridManager::kMaxSlots; ++n)
            if (cell(n)->activeInHierarchy()) cells.push_back(cell(n));
        // Guards the loops below: with an empty or short cell list they would pass without having
        // tested the layout.
        ASSERT_EQ(static_cast<int>(cells.size()), open);
        std::vector<engine::Button*> buttons;
        // The vector gathers the buttons of all the other roots, so it must not be cleared between
        // calls.
        for (GameObject* r : scene().roots())
            if (r != hubRoot()) r->getComponentsInChildren(buttons);
        for (GameObject* p : promos) {
            const Rect pr = p->rect().canvasBounds();
            for (GameObject* c : cells)
                EXPECT_FALSE(overlap(pr, c->rect().canvasBounds()))
                    << p->name() << " " << str(pr) << " covers " << c->name();
            for (engine::Button* b : buttons) {
                // A button on a closed page cannot be tapped, so lying under a promotion does it
                // no harm.
                if (!b->gameObject()->activeInHierarchy()) continue;
                const Rect br = b->gameObject()->rect().canvasBounds();
                EXPECT_FALSE(overlap(pr, br))
                    << p->name() << " " << str(pr) << " covers " << b->gameObject()->name() << " "
                    << str(br);
            }
        }
        // The player's taps reach every cell, at its centre and near its corners.
        for (GameObject* c : cells) {
            const Rect r = c->rect().canvasBounds();
            // For a cell at (100, 200) of 80 x 80 the points are (140, 240), (106, 206), (174,
            // 206), (106, 274) and (174, 274). The inset of 6 keeps the corner points inside the
            // cell.
            for (engine::Vec2 p : {engine::Vec2{r.x + r.w / 2, r.y + r.h / 2},
                                   {r.x + 6, r.y + 6},
                                   {r.x + r.w - 6, r.y + 6},
                                   {r.x + 6, r.y + r.h - 6},
                                   {r.x + r.w - 6, r.y + r.h - 6}}) {
                GameObject* hit = scene().events().raycast(p);
                // A hit on a child of the cell counts as the cell. Unlike the rectangle checks,
                // this also notices something other than a listed promotion taking the tap.
                EXPECT_TRUE(hit && (hit == c || hit->isChildOf(c)))
                    << c->name() << " at (" << p.x << ", " << p.y << ") goes to "
                    << (hit ? hit->name() : "nothing");
            }
        }
    }
}

TEST_F(PromotionPlaces, AFullScreenPageOrADialogHidesThePromotionAndTakesItsTaps) {
    const std::vector<GameObject*> promos = showEveryPromotion();
    auto& gui = *Quorvane::UI::GUIManager::Instance.get();
    // Being active is not enough: one CanvasGroup with alpha 0 on the object or any ancestor hides
    // it, so the walk goes up to the root.
    auto visible = [&](GameObject* o) {
        for (GameObject* p = o; p; p = p->parent())
            if (auto* g = p->getComponent<engine::CanvasGroup>(); g && g->alpha <= 0) return false;
        return o->activeInHierarchy();
    };
    // Tests the centre point only; a page drawn above the object that catches the tap makes this
    // false.
    auto takesTaps = [&](GameObject* o) {
        GameObject* hit = scene().events().raycast(o->rect().canvasCenter());
        return hit && (hit == o || hit->isChildOf(o));
    };
    // The middle row shares the top row's places and is drawn over it.
    GameObject* banner = scene().find("BannerLeft");
    // Shows that the banner is visible and tappable beforehand, so the later false results come
    // from the opened screen.
    ASSERT_TRUE(visible(banner));
    ASSERT_TRUE(takesTaps(banner));
    for (auto screen : {Quorvane::UI::ScreenName::Store, Quorvane::UI::ScreenName::Settings,
                        Quorvane::UI::ScreenName::RateUs}) {
        SCOPED_TRACE(static_cast<int>(screen));
        gui.OpenScreenExplicitly(screen);
        steps(3);
        for (GameObject* p : promos) {
            if (p->name() == "GameLogoAnimation") continue;  // shows no promotion, takes no tap
            EXPECT_FALSE(visible(p)) << p->name();
            EXPECT_FALSE(takesTaps(p)) << p->name();
        }
        // Closing the screen must bring the banner back, which also gives the next screen in the
        // loop the same starting state.
        gui.Back();
        steps(3);
        EXPECT_TRUE(visible(banner)) << "back on the main screen";
        EXPECT_TRUE(takesTaps(banner));
    }
}

}  // namespace
