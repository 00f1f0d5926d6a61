/*
 * Plays the game's own adverts inside the scene. placements_ holds the coming advert of each
 * placement, and advance(), fed with real time, turns loads into ready adverts and moves the
 * playing one's countdown. show() checks that an advert may play, starts loading its successor,
 * builds the overlay and takes the back key. SKIP, CLOSE, the back key, a scene change and a lost
 * overlay all end in finish(), which clears the playing state before it tells the listener.
 * Nothing can be shown until both initialize() and setScene() have been called.
 */
#include "houseads/HouseAdService.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "content/Prefabs.h"
#include "engine/Controls.h"
#include "engine/Tween.h"

namespace houseads {

namespace {

using engine::Color;
using engine::GameObject;

// What the house adverts advertise: the game's own features, one per show in turn. Each kind of
// advert (full-screen, rewarded) goes round the list on its own count, so a player who watches
// videos between full-screen adverts still sees every feature of both.
struct Feature {
    const char* title;
    const char* body;
    const char* picture;
};
// The order here is the order of showing: buildOverlay() takes the entry at the placement's show
// count modulo the length of the list.
constexpr Feature kFeatures[] = {
    {"MERGE KITES", "Two kites of a kind make one finer kite. How high can your sky go?",
     "kite/12"},
    {"A FREE GIFT EVERY HOUR", "Look in the kite store each hour for a free gift crate.",
     "crate/gift"},
    {"MYSTERY CRATES", "Open a mystery crate, then upgrade its kite by watching a video.",
     "crate/mystery"},
    {"TROPHIES TO WIN", "Merge, open crates and climb the levels: every trophy pays coins.",
     "ui/trophy"},
    {"THE KITE STORE", "Buy any kite you have found, and it lands on your board in a crate.",
     "ui/shop"},
    {"COINS WHILE AWAY", "Your kites keep earning for up to 3 hours while you are away.",
     "ui/coin"},
};
// Worked out from the array, so a new feature joins the round without a second edit. It serves as
// a modulus, so the list must not be empty.
constexpr int kFeatureCount = static_cast<int>(sizeof kFeatures / sizeof kFeatures[0]);

constexpr Color kNight = Color::rgb(0x0d2748);
constexpr Color kGold = Color::rgb(0xffd23f);
constexpr Color kInk = Color::rgb(0x2b2f3a);

// Returns the text rather than its object, so that callers can add an outline or keep a handle to
// the part that changes.
engine::Text* label(engine::Scene& s, const std::string& name, GameObject* parent,
                    engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size,
                    const std::string& text, float fontSize, Color c, bool bold) {
    GameObject* o = content::makeObject(s, name, parent, anchor, pos, size);
    engine::Text* t = content::addText(o, text, fontSize, c);
    t->bold = bold;
    return t;
}

// The yellow "TEST AD" tag of test mode.
void testTag(engine::Scene& s, GameObject* parent, engine::Vec2 anchor, engine::Vec2 pos,
             engine::Vec2 size, float fontSize) {
    GameObject* tag = content::makeObject(s, HouseAdService::kTestLabel, parent, anchor, pos, size);
    engine::Image* bg = content::addImage(tag, "", kGold);
    // A quarter of the height keeps the corners in proportion at both sizes used: 22.5 for the
    // overlay's 90, 16 for the banner's 64.
    bg->cornerRadius = size.y * 0.25f;
    bg->raycastTarget = false;
    label(s, "Text", tag, {0.5f, 0.5f}, {0, 0}, size, "TEST AD", fontSize, kInk, true);
}

}  // namespace

HouseAdService::~HouseAdService() = default;

// Only the first call with an identifier starts the service; the identifier and test mode of a
// later call are ignored.
void HouseAdService::initialize(const std::string& gameId, bool testMode,
                                engine::AdListener* listener) {
    listener_ = listener;
    if (initialized_) {
        // A new listener (the scene was opened again) hears of what is ready already.
        std::vector<std::string> ready;
        // Names are gathered first because a listener may call load() or show() from onAdReady,
        // and those change placements_ while this loop would still be walking it.
        for (auto& [name, p] : placements_)
            if (p.state == Placement::State::Ready) ready.push_back(name);
        for (const std::string& name : ready)
            if (listener_) listener_->onAdReady(name);
        return;
    }
    // initialized_ stays false here, so a later call with an identifier can still start the
    // service.
    if (gameId.empty()) {
        std::fprintf(stderr, "zephyra: house ads: no game identifier; the service stays off\n");
        if (listener_) listener_->onAdError("no game identifier");
        return;
    }
    gameId_ = gameId;
    testMode_ = testMode;
    initialized_ = true;
    startLoad("");
    startLoad(settings_.rewardedPlacement);
    startLoad(settings_.bannerPlacement);
}

// Needs a finished load and, for a full-screen placement, no cap. The two are separate: with the
// default settings a full-screen advert is reported ready after 1.5 seconds, yet this answers
// false until the run is 120 seconds old.
bool HouseAdService::isReady(const std::string& placement) const {
    auto it = placements_.find(placement);
    return initialized_ && it != placements_.end() && it->second.state == Placement::State::Ready &&
           !capped(placement);
}

bool HouseAdService::isLoading(const std::string& placement) const {
    if (!initialized_) return true;  // the game starts the service in its first seconds
    // A placement nobody has asked for has no entry, so it is neither loading nor ready.
    auto it = placements_.find(placement);
    return it != placements_.end() && it->second.state == Placement::State::Loading;
}

// Any name other than the two in the settings counts as full-screen, unknown names included, and
// so falls under the cap.
bool HouseAdService::fullScreen(const std::string& placement) const {
    return placement != settings_.rewardedPlacement && placement != settings_.bannerPlacement;
}

// The text doubles as a yes: isReady() only tests it for null, while show() logs it. All
// full-screen placements share one clock. With the default settings, one shown at 130 seconds
// holds back the next until 310, whichever placement asks.
const char* HouseAdService::capped(const std::string& placement) const {
    if (!fullScreen(placement)) return nullptr;
    if (runSeconds_ < settings_.fullScreenFirstAfterSeconds)
        return "no full-screen advert this early in the run";
    // The test for a negative value matters: with -1 taken as a real time, a run at 120 seconds
    // would count 121 since the last advert and be refused until 179.
    if (lastFullScreenAt_ >= 0 &&
        runSeconds_ - lastFullScreenAt_ < settings_.fullScreenEverySeconds)
        return "a full-screen advert was shown a short while ago";
    return nullptr;
}

void HouseAdService::load(const std::string& placement) {
    if (!initialized_) {
        std::fprintf(stderr, "zephyra: house ads: load of \"%s\" before the service started\n",
                     placement.c_str());
        return;
    }
    // Entries are never removed, so only the first request for a name gets past this line; later
    // loads are started by show().
    if (placements_.count(placement)) return;  // loading or ready already
    startLoad(placement);
}

// Creates the entry if there is none and otherwise sends a ready one back to loading, which is how
// show() uses up an advert.
void HouseAdService::startLoad(const std::string& placement) {
    Placement& p = placements_[placement];
    p.state = Placement::State::Loading;
    p.loadLeft = settings_.loadSeconds;
}

void HouseAdService::advance(double seconds) {
    // The run's clock also counts the time before the service starts, so a late start does not
    // lengthen the wait for the first full-screen advert.
    runSeconds_ += seconds;
    if (!initialized_) return;
    std::vector<std::string> becameReady;
    for (auto& [name, p] : placements_) {
        if (p.state != Placement::State::Loading) continue;
        // With a load of 1.5 seconds and steps of 0.5, the third step brings this to 0 and the
        // advert is ready in that same call.
        p.loadLeft -= seconds;
        if (p.loadLeft <= 0) {
            p.state = Placement::State::Ready;
            becameReady.push_back(name);
        }
    }
    // Reported after the loop: a listener may ask for more loads.
    for (const std::string& name : becameReady)
        if (listener_) listener_->onAdReady(name);

    // The banner is raised before the overlay is, so a playing advert still ends up above it.
    if (GameObject* b = banner_.get(); b && b->activeSelf()) b->setAsLastSibling();
    if (!playing_) return;
    GameObject* o = overlay_.get();
    if (!o) {
        // Something took the advert off the screen (the scene closed under it).
        finish(engine::AdResult::Failed);
        return;
    }
    // Kept last among the roots: drawn over everything and the first to catch the pointer.
    o->setAsLastSibling();
    shownFor_ += seconds;
    updateCountdown();
}

// Changes no state, so a refused show leaves an advert that is already playing untouched. The
// listener hears of it before show() returns.
void HouseAdService::fail(const std::string& placement, const std::string& why) {
    std::fprintf(stderr, "zephyra: house ads: cannot show \"%s\": %s\n", placement.c_str(),
                 why.c_str());
    if (listener_) listener_->onAdFinish(placement, engine::AdResult::Failed);
}

// Each check has its own reason for the log, so their order counts: the cap is asked before
// isReady(), which would also say no to a capped advert but only as "not ready".
void HouseAdService::show(const std::string& placement) {
    if (!initialized_) return fail(placement, "the service has not started");
    if (placement == settings_.bannerPlacement)
        return fail(placement, "a banner is shown with showBanner");
    if (playing_) return fail(placement, "another advert is playing");
    if (const char* why = capped(placement)) return fail(placement, why);
    if (!isReady(placement)) return fail(placement, "the placement is not ready");
    if (!scene_) return fail(placement, "there is no scene to draw on");
    // The next one loads while this one plays, so it is ready again soon after it closes.
    startLoad(placement);
    // The interval runs from the start of an advert, not from its end, and rewarded videos do not
    // touch it.
    if (fullScreen(placement)) lastFullScreenAt_ = runSeconds_;
    playing_ = true;
    // The name and the zeroed time must be set before buildOverlay(), which picks the feature by
    // the name and draws the first countdown from both.
    showing_ = placement;
    shownFor_ = 0;
    buildOverlay();
    // Counted after the overlay is built, so the first show uses entry 0. The eighth show of a
    // placement has a count of 7, and 7 modulo 6 gives entry 1, the free gift.
    ++showsOf_[placement];
    // The advert has the back key while it plays, as a phone's advert does: it must not close
    // the screen the reward is for, or open the quit dialog, beneath the advert.
    scene_->setBackKeyTaker([this] { return backKey(); });
    // Told last, when the overlay and back key are in place, so a listener that calls back in
    // finds the advert fully playing.
    if (listener_) listener_->onAdStart(placement);
}

// The one way out for a playing advert. The guard makes a second ending do nothing, so the
// listener gets one result per advert.
void HouseAdService::finish(engine::AdResult result) {
    if (!playing_) return;
    // Copied because showing_ is cleared before the listener is told.
    std::string placement = showing_;
    playing_ = false;
    showing_.clear();
    if (GameObject* o = overlay_.get(); o && scene_) scene_->destroy(o);
    if (scene_) scene_->setBackKeyTaker(nullptr);
    overlay_.reset();
    parts_ = {};
    // Comes after all the clearing so that the listener may call show() from here: playing_ is
    // already false and the new overlay cannot be wiped by the lines above.
    if (listener_) listener_->onAdFinish(placement, result);
}

// With a countdown of 5 seconds, a press at 3.2 leaves 1.8 and ends Skipped; a press at 5 leaves 0
// and ends Finished. updateCountdown() makes the same comparison, so key and buttons agree.
bool HouseAdService::backKey() {
    if (!playing_) return false;
    // The key does what the button on show does: SKIP during the countdown, CLOSE after it.
    finish(settings_.countdownSeconds - shownFor_ <= 0 ? engine::AdResult::Finished
                                                       : engine::AdResult::Skipped);
    return true;
}

void HouseAdService::setScene(engine::Scene* scene) {
    if (scene == scene_) return;
    // Must run while scene_ is still the old scene, since finish() destroys the overlay and gives
    // the back key back through it. The banner below needs the old scene for the same reason.
    if (playing_) finish(engine::AdResult::Failed);
    if (GameObject* b = banner_.get(); b && scene_) scene_->destroy(b);
    banner_.reset();
    scene_ = scene;
}

bool HouseAdService::bannerVisible() const {
    GameObject* b = banner_.get();
    return b && b->activeInHierarchy();
}

// Showing the banner does not use up its load: the placement stays ready, so it can be hidden and
// shown again. A refusal goes to onAdError, as no advert was started that could finish.
void HouseAdService::showBanner(const std::string& placement) {
    if (!initialized_ || !isReady(placement) || !scene_) {
        const char* why = !initialized_ ? "the service has not started"
                          : !scene_     ? "there is no scene to draw on"
                                        : "the banner is not ready";
        std::fprintf(stderr, "zephyra: house ads: cannot show the banner \"%s\": %s\n",
                     placement.c_str(), why);
        if (listener_) listener_->onAdError(why);
        return;
    }
    // Built on the first show in a scene; setScene() drops the handle, so a new scene gets a new
    // strip.
    if (!banner_) buildBanner();
    banner_->setActive(true);
    banner_->setAsLastSibling();
}

void HouseAdService::hideBanner() {
    // Hidden, not destroyed: showing it again brings the same strip back.
    if (GameObject* b = banner_.get()) b->setActive(false);
}

// Draws from back to front, later children over earlier ones. The parts that change are kept in
// parts_ for updateCountdown(); the rest is left alone until finish() destroys the root with
// everything in it.
void HouseAdService::buildOverlay() {
    engine::Scene& s = *scene_;
    // A placement never shown before gets a count of 0 from the map, hence the first feature.
    const Feature& f = kFeatures[showsOf_[showing_] % kFeatureCount];

    GameObject* root = s.createObject(kOverlay);
    root->rect().stretchToParent();
    // An opaque cover that catches every touch: nothing of the game can be reached beneath.
    content::addImage(root, "", kNight);
    s.dontDestroyOnLoad(root);
    overlay_ = root;

    engine::Image* sky = content::addImage(content::makeFull(s, "HouseAd_Sky", root), "ui/sky",
                                           Color{1, 1, 1, 0.45f});
    sky->raycastTarget = false;

    // Centred on the same point as the picture and made before it, so the rays turn behind it.
    GameObject* rays =
        content::makeObject(s, "HouseAd_Rays", root, {0.5f, 0}, {0, 860}, {900, 900});
    content::addImage(rays, "ui/rays", Color{1, 0.93f, 0.55f, 0.7f})->raycastTarget = false;
    auto* spin = rays->addComponent<engine::TweenRotation>();
    spin->from = 0;
    // One full turn in 12 seconds, 30 degrees a second; 360 looks the same as 0, so the loop has
    // no visible jump.
    spin->to = 360;
    spin->duration = 12;
    spin->style = engine::Tween::Style::Loop;
    spin->ignoreTimeScale = true;  // adverts play on while a tutorial holds game time

    GameObject* logo =
        content::makeObject(s, "HouseAd_Logo", root, {0.5f, 0}, {0, 330}, {260, 260});
    engine::Image* li = content::addImage(logo, "ui/logo");
    li->preserveAspect = true;
    li->raycastTarget = false;
    label(s, "HouseAd_Name", root, {0.5f, 0}, {0, 520}, {900, 130}, "Zephyra", 110, Color::white(),
          true)
        ->outline = Color::rgb(0x1d4e89, 0.9f);

    GameObject* pic =
        content::makeObject(s, "HouseAd_Picture", root, {0.5f, 0}, {0, 860}, {520, 520});
    engine::Image* pi = content::addImage(pic, f.picture);
    pi->preserveAspect = true;
    pi->raycastTarget = false;

    label(s, "HouseAd_Title", root, {0.5f, 0}, {0, 1220}, {960, 110}, f.title, 72, kGold, true)
        ->outline = Color{0, 0, 0, 0.4f};
    label(s, "HouseAd_Body", root, {0.5f, 0}, {0, 1370}, {900, 170}, f.body, 50, Color::white(),
          false);

    // The countdown bar along the bottom and the line above it.
    GameObject* track =
        content::makeObject(s, "HouseAd_Track", root, {0.5f, 0}, {0, 1760}, {900, 28});
    engine::Image* tr = content::addImage(track, "", Color{1, 1, 1, 0.25f});
    tr->cornerRadius = 14;
    tr->raycastTarget = false;
    GameObject* bar = content::makeFull(s, "HouseAd_Progress", track);
    engine::Image* fill = content::addImage(bar, "", kGold);
    // A filled image shows only the share given by fillAmount, so the bar grows without its object
    // being resized.
    fill->type = engine::Image::Type::Filled;
    fill->fillMethod = engine::Image::FillMethod::Horizontal;
    fill->fillAmount = 0;
    fill->cornerRadius = 14;
    fill->raycastTarget = false;
    parts_.progress = fill;
    parts_.note = label(s, "HouseAd_Note", root, {0.5f, 0}, {0, 1660}, {960, 90}, "", 44,
                        Color::white(), false);

    // Top bar: the test tag on the left; the countdown, then the way out, on the right.
    if (testMode_) testTag(s, root, {0, 0}, {170, 90}, {260, 90}, 46);
    GameObject* clock = content::makeObject(s, kCountdown, root, {1, 0}, {-90, 90}, {110, 110});
    engine::Image* ring = content::addImage(clock, "ui/circle", Color{0, 0, 0, 0.45f});
    ring->raycastTarget = false;
    // An object draws one graphic: the number sits in a child over the ring.
    parts_.countdown =
        label(s, "Text", clock, {0.5f, 0.5f}, {0, 0}, {110, 110}, "", 56, Color::white(), true);

    engine::Button* skip = content::makeButton(s, kSkip, root, {1, 0}, {-290, 90}, {220, 100},
                                               "SKIP", "ui/button/orange");
    skip->onClick.add([this] { finish(engine::AdResult::Skipped); });
    parts_.skip = skip->gameObject();
    // CLOSE overlaps the places of SKIP and the clock, so it starts hidden and updateCountdown()
    // swaps them in one go.
    engine::Button* close =
        content::makeButton(s, kClose, root, {1, 0}, {-170, 90}, {280, 110}, "CLOSE", "ui/button");
    close->onClick.add([this] { finish(engine::AdResult::Finished); });
    close->gameObject()->setActive(false);
    parts_.close = close->gameObject();

    // Fills in the texts and the right button at once, so the advert does not appear blank before
    // the next advance(). With a countdown of 0 it opens with CLOSE already up.
    updateCountdown();
}

// Derives everything on show from shownFor_ alone, so it can be called any number of times.
void HouseAdService::updateCountdown() {
    const double left = settings_.countdownSeconds - shownFor_;
    const bool done = left <= 0;
    const bool rewarded = showing_ == settings_.rewardedPlacement;
    // Rounded up, so 4.2 seconds left reads 5 and 0.3 reads 1: the number never shows 0 while the
    // advert can still only be skipped.
    if (engine::Text* t = parts_.countdown.get())
        t->text = done ? "" : std::to_string(static_cast<int>(std::ceil(left)));
    // The handle is to the number; its parent is the clock, so hiding that takes the ring away
    // too.
    if (GameObject* c = parts_.countdown ? parts_.countdown->gameObject()->parent() : nullptr)
        if (c->activeSelf() == done) c->setActive(!done);
    // After 2 of 5 seconds the bar stands at 0.4. The minimum holds it at 1 while the advert waits
    // for CLOSE, and a countdown of 0 counts as full instead of dividing by it.
    if (engine::Image* p = parts_.progress.get())
        p->fillAmount =
            settings_.countdownSeconds > 0
                ? static_cast<float>(std::min(1.0, shownFor_ / settings_.countdownSeconds))
                : 1.0f;
    if (engine::Text* n = parts_.note.get())
        n->text = rewarded ? (done ? "Reward earned! Tap CLOSE to collect it."
                                   : "Watch to the end to earn your reward.")
                           : (done ? "Tap CLOSE to go back to your kites." : "Advert");
    // Active while done, or hidden while not, means SKIP is in the wrong state; only then is it
    // switched. The test for CLOSE is the mirror of this.
    if (GameObject* sk = parts_.skip.get(); sk && sk->activeSelf() == done) sk->setActive(!done);
    if (GameObject* cl = parts_.close.get(); cl && cl->activeSelf() != done) cl->setActive(done);
}

void HouseAdService::buildBanner() {
    engine::Scene& s = *scene_;
    // Has no parent, so it is a root that advance() can keep in front. An anchor of 1 is the
    // bottom edge and offsets grow downwards, so -80 lifts the strip up from it.
    GameObject* b = content::makeObject(s, kBanner, nullptr, {0.5f, 1}, {0, -80}, {1000, 150});
    s.dontDestroyOnLoad(b);
    engine::Image* bg = content::addImage(b, "ui/panel");
    bg->type = engine::Image::Type::Sliced;
    bg->sliceBorder = 40;
    GameObject* pic =
        content::makeObject(s, "HouseAd_BannerPicture", b, {0, 0.5f}, {100, 0}, {120, 120});
    engine::Image* pi = content::addImage(pic, "kite/8");
    pi->preserveAspect = true;
    pi->raycastTarget = false;
    GameObject* line =
        content::makeObject(s, "HouseAd_BannerText", b, {0, 0.5f}, {520, 0}, {640, 120});
    content::addText(line, "Merge kites, fill the sky!", 44, kInk, engine::Text::Align::MiddleLeft)
        ->bold = true;
    if (testMode_) testTag(s, b, {1, 0.5f}, {-100, 0}, {160, 64}, 32);
    banner_ = b;
}

}  // namespace houseads
