// The page's tests in a real browser: Debian's chromium driven by puppeteer-core, on a phone's
// touch viewport. The player's actions are touches on the canvas; what is checked is what the
// page shows and what the game's store (and the browser's copy of it) holds.
//   node run.mjs BUILD_DIR [SHOT_DIR]
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {spawn, execFileSync} from 'node:child_process';
import {drag, firstScreenKept, folders, launch, framesDrawn, goodAnswer, moreFrames, phone, saved, store, tap,
        where} from './helpers.mjs';

const {buildDir, shotDir} = folders();

let server, browser, url;
// The cloud save service a test runs on 127.0.0.1; the page may reach it.
let cloudUrl = null;
// The desktop program and the service, built natively (scripts/test-web builds them).
const nativeDir = process.env.ZEPHYRA_NATIVE_DIR;

before(async () => {
  ({server, url, browser} = await launch(buildDir, ['--autoplay-policy=user-gesture-required']));
});

after(async () => {
  await browser?.close();
  server?.close();
});

// A page on the phone. The tests reach no other machine: the game's ad-control request is
// answered here (with `answer`), anything else off this host is refused.
async function openPage(context, answer = goodAnswer, address = url + '?skip-tutorials') {
  const page = await context.newPage();
  const errors = [];
  page.errors = errors;
  page.log = [];
  page.control = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => {
    page.log.push(m.text());
    if (m.type() === 'error') errors.push(m.text());
  });
  await page.setRequestInterception(true);
  page.on('request', (req) => {
    if (req.url().startsWith(url)) return req.continue();
    if (cloudUrl && req.url().startsWith(cloudUrl)) return req.continue();
    if (req.url().endsWith('/ADN/Seladn.php')) {
      page.control.push({method: req.method(), body: req.postData()});
      return req.respond({status: 200, contentType: 'text/xml', body: answer,
                          headers: {'Access-Control-Allow-Origin': '*'}});
    }
    return req.abort();
  });
  await page.emulate(phone);
  await page.goto(address);
  return page;
}

// How many different colours the canvas shows on a coarse grid over a region (canvas units,
// placed through the page's letterboxed fit).
async function colours(page, x, y, w, h) {
  return page.evaluate((x, y, w, h) => {
    const c = document.getElementById('canvas');
    const g = c.getContext('2d');
    const scale = Math.min(c.width / 1080, c.height / 1920);
    const ox = (c.width - 1080 * scale) / 2, oy = (c.height - 1920 * scale) / 2;
    const seen = new Set();
    for (let j = 0; j < 24; j++)
      for (let i = 0; i < 24; i++) {
        const px = Math.floor(ox + (x + w * i / 24) * scale);
        const py = Math.floor(oy + (y + h * j / 24) * scale);
        const d = g.getImageData(px, py, 1, 1).data;
        seen.add(d[0] * 65536 + d[1] * 256 + d[2]);
      }
    return seen.size;
  }, x, y, w, h);
}

