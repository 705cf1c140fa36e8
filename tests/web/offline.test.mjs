// Installable and offline: after one visit the service worker holds the site, so a reload with
// the network cut starts the game; a new version put on the server replaces the whole offline
// copy with its own files, even where the browser's HTTP cache still holds the old ones; loads of
// the page while that copy is still coming start the version there is.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import * as h from './harness.mjs';

let server, browser;
before(async () => { server = await h.startServer(); browser = await h.launch(); });
after(async () => { await browser?.close(); await server?.close(); });

test('a reload with the network cut starts from the service worker', async () => {
  const context = await h.phoneContext(browser, { serviceWorkers: 'allow' });
  const page = await h.openPlayerPage(context, server);
  await h.offlineCopyReady(page);
  const manifest = await page.evaluate(async () => (await fetch('manifest.webmanifest')).json());
  assert.equal(manifest.display, 'standalone');
  assert.equal(manifest.orientation, 'portrait');
  server.online = false;
  await context.setOffline(true);
  const served = server.requests.length;
  await page.reload();
  await h.waitForFirstFrame(page);
  assert.equal(server.requests.length, served, 'nothing reached the server');
  assert.deepEqual(context.errors, []);
  await context.close();
});

// The next version of the site: the same build with a mark at the end of its page and code, and
// a worker of another version.
function nextVersion(dir) {
  fs.cpSync(h.siteDir, dir, { recursive: true });
  for (const name of ['knitshop.js', 'knitshop-test.js']) fs.appendFileSync(path.join(dir, name), '\n// next\n');
  const page = path.join(dir, 'index.html');
  fs.writeFileSync(page, fs.readFileSync(page, 'utf8').replace('</body>', '<!-- next --></body>'));
  const worker = path.join(dir, 'sw.js');
  const text = fs.readFileSync(worker, 'utf8');
  assert.match(text, /var VERSION = '[^']+'/);
  fs.writeFileSync(worker, text.replace(/var VERSION = '[^']+'/, "var VERSION = 'next'"));
}

test('a new version\'s offline copy holds its own files, none of the old ones', async () => {
  // A host that lets browsers keep its files for an hour, as many do.
  const host = await h.startServer(h.siteDir, { maxAge: 3600 });
  const next = fs.mkdtempSync(path.join(os.tmpdir(), 'knit-next-'));
  try {
    nextVersion(next);
    const context = await h.phoneContext(browser, { serviceWorkers: 'allow' });
    // The test build too, which the worker keeps once it has been fetched through it.
    const page = await h.openGame(context, host);
    await h.offlineCopyReady(page);
    await page.reload();
    await page.waitForFunction(() => window.knitshop && window.knitshop.ready, null, { timeout: 60000 });

    // The new version goes up while the tab is open; the next start finds it and installs it.
    host.dir = next;
    await page.reload();
    await page.waitForFunction(() => window.knitshop && window.knitshop.ready, null, { timeout: 60000 });
    assert.equal(await h.offlineCopyReady(page, 'knitshop-next'), 'knitshop-next');
    await page.reload();
    await page.waitForFunction(() => window.knitshop && window.knitshop.ready, null, { timeout: 60000 });
    assert.ok((await page.content()).includes('<!-- next -->'), 'the new version\'s page is served');

    const kept = await page.evaluate(async () => {
      const cache = await caches.open('knitshop-next');
      const out = {};
      for (const request of await cache.keys()) {
        const bytes = await (await cache.match(request)).arrayBuffer();
        const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
        out[new URL(request.url).pathname] = Array.from(digest, b => b.toString(16).padStart(2, '0')).join('');
      }
      return out;
    });
    for (const name of ['/', '/knitshop.js', '/knitshop.wasm', '/knitshop-test.js', '/knitshop-test.wasm'])
      assert.ok(name in kept, `${name} is in the offline copy (${Object.keys(kept)})`);
    for (const [name, digest] of Object.entries(kept)) {
      const file = path.join(next, name === '/' ? 'index.html' : name);
      const want = crypto.createHash('sha256').update(fs.readFileSync(file)).digest('hex');
      assert.equal(digest, want, `${name} in the offline copy is not the new version's`);
    }
    assert.deepEqual(context.errors, []);
    await context.close();
  } finally {
    await host.close();
    fs.rmSync(next, { recursive: true, force: true });
  }
});

test('loads of the page while a new version\'s copy installs start the old one whole', async () => {
  const host = await h.startServer(h.siteDir);
  const next = fs.mkdtempSync(path.join(os.tmpdir(), 'knit-next-'));
  try {
    nextVersion(next);
    const context = await h.phoneContext(browser, { serviceWorkers: 'allow' });
    const first = await h.openGame(context, host);
    const old = await h.offlineCopyReady(first);
    await first.reload();
    await first.waitForFunction(() => window.knitshop && window.knitshop.ready, null, { timeout: 60000 });
    // The new version goes up, and its code is slow to come: its copy is still filling while the
    // page is loaded again, in this tab and in another.
    host.dir = next;
    let release, asked;
    const held = new Promise(resolve => { release = resolve; });
    const installing = new Promise(resolve => { asked = resolve; });
    host.hold = name => (name === '/knitshop.wasm' ? (asked(), held) : null);
    const started = async page => {
      await page.waitForFunction(() => window.knitshop && window.knitshop.ready, null, { timeout: 60000 });
      return (await page.content()).includes('<!-- next -->') ? 'next' : 'old';
    };
    await first.reload();
    assert.equal(await started(first), 'old');
    await Promise.race([installing, new Promise((_, fail) => setTimeout(
      () => fail(new Error('the new version never began to install')), 30000).unref())]);
    const second = await context.newPage();
    await second.goto(host.url + '?test');
    assert.equal(await started(second), 'old');
    await first.reload();
    assert.equal(await started(first), 'old');
    assert.ok((await first.evaluate(() => caches.keys())).includes(old), 'the old copy went before the new one was whole');
    release();
    assert.equal(await h.offlineCopyReady(first, 'knitshop-next'), 'knitshop-next');
    await second.close();
    await first.reload();
    assert.equal(await started(first), 'next');
    assert.equal(await first.title(), 'Knit Shop');
    assert.deepEqual(context.errors, []);
    await context.close();
  } finally {
    await host.close();
    fs.rmSync(next, { recursive: true, force: true });
  }
});
