/*
 * Sprites are drawn on demand by the caller or ahead of time by two groups of threads, and all
 * results meet in maps guarded by one mutex. Drawing and chain making happen outside the lock;
 * only lookups and inserts hold it. The first result kept for a name wins, and entries are never
 * replaced or erased, which is why pointers handed out stay good. Every public call first joins
 * the prewarm workers, while background workers are joined only by the destructor.
 */
#include "art/SpriteCache.h"

#include <atomic>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <set>
#include <stdexcept>

#include "art/ArtLibrary.h"
#include "art/MipChain.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"

namespace art {

namespace {

// This also runs on worker threads, where an exception leaving the thread function would end the
// program; a null result is stored like a sprite, so the name is not tried again.
std::unique_ptr<Bitmap> drawOrNull(std::string_view name) {
    try {
        return std::make_unique<Bitmap>(drawSprite(name));
    } catch (const std::exception&) {
        // Unknown name: remembered as missing; the renderer shows and logs it.
        return nullptr;
    }
}

// Walks depth first, parent before children, so `out` keeps the order of first meeting while
// `seen` drops repeats. With activeOnly, an inactive object cuts off its whole subtree, even
// children that are active themselves.
void collect(const engine::GameObject& o, std::set<std::string>& seen,
             std::vector<std::string>& out, bool activeOnly = true) {
    if (activeOnly && !o.activeSelf()) return;
    if (const auto* img = o.getComponent<engine::Image>())
        if (!img->sprite.empty() && seen.insert(img->sprite).second) out.push_back(img->sprite);
    for (const engine::GameObject* c : o.children()) collect(*c, seen, out, activeOnly);
}

}  // namespace

SpriteCache::~SpriteCache() {
    // Set before the joins, or background workers would work through their whole list first.
    // Prewarm workers don't look at it and finish theirs. Both kinds use this object's maps, so
    // they must end before the members go.
    stopping_ = true;
    finishPrewarm();
    for (std::thread& t : background_) t.join();
}

// Must not be called with mutex_ held: workers need it to store their results, so the join would
// never return. Clearing the list matters because a thread can be joined only once.
void SpriteCache::finishPrewarm() {
    for (std::thread& t : workers_) t.join();
    workers_.clear();
}

const Bitmap* SpriteCache::find(std::string_view name) {
    finishPrewarm();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = sprites_.find(name);
        if (it != sprites_.end()) return it->second;
    }
    std::unique_ptr<Bitmap> bmp = drawOrNull(name);
    std::lock_guard<std::mutex> lock(mutex_);
    // A background worker may have made it meanwhile: the first one kept is the one.
    auto [it, added] = sprites_.emplace(std::string(name), bmp.get());
    // When a worker got in first, `added` is false, this copy is freed on return, and the caller
    // gets the worker's bitmap.
    if (added && bmp) drawn_.emplace(std::string(name), std::move(bmp));
    return it->second;
}

void SpriteCache::keep(const std::string& name, std::vector<Bitmap> chain,
                       std::unique_ptr<Bitmap> drawn) {
    if (sprites_.count(name)) return;
    // With neither a chain nor a picture, null is stored, which marks the name as known to be
    // missing.
    if (chain.empty()) {
        sprites_.emplace(name, drawn.get());
        if (drawn) drawn_.emplace(name, std::move(drawn));
        return;
    }
    // Level 0 has its clear pixels bled, which changes no pixel anyone sees.
    const Bitmap* level0 = &mips_.emplace(name, std::move(chain)).first->second.front();
    // The pointer lasts because map nodes don't move when others are inserted and a stored chain
    // is not changed afterwards.
    sprites_.emplace(name, level0);
}

void SpriteCache::adopt(std::map<std::string, std::vector<Bitmap>> chains) {
    finishPrewarm();
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty chain is skipped, since keep() would record its name as missing and it would never
    // be drawn.
    for (auto& [name, chain] : chains)
        if (!chain.empty()) keep(name, std::move(chain), nullptr);
}

bool SpriteCache::holdsAll(const std::vector<std::string>& names) {
    finishPrewarm();
    std::lock_guard<std::mutex> lock(mutex_);
    for (const std::string& n : names)
        if (!sprites_.count(n)) return false;
    return true;
}

