// Build-time helper of the page: writes its home screen icons, drawn by the game's own art
// code, as PNG files (run by node: `node icons.js DIR`). The PNG is put together by node's zlib.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "art/ArtLibrary.h"

// Writes w x h RGBA pixels as a PNG at `path`; 0 on success, else -1 (with a message on stderr).
EM_JS(int, write_png, (const char* path, const unsigned char* rgba, int w, int h), {
  const fs = require('fs'), zlib = require('zlib');
  const crcTable = [];
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    crcTable.push(c >>> 0);
  }
  const crc = (buf) => {
    let c = 0xffffffff;
    for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(type, 4, 'latin1');
    const tail = Buffer.alloc(4);
    tail.writeUInt32BE(crc(Buffer.concat([head.subarray(4), data])), 0);
    return Buffer.concat([head, data, tail]);
  };
  const pixels = HEAPU8.subarray(rgba, rgba + w * h * 4);
  const raw = Buffer.alloc((w * 4 + 1) * h);
  for (let y = 0; y < h; y++) {
    raw[y * (w * 4 + 1)] = 0;  // no filter
    raw.set(pixels.subarray(y * w * 4, (y + 1) * w * 4), y * (w * 4 + 1) + 1);
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(w, 0);
  ihdr.writeUInt32BE(h, 4);
  ihdr[8] = 8;  // bits per channel
  ihdr[9] = 6;  // RGBA
  const png = Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', ihdr),
    chunk('IDAT', zlib.deflateSync(raw, {level: 9})), chunk('IEND', Buffer.alloc(0))
  ]);
  try {
    fs.writeFileSync(UTF8ToString(path), png);
    return 0;
  } catch (e) {
    console.error('zephyra icons: ' + e.message);
    return -1;
  }
});

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: node icons.js DIR\n", stderr);
        return 2;
    }
    const std::string dir = argv[1];
    struct Icon {
        const char* file;
        int size;
        bool maskable;
    };
    try {
        for (const Icon& icon : {Icon{"icon-192.png", 192, false}, Icon{"icon-512.png", 512, false},
                                 Icon{"icon-maskable-512.png", 512, true}}) {
            art::Bitmap b = art::drawHomeScreenIcon(icon.size, icon.maskable);
            std::vector<unsigned char> rgba(b.px.size() * 4);
            for (std::size_t i = 0; i < b.px.size(); ++i) {
                art::Rgba8 p = art::unpackPixel(b.px[i]);
                rgba[i * 4] = p.r;
                rgba[i * 4 + 1] = p.g;
                rgba[i * 4 + 2] = p.b;
                rgba[i * 4 + 3] = p.a;
            }
            if (write_png((dir + "/" + icon.file).c_str(), rgba.data(), b.w, b.h) != 0) return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zephyra icons: %s\n", e.what());
        return 1;
    }
    return 0;
}
