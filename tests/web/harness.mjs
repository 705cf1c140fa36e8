// What the browser tests share: a static server for the built site (which can be cut off to
// play a lost network), Debian's Chromium through playwright-core at a phone's viewport with
// touch, the page's console collected, and waits on the page's test hook, never fixed sleeps.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { chromium } from 'playwright-core';

export const siteDir = process.env.KNIT_SITE_DIR ||
  path.resolve(path.dirname(new URL(import.meta.url).pathname), '../../build/web/site');
export const chromiumPath = process.env.KNIT_CHROMIUM || '/usr/bin/chromium';
export const phone = { width: 390, height: 844 };

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.json': 'application/json',
};

/// Serves dir (siteDir unless told) on 127.0.0.1 at an unused port; `state.dir` may be pointed at
/// another build later (a new version put online). While `online` is false every request fails as
/// an unreachable host would (the socket is destroyed). Responses say no-cache, or with maxAge
/// (seconds) may be kept by the browser's HTTP cache for that long, as many static hosts allow;
/// with gzip every file is sent compressed (its Content-Length the compressed size), as most do.
/// `state.hold`, when set, is asked for each request's path: a promise it returns holds the answer
/// back until it settles (a slow download).
export async function startServer(dir = siteDir, { maxAge, gzip } = {}) {
  const state = { online: true, requests: [], dir };
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://x');
    state.requests.push(url.pathname);
    if (!state.online) { req.socket.destroy(); return; }
    if (state.hold) {
      const wait = state.hold(url.pathname);
      if (wait) { wait.then(() => answer(req, res, url)); return; }
    }
    answer(req, res, url);
  });
  const answer = (req, res, url) => {
    let file = path.join(state.dir, decodeURIComponent(url.pathname));
    if (!file.startsWith(state.dir)) { res.writeHead(403).end(); return; }
    if (file.endsWith('/')) file = path.join(file, 'index.html');
    fs.readFile(file, (err, data) => {
      if (err) { res.writeHead(404).end(); return; }
      const body = gzip ? zlib.gzipSync(data) : data;
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                           'Content-Length': body.length, ...(gzip ? { 'Content-Encoding': 'gzip' } : {}),
                           'Cache-Control': maxAge ? `max-age=${maxAge}` : 'no-cache' });
      res.end(body);
    });
  };
  await new Promise(resolve => server.listen(0, '127.0.0.1', resolve));
  state.url = `http://127.0.0.1:${server.address().port}/`;
  state.close = () => new Promise(resolve => { server.closeAllConnections(); server.close(resolve); });
  return state;
}

export async function launch() {
  return chromium.launch({ executablePath: chromiumPath, headless: true,
                           args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'] });
}

/// A phone-shaped context (touch, mobile, pixel ratio 2 unless told) whose pages log their
/// console errors and uncaught exceptions into `errors`.
export async function phoneContext(browser, options = {}) {
  const context = await browser.newContext({
    viewport: options.viewport || phone, deviceScaleFactor: options.deviceScaleFactor || 2,
    isMobile: options.isMobile ?? true, hasTouch: options.hasTouch ?? true, serviceWorkers: options.serviceWorkers || 'block',
  });
  context.errors = [];
  context.on('page', page => watch(page, context.errors));
  return context;
}

export function watch(page, errors) {
  page.on('console', m => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', e => errors.push(String(e)));
}

/// Opens the page with the test hook and waits until its first frame is drawn.
export async function openGame(context, server, query = '?test') {
  const page = await context.newPage();
  await page.goto(server.url + query);
  await page.waitForFunction(() => window.knitshop && window.knitshop.ready, null, { timeout: 60000 });
  return page;
}

/// Opens the page as a player does (no hook) and waits until its first frame is drawn.
export async function openPlayerPage(context, server) {
  const page = await context.newPage();
  await page.goto(server.url);
  await waitForFirstFrame(page);
  return page;
}

export function waitForFirstFrame(page) {
  return page.waitForFunction(() => document.getElementById('cover').style.display === 'none', null,
                              { timeout: 60000 });
}

export const dump = page => page.evaluate(() => window.knitshop.dump());
export const command = (page, line) => page.evaluate(l => window.knitshop.command(l), line);

/// Waits until fn(dump) is true; fn is a function source evaluated in the page.
export async function until(page, predicate, timeout = 60000) {
  await page.waitForFunction(`(${predicate})(window.knitshop.dump())`, null, { timeout, polling: 50 });
}

/// Plays the page hidden (another app in front, the screen off) or shown again.
export function setHidden(page, hidden) {
  return page.evaluate(value => {
    Object.defineProperty(document, 'hidden', { value, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: value ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

/// Waits until the page is controlled by an activated service worker whose offline copy is the
/// only one kept, under the name `cache` when given. (A waitForFunction predicate must not be
/// async: the promise it returns is truthy at once.)
export function offlineCopyReady(page, cache) {
  return page.evaluate(async cache => {
    const registration = await navigator.serviceWorker.ready;
    for (const deadline = Date.now() + 60000; Date.now() < deadline;) {
      const names = await caches.keys();
      if (registration.active && registration.active.state === 'activated' && navigator.serviceWorker.controller &&
          names.length === 1 && (!cache || names[0] === cache))
        return names[0];
      await new Promise(resolve => setTimeout(resolve, 50));
    }
    throw new Error(`no single activated offline copy${cache ? ' named ' + cache : ''}: ${await caches.keys()}`);
  }, cache);
}

/// Waits until the page has drawn n more frames.
export function frames(page, n) {
  return page.evaluate(n => new Promise(resolve => {
    let left = n;
    const next = () => (--left <= 0 ? resolve() : requestAnimationFrame(next));
    requestAnimationFrame(next);
  }), n);
}
