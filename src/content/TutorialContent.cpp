#include "content/TutorialContent.h"

#include <string>
#include <vector>

#include "board/DragableUnit.h"
#include "board/GridManager.h"
#include "board/PosTempGridSlot.h"
#include "content/BoardContent.h"
#include "content/Prefabs.h"
#include "content/ScreenParts.h"
#include "economy/Item_UnitStore.h"
#include "economy/UnitStore.h"
#include "engine/Tween.h"
#include "records/DataProvider.h"
#include "ui/GUIManager.h"
#include "ui/Tut2P1.h"
#include "ui/TutorialManager.h"
#include "ui/TutorialSpotlight.h"

namespace content {

using engine::Color;
using engine::GameObject;
using engine::Handle;
using engine::Vec2;
using Zephyra::TutorialManager;

namespace {

constexpr Color kDim{0.02f, 0.05f, 0.12f, 0.62f};

TutorialManager* tutorials() {
    return TutorialManager::instance.get();
}

// A hand that bobs on unscaled time: several panels stand over a paused game.
GameObject* makeHand(engine::Scene& s, const std::string& name, GameObject* parent, Vec2 pos) {
    GameObject* hand = makePointingHand(s, name, parent, pos);
    if (auto* bob = hand->getComponent<engine::TweenPosition>()) bob->ignoreTimeScale = true;
    return hand;
}

// A panel of its own: a full-canvas object, hidden until the tutorial shows it.
GameObject* makeTutorialPanel(engine::Scene& s, GameObject* root, const std::string& name) {
    GameObject* p = s.createObject(name, root, false);
    p->rect().stretchToParent();
    return p;
}

// The dimmed screen with a hole around `targets`, the focus on the hole, and a card with `text`
// beside it.
Zephyra::TutorialSpotlight* makeSpotlight(engine::Scene& s, GameObject* panel,
                                          std::function<std::vector<GameObject*>()> targets,
                                          const std::string& text) {
    auto* spot = panel->addComponent<Zephyra::TutorialSpotlight>();
    spot->targets = std::move(targets);
    Handle<GameObject>* pieces[] = {&spot->top, &spot->bottom, &spot->left, &spot->right};
    const char* names[] = {"DimTop", "DimBottom", "DimLeft", "DimRight"};
    for (int i = 0; i < 4; ++i) {
        GameObject* d = s.createObject(names[i], panel);
        addImage(d, "", kDim);  // catches the pointer: only the hole can be played
        *pieces[i] = d;
    }
    GameObject* focus = s.createObject("Focus", panel);
    focus->rect().place({0, 0}, {0, 0}, {0, 0}, {0, 0});
    spot->focus = focus;

    GameObject* card = makeObject(s, "Card", panel, {0.5f, 0}, {0, 0}, {900, 230});
    auto* bg = addImage(card, "ui/panel");
    bg->type = engine::Image::Type::Sliced;
    bg->sliceBorder = 48;
    GameObject* label = makeObject(s, "message_Text", card, {0.5f, 0.5f}, {0, 0}, {820, 190});
    auto* t = addText(label, text, 48, kInk);
    t->bold = true;
    spot->card = card;
    return spot;
}

// An invisible tap target filling the focus, running `fn`.
engine::Button* makeTapTarget(engine::Scene& s, GameObject* focus, const std::string& name,
                              std::function<void()> fn) {
    GameObject* o = makeFull(s, name, focus);
    addImage(o, "", Color{1, 1, 1, 0});  // seen through, still tapped
    auto* b = o->addComponent<engine::Button>();
    b->onClick.add(std::move(fn));
    return b;
}

// The first two open cells holding equal kites, the pair the merge step shows.
std::vector<GameObject*> mergePair() {
    Zephyra::GridManager* grid = Zephyra::GridManager::instance.get();
    if (!grid) return {};
    std::vector<std::pair<int, GameObject*>> seen;
    for (const auto& h : grid->slots) {
        Zephyra::Slot* s = h.get();
        GameObject* item = s ? s->item() : nullptr;
        auto* kite = item ? item->getComponent<Zephyra::DragableUnit>() : nullptr;
        if (!kite || !kite->unit) continue;
        for (auto& [id, cell] : seen)
            if (id == kite->unit->id) return {cell, s->gameObject()};
        seen.emplace_back(kite->unit->id, s->gameObject());
    }
    return {};
}

std::vector<GameObject*> only(const Handle<GameObject>& h) {
    return h ? std::vector<GameObject*>{h.get()} : std::vector<GameObject*>{};
}

// A look-alike of the main screen's store button, which stays hidden until tutorial 2 is done.
void drawStoreButton(engine::Scene& s, GameObject* focus) {
    GameObject* face = makeFull(s, "StoreFace", focus);
    face->rect().sizeDelta = {-28, -28};  // the focus has the hole's padding around the button
    auto* bg = addImage(face, "ui/button/orange");
    bg->type = engine::Image::Type::Sliced;
    bg->sliceBorder = 48;
    bg->raycastTarget = false;
    GameObject* icon = makeObject(s, "Icon", face, {0.5f, 0}, {0, 96}, {134, 134});
    auto* img = addImage(icon, "ui/shop");
    img->preserveAspect = true;
    img->raycastTarget = false;
    GameObject* cap = makeObject(s, "Text", face, {0.5f, 1}, {0, -36}, {220, 58});
    auto* tx = addText(cap, "STORE", 41);
    tx->bold = true;
    tx->outline = Color{0, 0, 0, 0.35f};
}

}  // namespace

void buildTutorials(engine::Scene& s, GameObject* canvas, GameObject* main) {
    using Quorvane::UI::GUIManager;
    using Quorvane::UI::ScreenName;
    GameObject* root = s.createObject("Tutorials", canvas);
    root->rect().stretchToParent();
    // Above every screen (the screen manager raises the panels it opens among the panels only),
    // below the kite information popup and what follows it.
    if (GameObject* info = canvas->find("itemInformationScreen"))
        root->setSiblingIndex(info->siblingIndex());

    GameObject* crateButton = main->findDeep("CreateBox_Button");
    GameObject* bottom = main->find("BottomBar");
    GameObject* storeButton = bottom ? bottom->find("storeButton") : nullptr;

    // Tutorial 1, step 1: the crate button (the real one, through the hole).
    GameObject* t1 = makeTutorialPanel(s, root, "Tut1_Panel - (1)");
    Handle<GameObject> hCrate(crateButton);
    auto* spot = makeSpotlight(
        s, t1, [hCrate] { return only(hCrate); },
        "Tap the crate button to drop a crate onto the board.");
    makeHand(s, "hand", spot->focus.get(), {90, 90});

    // Step 2: open the crate, through the overlay aimed at it.
    GameObject* t2 = makeTutorialPanel(s, root, "Tut1_Panel - (2)");
    GameObject* overlay = buildTutorialCrateOverlay(s, t2, main->findDeep("GridSlot - (3)"));
    auto* pos = overlay ? overlay->getComponent<Zephyra::PosTempGridSlot>() : nullptr;
    Handle<Zephyra::PosTempGridSlot> hPos(pos);
    spot = makeSpotlight(
        s, t2, [hPos] { return hPos ? only(hPos->targetSlot) : std::vector<GameObject*>{}; },
        "Tap the crate to open it.");
    if (overlay) overlay->setAsLastSibling();  // above the dim pieces

    // Step 3: merge two equal kites.
    GameObject* t3 = makeTutorialPanel(s, root, "Tut1_Panel - (3)");
    spot = makeSpotlight(s, t3, mergePair,
                         "Drag a kite onto one just like it to merge them into a better kite!");
    GameObject* drag = makeObject(s, "hand", t3, {0, 0}, {0, 0}, {130, 130});
    addImage(drag, "ui/hand")->raycastTarget = false;
    spot->dragHand = drag;

    // The closing panel, over a paused game.
    GameObject* t4 = makeTutorialPanel(s, root, "Tut1_Panel - (4)");
    makeBackdrop(s, t4)->getComponent<engine::Image>()->color = kDim;
    GameObject* card = makeCard(s, t4, 700);
    makeLabel(s, "title_Text", card, 120, {820, 110}, "WELL DONE!", 70, kTitleBlue, true);
    makeLabel(s, "message_Text", card, 320, {780, 240},
              "Crates now drop on their own. Open them, merge kites and watch the coins fly in!",
              46);
    engine::Button* play = makeAction(s, "CompleteTask_TUT1", card, {0, 560}, {460, 150},
                                      "LET'S PLAY", "ui/button", [] {
                                          if (TutorialManager* t = tutorials())
                                              t->CompleteTask_TUT1();
                                      });
    makeHand(s, "hand", play->gameObject(), {150, 70});

    // Tutorial 2, step 1: open the store.
    GameObject* u1 = makeTutorialPanel(s, root, "Tut2_Panel - (1)");
    u1->addComponent<Zephyra::Tut2P1>();
    Handle<GameObject> hStore(storeButton);
    spot = makeSpotlight(
        s, u1, [hStore] { return only(hStore); }, "You have coins to spend! Open the kite store.");
    drawStoreButton(s, spot->focus.get());
    makeTapTarget(s, spot->focus.get(), "CompleteTask_TUT2", [] {
        if (GUIManager* g = GUIManager::Instance.get()) g->OpenScreenExplicitly(ScreenName::Store);
        if (TutorialManager* t = tutorials()) t->CompleteTask_TUT2();
    });
    makeHand(s, "hand", spot->focus.get(), {90, 90});

    // Step 2: buy the cheapest kite on sale, the first row the store sells that the player has
    // discovered.
    GameObject* u2 = makeTutorialPanel(s, root, "Tut2_Panel - (2)");
    GameObject* storePanel = canvas->find("Store");
    Handle<Zephyra::UnitStore> hStoreList(
        storePanel ? storePanel->getComponent<Zephyra::UnitStore>() : nullptr);
    auto rowOnSale = [hStoreList]() -> Zephyra::Item_UnitStore* {
        Zephyra::UnitStore* store = hStoreList.get();
        Zephyra::GameData* g = Zephyra::DataProvider::CurrentGameData();
        if (!store || !g) return nullptr;
        for (size_t i = 0; i < store->lockedItems.size(); ++i) {
            Zephyra::Item_UnitStore* row = store->lockedItems[i].get();
            if (row && row->unit && Zephyra::UnitStore::IsRowOnSale(i, g->currentBoxLevel()) &&
                row->unit->status() == Zephyra::UnitStatus::unlocked)
                return row;
        }
        return nullptr;
    };
    spot = makeSpotlight(
        s, u2,
        [rowOnSale] {
            Zephyra::Item_UnitStore* row = rowOnSale();
            return row && row->buy_Button ? std::vector<GameObject*>{row->buy_Button->gameObject()}
                                          : std::vector<GameObject*>{};
        },
        "Buy a kite. It lands on your board in a crate.");
    // Done only when a kite was bought; a refused buy (its notice is up) lets the tutorial go
    // and wait for its conditions again.
    makeTapTarget(s, spot->focus.get(), "CompleteTask_TUT2", [rowOnSale] {
        Zephyra::Item_UnitStore* row = rowOnSale();
        const bool bought = row && row->BuyItem_Unit();
        if (TutorialManager* t = tutorials()) {
            if (bought)
                t->CompleteTask_TUT2();
            else
                t->AbandonTask_TUT2();
        }
    });
    makeHand(s, "hand", spot->focus.get(), {90, 70});

    // Step 3: back to the board.
    GameObject* u3 = makeTutorialPanel(s, root, "Tut2_Panel - (3)");
    GameObject* cross = storePanel ? storePanel->findDeep("Button_CrossClicked") : nullptr;
    Handle<GameObject> hCross(cross);
    spot = makeSpotlight(
        s, u3, [hCross] { return only(hCross); }, "Now go back to your board and open the crate.");
    makeTapTarget(s, spot->focus.get(), "CompleteTask_TUT2", [] {
        if (GUIManager* g = GUIManager::Instance.get()) g->Back();
        if (TutorialManager* t = tutorials()) t->CompleteTask_TUT2();
    });
    makeHand(s, "hand", spot->focus.get(), {90, 70});

    // While the first new-kite dialog is up, a hand points at its button, which ends the step.
    GameObject* hint = nullptr;
    if (GameObject* dialog = canvas->find("NewUnit"))
        if (GameObject* great = dialog->findDeep("Button_Back")) {
            hint = makeHand(s, "TutorialHand", great, {170, 70});
            hint->setActive(false);
            if (auto* b = great->getComponent<engine::Button>())
                b->onClick.add([] {
                    if (TutorialManager* t = tutorials()) t->CloseNewUnitDLG();
                });
        }

    auto* tm = root->addComponent<TutorialManager>();
    tm->BottomUI = bottom;
    tm->Tut1_Panel = {t1, t2, t3, t4};
    tm->Tut2_Panel = {u1, u2, u3};
    tm->gameLogoAnimation = canvas->find("StartOverlay");
    tm->storeButton = storeButton;
    tm->crateOverlay = pos;
    tm->newUnitHint = hint;
    tm->Tut2_Ready = {nullptr, [rowOnSale] {
                          Zephyra::Item_UnitStore* row = rowOnSale();
                          Zephyra::GameData* g = Zephyra::DataProvider::CurrentGameData();
                          return row && g && g->playerCoins() >= row->unit->price() &&
                                 Zephyra::UnitStore::BoardHasRoom();
                      }};
    tm->tut2PurchasePrice = [rowOnSale] {
        Zephyra::Item_UnitStore* row = rowOnSale();
        return row ? row->unit->price() : 0.0f;
    };
}

}  // namespace content
