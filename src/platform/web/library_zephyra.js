// The browser's side of Zephyra's web platform: the page canvas, the player's pointer, the
// page's visibility and back navigation, Web Audio, the save in localStorage (and which tab may
// write it), fetch() and the browser's XML reader. The C++ side (src/platform/web) calls the
// functions below; they call back into it through the exported zephyra_* functions.

var LibraryZephyra = {
  $ZP: {
    canvas: null,
    ctx: null,
    fit: {x: 0, y: 0, w: 0, h: 0, scale: 1},
    safe: [0, 0, 0, 0],  // the safe area's insets (left, top, right, bottom), CSS pixels
    sprites: {},   // id -> canvas holding the sprite
    tinted: null,  // Maps are made in zp_claim: the library's objects are written out as text
    shineMasks: {},
    raw: {},
    layouts: null,
    frameTimes: [],
    firstDrawn: 0,
    frames: 0,
    // The save: which tab writes it.
    id: '',
    owner: false,
    running: false,
    prefix: 'zephyra/k/',
    // Sound.
    audio: null,
    master: null,
    clips: {},     // id -> {data: Float32Array, rate, buffer}
    voices: {},    // id -> {clip, loop, volume, muted, node, gain}
    paused: false,
    // Transfers and XML documents.
    transfers: {},
    nextTransfer: 1,
    docs: {},
    nextDoc: 1,
    historyArmed: false,
    // The browser's own lock on the save (navigator.locks), beside the one in storage: the
    // browser lets go of it the moment a tab's page is gone, where storage may still name that
    // page for a while (a page left for the next one, kept in the back-forward cache, writes
    // its letting go late, and answers no ping).
    unlock: null,     // lets go of it while it is held
    letGone: false,   // this page plays no more (refused, stopped, or its claim taken)
    // The first screen's sprites, kept in IndexedDB from one visit to the next (as the desktop
    // keeps them on disk), under the build's stamp: a copy of another build is not used.
    cached: {},        // name -> ImageBitmap read at start
    cachedBlobs: {},   // name -> its PNG
    firstScreen: [],   // [id, name] of the sprites the first seconds drew
    cacheUntil: 0,     // what was drawn by then (ms) is the first screen

    str: function(s) {
      var n = lengthBytesUTF8(s) + 1;
      var p = _malloc(n);
      stringToUTF8(s, p, n);
      return p;
    },

    // Asks the browser for the save's lock; `granted` runs when it is this page's. It is kept
    // until letGo. Returns what withdraws the request (null where there is no such lock).
    lockSave: function(granted) {
      if (!navigator.locks || !window.AbortController) return null;
      var withdraw = new AbortController();
      navigator.locks.request('zephyra/save', {signal: withdraw.signal}, function() {
        if (ZP.letGone) return;
        if (granted) granted();
        return new Promise(function(release) { ZP.unlock = release; });
      }).catch(function() {});  // withdrawn
      return withdraw;
    },
    letGo: function() {
      ZP.letGone = true;
      if (ZP.unlock) ZP.unlock();
      ZP.unlock = null;
    },

    message: function(text, stays) {
      var box = document.getElementById('message');
      if (!box) { console.warn(text); return; }
      box.textContent = text;
      box.hidden = false;
      if (!stays) {
        clearTimeout(ZP.messageTimer);
        ZP.messageTimer = setTimeout(function() { box.hidden = true; }, 6000);
      }
    },

    resize: function() {
      // clientWidth, not innerWidth: under a phone's (and an emulated phone's) zoom the two
      // differ, and the canvas must cover what is shown.
      var el = document.documentElement;
      var w = el.clientWidth, h = el.clientHeight, dpr = window.devicePixelRatio || 1;
      var c = ZP.canvas;
      c.style.width = w + 'px';
      c.style.height = h + 'px';
      var pw = Math.max(1, Math.round(w * dpr)), ph = Math.max(1, Math.round(h * dpr));
      if (c.width !== pw || c.height !== ph) { c.width = pw; c.height = ph; }
      // The safe area (a notch, rounded corners) as CSS gives it: the page's #safe element is
      // padded by env(safe-area-inset-*).
      var safe = document.getElementById('safe');
      if (safe) {
        var st = getComputedStyle(safe);
        ZP.safe = [st.paddingLeft, st.paddingTop, st.paddingRight, st.paddingBottom].map(
            function(v) { return parseFloat(v) || 0; });
      }
    },

    // Client (CSS) pixels -> canvas units, through the last frame's fit.
    toCanvas: function(e) {
      var c = ZP.canvas, r = c.getBoundingClientRect();
      var px = (e.clientX - r.left) * c.width / r.width;
      var py = (e.clientY - r.top) * c.height / r.height;
      return [(px - ZP.fit.x) / ZP.fit.scale, (py - ZP.fit.y) / ZP.fit.scale];
    },
    toClient: function(x, y) {
      var c = ZP.canvas, r = c.getBoundingClientRect();
      return [r.left + (ZP.fit.x + x * ZP.fit.scale) * r.width / c.width,
              r.top + (ZP.fit.y + y * ZP.fit.scale) * r.height / c.height];
    },

    unlockAudio: function() {
      try {
        if (!ZP.audio) {
          var AC = window.AudioContext || window.webkitAudioContext;
          if (!AC) return;
          ZP.audio = new AC();
          ZP.master = ZP.audio.createGain();
          ZP.master.connect(ZP.audio.destination);
        }
        if (ZP.audio.state !== 'running' && !ZP.paused) ZP.audio.resume();
        // Loops started while the browser kept sound off (the music) start now.
        for (var v in ZP.voices) {
          var voice = ZP.voices[v];
          if (voice.loop && !voice.node) ZP.play(voice);
        }
      } catch (e) {
        console.warn('zephyra: no sound: ' + e);
      }
    },

    buffer: function(clip) {
      if (!clip.buffer) {
        clip.buffer = ZP.audio.createBuffer(1, clip.data.length, clip.rate);
        clip.buffer.getChannelData(0).set(clip.data);
      }
      return clip.buffer;
    },

    play: function(voice) {
      var clip = ZP.clips[voice.clip];
      if (!ZP.audio || !clip) return;
      var src = ZP.audio.createBufferSource();
      src.buffer = ZP.buffer(clip);
      src.loop = voice.loop;
      var gain = ZP.audio.createGain();
      gain.gain.value = voice.muted ? 0 : voice.volume;
      src.connect(gain);
      gain.connect(ZP.master);
      src.onended = function() { if (voice.node === src) voice.node = null; };
      src.start();
      voice.node = src;
      voice.gain = gain;
    },

    cacheOpen: function() {
      return new Promise(function(resolve) {
        if (!window.indexedDB || !Module.buildStamp) { resolve(null); return; }
        var req;
        try { req = indexedDB.open('zephyra-sprites', 1); } catch (e) { resolve(null); return; }
        req.onupgradeneeded = function() { req.result.createObjectStore('sprites'); };
        req.onerror = function() { resolve(null); };
        req.onsuccess = function() { resolve(req.result); };
      });
    },

    // The kept pictures, as the page's shell read them while the program loaded.
    cacheLoad: function() {
      return Promise.resolve(Module.keptPictures).then(function(kept) {
        for (var name in kept || {}) {
          ZP.cached[name] = kept[name].bitmap;
          ZP.cachedBlobs[name] = kept[name].blob;
        }
      }).catch(function() {});
    },

    cacheSave: function() {
      var items = ZP.firstScreen.slice();
      if (!items.length || items.every(function(it) { return ZP.cachedBlobs[it[1]]; })) return;
      Promise.all(items.map(function(it) {
        if (ZP.cachedBlobs[it[1]]) return Promise.resolve({name: it[1], blob: ZP.cachedBlobs[it[1]]});
        return new Promise(function(resolve) {
          ZP.sprites[it[0]].toBlob(function(b) { resolve(b && {name: it[1], blob: b}); }, 'image/png');
        });
      })).then(function(all) {
        all = all.filter(function(x) { return x; });
        return ZP.cacheOpen().then(function(db) {
          if (!db) return;
          var tx = db.transaction('sprites', 'readwrite');
          tx.objectStore('sprites').put({stamp: Module.buildStamp, items: all}, 'first-screen');
          tx.oncomplete = tx.onerror = function() { db.close(); };
        });
      }).catch(function(e) { console.warn('zephyra: the first screen\'s pictures are not kept: ' + e); });
    },

    // The shine band of `base` in its area (ax, ay, aw, ah) at c, of half width hw: added light
    // on the sprite's opaque pixels only. Drawn into a canvas of the pool's that this frame
    // draws no other band into, up to a pool of 48 (a sprite's picture each: 256 KB for a
    // kite); bands past that share the last one.
    shineBand: function(key, base, ax, ay, aw, ah, c, hw) {
      var n = Math.min(ZP.shines.size, 47);
      var m = ZP.shinePool[n];
      if (!m) ZP.shinePool[n] = m = document.createElement('canvas');
      if (m.width !== base.width || m.height !== base.height) {
        m.width = base.width;
        m.height = base.height;
      }
      var x = m.getContext('2d');
      x.setTransform(1, 0, 0, 1, 0, 0);
      x.globalCompositeOperation = 'copy';
      x.drawImage(base, 0, 0);
      x.globalCompositeOperation = 'source-in';
      x.setTransform(base.width / aw, 0, 0, base.height / ah, -ax * base.width / aw,
                     -ay * base.height / ah);
      // u = (x - ax) + 0.5 (y - ay) runs across the band; its gradient follows (1, 0.5).
      var d = 1 / (1 + 0.25);
      var g = x.createLinearGradient(ax + (c - hw) * d, ay + (c - hw) * d * 0.5,
                                     ax + (c + hw) * d, ay + (c + hw) * d * 0.5);
      g.addColorStop(0, 'rgba(255,255,255,0)');
      g.addColorStop(0.5, 'rgba(255,255,255,1)');
      g.addColorStop(1, 'rgba(255,255,255,0)');
      x.fillStyle = g;
      x.fillRect(ax, ay, aw, ah);
      ZP.shines.set(key, m);
      return m;
    },

    frame: function(now) {
      if (!ZP.running) return;
      var t0 = performance.now();
      _zephyra_frame(now);
      var t1 = performance.now();
      ZP.frames++;
      if (!ZP.firstDrawn) {
        ZP.firstDrawn = t1;
        if (Module.firstFrame) Module.firstFrame();
      }
      ZP.frameTimes.push(t1 - t0);
      if (ZP.frameTimes.length > 600) ZP.frameTimes.shift();
      requestAnimationFrame(ZP.frame);
    },

    start: function() {
      ZP.owner = true;
      ZP.running = true;
      localStorage.setItem('zephyra/lock', ZP.id);
      ZP.cacheUntil = performance.now() + 2000;
      setTimeout(ZP.cacheSave, 2500);
      performance.mark('zephyra-main');
      _zephyra_start(1, /[?&]skip-tutorials(&|$)/.test(location.search) ? 1 : 0);
      performance.mark('zephyra-scene');
      var c = ZP.canvas;
      function pointer(kind) {
        return function(e) {
          if (!e.isPrimary) return;
          e.preventDefault();
          if (kind === 0) {
            try { c.setPointerCapture(e.pointerId); } catch (err) {}
            ZP.unlockAudio();
            if (!ZP.historyArmed) {
              // An entry of our own to step back from: the browser's back then reaches the game
              // as its back key (browsers honour entries pushed after the player's touch).
              ZP.historyArmed = true;
              history.pushState({zephyra: true}, '');
            }
          }
          var p = ZP.toCanvas(e);
          _zephyra_input(kind, p[0], p[1]);
        };
      }
      c.addEventListener('pointerdown', pointer(0));
      c.addEventListener('pointermove', pointer(1));
      c.addEventListener('pointerup', pointer(2));
      c.addEventListener('pointercancel', pointer(2));
      c.addEventListener('contextmenu', function(e) { e.preventDefault(); });
      window.addEventListener('popstate', function() {
        if (!ZP.running) return;
        history.pushState({zephyra: true}, '');
        _zephyra_input(3, 0, 0);
      });
      window.addEventListener('keydown', function(e) {
        if (e.key === 'Escape' && !e.repeat) _zephyra_input(3, 0, 0);
      });
      document.addEventListener('visibilitychange', function() {
        _zephyra_visible(document.hidden ? 0 : 1);
      });
      window.addEventListener('pagehide', function() {
        _zephyra_visible(0);  // writes everything
        if (ZP.owner && localStorage.getItem('zephyra/lock') === ZP.id)
          localStorage.removeItem('zephyra/lock');
        ZP.letGo();
      });
      if (document.hidden) _zephyra_visible(0);
      // The first frame is drawn as soon as the text face and the kept pictures are in (they
      // load while the game starts), not at the next animation frame: the board is there for
      // the first paint.
      Promise.all([Module.fontsReady, ZP.cacheRead]).then(function() {
        performance.mark('zephyra-ready');
        ZP.frame(performance.now());
      });
    },
  },

  // ---- The page ----

  zp_claim__deps: ['$ZP'],
  zp_claim: function() {
    ZP.tinted = new Map();
    // A frame's shine pictures, by what they show, drawn once each per frame; and the
    // canvases they are drawn in, kept from frame to frame.
    ZP.shines = new Map();
    ZP.shinePool = [];
    ZP.layouts = new Map();
    ZP.canvas = document.getElementById('canvas');
    ZP.ctx = ZP.canvas.getContext('2d', {alpha: false});
    ZP.resize();
    window.addEventListener('resize', ZP.resize);
    var a = new Uint32Array(2);
    crypto.getRandomValues(a);
    ZP.id = a[0].toString(16) + a[1].toString(16) + Date.now().toString(16);
    var asking = false;
    window.addEventListener('storage', function(e) {
      if (e.key === 'zephyra/ping' && e.newValue && ZP.running && ZP.owner) {
        // Another tab asks whether this one still plays: it does.
        localStorage.setItem('zephyra/pong', e.newValue.split(':')[0] + ':' + Date.now());
      } else if (e.key === 'zephyra/pong' && e.newValue && asking &&
                 e.newValue.split(':')[0] === ZP.id) {
        asking = false;
        clearTimeout(ZP.askTimer);
        ZP.letGo();
        if (ZP.lockRequest) ZP.lockRequest.abort();
        ZP.message('Zephyra is already open in another tab or window. Close it there, then ' +
                   'reload this page to play here.', true);
        _zephyra_start(0, 0);
      } else if (e.key === 'zephyra/lock' && ZP.owner && e.newValue !== ZP.id) {
        ZP.owner = false;  // the game notices at its next frame and stops here
        ZP.letGo();
      }
    });
    var go = ZP.start;
    var held = localStorage.getItem('zephyra/lock');
    if (!held) {
      ZP.lockSave(null);
      go();
      return;
    }
    // A lock is there: ask its tab. A tab that was closed without letting go (the browser was
    // killed) does not answer, and this one takes over. Where the browser's lock on the save
    // is free (or comes free: the page before this one in the tab is going), no tab plays
    // the save, and this one takes over at once.
    asking = true;
    localStorage.setItem('zephyra/ping', ZP.id + ':' + Date.now());
    ZP.lockRequest = ZP.lockSave(function() {
      if (!asking) return;
      asking = false;
      clearTimeout(ZP.askTimer);
      go();
    });
    ZP.askTimer = setTimeout(function() {
      if (!asking) return;
      asking = false;
      go();  // (the browser's lock is this page's once the silent one lets go of it)
    }, 700);
  },

  zp_notice__deps: ['$ZP'],
  zp_notice: function(text) { ZP.message(UTF8ToString(text), false); },

  zp_stopped__deps: ['$ZP'],
  zp_stopped: function(text) {
    ZP.running = false;
    ZP.letGo();
    // The last frame (the quit question, say) would stand frozen under the message, looking
    // as if it still answered: the page is cleared to the game's blue instead.
    if (ZP.ctx) {
      ZP.ctx.setTransform(1, 0, 0, 1, 0, 0);
      ZP.ctx.globalAlpha = 1;
      ZP.ctx.fillStyle = '#1d4e89';
      ZP.ctx.fillRect(0, 0, ZP.canvas.width, ZP.canvas.height);
    }
    ZP.message(UTF8ToString(text), true);
  },

  zp_device_id__deps: ['$ZP'],
  zp_device_id: function(out) {
    var id = localStorage.getItem('zephyra/device-id');
    if (!id || !/^[0-9a-f]{32}$/.test(id)) {
      var a = new Uint8Array(16);
      crypto.getRandomValues(a);
      id = Array.prototype.map.call(a, function(b) { return (b + 256).toString(16).slice(1); })
               .join('');
      try { localStorage.setItem('zephyra/device-id', id); } catch (e) {}
    }
    stringToUTF8(id, out, 33);
  },

  // ---- The cloud save ----
  // Its state (with the device's token) lives apart from the save's keys, so it never travels
  // in a save code; the save it replaced last is kept beside it.

  zp_cloud_get__deps: ['$ZP'],
  zp_cloud_get: function(key) {
    var v = null;
    try { v = localStorage.getItem('zephyra/cloud/' + UTF8ToString(key)); } catch (e) {}
    return ZP.str(v === null ? '' : v);
  },
  zp_cloud_set: function(key, value) {
    try {
      localStorage.setItem('zephyra/cloud/' + UTF8ToString(key), UTF8ToString(value));
      return 1;
    } catch (e) {
      return 0;
    }
  },
  // The service's address from the page's address ("?cloud=https://..."), else "".
  zp_cloud_url__deps: ['$ZP'],
  zp_cloud_url: function() {
    var m = /[?&]cloud=([^&]*)/.exec(location.search);
    var url = '';
    try { url = m ? decodeURIComponent(m[1]) : ''; } catch (e) {}
    return ZP.str(url);
  },
  // ENTER A CODE: the page asks for the code the other device shows.
  zp_ask_code__deps: ['$ZP'],
  zp_ask_code: function() {
    var v = window.prompt('The code the other device shows (8 characters):', '');
    return ZP.str(v || '');
  },

  // ---- The save ----

  zs_load__deps: ['$ZP'],
  zs_load: function() {
    var out = [];
    for (var i = 0; i < localStorage.length; i++) {
      var k = localStorage.key(i);
      if (k && k.indexOf(ZP.prefix) === 0) out.push([k.slice(ZP.prefix.length), localStorage.getItem(k)]);
    }
    return ZP.str(JSON.stringify(out));
  },
  zs_put__deps: ['$ZP'],
  zs_put: function(key, value) {
    try {
      localStorage.setItem(ZP.prefix + UTF8ToString(key), UTF8ToString(value));
      return 1;
    } catch (e) {
      return 0;  // full, or storage blocked
    }
  },
  zs_remove__deps: ['$ZP'],
  zs_remove: function(key) { localStorage.removeItem(ZP.prefix + UTF8ToString(key)); },
  zs_clear__deps: ['$ZP'],
  zs_clear: function() {
    var mine = [];
    for (var i = 0; i < localStorage.length; i++) {
      var k = localStorage.key(i);
      if (k && k.indexOf(ZP.prefix) === 0) mine.push(k);
    }
    mine.forEach(function(k) { localStorage.removeItem(k); });
  },
  zs_owner__deps: ['$ZP'],
  zs_owner: function() {
    // Also asked of storage itself: a tab frozen in the background hears of no events.
    if (ZP.owner && localStorage.getItem('zephyra/lock') !== ZP.id) {
      ZP.owner = false;
      ZP.letGo();
    }
    return ZP.owner ? 1 : 0;
  },

  // ---- Drawing ----

  zr_size__deps: ['$ZP'],
  zr_size: function(out) {
    var i = out >> 2, k = ZP.canvas.width / Math.max(1, ZP.canvas.clientWidth || 1);
    HEAP32[i] = ZP.canvas.width;
    HEAP32[i + 1] = ZP.canvas.height;
    for (var j = 0; j < 4; j++) HEAP32[i + 2 + j] = Math.round(ZP.safe[j] * k);
  },

  zr_cached__deps: ['$ZP'],
  zr_cached: function(id, name, w, h) {
    var n = UTF8ToString(name), b = ZP.cached[n];
    if (!b) return 0;
    delete ZP.cached[n];
    ZP.sprites[id] = b;
    if (performance.now() <= ZP.cacheUntil) ZP.firstScreen.push([id, n]);
    HEAP32[w >> 2] = b.width;
    HEAP32[h >> 2] = b.height;
    return 1;
  },

  zr_upload__deps: ['$ZP'],
  zr_upload: function(id, name, ptr, w, h) {
    if (performance.now() <= ZP.cacheUntil) ZP.firstScreen.push([id, UTF8ToString(name)]);
    var c = document.createElement('canvas');
    c.width = w;
    c.height = h;
    var img = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, ptr, w * h * 4).slice(), w, h);
    c.getContext('2d').putImageData(img, 0, 0);
    ZP.sprites[id] = c;
  },

  zr_raw__deps: ['$ZP'],
  zr_raw: function(id, ptr, w, h) {
    var c = ZP.raw[id];
    if (!c || c.width !== w || c.height !== h) {
      c = ZP.raw[id] = document.createElement('canvas');
      c.width = w;
      c.height = h;
    }
    var img = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, ptr, w * h * 4).slice(), w, h);
    c.getContext('2d').putImageData(img, 0, 0);
  },
  zr_forget_raw__deps: ['$ZP'],
  zr_forget_raw: function(id) { delete ZP.raw[id]; },

  zr_play__deps: ['$ZP'],
  zr_play: function(ptr, count, textPtr, textBytes) {
    var F = HEAPF32, i = ptr >> 2, end = i + count, ctx = ZP.ctx;
    function rgb(r, g, b) {
      return 'rgb(' + Math.round(r * 255) + ',' + Math.round(g * 255) + ',' +
             Math.round(b * 255) + ')';
    }
    // A sprite multiplied by a colour, made once per sprite and colour.
    function tinted(id, r, g, b) {
      var base = ZP.sprites[id];
      if (r >= 0.999 && g >= 0.999 && b >= 0.999) return base;
      var key = id * 16777216 + (Math.round(r * 255) << 16) + (Math.round(g * 255) << 8) +
                Math.round(b * 255);
      var t = ZP.tinted.get(key);
      if (t) return t;
      if (ZP.tinted.size > 1024) ZP.tinted.clear();
      t = document.createElement('canvas');
      t.width = base.width;
      t.height = base.height;
      var x = t.getContext('2d');
      x.drawImage(base, 0, 0);
      x.globalCompositeOperation = 'multiply';
      x.fillStyle = rgb(r, g, b);
      x.fillRect(0, 0, t.width, t.height);
      x.globalCompositeOperation = 'destination-in';
      x.drawImage(base, 0, 0);
      ZP.tinted.set(key, t);
      return t;
    }
    function font(size, bold) {
      return (bold ? 'bold ' : '') + size + 'px "DejaVu Sans", sans-serif';
    }
    // A text laid out as the desktop lays it out (engine/TextFit.h): lines at newlines and,
    // with wrap, at spaces in lines of even length; shrunk to fit its box down to minSize.
    function layoutAt(text, size, bold, wrap, w, h) {
      ctx.font = font(size, bold);
      var lines = [], widths = [];
      function width(s) { return ctx.measureText(s).width; }
      function greedy(words, lw) {
        var out = [], line = '';
        words.forEach(function(word) {
          var cand = line ? line + ' ' + word : word;
          if (!line || width(cand) <= lw) line = cand;
          else { out.push(line); line = word; }
        });
        out.push(line);
        return out;
      }
      text.split('\n').forEach(function(para) {
        if (para.endsWith('\r')) para = para.slice(0, -1);
        if (!wrap || w <= 0 || width(para) <= w) { lines.push(para); return; }
        var words = para.split(' ').filter(function(x) { return x; });
        var ls = greedy(words, w);
        if (ls.length > 1) {
          var lo = 0, hi = w;
          words.forEach(function(x) { lo = Math.max(lo, width(x)); });
          if (lo < hi) {
            for (var k = 0; k < 12 && hi - lo > 1; k++) {
              var mid = (lo + hi) / 2;
              if (greedy(words, mid).length <= ls.length) hi = mid; else lo = mid;
            }
            ls = greedy(words, hi);
          }
        }
        ls.forEach(function(x) { lines.push(x); });
      });
      var widest = 0;
      lines.forEach(function(x) { var lw = x ? width(x) : 0; widths.push(lw); widest = Math.max(widest, lw); });
      var block = lines.length * size * 1.164;
      var fits = w <= 0 || widest <= w + 0.5;
      if (lines.length > 1 && h > 0) fits = fits && block <= h + 0.5;
      return {lines: lines, widths: widths, size: size, fits: fits};
    }
    function layout(text, size, minSize, bold, wrap, w, h) {
      var key = text + '\x1f' + size + '/' + minSize + (bold ? 'b' : 'r') + (wrap ? 'w' : 'n') + w + 'x' + h;
      var l = ZP.layouts.get(key);
      if (l) return l;
      if (ZP.layouts.size > 2048) ZP.layouts.clear();
      minSize = Math.min(Math.max(1, minSize), size);
      l = layoutAt(text, size, bold, wrap, w, h);
      if (!l.fits && minSize < size) {
        var floor = layoutAt(text, minSize, bold, wrap, w, h);
        if (!floor.fits) l = floor;
        else {
          // Whole steps of a sixteenth of the size, the largest that fits.
          var lo = minSize, hi = size, best = floor, step = Math.max(0.5, size / 16);
          while (hi - lo > step) {
            var mid = (lo + hi) / 2, at = layoutAt(text, mid, bold, wrap, w, h);
            if (at.fits) { lo = mid; best = at; } else hi = mid;
          }
          l = best;
        }
      }
      ZP.layouts.set(key, l);
      return l;
    }
    while (i < end) {
      var op = F[i];
      switch (op) {
        case 0: {  // begin
          ZP.shines.clear();
          ctx.setTransform(1, 0, 0, 1, 0, 0);
          ctx.globalAlpha = 1;
          ctx.globalCompositeOperation = 'source-over';
          ctx.imageSmoothingEnabled = true;
          // Mipmapped and bilinear: the pictures, mostly drawn smaller than they are, look the
          // same as with the bicubic 'high', and a full board's frame takes a tenth less.
          ctx.imageSmoothingQuality = 'medium';
          ctx.fillStyle = rgb(F[i + 7], F[i + 8], F[i + 9]);
          ctx.fillRect(0, 0, F[i + 1], F[i + 2]);
          ZP.fit = {x: F[i + 3], y: F[i + 4], w: F[i + 5], h: F[i + 6], scale: F[i + 5] / 1080};
          ctx.fillStyle = rgb(F[i + 10], F[i + 11], F[i + 12]);
          ctx.fillRect(F[i + 3], F[i + 4], F[i + 5], F[i + 6]);
          i += 13;
          break;
        }
        case 1: {  // image
          var s = ZP.sprites[F[i + 1]];
          if (s) {
            ctx.setTransform(F[i + 2], F[i + 3], F[i + 4], F[i + 5], F[i + 6], F[i + 7]);
            ctx.globalAlpha = F[i + 19];
            var src = tinted(F[i + 1], F[i + 16], F[i + 17], F[i + 18]);
            var sw = s.width, sh = s.height;
            var u0 = F[i + 12] * sw, v0 = F[i + 13] * sh;
            var uw = (F[i + 14] - F[i + 12]) * sw, vh = (F[i + 15] - F[i + 13]) * sh;
            if (uw > 0 && vh > 0)
              ctx.drawImage(src, u0, v0, uw, vh, F[i + 8], F[i + 9], F[i + 10], F[i + 11]);
          }
          i += 20;
          break;
        }
        case 2: {  // rect
          ctx.setTransform(F[i + 1], F[i + 2], F[i + 3], F[i + 4], F[i + 5], F[i + 6]);
          ctx.globalAlpha = F[i + 15];
          ctx.fillStyle = rgb(F[i + 12], F[i + 13], F[i + 14]);
          var rad = F[i + 11];
          if (rad > 0) {
            ctx.beginPath();
            if (ctx.roundRect) ctx.roundRect(F[i + 7], F[i + 8], F[i + 9], F[i + 10], rad);
            else ctx.rect(F[i + 7], F[i + 8], F[i + 9], F[i + 10]);
            ctx.fill();
          } else {
            ctx.fillRect(F[i + 7], F[i + 8], F[i + 9], F[i + 10]);
          }
          i += 16;
          break;
        }
        case 3: {  // text
          var at = F[i + 23], len = F[i + 24];
          var text = UTF8ToString(textPtr + at, len);
          var x0 = F[i + 7], y0 = F[i + 8], w = F[i + 9], h = F[i + 10];
          var size = F[i + 11], bold = F[i + 12] !== 0, place = F[i + 13], wrap = F[i + 14] !== 0;
          var a = F[i + 18], oa = F[i + 22];
          var lay = layout(text, size, F[i + 25], bold, wrap, w, h);
          size = lay.size;
          ctx.setTransform(F[i + 1], F[i + 2], F[i + 3], F[i + 4], F[i + 5], F[i + 6]);
          ctx.font = font(size, bold);
          ctx.textBaseline = 'alphabetic';
          // DejaVu Sans: ascent 0.928 and line height 1.164 of the size, as the desktop's
          // font engine sets it.
          var skip = size * 1.164, ascent = size * 0.928;
          var col = place % 3, row = Math.floor(place / 3);
          var top = y0 + (h - ((lay.lines.length - 1) * skip + skip)) * 0.5 * row;
          for (var pass = oa > 0 ? 0 : 1; pass < 2; pass++) {
            if (pass === 0) {
              ctx.globalAlpha = oa;
              ctx.strokeStyle = rgb(F[i + 19], F[i + 20], F[i + 21]);
              ctx.lineWidth = Math.max(1, size / 8);
              ctx.lineJoin = 'round';
            } else {
              if (a <= 0) break;
              ctx.globalAlpha = a;
              ctx.fillStyle = rgb(F[i + 15], F[i + 16], F[i + 17]);
            }
            for (var k = 0; k < lay.lines.length; k++) {
              var line = lay.lines[k];
              if (!line.trim()) continue;
              var lx = x0 + (w - lay.widths[k]) * 0.5 * col, ly = top + k * skip + ascent;
              if (pass === 0) ctx.strokeText(line, lx, ly);
              else ctx.fillText(line, lx, ly);
            }
          }
          i += 26;
          break;
        }
        case 4:  // clip to a rectangle of the output
          ctx.save();
          ctx.setTransform(1, 0, 0, 1, 0, 0);
          ctx.beginPath();
          ctx.rect(F[i + 1], F[i + 2], F[i + 3], F[i + 4]);
          ctx.clip();
          i += 5;
          break;
        case 5:
        case 7:
          ctx.restore();
          i += 1;
          break;
        case 6: {  // clip to the polygons a filled image shows
          ctx.save();
          ctx.setTransform(F[i + 1], F[i + 2], F[i + 3], F[i + 4], F[i + 5], F[i + 6]);
          var polys = F[i + 7];
          i += 8;
          ctx.beginPath();
          for (var pi = 0; pi < polys; pi++) {
            var n = F[i++];
            for (var q = 0; q < n; q++, i += 2) {
              if (q === 0) ctx.moveTo(F[i], F[i + 1]);
              else ctx.lineTo(F[i], F[i + 1]);
            }
            ctx.closePath();
          }
          ctx.clip();
          break;
        }
        case 8: {  // a picture made at run time
          var r = ZP.raw[F[i + 1]];
          if (r) {
            ctx.setTransform(F[i + 2], F[i + 3], F[i + 4], F[i + 5], F[i + 6], F[i + 7]);
            ctx.globalAlpha = F[i + 12];
            ctx.drawImage(r, F[i + 8], F[i + 9], F[i + 10], F[i + 11]);
          }
          i += 13;
          break;
        }
        case 9: {  // shine: a soft "/" band of added light on the sprite's opaque pixels
          var sid = F[i + 1], base = ZP.sprites[sid];
          if (base) {
            var ax = F[i + 8], ay = F[i + 9], aw = F[i + 10], ah = F[i + 11];
            var c = F[i + 12], hw = F[i + 13], strength = F[i + 14], alpha = F[i + 15];
            // The kites of a kind shine alike: their band is drawn once a frame, each in a
            // canvas of its own. Drawing every band into one canvas made the page's canvas
            // draw out what it had before each, and a full board's shine took 15 ms a frame.
            var key = sid + ' ' + ax + ' ' + ay + ' ' + aw + ' ' + ah + ' ' + c + ' ' + hw;
            var m = ZP.shines.get(key);
            if (!m) m = ZP.shineBand(key, base, ax, ay, aw, ah, c, hw);
            ctx.setTransform(F[i + 2], F[i + 3], F[i + 4], F[i + 5], F[i + 6], F[i + 7]);
            ctx.globalAlpha = strength * alpha;
            ctx.globalCompositeOperation = 'lighter';
            ctx.drawImage(m, ax, ay, aw, ah);
            ctx.globalCompositeOperation = 'source-over';
          }
          i += 16;
          break;
        }
        default:
          console.error('zephyra: bad draw command ' + op);
          return;
      }
    }
  },

  // ---- Sound ----

  za_upload__deps: ['$ZP'],
  za_upload: function(clip, ptr, count, rate) {
    var pcm = new Int16Array(HEAP16.buffer, ptr, count);
    var data = new Float32Array(count);
    for (var k = 0; k < count; k++) data[k] = pcm[k] / 32768;
    ZP.clips[clip] = {data: data, rate: rate, buffer: null};
    // Loops asked for before their clip was made (the music) start now.
    if (ZP.audio && ZP.audio.state === 'running')
      for (var v in ZP.voices) {
        var voice = ZP.voices[v];
        if (voice.clip === clip && voice.loop && !voice.node) ZP.play(voice);
      }
  },
  za_start__deps: ['$ZP'],
  za_start: function(id, clip, loop, volume, muted) {
    var voice = {clip: clip, loop: !!loop, volume: volume, muted: !!muted, node: null, gain: null};
    ZP.voices[id] = voice;
    // Before the first touch the browser keeps sound off: short sounds are skipped, loops wait.
    if (ZP.audio && ZP.audio.state === 'running') ZP.play(voice);
  },
  za_stop__deps: ['$ZP'],
  za_stop: function(id) {
    var v = ZP.voices[id];
    if (!v) return;
    delete ZP.voices[id];
    if (v.node) { try { v.node.stop(); } catch (e) {} }
  },
  za_mute__deps: ['$ZP'],
  za_mute: function(id, muted) {
    var v = ZP.voices[id];
    if (!v) return;
    v.muted = !!muted;
    if (v.gain) v.gain.gain.value = v.muted ? 0 : v.volume;
  },
  za_pause__deps: ['$ZP'],
  za_pause: function(paused) {
    ZP.paused = !!paused;
    if (!ZP.audio) return;
    if (paused) ZP.audio.suspend(); else ZP.audio.resume();
  },

  // ---- fetch() ----

  zf_send__deps: ['$ZP'],
  zf_send: function(post, url, form, timeoutMs, maxBytes) {
    var id = ZP.nextTransfer++;
    var t = ZP.transfers[id] = {done: false, ok: false, status: 0, body: null, error: ''};
    var abort = new AbortController();
    var timer = setTimeout(function() { abort.abort(); }, timeoutMs);
    var init = {method: post ? 'POST' : 'GET', signal: abort.signal, credentials: 'omit'};
    if (post) {
      init.body = UTF8ToString(form);
      init.headers = {'Content-Type': 'application/x-www-form-urlencoded'};
    }
    var finish = function(error) {
      clearTimeout(timer);
      if (error) t.error = error;
      t.ok = !error && t.status >= 200 && t.status < 300;
      t.done = true;
    };
    fetch(UTF8ToString(url), init).then(function(response) {
      t.status = response.status;
      var length = Number(response.headers.get('Content-Length') || 0);
      if (length > maxBytes) { abort.abort(); finish('the answer is larger than allowed'); return; }
      // Read piece by piece, so an answer that grows past the bound is cut off there.
      var reader = response.body.getReader(), parts = [], size = 0;
      function next() {
        return reader.read().then(function(r) {
          if (r.done) {
            var all = new Uint8Array(size), at = 0;
            parts.forEach(function(p) { all.set(p, at); at += p.length; });
            t.body = all;
            finish(response.ok ? '' : 'HTTP status ' + response.status);
            return;
          }
          size += r.value.length;
          if (size > maxBytes) { abort.abort(); finish('the answer is larger than allowed'); return; }
          parts.push(r.value);
          return next();
        });
      }
      return next();
    }).catch(function(e) {
      if (!t.done) finish(abort.signal.aborted ? 'timed out' : String(e && e.message || e));
    });
    return id;
  },
  zf_take__deps: ['$ZP', 'malloc'],
  zf_take: function(id, ok, status, body, length, error) {
    var t = ZP.transfers[id];
    if (!t || !t.done) return 0;
    delete ZP.transfers[id];
    HEAP32[ok >> 2] = t.ok ? 1 : 0;
    HEAP32[status >> 2] = t.status;
    var n = t.body ? t.body.length : 0;
    var p = 0;
    if (n) { p = _malloc(n); HEAPU8.set(t.body, p); }
    HEAP32[body >> 2] = p;
    HEAP32[length >> 2] = n;
    HEAP32[error >> 2] = ZP.str(t.error);
    return 1;
  },

  // ---- XML, through the browser's parser and XPath ----

  zx_parse__deps: ['$ZP', 'malloc'],
  zx_parse: function(text, size, error) {
    var doc = new DOMParser().parseFromString(UTF8ToString(text, size), 'application/xml');
    var bad = doc.getElementsByTagName('parsererror');
    if (bad.length) {
      HEAP32[error >> 2] = ZP.str(bad[0].textContent.trim().split('\n')[0] || 'bad XML');
      return 0;
    }
    HEAP32[error >> 2] = 0;
    var id = ZP.nextDoc++;
    ZP.docs[id] = doc;
    return id;
  },
  zx_select__deps: ['$ZP', 'malloc'],
  zx_select: function(id, path) {
    var doc = ZP.docs[id];
    if (!doc) return 0;
    var node;
    try {
      node = doc.evaluate(UTF8ToString(path), doc, null, XPathResult.FIRST_ORDERED_NODE_TYPE,
                          null).singleNodeValue;
    } catch (e) {
      return 0;
    }
    return node ? ZP.str(node.textContent) : 0;
  },
  zx_free__deps: ['$ZP'],
  zx_free: function(id) { delete ZP.docs[id]; },
};

