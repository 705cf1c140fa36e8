// Installable and offline: after one visit the service worker holds the site, so a reload with
// the network cut starts the game.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import * as h from './harness.mjs';

let server, browser;
before(async () => { server = await h.startServer(); browser = await h.launch(); });
after(async () => { await browser?.close(); await server?.close(); });

test('a reload with the network cut starts from the service worker', async () => {
  const context = await h.phoneContext(browser, { serviceWorkers: 'allow' });
  const page = await h.openPlayerPage(context, server);
  await page.waitForFunction(async () => {
    const registration = await navigator.serviceWorker.ready;
    return registration.active && registration.active.state === 'activated' && navigator.serviceWorker.controller;
  }, null, { timeout: 60000 });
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
