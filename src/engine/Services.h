#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/DateTime.h"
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

// ---- Files in the application's persistent data folder ----
// Names are relative file names inside that folder; a name that would leave it is refused.
class FileStore {
public:
    virtual ~FileStore() = default;
    virtual bool exists(const std::string& name) const = 0;
    virtual bool read(const std::string& name, std::string& bytes) const = 0;
    virtual bool write(const std::string& name, const std::string& bytes) = 0;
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
    virtual void load(const std::string& placement) = 0;
    virtual void show(const std::string& placement) = 0;
    virtual void showBanner(const std::string& placement) = 0;
    virtual void hideBanner() = 0;
};

// ---- Video playback of a file ----
class VideoPlayer {
public:
    virtual ~VideoPlayer() = default;
    virtual void play(const std::string& path, std::function<void()> onFinished) = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
};

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual void open(const std::string& url) = 0;
};

struct AppInfo {
    std::string packageId = "com.quorvane.zephyra";
    std::string deviceId;
};

// Everything of the platform that the game reaches. The app hands in real ones; tests hand in
// deterministic ones. Any pointer may be null where a run does not need that service.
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
    AppInfo appInfo;
    std::function<void()> quit;
    // Tells the player about a platform problem (a failed save, say).
    std::function<void(const std::string&)> notice;
    // The save code: exportSave puts it on the clipboard, importSave replaces the save with
    // the code on the clipboard once the frame has ended (the scene is opened anew on it).
    // Each tells the player how it went through `notice`. Unset where there is no save.
    std::function<void()> exportSave;
    std::function<void()> importSave;
};

}  // namespace engine
