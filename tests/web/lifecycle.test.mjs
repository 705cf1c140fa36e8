// The page's life: hidden, the game pauses (and goes on as it was when shown again); a lost WebGL
// context is restored and the game draws again where it was; sound waits for the first tap, as
// browsers make it, and then plays what the settings let play.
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

// A browser that keeps audio suspended until a gesture, as phones' do. This headless one lets it
// start at once and counts a touchstart as a gesture, so the init script makes it strict: a new
// context is suspended, and resume() works only within five seconds of an event that the HTML
// standard lets activate a page (a touchend, a click, a key or mouse press, never a touchstart).
// What reaches the speakers is read from an analyser in front of them. Before the first tap
// nothing plays; after it the music does, unless it or all sound is off, and not while hidden.
test('the music starts with the first tap and stays quiet when switched off', async () => {
  const saves = {
    'music on': { stored: null, heard: true },
    'music off': { stored: '{"musicOptions": 1}', heard: false },
    'sound off': { stored: '{"soundOptions": 1}', heard: false },
  };
  for (const [how, { stored, heard }] of Object.entries(saves)) {
    const context = await h.phoneContext(browser);
    await context.addInitScript(stored => {
      if (stored && location.protocol === 'http:') localStorage.setItem('knitshop/prefs.json', stored);
      const Base = window.AudioContext, contexts = [];
      let gesture = -Infinity;
      for (const type of ['touchend', 'click', 'keydown', 'mousedown'])
        addEventListener(type, () => { gesture = performance.now(); }, true);
      window.AudioContext = function (options) {
        const context = new Base(options);
        context.suspend();
        const resume = context.resume.bind(context);
        context.resume = () => (performance.now() - gesture < 5000 ? resume() : Promise.resolve());
        const meter = context.createAnalyser();
        meter.connect(context.destination);
        Object.defineProperty(context, 'destination', { value: meter });
        contexts.push(context);
        return context;
      };
      window.AudioContext.prototype = Base.prototype;
      // A suspended context plays nothing (its analyser keeps showing the last samples it had).
      window.loudest = () => Math.max(0, ...contexts.filter(c => c.state === 'running').map(c => {
        const samples = new Float32Array(c.destination.fftSize);
        c.destination.getFloatTimeDomainData(samples);
        return Math.max(...samples.map(Math.abs));
      }));
      window.audioStates = () => contexts.map(c => c.state);
    }, stored);
    const page = await h.openGame(context, server);
    await h.until(page, d => d.ui.startButton.active);
    const loudest = async () => {
      let most = 0;
      for (let i = 0; i < 15; ++i) {
        most = Math.max(most, await page.evaluate(() => window.loudest()));
        await h.frames(page, 6);
      }
      return most;
    };
    assert.deepEqual(await page.evaluate(() => window.audioStates()), ['suspended'], how);
    assert.equal(await loudest(), 0, `${how}: heard before the first tap`);
    // A tap on the customer, where no button is.
    await page.touchscreen.tap(195, 300);
    await page.waitForFunction(() => window.audioStates()[0] === 'running', null, { timeout: 10000 })
      .catch(() => assert.fail(`${how}: the first tap did not start the sound`));
    const most = await loudest();
    if (heard) {
      assert.ok(most > 0.02, `${how}: no music after the first tap (${most})`);
      // Hidden, nothing plays; shown and tapped again, the music goes on.
      await h.setHidden(page, true);
      await page.waitForFunction(() => window.audioStates()[0] === 'suspended', null, { timeout: 10000 });
      assert.equal(await loudest(), 0, `${how}: heard while hidden`);
      await h.setHidden(page, false);
      await page.touchscreen.tap(195, 300);
      assert.ok(await loudest() > 0.02, `${how}: no music once shown again`);
    } else {
      assert.equal(most, 0, `${how}: heard after the first tap`);
    }
    assert.deepEqual(context.errors, [], how);
    await context.close();
  }
});
