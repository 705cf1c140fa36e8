// Real touches: a tap on START starts the level, a finger held on a yarn ball knits stitches and
// vibrates, a second finger meanwhile is ignored, and lifting the finger stops the needles. A
// finger the system takes away (a cancelled touch, the page hidden) clicks nothing.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import * as h from './harness.mjs';

let server, browser;
before(async () => { server = await h.startServer(); browser = await h.launch(); });
after(async () => { await browser?.close(); await server?.close(); });

test('a tap on START and a finger held on a ball knit stitches and vibrate', async () => {
  const context = await h.phoneContext(browser);
  await context.addInitScript(() => {
    window.vibrations = [];
    Object.defineProperty(navigator, 'vibrate', { value: ms => { window.vibrations.push(ms); return true; } });
  });
  const page = await h.openGame(context, server);
  await h.until(page, d => d.ui.startButton.active && d.ui.startButton.interactable);
  const [sx, sy] = await page.evaluate(() => window.knitshop.where('startButton'));
  await page.touchscreen.tap(sx, sy);
  await h.until(page, d => d.game.isPlaying && d.board.totalNodes > 0);
  // The board zooms onto the item; the ball is held once it is where the finger can reach it.
  await h.until(page, d => d.ui.Ball0.active);
  const ball = await page.evaluate(() => window.knitshop.where('Ball0'));
  const other = await page.evaluate(() => window.knitshop.where('settingsButton'));
  const cdp = await context.newCDPSession(page);
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  await touch('touchStart', [{ x: ball[0], y: ball[1], id: 0 }]);
  await h.until(page, d => d.board.currentNode >= 3);
  // A second finger, on the settings button, reaches nothing.
  const colour = (await h.dump(page)).game.currentSelectedColor;
  await touch('touchStart', [{ x: ball[0], y: ball[1], id: 0 }, { x: other[0], y: other[1], id: 1 }]);
  await touch('touchMove', [{ x: ball[0], y: ball[1], id: 0 }]);
  const held = (await h.dump(page)).board.currentNode;
  await h.until(page, `d => d.board.currentNode >= ${held + 2}`);
  assert.equal((await h.dump(page)).game.currentSelectedColor, colour);
  assert.equal((await h.dump(page)).game.isPaused, false);
  await touch('touchEnd', []);
  // Lifted: the needles stop.
  await page.waitForFunction(() => {
    const now = window.knitshop.dump().board.currentNode;
    const before = window.lastNode;
    window.lastNode = now;
    return before === now;
  }, null, { polling: 500, timeout: 20000 });
  const stopped = (await h.dump(page)).board.currentNode;
  assert.ok(stopped >= 5);
  const vibrations = await page.evaluate(() => window.vibrations);
  assert.ok(vibrations.length > 0 && vibrations.every(ms => ms === 15), `vibrations ${vibrations}`);
  assert.deepEqual(context.errors, []);
  await context.close();
});

test('a finger the system takes away from a button clicks nothing', async () => {
  const context = await h.phoneContext(browser);
  const page = await h.openGame(context, server);
  const cdp = await context.newCDPSession(page);
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  await h.until(page, d => d.ui.startButton.active && d.ui.startButton.interactable);
  const [sx, sy] = await page.evaluate(() => window.knitshop.where('startButton'));
  const takenAway = {
    'a cancelled touch (a system gesture, a call)': () => touch('touchCancel', []),
    'the page hidden and shown while the finger is down': async () => {
      await h.setHidden(page, true);
      await h.setHidden(page, false);
      await touch('touchEnd', []);
    },
  };
  for (const [how, takeAway] of Object.entries(takenAway)) {
    await touch('touchStart', [{ x: sx, y: sy, id: 0 }]);
    await h.frames(page, 2);
    await takeAway();
    await h.frames(page, 10);
    const game = (await h.dump(page)).game;
    assert.equal(game.isPlaying, false, `${how}: START was clicked`);
    assert.equal(game.isPaused, false, how);
  }
  // The button is not left pressed: the next tap starts the level.
  await page.touchscreen.tap(sx, sy);
  await h.until(page, d => d.game.isPlaying);
  assert.deepEqual(context.errors, []);
  await context.close();
});
