#include "services/QVUtilities.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/Animation.h"
#include "engine/Scene.h"
#include "engine/Services.h"
#include "services/QV.h"
#include "services/QVCrossPromoPlacement.h"
#include "services/VideoAds.h"
#include "ui/GUIManager.h"
#include "ui/QVMessagePanel.h"
#include "ui/TutorialManager.h"

namespace Quorvane {

namespace {

constexpr const char* kStorePage = "market://details?id=";

// A store package name as stores write them; anything else from the server is not passed on.
bool plainPackage(const std::string& s) {
    // The package is appended to a store address, where a character such as '&' would start
    // another parameter. Letters, digits, '.' and '_' pass, up to 150 characters; an empty name is
    // refused.
    if (s.empty() || s.size() > 150) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '_'))
            return false;
    return true;
}

// An unset or dead handle is ignored, so callers can pass optional scene references without a
// check.
void setShown(const engine::Handle<engine::GameObject>& h, bool on) {
    if (engine::GameObject* o = h.get()) o->setActive(on);
}

engine::Text* labelUnder(engine::GameObject* o, const char* name) {
    // Accepts a null object and then gives null, which lets SetVideoOnCanvas() pass the first
    // child of an object that may have none.
    engine::GameObject* l = o ? o->findDeep(name) : nullptr;
    return l ? l->getComponent<engine::Text>() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- creation

void QVUtilities::awake() {
    scene().dontDestroyOnLoad(gameObject());
    // A second hub removes itself and must return here: going on would count the places and start
    // the ad requests a second time.
    if (!Instance.claim(this)) {
        scene().destroy(gameObject());
        return;
    }
    // Places shown before the hub woke (built before it) are counted now.
    for (engine::GameObject* r : scene().roots()) {
        std::vector<QVCrossPromoPlacement*> places;
        // Gathered from the whole tree, then filtered: a place that is not active is left for its
        // own onEnable(). adopt() marks the place as counted, so its later onDisable() takes off
        // exactly what was added here.
        r->getComponentsInChildren(places);
        for (QVCrossPromoPlacement* p : places)
            if (p->isActiveAndEnabled() && p->adopt()) ++openPlaces_;
    }
    engine::SaveStore* store = services().store;
    // Without a store game_ stays null, which is why its uses below test it first.
    if (store) game_ = std::make_unique<QVGame>(*store);
    for (auto& h : customVideoCrossPromoObjects) setShown(h, false);
    // Without the popup for this orientation the question cannot be asked, so awake() ends before
    // the initialisation and starts neither the server request nor the timer. The other
    // orientation's popup may stay unset.
    if (orientation == AppOrientation::portrait && !consentPopUpPortrait) {
        std::fprintf(stderr,
                     "Consent Pop Up Portrait Reference Is Null! QVUtilities Not Initialized!\n");
        return;
    }
    if (orientation == AppOrientation::landscape && !consentPopUpLandscape) {
        std::fprintf(stderr,
                     "Consent Pop Up Landsacape Reference Is Null! QVUtilities Not Initialized!\n");
        return;
    }
    // The player is asked once: a store that holds an answer (either one) starts at once.
    if (store && store->hasKey(kUserConsent)) {
        // The true asks for a one-second wait before the work, so the first second of the scene is
        // left alone. ConsentReceived() passes false and the work goes ahead without it.
        startRoutine(InitializeQVUtilitiesHeavyFunctions(true));
        return;
    }
    setShown(orientation == AppOrientation::portrait ? consentPopUpPortrait : consentPopUpLandscape,
             true);
    // Holds game time still behind the question; ConsentReceived() sets it back to 1.
    scene().time().timeScale = 0;
    // The question is answered with its buttons: the back key opens nothing beneath it, as
    // while a tutorial holds the screen.
    if (UI::GUIManager* gui = UI::GUIManager::Instance.get()) {
        gui->pTutorial = true;
        gui->AnyPanel = true;
        // Remembers that the hub itself set the two flags, so ConsentReceived() clears them only
        // in that case.
        heldBackKey_ = true;
    }
}

void QVUtilities::onDestroy() {
    Instance.release(this);
}

bool QVUtilities::USERCONSENT() const {
    engine::SaveStore* s = services().store;
    // A refusal, an unanswered question and a missing store all read as false. To tell a refusal
    // from no answer, test for the key, as awake() does.
    return s && s->readInt(kUserConsent, 0) == 1;
}

void QVUtilities::setUSERCONSENT(bool v) {
    if (engine::SaveStore* s = services().store) s->writeInt(kUserConsent, v ? 1 : 0);
}

void QVUtilities::ConsentReceived(bool p_consent) {
    // Both popups are hidden, whichever orientation was shown, since setShown() ignores an unset
    // one.
    setShown(consentPopUpPortrait, false);
    setShown(consentPopUpLandscape, false);
    setUSERCONSENT(p_consent);
    scene().time().timeScale = 1;
    // A tutorial that took the screen meanwhile keeps holding the back key.
    const Zephyra::TutorialManager* tutorial = Zephyra::TutorialManager::instance.get();
    const bool tutorialHolds = tutorial && tutorial->holding();
    if (UI::GUIManager* gui = UI::GUIManager::Instance.get();
        gui && heldBackKey_ && !tutorialHolds) {
        gui->pTutorial = false;
        // A single entry in navPanel does not count as an open panel: with one entry the flag
        // becomes false, with two it stays true.
        gui->AnyPanel = gui->navPanel.size() > 1;
    }
    heldBackKey_ = false;
    startRoutine(InitializeQVUtilitiesHeavyFunctions(false));
}

engine::Routine QVUtilities::InitializeQVUtilitiesHeavyFunctions(bool p_wait) {
    if (p_wait) co_await engine::wait(1);
    engine::GameObject* self = gameObject();
    if (engine::GameObject* c = self->find("QVBannerAdCanvas")) qvBannerAdCanvas = c;
    bannerCanvas = self->find("QVCrossPromoBannerCanvas");
    if (engine::GameObject* v = self->find("QVCrossPromoVideoCanvas"))
        crossPromoVideoHolder = v->find("CrossPromoVideoHolder");
    if (engine::GameObject* p = self->find("QVPreLoaderCanvas")) {
        qvPreLoaderCanvas = p;
        p->setActive(false);
    }
    if (game_) game_->InitializeGame();
    initialized_ = true;
    if (!gameBundle.empty()) {
        // The request goes out only with the player's yes; the game's own adverts start
        // either way, after the fallback's wait.
        if (USERCONSENT()) askAdControl();
        startRoutine(StartAdNetworkAfterDelay());
    } else {
        QV::LogError("Game Bundle Not Set");
    }
    for (auto& b : interstitialAdButtons)
        if (engine::Button* btn = b.get()) btn->setInteractable(false);
}

// ---------------------------------------------------------------- reports

void QVUtilities::report(const std::string& kind, const std::string& name,
                         const std::vector<std::pair<std::string, std::string>>& params) {
    // The reports go nowhere but the player's own event log, when the run keeps one.
    const auto& sink = services().eventLog;
    // Without a sink nothing is built, so a report costs next to nothing in such a run.
    if (!sink) return;
    nlohmann::json j;
    j["type"] = kind;
    j["name"] = name;
    // Rounded to whole milliseconds: 12.34567 becomes 12345.67, then 12346, then 12.346.
    j["time"] = std::round(time().unscaledTime * 1000) / 1000;  // seconds since the start
    if (engine::WallClock* c = services().clock) j["at"] = c->now().toString();
    // "params" is left out when there are none, so readers of the log must treat it as optional. A
    // parameter name given twice keeps its last value.
    if (!params.empty()) {
        nlohmann::json p = nlohmann::json::object();
        for (const auto& [k, v] : params) p[k] = v;
        j["params"] = p;
    }
    // Names come from the game, but a text that is not UTF-8 must not stop the report.
    sink(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void QVUtilities::LogEvent(const std::string& p_name) {
    report("event", p_name, {});
}

void QVUtilities::LogEvent(const std::string& p_name, const std::string& p_parameterName,
                           const std::string& p_value) {
    report("event", p_name, {{p_parameterName, p_value}});
}

void QVUtilities::LogScreen(const std::string& p_screenName) {
    report("screen", p_screenName, {});
}

void QVUtilities::Event(const std::string& name) {
    // The static form can be called from anywhere; while there is no hub the event is dropped, not
    // queued.
    if (QVUtilities* h = Instance.get()) h->LogEvent(name);
}

void QVUtilities::Event(const std::string& name, const std::string& parameter,
                        const std::string& value) {
    if (QVUtilities* h = Instance.get()) h->LogEvent(name, parameter, value);
}

// ---------------------------------------------------------------- audio, popups, links

engine::Routine QVUtilities::SoundRoutine(bool on) {
    // The change comes after a short wait, so the sound is not yet switched when SetSoundOff() or
    // SetSoundOn() returns.
    co_await engine::wait(0.01);
    scene().audio().setPaused(!on);
}

void QVUtilities::SetSoundOff() {
    startRoutine(SoundRoutine(false));
}
void QVUtilities::SetSoundOn() {
    startRoutine(SoundRoutine(true));
}

void QVUtilities::onApplicationPause(bool paused) {
    if (paused) {
        // Game time stands still in the background, so a wait would end only on return: the
        // sound goes off at once instead.
        scene().audio().setPaused(true);
        return;
    }
    SetSoundOn();
}

void QVUtilities::ShowPreLoader() {
    setShown(qvPreLoaderCanvas, true);
}
void QVUtilities::HidePreLoader() {
    setShown(qvPreLoaderCanvas, false);
}

void QVUtilities::ShowMessagePopUp(const std::string& p_title, const std::string& p_message) {
    engine::GameObject* p = qvMessagePanel.get();
    if (!p) return;
    p->setActive(true);
    if (auto* m = p->getComponent<UI::QVMessagePanel>()) m->ShowMessage(p_title, p_message);
}

void QVUtilities::HideMessagePopUp() {
    setShown(qvMessagePanel, false);
}

bool QVUtilities::openUrl(const std::string& url) {
    engine::UrlOpener* u = services().urls;
    return u && u->open(url);
}

void QVUtilities::openStorePage(const std::string& package) {
    if (openUrl(kStorePage + package)) return;
    // A desktop has no program for store addresses: the listing's web page shows the same.
    if (const std::size_t at = storeWebPage.find("{package}"); at != std::string::npos) {
        std::string web = storeWebPage;
        web.replace(at, 9, package);
        if (openUrl(web)) return;
    }
    if (services().notice)
        services().notice("The store page could not be opened: nothing on this system opens it.");
}

void QVUtilities::Button_PrivacyPolicyLinkClicked() {
    // The domain must match one of these texts exactly, capitals included; with another domain or
    // an empty link the button does nothing.
    if ((domain == "Fernhollow" || domain == "Quorvane" || domain == "Ostrel") &&
        !privacyPolicyUrl.empty())
        openUrl(privacyPolicyUrl);
}

void QVUtilities::Button_SocialLinkClicked(const std::string& page) {
    // find() is used because indexing would add an empty entry for an unknown page. Unknown pages
    // and empty links open nothing.
    if (auto it = socialPages.find(page); it != socialPages.end() && !it->second.empty())
        openUrl(it->second);
}

// ---------------------------------------------------------------- sharing with our server

void QVUtilities::askAdControl() {
    if (adControlAsked_ || gameBundle.empty()) return;
    adControlAsked_ = true;
    startRoutine(SelectAdNetwork());
}

void QVUtilities::SetShareWithServer(bool on) {
    setUSERCONSENT(on);
    if (on) {
        // A yes given later takes effect at once: this run asks the server as a first start
        // would (once a run, as always).
        if (initialized_) askAdControl();
        return;
    }
    // A no stops what the server's answer brought: no promotion shows or is fetched any more.
    Games.clear();
    setShown(bannerCanvas, false);
    setShown(crossPromoVideoHolder, false);
    for (auto& h : customVideoCrossPromoObjects) setShown(h, false);
    if (engine::VideoPlayer* v = services().video) v->stop();
}

// ---------------------------------------------------------------- ad control

engine::Routine QVUtilities::SelectAdNetwork() {
    const std::string address = baseUrl + "ADN/Seladn.php";
    QV::Log("URL = " + address);
    engine::WebClient* web = services().web;
    if (!web) co_return;  // a run without a network
    engine::WebRequest rq;
    rq.method = engine::WebRequest::Method::Post;
    rq.url = address;
    rq.form = {{"bundle", gameBundle}, {"platform", platform}, {"domain", domain}};
    rq.timeoutMs = kAnswerTimeoutMs;
    rq.maxBytes = kMaxAnswerBytes;
    std::shared_ptr<engine::WebResponse> r = web->send(std::move(rq));
    // The test is a named object moved into the wait: g++ 12 destroys a lambda temporary of a
    // co_await expression twice, which would let go of the response twice.
    std::function<bool()> answered = [r] { return r->done; };
    co_await engine::until(std::move(answered));
    if (!r->ok)
        std::fprintf(stderr, "zephyra: ad control: %s\n", QV::Printable(r->error, 300).c_str());
    const std::string text = r->ok ? r->body : std::string();
    QV::Log("Xml Text = " + text);
    if (text.empty()) co_return;
    applyAnswer(QVAdControlAnswer::parse(text));
}

void QVUtilities::applyAnswer(const QVAdControlAnswer& a) {
    if (!a.stoppedAt.empty())
        std::fprintf(stderr, "zephyra: ad control answer: %s\n",
                     QV::Printable(a.stoppedAt, 300).c_str());
    if (!a.interstitialRate) return;
    INTERSTITIALRATE = *a.interstitialRate;
    if (!a.showCrossPromo) return;
    if (*a.showCrossPromo) {
        if (!a.consistent) return;
        fetchedGameCrossPromoAdType = CrossPromoAdType::BannerBottom;
        local_isConsistent = *a.consistent;
        if (!a.promo || !a.promoType) return;
        fetchedGameCrossPromoAdType = *a.promoType;
        Games = {std::make_shared<CrossPromoGame>(*a.promo)};
        FetchImages(fetchedGameCrossPromoAdType, *a.consistent);
    }
    if (!a.customVariable) return;
    if (*a.customVariable == "0") {
        StartAdNetwork("ADNETWORK INITIALIZED FROM SUCCESSFUL FETCH");
        return;
    }
    if (engine::GameObject* logo = gameLogoAnimation.get()) {
        if (auto* anim = logo->getComponent<engine::AnimationPlayer>()) anim->stop();
        for (size_t i = 0; i < 2 && i < logo->childCount(); ++i)
            if (auto* img = logo->child(i)->getComponent<engine::Image>())
                img->color = engine::Color::white();
        logo->setActive(true);
    }
    ShowCrossPromo();
}

engine::Routine QVUtilities::StartAdNetworkAfterDelay() {
    co_await engine::wait(1);
    // Covers a slow, failed or refused request: with no "0" answer within the second, the network
    // starts here.
    if (!ADNETWORKSTARTED) StartAdNetwork("ADNETWORK INITIALIZED FROM TIME EXPIRATION");
}

void QVUtilities::StartAdNetwork(const std::string& str) {
    // The timer and the server's answer can both arrive here; the second call changes nothing.
    if (ADNETWORKSTARTED) return;
    QV::Log("STARTING ADNETWORK");
    if (game_ && game_->showAds()) {
        BAN_ID = _AND_BAN_ID;
        INT_ID = _AND_INT_ID;
        RWD_ID = _AND_RWD_ID;
    }
    // Raised even when the ads were removed and no ids were copied. ShowVideoAd() tests this flag
    // and not showAds(), so rewarded videos remain available to players who bought the removal.
    ADNETWORKSTARTED = true;
    QV::Log(str);
}

void QVUtilities::ShowInterstitialAd(bool p_rateContolled,
                                     InterstitialAdAction p_interstitialAdCompleteAction) {
    // A call with an action goes on even when ads are off; only a call without one ends here.
    if (!p_interstitialAdCompleteAction && !(game_ && game_->showAds())) return;
    // Stored before the rate is checked, so a call held back by the rate also replaces the earlier
    // action. actionForInterstitialDidClose() runs whichever was stored last.
    interstitialAdCompleteAction = std::move(p_interstitialAdCompleteAction);
    for (auto& b : interstitialAdButtons)
        if (engine::Button* btn = b.get()) btn->setInteractable(false);
    if (p_rateContolled) {
        ++INTERSTITALCOUNTER;
        // With a rate of 3, calls 1 and 2 stop here and call 3 passes, then 6 and 9. Zero means
        // none pass, and it is tested first because a remainder by zero is undefined.
        if (INTERSTITIALRATE == 0 || INTERSTITALCOUNTER % INTERSTITIALRATE != 0) {
            QV::Log("Rate Controlled But Dont Show");
            return;
        }
        QV::Log("Rate Controlled And Show");
    }
    std::fprintf(stderr, "SHOW INTERSTITIAL\n");
}

void QVUtilities::ShowVideoAd(RewardedVideoAction p_rewardedVideoCompleteAction,
                              RewardedVideoAction p_rewardedVideoNotAvailableAction) {
    // Both actions are replaced on each call, so an empty one also clears what an earlier call
    // left.
    rewardedVideoCompleteAction = std::move(p_rewardedVideoCompleteAction);
    rewardedVideoNotAvailableAction = std::move(p_rewardedVideoNotAvailableAction);
    // The ad network this hub starts is the game's own ad provider: once it is started, a
    // ready rewarded video is played there and its reward runs the complete action.
    Zephyra::VideoAds* ads = Zephyra::VideoAds::instance.get();
    if (ADNETWORKSTARTED && ads && ads->IsRewardVideoAvailable()) {
        // The callback may outlive this hub, so it holds a handle and not a bare pointer; once the
        // hub is gone the callback does nothing. It reads the action when the reward comes, so it
        // runs the one stored at that moment.
        engine::Handle<QVUtilities> self(this);
        ads->OnAdRewardedCallBack = [self] {
            if (self && self->rewardedVideoCompleteAction) self->rewardedVideoCompleteAction();
        };
        ads->ShowRewardVideo();
        return;
    }
    if (rewardedVideoNotAvailableAction) rewardedVideoNotAvailableAction();
}

void QVUtilities::RateGame(bool p_rateControlled) {
    if (p_rateControlled) {
        ++RATECOUNTER;
        if (RATECOUNTER != RATERATE) return;
        // With RATERATE at 5, calls 1 to 4 return above and the fifth starts the count again. The
        // reset comes before the rateClicked() test, so the count keeps cycling for players who
        // have already rated. A call that is not rate controlled skips both the count and that
        // test.
        RATECOUNTER = 0;
        if (game_ && game_->rateClicked()) return;
    }
    ShowRateGameDialogue();
}

void QVUtilities::ShowRateGameDialogue() {
    openStorePage(services().appInfo.packageId);
}

// ---------------------------------------------------------------- cross promotion

void QVUtilities::FetchImages(CrossPromoAdType p_cpat, bool p_isCons) {
    for (size_t i = 0; i < Games.size(); ++i)
        startRoutine(FetchSingleImage(Param(Games[i], static_cast<int>(i), p_cpat, p_isCons)));
}

engine::Routine QVUtilities::FetchSingleImage(Param p) {
    if (!USERCONSENT()) co_return;  // nothing is fetched from our server without the player's yes
    engine::WebClient* web = services().web;
    engine::FileStore* files = services().files;
    const bool video = fetchedGameCrossPromoAdType == CrossPromoAdType::Video;
    const std::string name = video ? p.game->videoName : p.game->ImageURL;
    if (!isPlainFileName(name)) {
        // A name from the server decides a file in the cache: only plain names are taken.
        std::fprintf(stderr, "zephyra: cross promotion: refused the file name \"%s\"\n",
                     QV::Printable(name, 120).c_str());
        QV::LogError("Refused file name " + name);
        co_return;
    }
    engine::VideoPlayer* player = services().video;
    if (video && files && player && files->exists(name)) {
        // Read and probed off the frame.
        std::shared_ptr<engine::VideoPlayer::PendingOpen> opened =
            player->openLater(files->path(name));
        std::function<bool()> ready = [opened] { return opened->done.load(); };
        co_await engine::until(std::move(ready));
        SetVideoOnCanvas(*p.game, p.isConsistent, opened.get());
        // A kept file that does not play is fetched again (and replaced) below.
        if (videoOpened_) co_return;
    }
    if (!web) co_return;
    engine::WebRequest rq;
    rq.url = baseUrl + (video ? "ADN/PromoVideos/" : "ADN/PromoImages/") + name;
    rq.timeoutMs = video ? kVideoTimeoutMs : kPictureTimeoutMs;
    rq.maxBytes = video ? kMaxVideoBytes : kMaxPictureBytes;
    std::shared_ptr<engine::WebResponse> r = web->send(std::move(rq));
    // The test is a named object moved into the wait: g++ 12 destroys a lambda temporary of a
    // co_await expression twice, which would let go of the response twice.
    std::function<bool()> answered = [r] { return r->done; };
    co_await engine::until(std::move(answered));
    if (!r->ok || r->body.empty()) {
        std::fprintf(stderr, "zephyra: cross promotion: %s: %s\n", name.c_str(),
                     r->ok ? "empty answer" : QV::Printable(r->error, 300).c_str());
        co_return;
    }
    if (video) {
        if (!files || !player) co_return;
        // Written beside and renamed by the file store, off the frame: the cache never holds
        // half a video, and tens of megabytes cost the game no frame.
        std::shared_ptr<engine::PendingTask> kept = files->writeLater(name, std::move(r->body));
        std::function<bool()> written = [kept] { return kept->done.load(); };
        co_await engine::until(std::move(written));
        if (!kept->ok) {
            std::fprintf(stderr, "zephyra: cross promotion: cannot keep %s: %s\n", name.c_str(),
                         QV::Printable(kept->error, 300).c_str());
            co_return;
        }
        writtenThisRun_.insert(name);
        std::shared_ptr<engine::VideoPlayer::PendingOpen> opened =
            player->openLater(files->path(name));
        std::function<bool()> ready = [opened] { return opened->done.load(); };
        co_await engine::until(std::move(ready));
        SetVideoOnCanvas(*p.game, p.isConsistent, opened.get());
        co_return;
    }
    engine::PictureDecoder* decoder = services().pictures;
    if (!decoder) co_return;
    // Decoded off the frame: the game goes on while the picture is read.
    std::shared_ptr<engine::PendingPicture> pending = decoder->decodeLater(std::move(r->body));
    std::function<bool()> decoded = [pending] { return pending->done.load(); };
    co_await engine::until(std::move(decoded));
    std::shared_ptr<engine::Picture> pic = pending->picture;
    if (!pic) {
        std::fprintf(stderr, "zephyra: cross promotion: %s: %s\n", name.c_str(),
                     QV::Printable(pending->error, 300).c_str());
        co_return;
    }
    p.game->Image = pic;
    crossPromoImage = pic;
    co_await engine::wait(4);
    startRoutine(SetBannerOnCanvas(p.game, p.crossPromoAdType, p.isConsistent));
}

void QVUtilities::SetVideoOnCanvas(const CrossPromoGame& p_game, bool p_isCons,
                                   engine::VideoPlayer::PendingOpen* opened) {
    engine::GameObject* holder = crossPromoVideoHolder.get();
    if (!holder) return;
    engine::VideoPlayer* player = services().video;
    engine::FileStore* files = services().files;
    std::string why = "no video player";
    videoOpened_ = false;
    const bool plays = player && files &&
                       (opened ? player->finishOpen(*opened, &why)
                               : player->open(files->path(p_game.videoName), &why));
    if (!plays) {
        // A file that does not play is no video: nothing is shown, and one this run downloaded
        // leaves the cache. Nothing else is removed, whatever the server names.
        std::fprintf(stderr, "zephyra: cross promotion: %s: %s\n", p_game.videoName.c_str(),
                     QV::Printable(why, 300).c_str());
        if (files && writtenThisRun_.count(p_game.videoName)) files->remove(p_game.videoName);
        return;
    }
    videoOpened_ = true;
    if (engine::Text* t = labelUnder(holder, "Text_Label_Name")) t->text = QV::ShortName(p_game.Name);
    showVideoFrame();
    if (p_isCons) ShowCrossPromo();
    for (auto& h : customVideoCrossPromoObjects) {
        engine::GameObject* o = h.get();
        if (!o) continue;
        player->play();
        engine::GameObject* first = o->childCount() > 0 ? o->child(0) : nullptr;
        if (engine::Text* t = labelUnder(first, "Text_Label_Name")) t->text = QV::ShortName(p_game.Name);
        o->setActive(true);
    }
}

engine::Routine QVUtilities::SetBannerOnCanvas(std::shared_ptr<CrossPromoGame> game,
                                               CrossPromoAdType p_cpat, bool p_isCons) {
    if (!bannerCanvas) {
        co_await engine::wait(2);
        bannerCanvas = scene().find("QVCrossPromoBannerCanvas");
        // Starts itself again after searching the whole scene, so the search repeats every two
        // seconds until the canvas exists. The game, placement and flag are passed on unchanged.
        startRoutine(SetBannerOnCanvas(game, p_cpat, p_isCons));
        co_return;
    }
    engine::GameObject* canvas = bannerCanvas.get();
    // A promotion that is not consistent starts hidden and waits for an open place. A consistent
    // one leaves the canvas as it is.
    if (!p_isCons) canvas->setActive(false);
    // The place is a child named after the placement: BannerBottom looks for "BannerBottom". If
    // that child is missing, no picture is set.
    if (engine::GameObject* place = canvas->find(crossPromoAdTypeText(p_cpat))) {
        place->setActive(true);
        if (auto* img = place->getComponent<engine::RawImage>()) img->picture = crossPromoImage;
    }
    // A place that is already open shows the banner at once.
    if (!p_isCons && openPlaces_ > 0) ShowCrossPromo();
}

void QVUtilities::ShowCrossPromo() {
    if (closedByPlayer_ || !USERCONSENT()) return;
    if (fetchedGameCrossPromoAdType == CrossPromoAdType::Video) {
        if (engine::GameObject* h = crossPromoVideoHolder.get()) {
            h->setActive(true);
            if (engine::VideoPlayer* v = services().video) v->play();
            showVideoFrame();
        }
        return;
    }
    if (engine::GameObject* b = bannerCanvas.get()) {
        std::fprintf(stderr, "setting banner canvas on\n");
        b->setActive(true);
    }
}

void QVUtilities::HideCrossPromo() {
    engine::GameObject* target = fetchedGameCrossPromoAdType == CrossPromoAdType::Video
                                     ? crossPromoVideoHolder.get()
                                     : bannerCanvas.get();
    // A consistent promotion stays on the screen when its places close; only CloseCrossPromo()
    // takes it away.
    if (target && !local_isConsistent) target->setActive(false);
}

void QVUtilities::CloseCrossPromo() {
    // Set first and kept, so ShowCrossPromo() refuses from here on. Both holders are hidden
    // whatever the type, and consistency is not considered, since this is the player's own choice.
    closedByPlayer_ = true;
    setShown(bannerCanvas, false);
    setShown(crossPromoVideoHolder, false);
    if (engine::VideoPlayer* v = services().video) v->stop();
}

void QVUtilities::placeShown() {
    // Counted even if nothing has been downloaded yet: SetBannerOnCanvas() later reads the count
    // to decide whether to show the banner at once.
    ++openPlaces_;
    ShowCrossPromo();
}

void QVUtilities::placeHidden() {
    // Opening a page shows its place before the page beneath hides its own: the promotion goes
    // only when the last place has gone.
    if (openPlaces_ > 0) --openPlaces_;
    // Page A is open (1), page B opens (2), A hides (1) and the promotion stays; when B hides (0)
    // it goes. The count stops at zero, so an extra call cannot make it negative.
    if (openPlaces_ == 0) HideCrossPromo();
}

void QVUtilities::ItemClicked() {
    if (Games.empty() || !Games.front()) return;
    const std::string& bundle = Games.front()->Bundle;
    if (!plainPackage(bundle)) {
        std::fprintf(stderr, "zephyra: cross promotion: refused the package \"%s\"\n",
                     QV::Printable(bundle, 160).c_str());
        return;
    }
    openStorePage(bundle);
}

void QVUtilities::showVideoFrame() {
    engine::VideoPlayer* v = services().video;
    engine::GameObject* h = crossPromoVideoHolder.get();
    // Nothing to do without a player or a holder, so callers need no check of their own.
    if (!v || !h) return;
    if (engine::GameObject* pic = h->findDeep("VideoImage"))
        if (auto* img = pic->getComponent<engine::RawImage>()) img->picture = v->frame();
}

void QVUtilities::update(float) {
    // The player updates its frame in place; a holder shown for the first time takes it up.
    if (crossPromoVideoHolder && crossPromoVideoHolder->activeInHierarchy()) showVideoFrame();
    coverPromotions(promotionCovered());
}

bool QVUtilities::promotionCovered() const {
    // The places the promotions take are free only on the main screen: a full-screen page or a
    // dialog over it has its own buttons there.
    const UI::GUIManager* gui = UI::GUIManager::Instance.get();
    if (!gui) return false;
    if (gui->CURRENTSCREENNAME() != UI::ScreenName::MainMenu || gui->isExitingNow) return true;
    if (const engine::GameObject* info = gui->itemInformationScreen.get();
        info && info->activeInHierarchy())
        return true;
    for (const auto& c : {consentPopUpPortrait, consentPopUpLandscape})
        if (c && c->activeInHierarchy()) return true;
    return false;
}

void QVUtilities::coverPromotions(bool covered) {
    // Hidden and out of the pointer's way, without touching whether each is shown: the
    // promotion comes back as it was when the main screen does.
    for (const char* name : {"QVCrossPromoBannerCanvas", "QVCrossPromoVideoCanvas"})
        if (engine::GameObject* o = gameObject()->find(name);
            auto* g = o ? o->getComponent<engine::CanvasGroup>() : nullptr) {
            g->alpha = covered ? 0.0f : 1.0f;
            g->blocksRaycasts = !covered;
            g->interactable = !covered;
        }
}

// ---------------------------------------------------------------- ad-network callbacks

namespace {
void line(const std::string& s) {
    std::fprintf(stderr, "%s\n", QV::Printable(s, 1000).c_str());
}
}  // namespace

void QVUtilities::actionForSdkInitFinish(bool r, const std::string& msg) {
    line(std::string("===> actionForSdkInitFinish Callback r: ") + (r ? "True" : "False") +
         ", msg: " + msg);
}
void QVUtilities::actionForIntsLoadFail(const std::string& p, const std::string&) {
    line("===> actionForIntsLoadFail Callback at: " + p);
}
void QVUtilities::actionForIntsLoadSuccess(const std::string& p, const std::string&) {
    line("===> actionForIntsLoadSuccess Callback at: " + p);
}
void QVUtilities::actionForRewardLoadFail(const std::string& p, const std::string& msg) {
    line("===> actionForRewardLoadFail Callback at: " + p + ", fail reason: " + msg);
}
void QVUtilities::actionForRewardLoadSuccess(const std::string& p, const std::string&) {
    line("===> actionForRewardLoadSuccess Callback at: " + p);
}
void QVUtilities::actionForSdkExitAdDidShow(const std::string&) {
    line("===> actionForSdkExitAdDidShow Callback");
}
void QVUtilities::actionForSdkExitAdDidClick(const std::string&) {
    line("===> actionForSdkExitAdDidClick Callback");
}
void QVUtilities::actionForSdkExitAdDidClickMore(const std::string&) {
    line("===> actionForSdkExitAdDidClickMore Callback");
}
void QVUtilities::actionForSdkExitAdOnExit(const std::string&) {
    line("===> actionForSdkExitAdOnExit Callback");
}
void QVUtilities::actionForSdkExitAdDidOnCancel(const std::string&) {
    line("===> actionForSdkExitAdDidOnCancel Callback");
}
void QVUtilities::actionForSdkRewardDidOpen(const std::string& p, const std::string&) {
    line("===> actionForSdkRewardDidOpen Callback at: " + p);
}
void QVUtilities::actionForSdkRewardDidClick(const std::string& p, const std::string&) {
    line("===> actionForSdkRewardDidClick Callback at: " + p);
}
void QVUtilities::actionForSdkRewardDidClose(const std::string& p, const std::string&) {
    line("===> actionForSdkRewardDidClose Callback at: " + p);
}
void QVUtilities::actionForSdkRewardDidGiven(const std::string& p, const std::string&) {
    line("===> actionForSdkRewardDidGiven Callback at: " + p);
    // The callback set in ShowVideoAd() runs this same action, so a view reported through both
    // would run it twice. The action stays stored until the next ShowVideoAd() replaces it.
    if (rewardedVideoCompleteAction) rewardedVideoCompleteAction();
}
// A video given up early is only logged: neither the complete nor the not-available action runs,
// so a caller waiting for one of them hears nothing.
void QVUtilities::actionForSdkRewardDidAbandon(const std::string& p, const std::string&) {
    line("===> actionForSdkRewardDidAbandon Callback at: " + p);
}
void QVUtilities::actionForSdkBannerRemove(const std::string& p, const std::string&) {
    line("===> actionForSdkBannerRemove Callback at: " + p);
}
void QVUtilities::actionForSdkBannerDidClick(const std::string& p, const std::string&) {
    line("===> actionForSdkBannerDidClick Callback at: " + p);
}
void QVUtilities::actionForSdkBannerDidShow(const std::string& p, const std::string&) {
    line("===> actionForSdkBannerDidShow Callback at: " + p);
}
void QVUtilities::actionForInterstitialDidShow(const std::string& p, const std::string&) {
    line("===> actionForInterstitialDidShow Callback at: " + p);
}
void QVUtilities::actionForInterstitialDidClick(const std::string& p, const std::string&) {
    line("===> actionForInterstitialDidClick Callback at: " + p);
}
void QVUtilities::actionForInterstitialDidClose(const std::string& p, const std::string&) {
    line("===> actionForInterstitialDidClose Callback at: " + p);
    // Runs what the latest ShowInterstitialAd() stored, if anything; the game continues from there
    // after the ad.
    if (interstitialAdCompleteAction) interstitialAdCompleteAction();
}

}  // namespace Quorvane
