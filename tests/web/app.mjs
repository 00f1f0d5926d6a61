// The page as an app, in Debian's chromium through puppeteer-core: it installs (its manifest
// and icons, no installability errors), plays offline with its save after one visit, takes a
// new build only when the player taps the update bar, and fills a tall phone's screen.
//   node app.mjs BUILD_DIR [SHOT_DIR]
// These pages are not intercepted (the service worker must see every request): the browser
// resolves no host but this one, so the game's ad-control request fails here and goes nowhere.
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import zlib from 'node:zlib';
import os from 'node:os';
import path from 'node:path';
import {serve} from './serve.mjs';
import {drag, folders, launch, framesDrawn, moreFrames, phone, store, tap, where} from './helpers.mjs';

const {buildDir, shotDir} = folders();

let server, browser, url;

before(async () => {
  ({server, url, browser} = await launch(buildDir, ['--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1']));
});

after(async () => {
  await browser?.close();
  server?.close();
});

async function open(context, address = url + '?skip-tutorials', device = phone) {
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.emulate(device);
  await page.goto(address);
  return page;
}

// The page's service worker is in charge of it, with every file in its cache.
async function controlled(page) {
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 30000});
  return page.evaluate(async () => {
    const names = await caches.keys();
    const cache = await caches.open(names[0]);
    return {names, files: (await cache.keys()).map((r) => new URL(r.url).pathname).sort()};
  });
}

const buildStamp = (page) => page.evaluate(() => Module.buildStamp);

// A first start, the privacy question answered, and two kites merged: a save to keep.
async function playAMerge(page) {
  await framesDrawn(page);
  await tap(page, 'Button_ConsentYes');
  await moreFrames(page, 30);
  await drag(page, 'GridSlot - (1)', 'GridSlot - (2)');
  assert.equal((await store(page)).slotUnitIDSlot2, 1, 'the two kites became one');
}

