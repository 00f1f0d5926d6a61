// The page's tests in a real browser: Debian's chromium driven by puppeteer-core, on a phone's
// touch viewport. The player's actions are touches on the canvas; what is checked is what the
// page shows and what the game's store (and the browser's copy of it) holds.
//   node run.mjs BUILD_DIR [SHOT_DIR]
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import {serve} from './serve.mjs';

const buildDir = path.resolve(process.argv[2] || 'build-web');
const shotDir = path.resolve(process.argv[3] || path.join(buildDir, 'test-shots'));
fs.mkdirSync(shotDir, {recursive: true});

export const phone = {
  viewport: {width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true},
  userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) ' +
             'Chrome/156.0 Mobile Safari/537.36',
};

let server, browser, url;

before(async () => {
  server = await serve(buildDir, '127.0.0.1', 0);
  url = `http://127.0.0.1:${server.address().port}/`;
  browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--autoplay-policy=user-gesture-required'],
  });
});

after(async () => {
  await browser?.close();
  server?.close();
});

const goodAnswer = '<AdNetwork><interstitialRateGameOver>3</interstitialRateGameOver>' +
                   '<showCrossPromo>0</showCrossPromo><customVariable>0</customVariable></AdNetwork>';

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

async function framesDrawn(page, n = 20) {
  await page.waitForFunction(
      (k) => window.Module && Module.zephyra && Module.zephyra.frames() >= k, {timeout: 30000}, n);
}

// Waits until `count` more frames were drawn (the game moves on by about as many steps).
async function moreFrames(page, count) {
  const start = await page.evaluate(() => Module.zephyra.frames());
  await page.waitForFunction((s, k) => Module.zephyra.frames() >= s + k, {timeout: 30000}, start,
                             count);
}

async function where(page, name) {
  const p = await page.evaluate((n) => Module.zephyra.where(n), name);
  assert.ok(p, `${name} is on screen`);
  return p;
}

async function tap(page, name) {
  const [x, y] = await where(page, name);
  await page.touchscreen.tap(x, y);
  await moreFrames(page, 10);
}

// A finger's drag from one object to another, in small moves as a finger goes.
async function drag(page, from, to) {
  const [x0, y0] = await where(page, from);
  const [x1, y1] = await where(page, to);
  await page.touchscreen.touchStart(x0, y0);
  await moreFrames(page, 3);
  for (let k = 1; k <= 12; k++) {
    await page.touchscreen.touchMove(x0 + (x1 - x0) * k / 12, y0 + (y1 - y0) * k / 12);
    await moreFrames(page, 1);
  }
  await page.touchscreen.touchEnd();
  await moreFrames(page, 40);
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

const store = (page) => page.evaluate(() => Module.zephyra.dump());
const saved = (page, key) => page.evaluate((k) => localStorage.getItem('zephyra/k/' + k), key);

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
  });
  await drag(page, 'GridSlot - (1)', 'GridSlot - (2)');
  assert.equal((await store(page)).slotUnitIDSlot2, 1, 'the game goes on with the merge');
  assert.equal(await saved(page, 'slotUnitIDSlot2'), 'i:0', 'storage still has the old board');
  await page.waitForFunction(() => !document.getElementById('message').hidden, {timeout: 10000});
  assert.equal(await page.$eval('#message', (e) => e.textContent),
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
