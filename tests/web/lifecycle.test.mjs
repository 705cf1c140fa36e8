// The page's life: hidden, the game pauses (and goes on as it was when shown again); a lost WebGL
// context is restored and the game draws again where it was.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import * as h from './harness.mjs';
import * as r from './regions.mjs';

let server, browser;
before(async () => { server = await h.startServer(); browser = await h.launch(); });
after(async () => { await browser?.close(); await server?.close(); });

test('a hidden page pauses and a shown one goes on', async () => {
  const context = await h.phoneContext(browser);
  const page = await h.openGame(context, server);
  assert.equal((await h.dump(page)).game.isPaused, false);
  await h.setHidden(page, true);
  assert.equal((await h.dump(page)).game.isPaused, true);
  await h.setHidden(page, false);
  assert.equal((await h.dump(page)).game.isPaused, false);
  assert.deepEqual(context.errors, []);
  await context.close();
});

test('a lost and restored WebGL context draws the game again', async () => {
  const context = await h.phoneContext(browser);
  const page = await h.openGame(context, server);
  await h.until(page, d => d.ui.startButton.active);
  const region = { x0: 0, y0: 0.55, x1: 1, y1: 0.85 };
  const before = r.colourCount(await r.decode(page, await page.screenshot()), region);
  await page.evaluate(() => new Promise(resolve => {
    const canvas = document.getElementById('canvas');
    const gl = canvas.getContext('webgl2');
    const ext = gl.getExtension('WEBGL_lose_context');
    canvas.addEventListener('webglcontextlost', () => setTimeout(() => ext.restoreContext(), 100), { once: true });
    canvas.addEventListener('webglcontextrestored', () => resolve(), { once: true });
    ext.loseContext();
  }));
  // Drawn again: wait for a few frames of the restored context, then look.
  await page.evaluate(() => new Promise(resolve => {
    let n = 0;
    const next = () => (++n >= 5 ? resolve() : requestAnimationFrame(next));
    requestAnimationFrame(next);
  }));
  const after = r.colourCount(await r.decode(page, await page.screenshot()), region);
  assert.ok(before >= 3 && after >= before - 2, `colours before ${before}, after ${after}`);
  assert.equal((await h.dump(page)).ui.startButton.active, true);
  assert.deepEqual(context.errors, []);
  await context.close();
});
