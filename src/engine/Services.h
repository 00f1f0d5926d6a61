#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/DateTime.h"
#include "engine/Picture.h"
#include "engine/Random.h"
#include "engine/SaveStore.h"

namespace engine {

class AudioDevice;

// ---- Web ----
struct WebRequest {
    enum class Method { Get, Post };
    Method method = Method::Get;
    std::string url;
    std::vector<std::pair<std::string, std::string>> form;  // POST form fields
    // Every request is bounded: it fails once it has run this long or its body grows past this.
    long timeoutMs = 10000;
    std::size_t maxBytes = 1 << 20;
};
struct WebResponse {
    bool done = false;
    bool ok = false;  // transport succeeded and the status was 2xx
    long status = 0;
    std::string error;
    std::string body;  // text or bytes
};
// Non-blocking: send() returns at once; the frame loop calls poll(), which completes responses.
class WebClient {
public:
    virtual ~WebClient() = default;
    virtual std::shared_ptr<WebResponse> send(WebRequest request) = 0;
    virtual void poll() = 0;
};

// ---- Work done off the frame where the platform can ----
// `done` turns true once `ok` and `error` are set, possibly on another thread; read them only
// after it has.
struct PendingTask {
    std::atomic<bool> done{false};
    bool ok = false;
    std::string error;
};

// ---- Files in a folder of the application's own (the promotion cache) ----
// Names are relative file names inside that folder; a name that would leave it is refused.
// The folder holds only what the game wrote there: never the save or its companions.
class FileStore {
public:
    virtual ~FileStore() = default;
    virtual bool exists(const std::string& name) const = 0;
    virtual bool read(const std::string& name, std::string& bytes) const = 0;
    virtual bool write(const std::string& name, const std::string& bytes) = 0;
    // The same off the frame where the platform can: returns at once. This default writes on
    // the spot.
    virtual std::shared_ptr<PendingTask> writeLater(const std::string& name, std::string bytes) {
        auto p = std::make_shared<PendingTask>();
        p->ok = write(name, bytes);
        if (!p->ok) p->error = "cannot write " + name;
        p->done = true;
        return p;
    }
    virtual bool remove(const std::string& name) = 0;
    // Full path of a name, for players that open files themselves (empty when refused).
    virtual std::string path(const std::string& name) const = 0;
};

// ---- Advertising ----
enum class AdResult { Finished, Skipped, Failed };
class AdListener {
public:
    virtual ~AdListener() = default;
    virtual void onAdReady(const std::string& placement) = 0;
    virtual void onAdError(const std::string& message) = 0;
    virtual void onAdStart(const std::string& placement) = 0;
    virtual void onAdFinish(const std::string& placement, AdResult result) = 0;
};
class AdService {
public:
    virtual ~AdService() = default;
    virtual void initialize(const std::string& gameId, bool testMode, AdListener* listener) = 0;
    virtual bool isInitialized() const = 0;
    virtual bool isReady(const std::string& placement) const = 0;
    // An advert of `placement` is on its way (the service is starting, or the placement is
    // loading) and will be ready shortly. A service that cannot tell says no.
    virtual bool isLoading(const std::string& /*placement*/) const { return false; }
    virtual void load(const std::string& placement) = 0;
    virtual void show(const std::string& placement) = 0;
    virtual void showBanner(const std::string& placement) = 0;
    virtual void hideBanner() = 0;
};

// ---- Pictures from bytes (PNG, JPEG ...) ----
// A picture being decoded: `done` turns true once `picture` (or `error`) is set, possibly on
// another thread; read the two only after it has.
struct PendingPicture {
    std::atomic<bool> done{false};
    std::shared_ptr<Picture> picture;
    std::string error;
};
class PictureDecoder {
  public:
    virtual ~PictureDecoder() = default;
    // Null, with the reason in *error, when the bytes are not a picture it can read.
    virtual std::shared_ptr<Picture> decode(const std::string& bytes, std::string* error) = 0;
    // The same off the frame where the platform can: returns at once. This default decodes
    // on the spot.
    virtual std::shared_ptr<PendingPicture> decodeLater(std::string bytes) {
        auto p = std::make_shared<PendingPicture>();
        p->picture = decode(bytes, &p->error);
        p->done = true;
        return p;
    }
};

// ---- Video playback of a file, muted, into a picture ----
class VideoPlayer {
public:
    virtual ~VideoPlayer() = default;
    // Points the player at a file and shows its first frame; false (with the reason) when the
    // file is not a video it can play. The player stays stopped.
    virtual bool open(const std::string& path, std::string* error) = 0;
    // open() in two halves, so that reading and probing the file can happen off the frame:
    // openLater returns at once; once its task is done, finishOpen (on the frame) makes that file
    // the open one, or says why not. These defaults open on the spot.
    struct PendingOpen : PendingTask {
        std::shared_ptr<void> prepared;  // the platform's own
    };
    virtual std::shared_ptr<PendingOpen> openLater(const std::string& path) {
        auto p = std::make_shared<PendingOpen>();
        p->ok = open(path, &p->error);
        p->done = true;
        return p;
    }
    virtual bool finishOpen(PendingOpen& pending, std::string* error) {
        if (!pending.ok && error) *error = pending.error;
        return pending.ok;
    }
    // Plays from where it stands, looping at the end; nothing while no file is open.
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    // Moves playback on by `seconds` of real time (the frame loop calls it every frame).
    virtual void advance(double seconds) = 0;
    // The frame on show, updated in place as the video plays; null before a file is open.
    virtual std::shared_ptr<const Picture> frame() const = 0;
};

// Opens an address outside the game (a web page, a store page). False when the address was
// refused or nothing could be started for it.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual bool open(const std::string& url) = 0;
    // Addresses that open() handed on but that, as it turned out afterwards, nothing opened (the
    // system's opener gave up); each once. The frame loop asks, and the player is told.
    virtual std::vector<std::string> takeUnopened() { return {}; }
};

