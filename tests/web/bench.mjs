// The page's benchmarks in headless chromium, one "RATIO name value" line each:
//   web_frame_vs_budget      median time of a frame (the game's steps and its drawing) on a full
//                            board of 40 kites, against a 60 Hz frame (16 667 us); <= 0.25
//   web_size_vs_budget       the page's wasm and js together, gzipped, against 2 MiB; <= 1
//   web_start_vs_blank_page  load to the first drawn board, against the load of an empty
//                            emscripten program (web/blank.cpp) served the same way, both
//                            warm (a visit after the first, from the browser's cache, the
//                            page's service worker left out); <= 2
//   web_cold_start_vs_blank_page    the same for a first visit (empty caches), both cold
//   web_cached_start_vs_blank_page  the page's start from its service worker's cache, against
//                            the empty program's warm start (it has no worker)
// with INFO lines for where the warm start's time goes (the program running, the scene built,
// the text face and the kept pictures in, the first frame) and whether the wasm was compiled
// as it streamed in and came from the browser's code cache;
// and, with Lighthouse (tests/web/lighthouse, pinned; its default mobile profile on simulated
// slow 4G), the page's first visit: INFO lines for first and largest contentful paint, speed
// index, bytes sent, and the accessibility and best-practices scores, each with its target.
//   node bench.mjs BUILD_DIR [--no-lighthouse]
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';
import {serve} from './serve.mjs';
import {firstScreenKept} from './helpers.mjs';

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
// (Only this host resolves: nothing the page asks for leaves the machine.)
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--remote-debugging-port=0',
         '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1'],
});

// The page's first visit as Lighthouse sees it, on its mobile profile (simulated slow 4G and a
// slower processor), in a profile of its own.
async function lighthouse() {
  let run;
  try {
    ({default: run} = await import('./lighthouse/node_modules/lighthouse/core/index.js'));
  } catch (e) {
    console.log(`INFO lighthouse_missing ${e.code || e.message}`);
    return;
  }
  const port = Number(new URL(browser.wsEndpoint()).port);
  const result = await run(url, {port, output: 'json', logLevel: 'error',
                                 onlyCategories: ['performance', 'accessibility', 'best-practices']});
  const {audits, categories} = result.lhr;
  const num = (id) => audits[id] && audits[id].numericValue;
  const show = (name, value, target) => console.log(
      `INFO ${name} ${value === undefined || value === null ? 'none' : value} target ${target}`);
  show('lighthouse_first_contentful_paint_s', (num('first-contentful-paint') / 1000).toFixed(2), '<=1.5');
  show('lighthouse_largest_contentful_paint_s',
       num('largest-contentful-paint') === undefined ? undefined
                                                     : (num('largest-contentful-paint') / 1000).toFixed(2),
       '<=2.5');
  show('lighthouse_speed_index_s', (num('speed-index') / 1000).toFixed(2), '-');
  show('lighthouse_transfer_kib', (num('total-byte-weight') / 1024).toFixed(0), '<=800');
  show('lighthouse_accessibility', categories.accessibility.score, '>=0.9');
  show('lighthouse_best_practices', categories['best-practices'].score, '1');
  show('lighthouse_performance', categories.performance.score, '-');
  for (const id of ['first-contentful-paint', 'largest-contentful-paint'])
    if (audits[id] && audits[id].errorMessage)
      console.log(`INFO lighthouse_error ${id} ${audits[id].errorMessage.replace(/\s+/g, ' ')}`);
  for (const [id, a] of Object.entries(audits))
    if (a.score !== null && a.score < 1 && a.scoreDisplayMode === 'binary')
      console.log(`INFO lighthouse_failed_audit ${id}`);
}