test('the page installs as an app: its manifest, its icons and no installability errors', async () => {
  // (A private context is never installable, whatever the page: the browser's own one.)
  const context = browser.defaultBrowserContext();
  const page = await open(context);
  await framesDrawn(page);
  const manifest = await page.evaluate(async () => {
    const link = document.querySelector('link[rel=manifest]');
    return (await fetch(link.href)).json();
  });
  assert.equal(manifest.name, 'Zephyra');
  assert.equal(manifest.short_name, 'Zephyra');
  assert.ok(manifest.description);
  assert.equal(manifest.display, 'standalone');
  assert.equal(manifest.orientation, 'portrait');
  assert.equal(manifest.start_url, './');
  assert.equal(manifest.scope, './');
  assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/);
  assert.match(manifest.background_color, /^#[0-9a-f]{6}$/);
  // Each icon is a picture of the size it claims, drawn (not blank).
  const icons = await page.evaluate(async (list) => Promise.all(list.map(async (icon) => {
    const img = new Image();
    img.src = icon.src;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.naturalWidth;
    c.height = img.naturalHeight;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    const seen = new Set();
    for (let i = 0; i < d.length; i += 4 * 97) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    // The corner: a maskable icon is cut by the phone, so it must be opaque to its edge.
    return {sizes: icon.sizes, purpose: icon.purpose, got: `${c.width}x${c.height}`,
            colours: seen.size, cornerAlpha: d[3]};
  })), manifest.icons);
  assert.deepEqual(icons.map((i) => [i.purpose, i.sizes, i.got]),
                   [['any', '192x192', '192x192'], ['any', '512x512', '512x512'],
                    ['maskable', '512x512', '512x512']]);
  for (const i of icons) assert.ok(i.colours > 50, `the ${i.sizes} ${i.purpose} icon is drawn`);
  assert.equal(icons[2].cornerAlpha, 255, 'the maskable icon reaches its corners');
  await controlled(page);
  const cdp = await page.createCDPSession();
  const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, []);
  const {errors} = await cdp.send('Page.getAppManifest');
  assert.deepEqual(errors, [], 'the browser reads the manifest without a complaint');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('after one visit the page starts and plays offline, with its save', async () => {
  const context = await browser.createBrowserContext();
  const page = await open(context);
  await playAMerge(page);
  const kept = await controlled(page);
  assert.equal(kept.names.length, 1);
  assert.equal(kept.names[0], 'zephyra-' + await buildStamp(page), 'the cache is named after the build');
  assert.deepEqual(kept.files, ['/', '/DejaVuSans-Bold.woff2', '/DejaVuSans.woff2', '/icon-192.png',
                                '/icon-512.png', '/icon-maskable-512.png', '/manifest.webmanifest',
                                '/zephyra.data', '/zephyra.js', '/zephyra.wasm']);

  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions',
                 {offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
  const served = [];
  cdp.on('Network.responseReceived', (e) => served.push([e.response.url, e.response.fromServiceWorker]));
  await page.reload();
  await framesDrawn(page);
  await moreFrames(page, 30);
  const s = await store(page);
  assert.equal(s.slotUnitIDSlot2, 1, 'the offline page shows the merged kite');
  assert.equal(await page.evaluate(() => Module.zephyra.where('Button_ConsentYes')), null,
               'and the answer to the privacy question');
  const own = served.filter(([u]) => u.startsWith(url));
  assert.ok(own.length >= 5, JSON.stringify(served));
  assert.deepEqual(own.filter(([, sw]) => !sw), [], 'every file came from the service worker');
  // And it plays: another merge, offline.
  await tap(page, 'CreateBox_Button');
  await moreFrames(page, 90);
  await page.screenshot({path: path.join(shotDir, 'offline.png')});
  assert.deepEqual(page.errors, []);
  await context.close();
});

// A second build of the page in a folder of its own: this one's files, with another stamp.
function secondBuild() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zephyra-build2-'));
  const stamp = 'f'.repeat(64);
  for (const f of fs.readdirSync(buildDir)) {
    const from = path.join(buildDir, f);
    if (!fs.statSync(from).isFile()) continue;
    if (f === 'index.html' || f === 'sw.js') {
      const text = fs.readFileSync(from, 'utf8');
      const was = /[0-9a-f]{64}/.exec(text)[0];
      fs.writeFileSync(path.join(dir, f), text.replaceAll(was, stamp));
    } else {
      fs.copyFileSync(from, path.join(dir, f));
    }
  }
  return {dir, stamp};
}

test('a new build on the server waits for the player\'s tap on the update bar, then comes with the save kept', async () => {
  const own = await serve(buildDir, '127.0.0.1', 0);
  const address = `http://127.0.0.1:${own.address().port}/?skip-tutorials`;
  const next = secondBuild();
  const context = await browser.createBrowserContext();
  try {
    const page = await open(context, address);
    await playAMerge(page);
    await controlled(page);
    const first = await buildStamp(page);
    assert.notEqual(first, next.stamp);

    own.root = next.dir;  // the new build is out
    await page.reload();
    await framesDrawn(page);
    // (The new worker takes in the whole new build first: on a loaded machine, a while.)
    await page.waitForFunction(() => !document.getElementById('update').hidden, {timeout: 60000});
    assert.equal(await page.$eval('#update', (e) => e.textContent),
                 'A new version is ready - TAP TO UPDATE');
    // Until the tap, the player goes on with the build they have.
    await moreFrames(page, 60);
    assert.equal(await buildStamp(page), first);
    assert.equal(await page.evaluate(() => Module.zephyra.running()), true);
    await page.screenshot({path: path.join(shotDir, 'update-bar.png')});

    const box = await (await page.$('#update')).boundingBox();
    await Promise.all([page.waitForNavigation({timeout: 30000}),
                       page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2)]);
    await framesDrawn(page);
    assert.equal(await buildStamp(page), next.stamp, 'the new build runs');
    await moreFrames(page, 30);
    assert.equal((await store(page)).slotUnitIDSlot2, 1, 'with the save kept');
    assert.equal(await page.$eval('#update', (e) => e.hidden), true);
    assert.deepEqual(await page.evaluate(() => caches.keys()), ['zephyra-' + next.stamp],
                     'the old build\'s cache is gone');
    assert.deepEqual(page.errors, []);
  } finally {
    await context.close();
    own.close();
    fs.rmSync(next.dir, {recursive: true, force: true});
  }
});

// The colours on a coarse grid over a strip of the page's canvas (device pixels).
async function stripColours(page, x, y, w, h) {
  return page.evaluate((x, y, w, h) => {
    const g = document.getElementById('canvas').getContext('2d');
    const seen = new Set();
    for (let j = 0; j < 16; j++)
      for (let i = 0; i < 16; i++) {
        const d = g.getImageData(Math.floor(x + (w - 1) * i / 15), Math.floor(y + (h - 1) * j / 15),
                                 1, 1).data;
        seen.add(d[0] * 65536 + d[1] * 256 + d[2]);
      }
    return seen.size;
  }, x, y, w, h);
}