// ---- Local notifications ----
struct LocalNotification {
    int id = 0;  // one per kind: scheduling an id again replaces the earlier one
    std::string channel;
    std::string title;
    std::string body;
    DateTime at;  // local wall-clock time to post it
};
// Posts notifications outside the game at wall-clock times. The platform may have no timer of
// its own, so the frame loop calls poll() with the wall clock, also while the game is in the
// background, and whatever is due is posted then.
class Notifier {
public:
    virtual ~Notifier() = default;
    virtual void schedule(const LocalNotification& n) = 0;
    // Drops the scheduled ones and takes down those already posted.
    virtual void cancelAll() = 0;
    virtual void poll(const DateTime& now) = 0;
};

struct AppInfo {
    std::string packageId = "com.quorvane.zephyra";
    std::string deviceId;
};

// Everything of the platform that the game reaches. The app hands in real ones; tests hand in
// deterministic ones. Any pointer may be null where a run does not need that service.
// The cloud save as Settings and its dialogs see it (the session's sync, which never waits on
// the network); null where there is none.
class CloudSave {
public:
    // One save of a conflict, as the dialog shows it.
    struct Side {
        int level = 0;
        double coins = 0;
        int kites = 0;         // kites on the board
        std::string when;      // "YYYY-MM-DD HH:MM" it was last played (synced, for this one)
        std::string device;    // the device's name
    };
    virtual ~CloudSave() = default;
    virtual bool linked() const = 0;
    // One line for Settings: "cloud save: off", "cloud save: synced at HH:MM",
    // "cloud save: not synced since HH:MM", ...
    virtual std::string status() const = 0;
    virtual void turnOn() = 0;   // an account for this save, and its first upload
    virtual void unlink() = 0;   // this device leaves the cloud save; its save stays as it is
    virtual void makeLinkCode() = 0;
    virtual std::string linkCode() const = 0;  // the code to show, "" when none is live
    virtual int linkSecondsLeft() const = 0;
    virtual void enterCodeFromClipboard() = 0;  // links with the code the clipboard holds
    // Both saves when this one and the cloud's both changed since the last sync.
    virtual bool conflict(Side* here, Side* there) const = 0;
    virtual void keepThisDevice() = 0;
    virtual void takeTheOther() = 0;
    // The other devices that share this cloud save, as last fetched (refreshDevices asks the
    // service again); one of them can be unlinked from here.
    struct Device {
        std::string id, name;
    };
    virtual void refreshDevices() = 0;
    virtual std::vector<Device> otherDevices() const = 0;
    virtual void unlinkDevice(const std::string& id) = 0;
};

struct Services {
    SaveStore* store = nullptr;
    Random* random = nullptr;
    WallClock* clock = nullptr;
    AudioDevice* audio = nullptr;
    WebClient* web = nullptr;
    FileStore* files = nullptr;
    AdService* ads = nullptr;
    VideoPlayer* video = nullptr;
    UrlOpener* urls = nullptr;
    PictureDecoder* pictures = nullptr;
    Notifier* notifier = nullptr;
    AppInfo appInfo;
    // Takes one event or screen report as a line of JSON (the player's own event log); empty:
    // reports go nowhere.
    std::function<void(const std::string&)> eventLog;
    std::function<void()> quit;
    // Tells the player about a platform problem (a failed save, say).
    std::function<void(const std::string&)> notice;
    // The save code: exportSave puts it on the clipboard, importSave replaces the save with
    // the code on the clipboard once the frame has ended (the scene is opened anew on it).
    // Each tells the player how it went through `notice`. Unset where there is no save.
    std::function<void()> exportSave;
    std::function<void()> importSave;
    CloudSave* cloud = nullptr;
};

}  // namespace engine
