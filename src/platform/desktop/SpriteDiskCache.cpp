/*
 * Saves sprite mip chains to one binary file and reads them back at a later start. The layout is
 * the magic, the stamp, an entry count, then for each sprite its name and its levels with sizes
 * and raw pixels, and last a checksum of what came before. saveSpriteCache() builds the whole file
 * in memory through Writer, and loadSpriteCache() walks the same fields in the same order through
 * Reader, so the two must change together. The stamp given to load must equal the saved one, or
 * the file counts as absent.
 */
#include "platform/desktop/SpriteDiskCache.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/desktop/DiskFileStore.h"

namespace desktop {

namespace {

// Raise when the art changes without the executable changing (it always does today: the art is
// compiled in), or when the file layout changes.
constexpr std::uint64_t kArtVersion = 2;
constexpr char kMagic[8] = {'Z', 'S', 'P', 'R', 'I', 'T', 'E', '2'};
// Guards against a damaged count or size asking for absurd memory.
constexpr std::uint32_t kMaxEntries = 4096;
constexpr std::uint32_t kMaxSide = 8192;

// A checksum eight bytes at a time (the file is megabytes of pixels, read at every start).
std::uint64_t checksum(const char* data, std::size_t n, std::uint64_t h = 0x243f6a8885a308d3ull) {
    auto mix = [&h](std::uint64_t w) {
        h = (h ^ w) * 0x9e3779b97f4a7c15ull;
        h ^= h >> 29;
    };
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, data + i, 8);
        mix(w);
    }
    // At most seven bytes are left over, so on a little-endian machine the top byte of tail is
    // free for the length: 13 bytes give one full word, then 5 bytes with 13 above them. Without
    // the length, an extra zero byte at the end could go unnoticed.
    std::uint64_t tail = 0;
    std::memcpy(&tail, data + i, n - i);
    mix(tail ^ (static_cast<std::uint64_t>(n) << 56));
    return h;
}

class Writer {
public:
    // Integers go out as they lie in memory, in the machine's own byte order, and Reader takes
    // them back the same way.
    void u32(std::uint32_t v) { raw(&v, sizeof v); }
    void u64(std::uint64_t v) { raw(&v, sizeof v); }
    void raw(const void* p, std::size_t n) {
        const char* c = static_cast<const char*>(p);
        buf.insert(buf.end(), c, c + n);
    }
    std::string buf;
};

class Reader {
public:
    Reader(const std::string& b, std::size_t end) : buf_(b), end_(end) {}
    bool u32(std::uint32_t* v) { return raw(v, sizeof *v); }
    bool u64(std::uint64_t* v) { return raw(v, sizeof *v); }
    bool raw(void* p, std::size_t n) {
        // pos_ stays at or below end_, so the subtraction cannot wrap around; a failed read leaves
        // the position where it was.
        if (end_ - pos_ < n) return false;
        std::memcpy(p, buf_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    bool done() const { return pos_ == end_; }

private:
    const std::string& buf_;
    std::size_t end_;
    std::size_t pos_ = 0;
};

}  // namespace

std::string spriteCacheFile() {
    std::string base;
    // A relative path is passed over as if it were unset. An empty result tells load and save that
    // there is no cache.
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x == '/')
        base = x;
    else if (const char* h = std::getenv("HOME"); h && *h == '/')
        base = std::string(h) + "/.cache";
    else
        return {};
    return base + "/zephyra/first-screen.sprites";
}

