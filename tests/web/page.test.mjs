// The page at a phone's viewport and in landscape: it loads without console errors, the game
// fills a portrait phone screen (board, HUD text, no bars), and a landscape window shows the
// portrait game centred between bars. The game starts however the request for the save's lock
// goes, and the test hook answers hostile lines with the protocol's errors.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import * as h from './harness.mjs';
import * as r from './regions.mjs';

const BAR = [31, 26, 28];  // the renderer's bar colour and the page's background
let server, browser;
before(async () => { server = await h.startServer(); browser = await h.launch(); });
after(async () => { await browser?.close(); await server?.close(); });

test('a phone in portrait: no console errors, the board, the HUD text and no bars', async () => {
  const context = await h.phoneContext(browser);
  const page = await h.openGame(context, server);
  await h.until(page, d => d.ui.startButton.active);
  const image = await r.decode(page, await page.screenshot());
  for (const band of [{ x0: 0, y0: 0, x1: 1, y1: 0.02 }, { x0: 0, y0: 0.98, x1: 1, y1: 1 },
                      { x0: 0, y0: 0, x1: 0.02, y1: 1 }, { x0: 0.98, y0: 0, x1: 1, y1: 1 }])
    assert.ok(r.shareNear(image, band, BAR) < 0.2, `bar colour at ${JSON.stringify(band)}`);
  // The table in the lower half is textured: many colours, none of them the bars'.
  const table = { x0: 0.1, y0: 0.6, x1: 0.9, y1: 0.85 };
  assert.ok(r.colourCount(image, table) >= 3, 'the table is drawn');
  assert.ok(r.shareNear(image, table, BAR) < 0.01);
  // The coin counter's digits: dark text on its light plate.
  const [cx, cy] = await page.evaluate(() => window.knitshop.where('topBarCoinsText'));
  const digits = { x0: (cx - 40) / 390, y0: (cy - 14) / 844, x1: (cx + 40) / 390, y1: (cy + 14) / 844 };
  const dark = r.shareDarker(image, digits, 120);
  assert.ok(dark > 0.02 && dark < 0.6, `the counter shows text (${dark})`);
  // The test browser draws WebGL in software (SwiftShader): the canvas is not multisampled there.
  const antialias = await page.evaluate(() =>
    document.getElementById('canvas').getContext('webgl2').getContextAttributes().antialias);
  assert.equal(antialias, false, 'software WebGL draws without multisampling');
  assert.deepEqual(context.errors, []);
  await context.close();
});

test('a landscape window keeps the portrait game, centred between bars', async () => {
  const context = await h.phoneContext(browser, { viewport: { width: 844, height: 390 }, isMobile: false,
                                                  hasTouch: false, deviceScaleFactor: 1 });
  const page = await h.openGame(context, server);
  const image = await r.decode(page, await page.screenshot());
  assert.ok(r.shareNear(image, { x0: 0, y0: 0, x1: 0.25, y1: 1 }, BAR) > 0.95, 'bar on the left');
  assert.ok(r.shareNear(image, { x0: 0.75, y0: 0, x1: 1, y1: 1 }, BAR) > 0.95, 'bar on the right');
  assert.ok(r.shareNear(image, { x0: 0.4, y0: 0, x1: 0.6, y1: 1 }, BAR) < 0.05, 'the game in the middle');
  // The game's width: the columns of the middle row that are not the bars', a portrait 9:16.
  let left = 0, right = image.width - 1;
  const row = Math.floor(image.height / 2);
  const isBar = x => { const i = (row * image.width + x) * 4;
    return Math.abs(image.pixels[i] - BAR[0]) < 6 && Math.abs(image.pixels[i + 1] - BAR[1]) < 6; };
  while (left < image.width && isBar(left)) ++left;
  while (right > 0 && isBar(right)) --right;
  const width = right - left + 1;
  assert.ok(Math.abs(width - 390 * 9 / 16) <= 3, `game width ${width}`);
  assert.deepEqual(context.errors, []);
  await context.close();
});

