// What the page's tests share: the phone they run on and a player's actions on the canvas
// (touches at the places the game reports for its objects), and what the game's store holds.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import {serve} from './serve.mjs';

// The build folder and the folder for screenshots a test file is given (node FILE BUILD [SHOTS]).
export function folders() {
  const buildDir = path.resolve(process.argv[2] || 'build-web');
  const shotDir = path.resolve(process.argv[3] || path.join(buildDir, 'test-shots'));
  fs.mkdirSync(shotDir, {recursive: true});
  return {buildDir, shotDir};
}

// The page served from `buildDir` on 127.0.0.1 and Debian's chromium to open it, with the
// browser's own `args`.
export async function launch(buildDir, args) {
  const server = await serve(buildDir, '127.0.0.1', 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', ...args],
  });
  return {server, url, browser};
}

export const phone = {
  viewport: {width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true},
  userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) ' +
             'Chrome/156.0 Mobile Safari/537.36',
};

export const goodAnswer = '<AdNetwork><interstitialRateGameOver>3</interstitialRateGameOver>' +
                   '<showCrossPromo>0</showCrossPromo><customVariable>0</customVariable></AdNetwork>';

export async function framesDrawn(page, n = 20) {
  await page.waitForFunction(
      (k) => window.Module && Module.zephyra && Module.zephyra.frames() >= k, {timeout: 30000}, n);
}

// Waits until `count` more frames were drawn (the game moves on by about as many steps).
export async function moreFrames(page, count) {
  const start = await page.evaluate(() => Module.zephyra.frames());
  await page.waitForFunction((s, k) => Module.zephyra.frames() >= s + k, {timeout: 30000}, start,
                             count);
}

export async function where(page, name) {
  const p = await page.evaluate((n) => Module.zephyra.where(n), name);
  assert.ok(p, `${name} is on screen`);
  return p;
}

export async function tap(page, name) {
  const [x, y] = await where(page, name);
  await page.touchscreen.tap(x, y);
  await moreFrames(page, 10);
}

// A finger's drag from one object to another, in small moves as a finger goes.
export async function drag(page, from, to) {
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

export const store = (page) => page.evaluate(() => Module.zephyra.dump());
export const saved = (page, key) => page.evaluate((k) => localStorage.getItem('zephyra/k/' + k), key);

// Waits until the page has kept its first screen's pictures (encoding them takes a while).
export async function firstScreenKept(page) {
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