// A page in a fresh profile (empty storage and cache). Its requests are not intercepted (that
// would take the service worker and the compiled code cache out of what is measured); the
// browser resolves no host but this one, so it reaches no other machine.
async function fresh(save) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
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
    // The slow frames too: a median says nothing of the kites' shine, a burst of frames every
    // few seconds.
    const p95 = [...times].sort((a, b) => a - b)[Math.floor(times.length * 0.95)] * 1000;
    console.log(`INFO web_full_board_kites ${kites}`);
    console.log(`INFO web_frame_median_us ${us.toFixed(0)} web_frame_p95_us ${p95.toFixed(0)}`);
    console.log(`RATIO web_frame_vs_budget ${(us / 16667).toFixed(3)}`);
    await context.close();
  }

  // Start, as the desktop's start is measured: the warm start a player has after the first
  // visit (the browser's cache holds the page, the page's own the first screen's pictures),
  // the first visit's cold start, and the start from the service worker's cache. The two pages'
  // visits take turns, so a change in the machine's load meets both alike; medians of nine.

  const blankReady = () => window.blankStarted;
  const gameReady = () => window.Module && Module.zephyra && Module.zephyra.firstDrawn();
  const visit = async (page, address, ready) => {
    await page.goto('about:blank');  // the last visit's unloading is no part of this one
    await page.goto(address);
    await page.waitForFunction(ready, {timeout: 30000, polling: 'raf'});
    return page.evaluate(ready);
  };
  const runs = 9;
  // Cold: each visit in a profile of its own.
  const bc = [], gc = [];
  for (let k = 0; k < runs; k++) {
    const b = await fresh(null), g = await fresh(board);
    bc.push(await visit(b.page, url + 'blank.html', blankReady));
    gc.push(await visit(g.page, url, gameReady));
    await b.context.close();
    await g.context.close();
  }
  // Warm: the browser's cache (and its compiled code) only, the service worker bypassed.
  const b = await fresh(null), g = await fresh(board);
  const bypass = await g.page.createCDPSession();
  await bypass.send('Network.setBypassServiceWorker', {bypass: true});
  await visit(b.page, url + 'blank.html', blankReady);
  await visit(g.page, url, gameReady);
  await firstScreenKept(g.page);
  const bw = [], gw = [], stages = {main: [], scene: [], ready: []};
  for (let k = 0; k < runs; k++) {
    bw.push(await visit(b.page, url + 'blank.html', blankReady));
    gw.push(await visit(g.page, url, gameReady));
    // Where the start's time goes: the program running (its wasm compiled, its data in), the
    // scene built, the text face and the kept pictures in; then the first frame.
    const marks = await g.page.evaluate(() => Object.fromEntries(
        performance.getEntriesByType('mark').map((m) => [m.name, m.startTime])));
    for (const name of Object.keys(stages)) stages[name].push(marks['zephyra-' + name]);
  }
  // Whether that start compiled the wasm as it streamed in, and whether it took the browser's
  // compiled code from an earlier visit (V8 keeps it only once enough of the module has been
  // optimised): one more visit, traced, not measured.
  {
    await g.page.goto('about:blank');
    await g.page.tracing.start({categories: ['disabled-by-default-devtools.timeline']});
    await g.page.goto(url);
    await g.page.waitForFunction(gameReady, {timeout: 30000, polling: 'raf'});
    const events = JSON.parse(Buffer.from(await g.page.tracing.stop()).toString()).traceEvents;
    const seen = (name) => events.some((e) => e.name === name);
    console.log(`INFO web_wasm_streaming_compile ${seen('v8.wasm.streamFromResponseCallback')} ` +
                `web_wasm_code_cache_hit ${seen('v8.wasm.moduleCacheHit')}`);
  }
  // Cached: the page as its service worker serves it.
  await bypass.send('Network.setBypassServiceWorker', {bypass: false});
  await visit(g.page, url, gameReady);
  await g.page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 30000});
  const gs = [];
  for (let k = 0; k < runs; k++) {
    bw.push(await visit(b.page, url + 'blank.html', blankReady));
    gs.push(await visit(g.page, url, gameReady));
  }
  const servedBySw = await g.page.evaluate(() => navigator.serviceWorker.controller !== null);
  await b.context.close();
  await g.context.close();
  const blank = {cold: median(bc), warm: median(bw)};
  const game = {cold: median(gc), warm: median(gw), cached: median(gs)};
  console.log(`INFO web_start_ms ${game.warm.toFixed(1)} web_blank_start_ms ${blank.warm.toFixed(1)}`);
  console.log(`INFO web_start_stages_ms program ${median(stages.main).toFixed(1)} scene ${
      median(stages.scene).toFixed(1)} ready ${median(stages.ready).toFixed(1)} first_frame ${
      game.warm.toFixed(1)}`);
  console.log(`INFO web_cold_start_ms ${game.cold.toFixed(1)} web_blank_cold_start_ms ${blank.cold.toFixed(1)}`);
  console.log(`INFO web_cached_start_ms ${game.cached.toFixed(1)} served_by_service_worker ${servedBySw}`);
  console.log(`RATIO web_start_vs_blank_page ${(game.warm / blank.warm).toFixed(2)}`);
  console.log(`RATIO web_cold_start_vs_blank_page ${(game.cold / blank.cold).toFixed(2)}`);
  console.log(`RATIO web_cached_start_vs_blank_page ${(game.cached / blank.warm).toFixed(2)}`);

  if (!process.argv.includes('--no-lighthouse')) await lighthouse();
} finally {
  await browser.close();
  server.close();
}