std::uint64_t spriteCacheStamp() {
    std::uint64_t h = checksum(reinterpret_cast<const char*>(&kArtVersion), sizeof kArtVersion);
    struct stat st {};
    if (stat("/proc/self/exe", &st) == 0) {
        const std::int64_t parts[3] = {static_cast<std::int64_t>(st.st_size),
                                       static_cast<std::int64_t>(st.st_mtim.tv_sec),
                                       static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
        // The art version's hash is the seed here. If /proc/self/exe cannot be examined, the stamp
        // rests on the art version alone.
        h = checksum(reinterpret_cast<const char*>(parts), sizeof parts, h);
    }
    return h;
}

std::map<std::string, MipLevels> loadSpriteCache(const std::string& file, std::uint64_t stamp) {
    std::map<std::string, MipLevels> out;
    if (file.empty()) return out;
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return out;
    std::string buf;
    struct stat st {};
    if (fstat(fileno(f), &st) == 0 && st.st_size > 0 && st.st_size < (std::int64_t{1} << 30)) {
        buf.resize(static_cast<std::size_t>(st.st_size));
        if (std::fread(buf.data(), 1, buf.size(), f) != buf.size()) buf.clear();
    }
    std::fclose(f);
    // The smallest complete file is 28 bytes: magic 8, stamp 8, count 4, checksum 8. With fewer
    // than 8 bytes the subtraction below would wrap around.
    if (buf.size() < sizeof kMagic + 8 + 4 + 8) return out;
    // The checksum at the end covers everything before it.
    std::uint64_t sum = 0;
    std::memcpy(&sum, buf.data() + buf.size() - 8, 8);
    if (checksum(buf.data(), buf.size() - 8) != sum) return out;
    Reader r(buf, buf.size() - 8);
    char magic[sizeof kMagic];
    std::uint64_t fileStamp = 0;
    std::uint32_t count = 0;
    if (!r.raw(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0 ||
        !r.u64(&fileStamp) || fileStamp != stamp || !r.u32(&count) || count > kMaxEntries)
        return out;
    // Entries gather in a separate map, so a bad record halfway returns the empty map and not half
    // of the sprites.
    std::map<std::string, MipLevels> read;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t nameLen = 0, levels = 0;
        if (!r.u32(&nameLen) || nameLen == 0 || nameLen > 256) return out;
        std::string name(nameLen, '\0');
        if (!r.raw(name.data(), nameLen) || !r.u32(&levels) || levels == 0 || levels > 16)
            return out;
        MipLevels chain;
        for (std::uint32_t l = 0; l < levels; ++l) {
            std::uint32_t w = 0, h = 0;
            if (!r.u32(&w) || !r.u32(&h) || w == 0 || h == 0 || w > kMaxSide || h > kMaxSide)
                return out;
            art::Bitmap b;
            b.w = static_cast<int>(w);
            b.h = static_cast<int>(h);
            b.px.resize(static_cast<std::size_t>(w) * h);
            if (!r.raw(b.px.data(), b.px.size() * sizeof(std::uint32_t))) return out;
            chain.push_back(std::move(b));
        }
        read.emplace(std::move(name), std::move(chain));
    }
    // Bytes left over after the last entry mean that the count and the records disagree.
    if (!r.done()) return out;
    return read;
}

bool saveSpriteCache(const std::string& file, std::uint64_t stamp,
                     const std::vector<std::pair<std::string, const MipLevels*>>& sprites,
                     std::string* why) {
    auto fail = [&](const std::string& what) {
        if (why) *why = file + ": " + what;
        return false;
    };
    if (file.empty()) return fail("no cache folder (neither XDG_CACHE_HOME nor HOME is set)");
    Writer w;
    w.raw(kMagic, sizeof kMagic);
    w.u64(stamp);
    std::uint32_t count = 0;
    // The limits on name length and level count match those in loadSpriteCache(), where one bad
    // entry discards the whole file. Here such a sprite is just left out.
    auto keep = [](const std::string& name, const MipLevels* chain) {
        if (!chain || chain->empty() || chain->size() > 16 || name.empty() || name.size() > 256)
            return false;
        for (const art::Bitmap& b : *chain)
            if (b.empty() || b.px.size() != static_cast<std::size_t>(b.w) * b.h) return false;
        return true;
    };
    // The count stands ahead of the records, so the same test runs once here and again in the loop
    // below.
    for (const auto& [name, chain] : sprites) count += keep(name, chain) ? 1 : 0;
    w.u32(count);
    for (const auto& [name, chain] : sprites) {
        if (!keep(name, chain)) continue;
        w.u32(static_cast<std::uint32_t>(name.size()));
        w.raw(name.data(), name.size());
        w.u32(static_cast<std::uint32_t>(chain->size()));
        for (const art::Bitmap& b : *chain) {
            w.u32(static_cast<std::uint32_t>(b.w));
            w.u32(static_cast<std::uint32_t>(b.h));
            w.raw(b.px.data(), b.px.size() * sizeof(std::uint32_t));
        }
    }
    w.u64(checksum(w.buf.data(), w.buf.size()));

    const std::filesystem::path path(file);
    DiskFileStore folder(path.parent_path().string());
    if (!folder.write(path.filename().string(), w.buf)) return fail("cannot write it");
    return true;
}

}  // namespace desktop