test('the page draws the board, asks the privacy question once and a touch drag merges two kites; a reload shows the saved board', async () => {
  const context = await browser.createBrowserContext();
  const page = await openPage(context);
  await framesDrawn(page);
  // The canvas covers the phone's screen at its device pixels: crisp on a dense screen.
  const size = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return [c.width, c.height, document.documentElement.clientWidth];
  });
  assert.deepEqual(size, [Math.round(412 * 2.625), Math.round(915 * 2.625), 412]);
  assert.ok(await where(page, 'Button_ConsentYes'), 'a first start asks the privacy question');
  await page.screenshot({path: path.join(shotDir, 'first-start.png')});
  await tap(page, 'Button_ConsentYes');
  await moreFrames(page, 30);

  // The board: two kites of the first level in the first two cells, drawn with their art.
  let s = await store(page);
  assert.equal(s.slotUnitIDSlot1, 0);
  assert.equal(s.slotUnitIDSlot2, 0);
  const emptyCode = s.slotTypeSlot3;
  assert.ok(await colours(page, 0, 300, 1080, 1200) > 40, 'the board is drawn, not blank');
  await page.screenshot({path: path.join(shotDir, 'board.png')});

  await drag(page, 'GridSlot - (1)', 'GridSlot - (2)');
  s = await store(page);
  assert.equal(s.slotTypeSlot1, emptyCode, 'the dragged kite left its cell');
  assert.equal(s.slotUnitIDSlot2, 1, 'the two kites became one of the next level');
  assert.equal(await saved(page, 'slotUnitIDSlot2'), 'i:1', 'the merge is in the browser storage');
  await page.screenshot({path: path.join(shotDir, 'merged.png')});

  await page.reload();
  await framesDrawn(page);
  await moreFrames(page, 30);
  s = await store(page);
  assert.equal(s.slotTypeSlot1, emptyCode);
  assert.equal(s.slotUnitIDSlot2, 1, 'the reloaded page shows the merged kite');
  assert.equal(await page.evaluate(() => Module.zephyra.where('Button_ConsentYes')), null,
               'the answer to the privacy question was kept');
  await page.screenshot({path: path.join(shotDir, 'reloaded.png')});
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('a returning player\'s first frame shows the board, its kites and its coins per second as the frames after it do, drawn with the pictures the visit before kept', async () => {
  // A full board: every cell open and holding a kite, ten kinds of them, consent given.
  const context = await browser.createBrowserContext();
  const setup = await context.newPage();
  await setup.goto(url + 'blank.html');
  await setup.evaluate(() => {
    const board = {USERCONSENT: 'i:1', maxGridSlotsPlayer: 'i:40', highestUnitUnlockedPlayer: 'i:10'};
    for (let i = 1; i <= 40; i++) {
      board['slotTypeSlot' + i] = 'i:1';
      board['slotUnitIDSlot' + i] = 'i:' + (i % 10);
    }
    for (const [k, v] of Object.entries(board)) localStorage.setItem('zephyra/k/' + k, v);
  });
  await setup.close();
  const page = await openPage(context);
  await framesDrawn(page);
  assert.equal((await store(page)).slotTypeSlot40, 1, 'the board is full');
  // The first screen's pictures are kept a moment after the start.
  await firstScreenKept(page);
  // The next visit's canvas as its first frame leaves it (the page's own first screen goes
  // then: the player sees it), as the next frame does, and half a second later.
  await page.evaluateOnNewDocument(() => {
    let shell;
    Object.defineProperty(window, 'Module', {configurable: true, get: () => shell, set: (m) => {
      if (m === shell) return;
      shell = m;
      const first = m.firstFrame;
      m.firstFrame = function() {
        const c = document.getElementById('canvas');
        window.shots = [c.toDataURL()];
        let left = 31;
        const later = () => {
          if (left === 30) window.shots.push(c.toDataURL());  // the next frame
          if (--left > 0) requestAnimationFrame(later);
          else window.shots.push(c.toDataURL());
        };
        requestAnimationFrame(later);
        if (first) first.apply(this, arguments);
      };
    }});
  });
  await page.reload();
  await page.waitForFunction(() => window.shots && window.shots.length === 3, {timeout: 30000});
  // Where the kites are, and the board's coins per second (client pixels; the canvas covers
  // the page at its device pixels): boxes around them, as their half width and height.
  const boxes = [];
  const [x1] = await where(page, 'GridSlot - (1)'), [x2] = await where(page, 'GridSlot - (2)');
  const cell = (x2 - x1) * 0.45;
  for (let i = 1; i <= 40; i++) boxes.push([...await where(page, `GridSlot - (${i})`), cell, cell]);
  const rate = [...await where(page, 'coinPerSec_Text'), 80, 10];
  const seen = await page.evaluate(async (boxes, rate) => {
    const pixels = (src) => new Promise((resolve) => {
      const img = new Image();
      img.onload = () => {
        const c = document.createElement('canvas');
        c.width = img.width;
        c.height = img.height;
        const g = c.getContext('2d');
        g.drawImage(img, 0, 0);
        resolve({w: c.width, h: c.height, d: g.getImageData(0, 0, c.width, c.height).data});
      };
      img.src = src;
    });
    const [a, next, later] = await Promise.all(window.shots.map(pixels));
    const colours = new Set();
    for (let y = 0; y < a.h; y += 6)
      for (let x = 0; x < a.w; x += 6) {
        const k = (y * a.w + x) * 4;
        colours.add(a.d[k] * 65536 + a.d[k + 1] * 256 + a.d[k + 2]);
      }
    // A box differs when its pixels do, on the whole.
    const dpr = window.devicePixelRatio;
    const differs = (b) => ([cx, cy, hw, hh]) => {
      let sum = 0, n = 0;
      for (let y = Math.round((cy - hh) * dpr); y <= Math.round((cy + hh) * dpr); y += 2)
        for (let x = Math.round((cx - hw) * dpr); x <= Math.round((cx + hw) * dpr); x += 2) {
          const k = (y * a.w + x) * 4;
          sum += Math.abs(a.d[k] - b.d[k]) + Math.abs(a.d[k + 1] - b.d[k + 1]) +
                 Math.abs(a.d[k + 2] - b.d[k + 2]);
          ++n;
        }
      return sum / n;
    };
    return {colours: colours.size, same: a.w === later.w && a.h === later.h,
            cells: boxes.map(differs(next)).map(Math.round),
            rate: Math.round(differs(later)(rate))};
  }, boxes, rate);
  assert.ok(seen.same);
  assert.ok(seen.colours > 200, `the first frame is drawn, not blank: ${JSON.stringify(seen)}`);
  // (A kite that pays between the two sends its coins up over the cell above it.)
  assert.ok(seen.cells.filter((d) => d > 24).length <= 4,
            `the first frame shows the kites as the next one does: ${JSON.stringify(seen)}`);
  // The rate is the board's from the first frame on, not the label's first text (the clouds
  // behind it drift a little in half a second).
  assert.ok(seen.rate < 18, `the first frame shows the board's coins per second: ${JSON.stringify(seen)}`);
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('a first start in the page teaches the game: its first tutorial drops a crate from the crate button', async () => {
  const context = await browser.createBrowserContext();
  const page = await openPage(context, goodAnswer, url);
  await framesDrawn(page);
  await tap(page, 'Button_ConsentYes');
  // The start's logo goes first, then the first step shows.
  await page.waitForFunction(() => Module.zephyra.where('Tut1_Panel - (1)'), {timeout: 30000});
  assert.ok(await where(page, 'Tut1_Panel - (1)'), 'the first tutorial shows its first step');
  await page.screenshot({path: path.join(shotDir, 'tutorial.png')});
  await tap(page, 'CreateBox_Button');
  await moreFrames(page, 30);
  assert.ok(await where(page, 'Tut1_Panel - (2)'), 'the tap dropped the crate: the next step');
  const s = await store(page);
  assert.equal(s.TUT_1_COMPLETE, undefined, 'the tutorial is not done yet');
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('a second tab on the same save is refused with a message; the first plays on; a lost tab\'s claim is taken over', async () => {
  const context = await browser.createBrowserContext();
  const first = await openPage(context);
  await framesDrawn(first);
  const second = await openPage(context);
  await second.waitForFunction(() => !document.getElementById('message').hidden,
                               {timeout: 10000});
  const text = await second.$eval('#message', (e) => e.textContent);
  assert.equal(text, 'Zephyra is already open in another tab or window. Close it there, then ' +
                     'reload this page to play here.');
  assert.equal(await second.evaluate(() => Module.zephyra.frames()), 0);
  await first.bringToFront();
  await moreFrames(first, 10);
  assert.equal(await first.evaluate(() => Module.zephyra.running()), true);
  await context.close();

  // A tab the browser lost without letting go of the save (killed) does not answer: the next
  // one takes over.
  const later = await browser.createBrowserContext();
  const setup = await later.newPage();
  await setup.goto(url + 'blank.html');
  await setup.evaluate(() => localStorage.setItem('zephyra/lock', 'a-tab-that-is-gone'));
  await setup.close();
  const page = await openPage(later);
  await framesDrawn(page);
  assert.equal(await page.$eval('#message', (e) => e.hidden), true);
  await later.close();
});

test('a hidden page pauses, with its save written, and plays on when shown again', async () => {
  const context = await browser.createBrowserContext();
  const page = await openPage(context);
  await framesDrawn(page);
  await tap(page, 'Button_ConsentYes');
  await moreFrames(page, 60);
  const cdp = await page.createCDPSession();
  // Puppeteer emulates focus, which keeps a page visible whatever its window does.
  await cdp.send('Emulation.setFocusEmulationEnabled', {enabled: false});
  const {windowId} = await cdp.send('Browser.getWindowForTarget');
  await cdp.send('Browser.setWindowBounds', {windowId, bounds: {windowState: 'minimized'}});
  await page.waitForFunction(() => document.visibilityState === 'hidden', {timeout: 10000});
  const framesThen = await page.evaluate(() => Module.zephyra.frames());
  const coinsThen = (await store(page)).playerCoinsPlayer;
  // Everything, the coins too (which otherwise wait up to 5 s), is in storage as it hides.
  assert.equal(await saved(page, 'playerCoinsPlayer'), 'f:' + String(coinsThen));
  await new Promise((r) => setTimeout(r, 1500));
  assert.equal(await page.evaluate(() => Module.zephyra.frames()), framesThen, 'no frames');
  assert.equal((await store(page)).playerCoinsPlayer, coinsThen, 'no income while hidden');

  await cdp.send('Browser.setWindowBounds', {windowId, bounds: {windowState: 'normal'}});
  await page.waitForFunction(() => document.visibilityState === 'visible', {timeout: 10000});
  await moreFrames(page, 30);
  assert.ok((await page.evaluate(() => Module.zephyra.frames())) > framesThen);
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('the ad-control request goes out through fetch() and its answer is read by the browser', async () => {
  const context = await browser.createBrowserContext();
  const bad = '<AdNetwork><interstitialRateGameOver>often</interstitialRateGameOver></AdNetwork>';
  const page = await openPage(context, bad);
  await framesDrawn(page);
  await tap(page, 'Button_ConsentYes');
  await moreFrames(page, 60);
  assert.equal(page.control.length, 1);
  assert.equal(page.control[0].method, 'POST');
  assert.equal(page.control[0].body,
               'bundle=com.quorvane.zephyra&platform=Android&domain=Quorvane');
  assert.ok(page.log.includes(
                'zephyra: ad control answer: interstitialRateGameOver: not a whole number: "often"'),
            page.log.join('\n'));
  await context.close();
});

test('sound starts with the first touch, and the browser\'s back is the game\'s back key', async () => {
  const context = await browser.createBrowserContext();
  const page = await openPage(context);
  await framesDrawn(page);
  await moreFrames(page, 30);
  assert.deepEqual(await page.evaluate(() => Module.zephyra.sound()), {state: 'none', loops: 0},
                   'no sound before the player touches the page');
  await tap(page, 'Button_ConsentYes');
  await page.waitForFunction(() => Module.zephyra.sound().state === 'running', {timeout: 10000});
  await moreFrames(page, 30);
  assert.equal((await page.evaluate(() => Module.zephyra.sound())).loops, 1, 'the music plays');

  const address = page.url();
  await page.goBack();
  await moreFrames(page, 30);
  assert.equal(page.url(), address, 'the page stays');
  assert.ok(await where(page, 'Button_ExitNo'), 'back on the board asks whether to quit');
  await tap(page, 'Button_ExitNo');
  await moreFrames(page, 30);
  assert.equal(await page.evaluate(() => Module.zephyra.where('Button_ExitNo')), null);
  await page.goBack();  // and again: the page keeps an entry of its own to step back from
  await moreFrames(page, 30);
  assert.ok(await where(page, 'Button_ExitNo'));
  // Yes: the game stops with its message over a plain page, not over a frozen quit question.
  const [yx, yy] = await where(page, 'Button_ExitYes');
  await page.touchscreen.tap(yx, yy);  // no frames follow: the game stops
  await page.waitForFunction(() => !document.getElementById('message').hidden, {timeout: 10000});
  assert.match(await page.evaluate(() => document.getElementById('message').textContent),
               /Your game is saved/);
  const plain = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const x = c.getContext('2d');
    const at = (u, v) => Array.from(x.getImageData(Math.floor(c.width * u), Math.floor(c.height * v), 1, 1).data);
    return [at(0.5, 0.5), at(0.3, 0.6), at(0.7, 0.4)];
  });
  for (const p of plain) assert.deepEqual(p, [0x1d, 0x4e, 0x89, 255], 'the page is cleared');
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('a save the browser refuses stays in the game and reaches storage once it takes writes again', async () => {
  const context = await browser.createBrowserContext();
  const page = await openPage(context);
  await framesDrawn(page);
  await tap(page, 'Button_ConsentYes');
  await moreFrames(page, 30);
  // The browser's storage fills up (as in a private window with little room).
  await page.evaluate(() => {
    window.realSetItem = Storage.prototype.setItem;
    Storage.prototype.setItem = function(k, v) {
      if (k.startsWith('zephyra/k/')) throw new DOMException('full', 'QuotaExceededError');
      return window.realSetItem.call(this, k, v);
    };
    // What the page shows from now on: a write that waited (the coins) may fail before the
    // merge's, and its message go again after a few seconds, before a slow machine looks.
    window.shownMessages = [];
    const box = document.getElementById('message');
    new MutationObserver(() => { if (!box.hidden) window.shownMessages.push(box.textContent); })
        .observe(box, {attributes: true, childList: true, characterData: true, subtree: true});
  });
  await drag(page, 'GridSlot - (1)', 'GridSlot - (2)');
  assert.equal((await store(page)).slotUnitIDSlot2, 1, 'the game goes on with the merge');
  assert.equal(await saved(page, 'slotUnitIDSlot2'), 'i:0', 'storage still has the old board');
  await page.waitForFunction(() => window.shownMessages.length > 0, {timeout: 10000});
  assert.equal(await page.evaluate(() => window.shownMessages[0]),
               'Zephyra could not save your progress (the browser\'s storage is full or ' +
               'blocked); it keeps trying while you play.');

  await page.evaluate(() => { Storage.prototype.setItem = window.realSetItem; });
  await page.waitForFunction(
      () => localStorage.getItem('zephyra/k/slotUnitIDSlot2') === 'i:1', {timeout: 20000});
  assert.equal(await page.$eval('#message', (e) => e.textContent),
               'Zephyra is saving your progress again.');
  // Every whole number the game holds is in storage as it is (read between two frames).
  const behind = await page.evaluate(() => {
    const s = Module.zephyra.dump();
    return Object.keys(s).filter((k) => {
      const item = localStorage.getItem('zephyra/k/' + k);
      // Floats (the coins among them) may wait their few seconds; whole numbers may not.
      return Number.isInteger(s[k]) && !(item || '').startsWith('f:') && item !== 'i:' + s[k];
    });
  });
  assert.deepEqual(behind, []);
  await context.close();
});

test('a desktop save folder and the page, linked by a code, share one game through the save service on 127.0.0.1',
     {skip: !nativeDir && 'ZEPHYRA_NATIVE_DIR names no native build'}, async () => {
  const tmp = fs.mkdtempSync('/tmp/zephyra-webcloud-');
  const service = spawn(path.join(nativeDir, 'zephyra-control-server'), ['--root', tmp, '--port', '0'],
                        {stdio: ['ignore', 'pipe', 'inherit']});
  try {
    const port = await new Promise((resolve, reject) => {
      service.stdout.on('data', (d) => {
        const m = /127\.0\.0\.1:(\d+)/.exec(String(d));
        if (m) resolve(m[1]);
      });
      service.on('exit', () => reject(new Error('the save service did not start')));
    });
    cloudUrl = `http://127.0.0.1:${port}/`;
    const desk = path.join(tmp, 'desk');
    const zephyra = (args) => execFileSync(path.join(nativeDir, 'zephyra'), args,
                                           {encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe']});
    const script = (name, text) => {
      fs.writeFileSync(path.join(tmp, name), text);
      return path.join(tmp, name);
    };
    const millionMore = 'wait 1\ntap settingsButton\ntap toggle_dummyButtons\n' +
                        'tap dummyButton_AddVirtualCurrency\nwait 1\n';
    // The desktop plays (a million coins from the maintenance button) and turns cloud save on.
    zephyra(['--headless', '--save-dir', desk, '--skip-tutorials', '--script',
             script('desk1.txt', millionMore)]);
    zephyra(['--save-dir', desk, '--cloud', cloudUrl, '--cloud-on']);
    const code = /Link code: ([A-Z0-9]{8}) /.exec(
        zephyra(['--save-dir', desk, '--cloud', cloudUrl, '--cloud-link']))[1];

    // The page enters the code in Settings and takes the desktop's game.
    const context = await browser.createBrowserContext();
    const page = await openPage(context, goodAnswer,
                                url + '?skip-tutorials&cloud=' + encodeURIComponent(cloudUrl));
    page.on('dialog', (d) => d.accept(code.slice(0, 4) + ' ' + code.slice(4)));
    await framesDrawn(page);
    await tap(page, 'Button_ConsentYes');
    await tap(page, 'settingsButton');
    await tap(page, 'Button_OpenCloudSave');
    // The page asks for the code in a dialog of its own (accepted above). This tap goes in as
    // the page's own pointer events, both at once: a touch sent through the browser's input
    // while the dialog is up is dropped unanswered, and the tap then never ended (on a loaded
    // machine the game's frame opened the dialog between the touch's start and its end).
    const [ex, ey] = await where(page, 'Button_EnterCode');
    await page.evaluate((x, y) => {
      const canvas = document.getElementById('canvas');
      for (const type of ['pointerdown', 'pointerup'])
        canvas.dispatchEvent(new PointerEvent(type, {clientX: x, clientY: y, isPrimary: true,
                                                     pointerId: 1, pointerType: 'touch',
                                                     bubbles: true, cancelable: true}));
    }, ex, ey);
    await page.waitForFunction(() => Module.zephyra.dump().playerCoinsPlayer >= 1e6, {timeout: 20000});
    await moreFrames(page, 10);
    await page.screenshot({path: path.join(shotDir, 'cloud-joined.png')});
    const kept = await page.evaluate(() => ({
      state: JSON.parse(localStorage.getItem('zephyra/cloud/state')),
      backup: localStorage.getItem('zephyra/cloud/backup'),
      save: Object.keys(localStorage).filter((k) => k.startsWith('zephyra/k/'))
                .map((k) => localStorage.getItem(k)).join('\n'),
    }));
    assert.match(kept.state.token, /^[0-9a-f]{64}$/, 'the page keeps its own token');
    assert.ok(!kept.save.includes(kept.state.token), 'the token is not part of the save');
    assert.match(kept.backup, /^ZEPH1:/, 'the game the page had is kept as a backup');

    // The page plays on (another million) and goes to the background: its save goes up. (The
    // game it took opened on the board.)
    await tap(page, 'settingsButton');
    await tap(page, 'toggle_dummyButtons');
    await tap(page, 'dummyButton_AddVirtualCurrency');
    await page.evaluate(() => Module._zephyra_visible(0));
    const deskToken = JSON.parse(fs.readFileSync(path.join(desk, 'cloud.json'), 'utf8')).token;
    let revision = 0;
    for (let i = 0; i < 200 && revision < 2; i++) {
      const r = await fetch(cloudUrl + 'save/v1/get', {method: 'POST',
                            body: new URLSearchParams({token: deskToken})});
      revision = (await r.json()).revision;
      if (revision < 2) await new Promise((r) => setTimeout(r, 50));
    }
    assert.equal(revision, 2, "the page's save is the cloud's newest");
    await page.evaluate(() => Module._zephyra_visible(1));

    // The desktop's next start takes it.
    const dumped = zephyra(['--headless', '--save-dir', desk, '--skip-tutorials', '--script',
                            script('desk2.txt', 'wait 1\ndump store\n')]);
    const coins = Number(/"key":"playerCoinsPlayer","kind":"float","value":([0-9.e+]+)/.exec(dumped)[1]);
    assert.ok(coins >= 2e6, `the desktop plays the page's game (${coins} coins)`);
    assert.deepEqual(page.errors, []);
    await context.close();
  } finally {
    cloudUrl = null;
    service.kill();
    fs.rmSync(tmp, {recursive: true, force: true});
  }
});
