#pragma once
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "art/Raster.h"

namespace engine {
class GameObject;
}

namespace art {

// Draws each sprite the first time it is asked for and keeps it, so start-up pays only for
// what the first screen shows. Bitmaps stay at the same address for the cache's lifetime.
class SpriteCache {
  public:
    SpriteCache() = default;
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    // Main thread only. Waits for a prewarm still running.
    const Bitmap* find(std::string_view name);

    // Takes sprites made elsewhere (read from disk) as their mip chains; level 0 is the sprite.
    // Names already held keep what they have.
    void adopt(std::map<std::string, std::vector<Bitmap>> chains);
    // True when every name is held (drawn, adopted or known to be missing). Waits for a prewarm.
    bool holdsAll(const std::vector<std::string>& names);

    // Starts drawing `names` on worker threads (at most `threads`), with their mip chains (see
    // MipChain.h), so that the first frame finds them made while the main thread opens the
    // window. Names already held get their chains only. find() and mips() wait for them.
    void prewarm(std::vector<std::string> names, unsigned threads);
    // Draws `names` on worker threads while the game goes on: nothing waits for them. find()
    // draws on the spot what they have not made yet; the cache's end stops them after the
    // picture each is on.
    void prewarmInBackground(std::vector<std::string> names, unsigned threads);
    // The mip chain a prewarm made for `name`; null when none was made.
    const std::vector<Bitmap>* mips(std::string_view name);

  private:
    void finishPrewarm();

    // Every name asked for or made: its sprite, or null when there is no such sprite. A sprite
    // with a mip chain is the chain's level 0 (one full-size copy, not two); one drawn on the
    // spot without a chain is held in drawn_.
    std::map<std::string, const Bitmap*, std::less<>> sprites_;
    std::map<std::string, std::unique_ptr<Bitmap>, std::less<>> drawn_;
    std::map<std::string, std::vector<Bitmap>, std::less<>> mips_;
    std::mutex mutex_;  // guards the maps while workers fill them

    // Under the lock: keeps `chain` for `name` and makes its level 0 the sprite (`drawn`, the
    // picture it was made from, is then let go), or `drawn` itself when there is no chain;
    // unless the name is held already.
    void keep(const std::string& name, std::vector<Bitmap> chain, std::unique_ptr<Bitmap> drawn);
    std::vector<std::thread> workers_;
    std::vector<std::thread> background_;
    std::atomic<bool> stopping_{false};
};

// The sprite names of the images the player sees in the trees under `roots` (active ones only),
// each once: what the first frame will draw.
std::vector<std::string> visibleSpriteNames(const std::vector<engine::GameObject*>& roots);
// The sprite names of every image in the trees under `roots`, shown or not, each once.
std::vector<std::string> allSpriteNames(const std::vector<engine::GameObject*>& roots);

}  // namespace art
