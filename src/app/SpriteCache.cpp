/*
 * Draws sprites on demand or ahead of time on worker threads and keeps each result, a failed name
 * included, in one map. find() and prewarm() first join the running workers, so the map is read
 * without the lock only while no worker can write to it.
 */
#include "app/SpriteCache.h"

#include <atomic>
#include <set>
#include <stdexcept>

#include "app/ArtLibrary.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"

namespace app {

namespace {

std::unique_ptr<Bitmap> drawOrNull(std::string_view name) {
    try {
        return std::make_unique<Bitmap>(drawSprite(name));
    } catch (const std::exception&) {
        // Unknown name: remembered as missing; the renderer shows and logs it.
        return nullptr;
    }
}

// Walks depth first and skips an inactive object together with its whole subtree; `seen` keeps a
// name from being listed twice, while `out` keeps the order of first sight.
void collect(const engine::GameObject& o, std::set<std::string>& seen,
             std::vector<std::string>& out) {
    if (!o.activeSelf()) return;
    if (const auto* img = o.getComponent<engine::Image>())
        if (!img->sprite.empty() && seen.insert(img->sprite).second) out.push_back(img->sprite);
    for (const engine::GameObject* c : o.children()) collect(*c, seen, out);
}

}  // namespace

SpriteCache::~SpriteCache() { finishPrewarm(); }

void SpriteCache::finishPrewarm() {
    for (std::thread& t : workers_) t.join();
    workers_.clear();
}

const Bitmap* SpriteCache::find(std::string_view name) {
    finishPrewarm();
    auto it = sprites_.find(name);
    if (it != sprites_.end()) return it->second.get();
    std::unique_ptr<Bitmap> bmp = drawOrNull(name);
    const Bitmap* raw = bmp.get();
    sprites_.emplace(std::string(name), std::move(bmp));
    return raw;
}

void SpriteCache::prewarm(std::vector<std::string> names, unsigned threads) {
    finishPrewarm();
    std::erase_if(names, [this](const std::string& n) { return sprites_.count(n) != 0; });
    if (names.empty() || threads == 0) return;
    auto list = std::make_shared<const std::vector<std::string>>(std::move(names));
    auto next = std::make_shared<std::atomic<std::size_t>>(0);
    const unsigned n = std::min<unsigned>(threads, static_cast<unsigned>(list->size()));
    for (unsigned i = 0; i < n; ++i)
        workers_.emplace_back([this, list, next] {
            // fetch_add() hands out each index once, so no two workers draw the same entry; a
            // worker stops when its index reaches the list's size. Drawing happens before the lock
            // is taken, so only the insertions wait for each other.
            for (std::size_t k; (k = next->fetch_add(1)) < list->size();) {
                std::unique_ptr<Bitmap> bmp = drawOrNull((*list)[k]);
                std::lock_guard<std::mutex> lock(mutex_);
                sprites_.emplace((*list)[k], std::move(bmp));
            }
        });
}

std::vector<std::string> visibleSpriteNames(const engine::GameObject& root) {
    std::set<std::string> seen;
    std::vector<std::string> out;
    collect(root, seen, out);
    return out;
}

}  // namespace app
