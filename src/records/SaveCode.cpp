/*
 * Turns a save's entries into one line of printable text and back. Encoding packs the sorted
 * entries into bytes, appends a checksum, and wraps the result in base64 behind a magic word and
 * version number. Decoding takes those layers off in the opposite order and hands back entries
 * only if every layer passes. The write helpers and their reading counterparts mirror each other,
 * so a change to one side needs the same change on the other.
 */
#include "records/SaveCode.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace records {

using engine::SaveStore;
using engine::ValueKind;

namespace {

constexpr const char* kMagic = "ZEPH";
// A character's index here is its 6-bit value, and unbase64() searches the same array, so the
// order is part of the format.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Kind bytes in the code. Spelled out so that reordering the enum never changes a code.
constexpr uint8_t kCodeInt = 0;
constexpr uint8_t kCodeFloat = 1;
constexpr uint8_t kCodeString = 2;

// Table-driven CRC-32, one lookup per byte; the table is built on the first call and then reused.
// The text "123456789" gives 0xCBF43926.
uint32_t crc32(const std::string& bytes) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Writes seven bits at a time, lowest first, with the high bit set while more follow: 300 becomes
// AC 02. Zero still takes one byte, because the last push is outside the loop.
void putVarint(std::string& out, uint32_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

// Low byte first by shifting, so the code is the same whatever the machine's byte order.
void putFixed(std::string& out, uint32_t v) {
    for (int n = 0; n < 4; ++n) out.push_back(static_cast<char>((v >> (8 * n)) & 0xFF));
}

// Folds the sign into the lowest bit so that small negatives stay short as varints: 0, -1, 1, -2
// become 0, 1, 2, 3. The left shift is done unsigned so that the top bit simply drops out.
uint32_t zigzag(int32_t v) {
    return (static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31);
}

int32_t unzigzag(uint32_t v) {
    // The second term is 0 for even input and all ones for odd, which flips the bits back: 5 gives
    // 2 ^ 0xFFFFFFFF, which is -3.
    return static_cast<int32_t>((v >> 1) ^ (~(v & 1) + 1));
}

// Each 3 bytes become 4 characters; a short last group is filled with zero bits and marked with
// '='. The single byte 0x41 gives "QQ==".
std::string base64(const std::string& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t n = 0; n < bytes.size(); n += 3) {
        uint32_t chunk = static_cast<uint32_t>(static_cast<unsigned char>(bytes[n])) << 16;
        if (n + 1 < bytes.size())
            chunk |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[n + 1])) << 8;
        // Without the unsigned char cast, a byte such as 0xFF could sign-extend and overwrite the
        // two bytes already in the chunk.
        if (n + 2 < bytes.size()) chunk |= static_cast<unsigned char>(bytes[n + 2]);
        out.push_back(kAlphabet[(chunk >> 18) & 63]);
        out.push_back(kAlphabet[(chunk >> 12) & 63]);
        out.push_back(n + 1 < bytes.size() ? kAlphabet[(chunk >> 6) & 63] : '=');
        out.push_back(n + 2 < bytes.size() ? kAlphabet[chunk & 63] : '=');
    }
    return out;
}

// Strict: the padded form encode() writes, nothing else.
std::optional<std::string> unbase64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    auto value = [](char c) -> int {
        const char* at = std::strchr(kAlphabet, c);
        // strchr() also finds the terminating NUL, which would pass as value 64, so that character
        // is ruled out by hand.
        return c != '\0' && at ? static_cast<int>(at - kAlphabet) : -1;
    };
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t n = 0; n < text.size(); n += 4) {
        const bool last = n + 4 == text.size();
        // A '=' in the third place counts only if the fourth is one too. In "QQ=A" pad stays 0 and
        // value() then refuses the '='.
        const int pad = (text[n + 3] == '=') + (text[n + 2] == '=' && text[n + 3] == '=');
        if (pad && !last) return std::nullopt;
        uint32_t chunk = 0;
        for (int k = 0; k < 4; ++k) {
            int v = k >= 4 - pad ? 0 : value(text[n + static_cast<size_t>(k)]);
            if (v < 0) return std::nullopt;
            chunk = (chunk << 6) | static_cast<uint32_t>(v);
        }
        out.push_back(static_cast<char>((chunk >> 16) & 0xFF));
        if (pad < 2) out.push_back(static_cast<char>((chunk >> 8) & 0xFF));
        if (pad < 1) out.push_back(static_cast<char>(chunk & 0xFF));
        // The bits the padding leaves over must be zero, or two texts would give one code.
        if ((pad == 1 && (chunk & 0xFF)) || (pad == 2 && (chunk & 0xFFFF))) return std::nullopt;
    }
    return out;
}

// Reads the binary form, refusing anything encode() could not have written.
class Reader {
  public:
    // Keeps only a view, so the bytes must outlive the Reader. A failed read may already have
    // moved at_, so the caller has to stop there, as decode() does.
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool varint(uint32_t& v) {
        v = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            if (at_ >= bytes_.size()) return false;
            const uint8_t b = static_cast<uint8_t>(bytes_[at_++]);
            // The fifth byte supplies bits 28 to 31, so only its low four bits may be set.
            if (shift == 28 && (b & 0xF0)) return false;  // more than 32 bits
            v |= static_cast<uint32_t>(b & 0x7F) << shift;
            // A closing zero byte adds nothing unless it is the first: 80 00 would be a second
            // spelling of 0 and is refused.
            if (!(b & 0x80)) return b != 0 || shift == 0;  // the shortest form only
        }
        return false;
    }
    bool fixed(uint32_t& v) {
        if (bytes_.size() - at_ < 4) return false;
        v = 0;
        for (int n = 0; n < 4; ++n)
            v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes_[at_++])) << (8 * n);
        return true;
    }
    bool byte(uint8_t& v) {
        if (at_ >= bytes_.size()) return false;
        v = static_cast<uint8_t>(bytes_[at_++]);
        return true;
    }
    bool text(std::string& out) {
        uint32_t len;
        // Comparing with what is left, not adding len to at_, cannot overflow, and refuses an
        // oversized length before anything is copied.
        if (!varint(len) || len > bytes_.size() - at_) return false;
        out.assign(bytes_.substr(at_, len));
        at_ += len;
        return true;
    }
    size_t left() const { return bytes_.size() - at_; }

  private:
    std::string_view bytes_;
    size_t at_ = 0;
};

}  // namespace