for (const [label, device] of [
  ['a 412 x 915 phone', phone],
  ['a 1080 x 2400 screen', {viewport: {width: 1080, height: 2400, deviceScaleFactor: 1,
                                       isMobile: true, hasTouch: true},
                            userAgent: phone.userAgent}],
]) {
  test(`${label}: the game fills the screen, with no band of one colour along an edge`, async () => {
    const context = await browser.createBrowserContext();
    const page = await open(context, url + '?skip-tutorials', device);
    await framesDrawn(page);
    await tap(page, 'Button_ConsentYes');
    await moreFrames(page, 30);
    const [cw, ch] = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      return [c.width, c.height];
    });
    // The 1080 x 1920 layout, fitted: on these tall screens, the bands above and below it.
    const scale = Math.min(cw / 1080, ch / 1920);
    const band = Math.floor((ch - 1920 * scale) / 2);
    assert.ok(band > 20, 'the screen is taller than 9:16');
    const strips = {top: [0, 0, cw, band], bottom: [0, ch - band, cw, band],
                    left: [0, 0, Math.ceil(cw * 0.03), ch], right: [cw - Math.ceil(cw * 0.03), 0,
                                                              Math.ceil(cw * 0.03), ch]};
    for (const [edge, s] of Object.entries(strips))
      assert.ok(await stripColours(page, ...s) > 3, `the ${edge} edge is drawn, not one flat colour`);
    // The layout stays whole and in place: the crate button at the bottom of the 1080 x 1920
    // area, above the band.
    const [, y] = await where(page, 'CreateBox_Button');
    const dpr = device.viewport.deviceScaleFactor;
    assert.ok(y * dpr > band && y * dpr < ch - band, `the crate button (${y}) is inside the layout`);
    await page.screenshot({path: path.join(shotDir, `fill-${device.viewport.width}x${device.viewport.height}.png`)});
    await context.close();
  });
}

test('a first visit paints its first screen before it asks for the program; a player who was here before gets it at once', async () => {
  const context = await browser.createBrowserContext();
  const page = await open(context);
  await framesDrawn(page);
  const timing = () => page.evaluate(() => {
    const at = (name) => performance.getEntriesByType('resource').find((e) => e.name.endsWith(name));
    return {fcp: performance.getEntriesByName('first-contentful-paint')[0]?.startTime,
            wasm: at('/zephyra.wasm')?.startTime, data: at('/zephyra.data')?.startTime,
            script: at('/zephyra.js')?.startTime};
  });
  const first = await timing();
  assert.ok(first.fcp > 0, 'the first screen is painted');
  for (const f of ['wasm', 'data', 'script'])
    assert.ok(first[f] >= first.fcp, `the ${f} is asked for after the first paint: ${JSON.stringify(first)}`);
  // The next visit (past the service worker, from the browser's cache) asks for all three while
  // the page is parsed, before anything is painted.
  const cdp = await page.createCDPSession();
  await cdp.send('Network.setBypassServiceWorker', {bypass: true});
  await page.reload();
  await framesDrawn(page);
  const again = await timing();
  for (const f of ['wasm', 'data', 'script'])
    assert.ok(again[f] < again.fcp, `the ${f} is asked for at once: ${JSON.stringify(again)}`);
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('the server sends the program compressed, and an unchanged file not at all', async () => {
  const get = (file, headers) => new Promise((resolve, reject) => {
    http.get(url + file, {headers}, (res) => {
      const parts = [];
      res.on('data', (d) => parts.push(d));
      res.on('end', () => resolve({status: res.statusCode, headers: res.headers, body: Buffer.concat(parts)}));
    }).on('error', reject);
  });
  const wasm = fs.readFileSync(path.join(buildDir, 'zephyra.wasm'));
  const decode = {br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync};
  for (const encoding of ['br', 'gzip']) {
    const r = await get('zephyra.wasm', {'accept-encoding': encoding});
    assert.equal(r.headers['content-encoding'], encoding);
    assert.equal(r.headers['content-type'], 'application/wasm', 'a type that lets it compile as it streams');
    assert.ok(r.body.length < wasm.length / 2, `${encoding}: ${r.body.length} of ${wasm.length} bytes`);
    assert.ok(decode[encoding](r.body).equals(wasm));
    assert.equal((await get('zephyra.wasm', {'accept-encoding': encoding, 'if-none-match': r.headers.etag})).status, 304);
  }
  const plain = await get('zephyra.wasm', {});
  assert.equal(plain.headers['content-encoding'], undefined);
  assert.ok(plain.body.equals(wasm));
  // The pictures are compressed already, and kept as they are.
  const icon = await get('icon-192.png', {'accept-encoding': 'br, gzip'});
  assert.equal(icon.headers['content-encoding'], undefined);
});