void SpriteCache::prewarm(std::vector<std::string> names, unsigned threads) {
    finishPrewarm();
    // The work list is fixed before the workers start: they read no map, only their own items
    // and bitmaps held before (which stay put), and add what they make under the lock.
    struct Item {
        std::string name;
        const Bitmap* held;  // null: to be drawn
    };
    // Shared with the workers, as they go on running after this call returns.
    auto items = std::make_shared<std::vector<Item>>();
    std::unique_lock<std::mutex> scan(mutex_);  // background workers may be adding
    for (std::string& n : names) {
        if (mips_.count(n)) continue;
        auto it = sprites_.find(n);
        if (it != sprites_.end() && !it->second) continue;  // known to be missing
        items->push_back({std::move(n), it != sprites_.end() ? it->second : nullptr});
    }
    scan.unlock();
    if (items->empty() || threads == 0) return;
    auto next = std::make_shared<std::atomic<std::size_t>>(0);
    // No more threads than items: 8 allowed and 3 items start 3. Each fetch_add hands out a
    // different index, so no item is taken twice.
    const unsigned n = std::min<unsigned>(threads, static_cast<unsigned>(items->size()));
    for (unsigned i = 0; i < n; ++i)
        workers_.emplace_back([this, items, next] {
            for (std::size_t k; (k = next->fetch_add(1)) < items->size();) {
                const Item& item = (*items)[k];
                std::unique_ptr<Bitmap> drawn = item.held ? nullptr : drawOrNull(item.name);
                const Bitmap* pic = item.held ? item.held : drawn.get();
                std::vector<Bitmap> chain = pic ? bledMipChain(*pic) : std::vector<Bitmap>{};
                std::lock_guard<std::mutex> lock(mutex_);
                // For a sprite already held, only the chain is added; sprites_ goes on pointing at
                // the old bitmap, so pointers find() gave out earlier stay valid.
                if (!item.held)
                    keep(item.name, std::move(chain), std::move(drawn));
                else if (!chain.empty())
                    mips_.emplace(item.name, std::move(chain));
            }
        });
}

void SpriteCache::prewarmInBackground(std::vector<std::string> names, unsigned threads) {
    finishPrewarm();
    auto todo = std::make_shared<std::vector<std::string>>();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (std::string& n : names)
            if (!sprites_.count(n)) todo->push_back(std::move(n));
    }
    if (todo->empty() || threads == 0) return;
    auto next = std::make_shared<std::atomic<std::size_t>>(0);
    const unsigned n = std::min<unsigned>(threads, static_cast<unsigned>(todo->size()));
    for (unsigned i = 0; i < n; ++i)
        background_.emplace_back([this, todo, next] {
            // The stop flag is read before an index is claimed, so a picture already begun is
            // finished and kept.
            for (std::size_t k; !stopping_ && (k = next->fetch_add(1)) < todo->size();) {
                const std::string& name = (*todo)[k];
                {
                    // The lock covers just this check, so find() isn't held up by a drawing. Both
                    // may then draw the same name, and keep() drops the later one.
                    std::lock_guard<std::mutex> lock(mutex_);
                    if (sprites_.count(name)) continue;  // the game asked for it first
                }
                std::unique_ptr<Bitmap> drawn = drawOrNull(name);
                std::vector<Bitmap> chain = drawn ? bledMipChain(*drawn) : std::vector<Bitmap>{};
                std::lock_guard<std::mutex> lock(mutex_);
                keep(name, std::move(chain), std::move(drawn));
            }
#ifdef __GLIBC__
            // What the drawing used on the way is free now, but a worker's own heap keeps it
            // from the system unless asked to give it back.
            malloc_trim(0);
#endif
        });
}

const std::vector<Bitmap>* SpriteCache::mips(std::string_view name) {
    finishPrewarm();
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = mips_.find(name);
    // Usable after the lock is released, even while background workers insert other names.
    return it != mips_.end() ? &it->second : nullptr;
}

std::vector<std::string> visibleSpriteNames(const std::vector<engine::GameObject*>& roots) {
    std::set<std::string> seen;
    std::vector<std::string> out;
    // One `seen` set serves all roots, so a sprite used under two of them is listed once, at its
    // first place.
    for (const engine::GameObject* root : roots) collect(*root, seen, out);
    return out;
}

std::vector<std::string> allSpriteNames(const std::vector<engine::GameObject*>& roots) {
    std::set<std::string> seen;
    std::vector<std::string> out;
    for (const engine::GameObject* root : roots) collect(*root, seen, out, false);
    return out;
}

}  // namespace art