// Works on its own copy, so sorting leaves the caller's order alone. Keys must be distinct:
// decode() refuses a code that repeats one.
std::string SaveCode::encode(std::vector<SaveStore::Entry> entries) {
    std::sort(entries.begin(), entries.end(),
              [](const SaveStore::Entry& a, const SaveStore::Entry& b) { return a.key < b.key; });
    std::string bytes;
    putVarint(bytes, static_cast<uint32_t>(entries.size()));
    for (const SaveStore::Entry& e : entries) {
        putVarint(bytes, static_cast<uint32_t>(e.key.size()));
        bytes += e.key;
        switch (e.kind) {
            case ValueKind::Int:
                bytes.push_back(static_cast<char>(kCodeInt));
                putVarint(bytes, zigzag(e.i));
                break;
            case ValueKind::Float: {
                uint32_t bits;
                std::memcpy(&bits, &e.f, sizeof bits);
                bytes.push_back(static_cast<char>(kCodeFloat));
                putFixed(bytes, bits);
                break;
            }
            case ValueKind::String:
                bytes.push_back(static_cast<char>(kCodeString));
                putVarint(bytes, static_cast<uint32_t>(e.s.size()));
                bytes += e.s;
                break;
        }
    }
    // The checksum is computed before putFixed() appends to the same string, so it covers
    // everything but itself.
    putFixed(bytes, crc32(bytes));
    return std::string(kMagic) + std::to_string(kVersion) + ":" + base64(bytes);
}

std::optional<std::vector<SaveStore::Entry>> SaveCode::decode(std::string_view text,
                                                              std::string* error) {
    auto refuse = [&](const char* why) -> std::optional<std::vector<SaveStore::Entry>> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (text.size() > kMaxLength) return refuse(kForeign);
    std::string code;
    code.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f')
            code.push_back(c);

    const size_t magic = std::strlen(kMagic);
    // Text shorter than the magic word compares unequal and is refused here too.
    if (code.compare(0, magic, kMagic) != 0) return refuse(kForeign);
    size_t at = magic;
    // Capping after every digit keeps the next multiplication far inside 64 bits, however many
    // digits there are.
    uint64_t version = 0;
    for (; at < code.size() && code[at] >= '0' && code[at] <= '9'; ++at)
        version = std::min<uint64_t>(version * 10 + static_cast<uint64_t>(code[at] - '0'),
                                     1u << 30);  // any larger number is just as new
    if (at == magic || at >= code.size() || code[at] != ':' || version == 0)
        return refuse(kForeign);
    // Tested before the rest is decoded, so a newer code laid out differently is reported as
    // newer, not as damaged.
    if (version > static_cast<uint64_t>(kVersion)) return refuse(kNewer);

    std::optional<std::string> bytes = unbase64(std::string_view(code).substr(at + 1));
    if (!bytes || bytes->size() < 4) return refuse(kDamaged);
    const std::string body = bytes->substr(0, bytes->size() - 4);
    uint32_t sum;
    Reader tail(std::string_view(*bytes).substr(body.size()));
    if (!tail.fixed(sum) || sum != crc32(body)) return refuse(kDamaged);

    // The checksum held, so what follows is what some encoder wrote: still read it strictly,
    // as a code is outside input.
    Reader in(body);
    uint32_t count;
    // Every entry takes at least 3 bytes (key length, kind, value).
    if (!in.varint(count) || count > in.left() / 3) return refuse(kDamaged);
    std::vector<SaveStore::Entry> entries;
    // The count was checked against the bytes left, so a wrong one cannot ask for a huge
    // allocation: 30 bytes left allow at most 10 entries.
    entries.reserve(count);
    for (uint32_t n = 0; n < count; ++n) {
        SaveStore::Entry e;
        uint8_t kind;
        if (!in.text(e.key) || !in.byte(kind)) return refuse(kDamaged);
        uint32_t v;
        if (kind == kCodeInt) {
            if (!in.varint(v)) return refuse(kDamaged);
            e.kind = ValueKind::Int;
            e.i = unzigzag(v);
        } else if (kind == kCodeFloat) {
            if (!in.fixed(v)) return refuse(kDamaged);
            e.kind = ValueKind::Float;
            std::memcpy(&e.f, &v, sizeof v);
        } else if (kind == kCodeString) {
            if (!in.text(e.s)) return refuse(kDamaged);
            e.kind = ValueKind::String;
        } else {
            return refuse(kDamaged);
        }
        // Sorted and each key once, as encode() writes them.
        if (!entries.empty() && !(entries.back().key < e.key)) return refuse(kDamaged);
        entries.push_back(std::move(e));
    }
    // Bytes after the last counted entry mean the count and the content disagree.
    if (in.left() != 0) return refuse(kDamaged);
    return entries;
}

}  // namespace records