test('a browser zoomed out draws at the screen\'s pixels, the game whole and centred', async () => {
  // Below a pixel ratio of 1 the screen has fewer pixels than the page has CSS pixels; a canvas of
  // CSS pixels paints pixels nobody sees, and a large one goes past what the browser draws (about
  // 33 million pixels here), which crops and shifts the picture.
  const screens = [
    { how: 'a phone zoomed out to half', viewport: { width: 390, height: 844 }, ratio: 0.5, touch: true },
    { how: 'a wide window zoomed out to a quarter', viewport: { width: 8000, height: 4500 }, ratio: 0.25 },
  ];
  for (const { how, viewport, ratio, touch } of screens) {
    const context = await h.phoneContext(browser, { viewport, deviceScaleFactor: ratio, isMobile: !!touch,
                                                    hasTouch: !!touch });
    const page = await h.openGame(context, server);
    await h.until(page, d => d.ui.startButton.active && d.ui.startButton.interactable);
    const canvas = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      const gl = c.getContext('webgl2');
      return [c.width, c.height, gl.drawingBufferWidth, gl.drawingBufferHeight];
    });
    const pixels = [Math.round(viewport.width * ratio), Math.round(viewport.height * ratio)];
    assert.deepEqual(canvas, [...pixels, ...pixels], how);
    // The middle row: the portrait game between two bars of one width (none on a portrait phone).
    const row = await r.decode(page, await page.screenshot({
      clip: { x: 0, y: Math.floor(viewport.height / 2), width: viewport.width, height: 1 }, scale: 'css' }));
    const isBar = x => [0, 1, 2].every(c => Math.abs(row.pixels[x * 4 + c] - BAR[c]) < 6);
    let left = 0, right = row.width - 1;
    while (left < row.width && isBar(left)) ++left;
    while (right > 0 && isBar(right)) --right;
    const bars = [left, row.width - 1 - right], width = right - left + 1;
    const slack = 2 / ratio;
    assert.ok(Math.abs(bars[0] - bars[1]) <= slack, `${how}: bars ${bars}`);
    assert.ok(Math.abs(width - Math.min(viewport.width, viewport.height * 9 / 16)) <= slack, `${how}: game width ${width}`);
    const [sx, sy] = await page.evaluate(() => window.knitshop.where('startButton'));
    if (touch) await page.touchscreen.tap(sx, sy);
    else await page.mouse.click(sx, sy);
    await h.until(page, d => d.game.isPlaying, 20000);
    assert.deepEqual(context.errors, [], how);
    await context.close();
  }
});

test('the loading bar is not full before the game is drawn, however the server sends the code', async () => {
  for (const gzip of [false, true]) {
    const host = await h.startServer(h.siteDir, { gzip });
    try {
      const context = await h.phoneContext(browser);
      await context.addInitScript(() => {
        window.barWhileLoading = [];
        document.addEventListener('DOMContentLoaded', () => {
          const fill = document.getElementById('fill'), cover = document.getElementById('cover');
          new MutationObserver(() => {
            if (cover.style.display !== 'none') window.barWhileLoading.push(parseFloat(fill.style.width));
          }).observe(fill, { attributes: true });
        });
      });
      const page = await h.openGame(context, host);
      const widths = await page.evaluate(() => window.barWhileLoading);
      const how = gzip ? 'compressed' : 'plain';
      assert.ok(widths.length >= 1 && Math.max(...widths) > 5, `${how}: the bar moved ${widths}`);
      assert.ok(Math.max(...widths) <= 90, `${how}: the bar was full while loading: ${widths}`);
      assert.deepEqual(context.errors, [], how);
      await context.close();
    } finally {
      await host.close();
    }
  }
});

// While the code loads the cover is all there is to touch: a pinch on it zooms nothing (a page
// zoomed then stays so, as the game's canvas takes every touch and lets none zoom back out), and a
// finger put down on it before the game is drawn and lifted after clicks nothing.
test('touches on the loading cover neither zoom the page nor reach the game', async () => {
  const context = await h.phoneContext(browser);
  const page = await context.newPage();
  let release;
  const held = new Promise(resolve => { release = resolve; });
  await page.route('**/knitshop-test.wasm', async route => { await held; await route.continue(); });
  await page.goto(server.url + '?test');
  await page.waitForFunction(() => document.getElementById('cover').style.display !== 'none' &&
                             document.getElementById('fill').style.width === '5%');
  const cdp = await context.newCDPSession(page);
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  const pinch = async () => {
    await touch('touchStart', [{ x: 150, y: 400, id: 0 }, { x: 240, y: 400, id: 1 }]);
    for (let i = 1; i <= 10; ++i)
      await touch('touchMove', [{ x: 150 - 10 * i, y: 400, id: 0 }, { x: 240 + 10 * i, y: 400, id: 1 }]);
    await touch('touchEnd', []);
    await h.frames(page, 10);
    return page.evaluate(() => visualViewport.scale);
  };
  assert.equal(await pinch(), 1, 'a pinch on the loading cover zoomed the page');
  // A finger down where START will be, held until the game is drawn.
  await touch('touchStart', [{ x: 195, y: 700, id: 0 }]);
  release();
  await page.waitForFunction(() => window.knitshop && window.knitshop.ready, null, { timeout: 60000 });
  await h.until(page, d => d.ui.startButton.active && d.ui.startButton.interactable);
  const [sx, sy] = await page.evaluate(() => window.knitshop.where('startButton'));
  await touch('touchMove', [{ x: sx, y: sy, id: 0 }]);
  await touch('touchEnd', []);
  await h.frames(page, 10);
  assert.equal((await h.dump(page)).game.isPlaying, false, 'a finger from the loading cover clicked START');
  assert.equal(await pinch(), 1, 'a pinch on the game zoomed the page');
  await page.touchscreen.tap(sx, sy);
  await h.until(page, d => d.game.isPlaying);
  assert.deepEqual(context.errors, []);
  await context.close();
});