// What the page may ask of the game (that it writes its save now, before an update reloads
// the page), and what its tests may: the store, where an object is, the frame times and
// whether sound plays.
LibraryZephyra.$ZP__postset =
  'ZP.cacheRead = ZP.cacheLoad();' +
  'Module["zephyra"] = {' +
  '  dump: function() { return JSON.parse(UTF8ToString(_zephyra_dump())); },' +
  '  where: function(path) {' +
  '    var p = _malloc(lengthBytesUTF8(path) + 1); stringToUTF8(path, p, lengthBytesUTF8(path) + 1);' +
  '    var r = JSON.parse(UTF8ToString(_zephyra_where(p))); _free(p);' +
  '    return r && ZP.toClient(r[0], r[1]);' +
  '  },' +
  '  save: function() { if (ZP.running) _zephyra_visible(0); },' +
  '  frames: function() { return ZP.frames; },' +
  '  frameTimes: function() { return ZP.frameTimes.slice(); },' +
  '  firstDrawn: function() { return ZP.firstDrawn; },' +
  '  running: function() { return ZP.running && !document.hidden; },' +
  '  sound: function() {' +
  '    var loops = 0;' +
  '    for (var v in ZP.voices) if (ZP.voices[v].loop && ZP.voices[v].node) loops++;' +
  '    return {state: ZP.audio ? ZP.audio.state : "none", loops: loops};' +
  '  },' +
  '};';

mergeInto(LibraryManager.library, LibraryZephyra);
