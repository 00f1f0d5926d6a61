// The page's benchmarks in headless chromium, one "RATIO name value" line each:
//   web_frame_vs_budget      median time of a frame (the game's steps and its drawing) on a full
//                            board of 40 kites, against a 60 Hz frame (16 667 us); <= 0.25
//   web_size_vs_budget       the page's wasm and js together, gzipped, against 2 MiB; <= 1
//   web_start_vs_blank_page  load to the first drawn board, against the load of an empty
//                            emscripten program (web/blank.cpp) served the same way, both
//                            warm (a visit after the first); <= 3
//   node bench.mjs BUILD_DIR
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';
import {serve} from './serve.mjs';

const buildDir = path.resolve(process.argv[2] || 'build-web');
const phone = {
  viewport: {width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true},
  userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile',
};
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const gz = ['zephyra.wasm', 'zephyra.js']
               .map((f) => zlib.gzipSync(fs.readFileSync(path.join(buildDir, f)), {level: 9}).length)
               .reduce((a, b) => a + b, 0);
console.log(`INFO web_wasm_js_gzip_bytes ${gz}`);
console.log(`RATIO web_size_vs_budget ${(gz / (2 * 1024 * 1024)).toFixed(3)}`);

const server = await serve(buildDir, '127.0.0.1', 0);
const url = `http://127.0.0.1:${server.address().port}/`;
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox'],
});

// A page in a fresh profile (empty storage and cache), which reaches no other machine.
async function fresh(save) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setRequestInterception(true);
  page.on('request', (r) => (r.url().startsWith(url) ? r.continue() : r.abort()));
  await page.emulate(phone);
  if (save)
    await page.evaluateOnNewDocument((items) => {
      if (sessionStorage.getItem('seeded')) return;
      sessionStorage.setItem('seeded', '1');
      for (const [k, v] of Object.entries(items)) localStorage.setItem('zephyra/k/' + k, v);
    }, save);
  return {context, page};
}

try {
  // The full board: every cell open and holding a kite, ten kinds of them, consent given.
  const board = {USERCONSENT: 'i:1', maxGridSlotsPlayer: 'i:40', highestUnitUnlockedPlayer: 'i:10',
                 TUT_1_COMPLETE: 'i:1', TUT_2_COMPLETE: 'i:1'};
  for (let i = 1; i <= 40; i++) {
    board['slotTypeSlot' + i] = 'i:1';
    board['slotUnitIDSlot' + i] = 'i:' + (i % 10);
  }
  {
    const {context, page} = await fresh(board);
    await page.goto(url);
    await page.waitForFunction(() => window.Module && Module.zephyra && Module.zephyra.frames() > 420,
                               {timeout: 60000, polling: 500});
    const s = await page.evaluate(() => Module.zephyra.dump());
    let kites = 0;
    for (let i = 1; i <= 40; i++) kites += s['slotTypeSlot' + i] === 1 ? 1 : 0;
    const times = (await page.evaluate(() => Module.zephyra.frameTimes())).slice(-300);
    const us = median(times) * 1000;
    console.log(`INFO web_full_board_kites ${kites}`);
    console.log(`INFO web_frame_median_us ${us.toFixed(0)}`);
    console.log(`RATIO web_frame_vs_budget ${(us / 16667).toFixed(3)}`);
    await context.close();
  }

  // Start, as the desktop's start is measured: the warm start a player has after the first
  // visit (the browser's cache holds the page, the page's own the first screen's pictures).
  // Each page in a profile of its own: one visit to warm it, then nine measured; the medians.
  // The first, cold visit is reported too.

  // Waits until the page has kept its first screen's pictures (encoding them takes a while).
  async function kept(page) {
    await page.waitForFunction(() => new Promise((resolve) => {
      const req = indexedDB.open('zephyra-sprites', 1);
      req.onerror = () => resolve(false);
      req.onupgradeneeded = () => req.result.createObjectStore('sprites');
      req.onsuccess = () => {
        const get = req.result.transaction('sprites').objectStore('sprites').get('first-screen');
        get.onsuccess = () => { req.result.close(); resolve(!!get.result); };
        get.onerror = () => { req.result.close(); resolve(false); };
      };
    }), {timeout: 30000, polling: 500});
  }
  // The two pages' visits take turns, so a change in the machine's load meets both alike.
  const blankReady = () => window.blankStarted;
  const gameReady = () => window.Module && Module.zephyra && Module.zephyra.firstDrawn();
  const visit = async (page, address, ready) => {
    await page.goto('about:blank');  // the last visit's unloading is no part of this one
    await page.goto(address);
    await page.waitForFunction(ready, {timeout: 30000, polling: 'raf'});
    return page.evaluate(ready);
  };
  const b = await fresh(null), g = await fresh(board);
  const blank = {cold: await visit(b.page, url + 'blank.html', blankReady)};
  const game = {cold: await visit(g.page, url, gameReady)};
  await kept(g.page);
  const bt = [], gt = [];
  for (let k = 0; k < 9; k++) {
    bt.push(await visit(b.page, url + 'blank.html', blankReady));
    gt.push(await visit(g.page, url, gameReady));
  }
  blank.warm = median(bt);
  game.warm = median(gt);
  await b.context.close();
  await g.context.close();
  console.log(`INFO web_start_ms ${game.warm.toFixed(1)} web_blank_start_ms ${blank.warm.toFixed(1)}`);
  console.log(`INFO web_cold_start_ms ${game.cold.toFixed(1)} web_blank_cold_start_ms ${blank.cold.toFixed(1)}`);
  console.log(`RATIO web_start_vs_blank_page ${(game.warm / blank.warm).toFixed(2)}`);
} finally {
  await browser.close();
  server.close();
}