test('without ?test the page exposes no hook', async () => {
  const context = await h.phoneContext(browser);
  const page = await h.openPlayerPage(context, server);
  assert.equal(await page.evaluate(() => typeof window.knitshop), 'undefined');
  assert.deepEqual(context.errors, []);
  await context.close();
});

test('the game starts however the request for the save\'s lock goes', async () => {
  const ways = {
    'the request throws': () => {
      if (navigator.locks) navigator.locks.request = () => { throw new DOMException('denied', 'SecurityError'); };
    },
    'the request is refused': () => {
      if (navigator.locks) navigator.locks.request = () => Promise.reject(new DOMException('denied', 'SecurityError'));
    },
    'no Web Locks API': () => { Object.defineProperty(Navigator.prototype, 'locks', { get: () => undefined }); },
  };
  for (const [how, plant] of Object.entries(ways)) {
    const context = await h.phoneContext(browser);
    await context.addInitScript(plant);
    const page = await context.newPage();
    await page.goto(server.url + '?test');
    await page.waitForFunction(() => window.knitshop && window.knitshop.ready, null, { timeout: 30000 })
      .catch(() => assert.fail(`${how}: the game never started`));
    // Nothing tells this tab another one holds the save: it keeps it.
    assert.equal(await page.title(), 'Knit Shop', how);
    assert.deepEqual(context.errors, [], how);
    await context.close();
  }
});

test('the hook answers hostile lines with errors and the game goes on', async () => {
  const context = await h.phoneContext(browser);
  const page = await h.openGame(context, server);
  const lines = [
    ['x'.repeat(4000000), /^unknown command ".*\(4000000 bytes\)/],
    // A name is echoed as the runner echoes it: shortened, its control characters spelt out.
    ['click ' + 'y'.repeat(3000000), /^click: no object named "y+"\.\.\. \(3000000 bytes\)$/],
    [12345, /^unknown command "12345"/],
    // A NUL is part of the line, as in a script: not where the line ends.
    ['click startButton\u0000 and more', /^click: no object named "startButton\\x00 and more"$/],
    // A lone surrogate has no UTF-8: it is the replacement character, and the one after it stays.
    ['click \uDC00x', /^click: no object named "\uFFFDx"$/],
    ['wait 1', /real time/],
  ];
  for (const [line, error] of lines) {
    const out = await h.command(page, line);
    assert.equal(out.length, 1, String(line).slice(0, 20));
    assert.equal(typeof out[0].frame, 'number');
    assert.match(out[0].error, error);
  }
  assert.equal(await page.evaluate(() => window.knitshop.where('z'.repeat(3000000))), null);
  assert.equal(await page.evaluate(() => window.knitshop.where('startButton\u0000')), null);
  assert.equal((await h.dump(page)).game.isPlaying, false, 'a hostile line started the level');
  // A line the page's memory cannot take is refused in the protocol's form too.
  const refused = await page.evaluate(() => {
    const malloc = Module._malloc;
    Module._malloc = () => 0;
    try { return window.knitshop.command('dump'); } finally { Module._malloc = malloc; }
  });
  assert.equal(refused.length, 1);
  assert.match(refused[0].error, /does not fit/);
  // The game is whole: it dumps and takes commands.
  await h.until(page, d => d.ui.startButton.active && d.ui.startButton.interactable);
  assert.ok((await h.command(page, 'click startButton')).every(line => !line.error));
  await h.until(page, d => d.game.isPlaying);
  assert.deepEqual(context.errors, []);
  await context.close();
});
