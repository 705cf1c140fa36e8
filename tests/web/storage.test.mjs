// Saves in the browser: coins that land are in storage before the next task of the page, so a
// reload at that instant keeps them; a corrupt stored save is moved aside, never lost. A browser
// that keeps nothing, or whose storage fills up, has the game say so and play on from memory.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import * as h from './harness.mjs';

let server, browser;
before(async () => { server = await h.startServer(); browser = await h.launch(); });
after(async () => { await browser?.close(); await server?.close(); });

test('a reload at once after a coin lands keeps the coins', async () => {
  const context = await h.phoneContext(browser);
  const page = await h.openGame(context, server);
  await h.until(page, d => d.ui.startButton.active && d.ui.startButton.interactable);
  h.command(page, 'click startButton');
  await h.until(page, d => d.game.isPlaying && d.board.totalNodes > 0);
  // The first item is of one colour: the first ball held knits it to the end, and its coins fly.
  await h.command(page, 'press Ball0');
  // In the page itself, between two frames: the first coin seen is followed by the reload.
  await page.evaluate(() => new Promise(() => {
    const look = () => {
      const coins = window.knitshop.dump().coins;
      if (coins > 0) {
        sessionStorage.setItem('coinsBefore', String(coins));
        location.reload();
      } else {
        setTimeout(look, 0);
      }
    };
    look();
  })).catch(() => {});  // the reload ends the evaluation
  await page.waitForFunction(() => sessionStorage.getItem('coinsBefore') && window.knitshop && window.knitshop.ready,
                             null, { timeout: 60000 });
  const before = Number(await page.evaluate(() => sessionStorage.getItem('coinsBefore')));
  assert.ok(before > 0);
  // The page may run a frame or two between that look and the reload, landing more coins: none of
  // those seen may be lost.
  const after = (await h.dump(page)).coins;
  assert.ok(after >= before, `${after} coins after the reload, ${before} seen before it`);
  assert.deepEqual(context.errors, []);
  await context.close();
});

test('a corrupt stored save is moved aside and the game starts afresh', async () => {
  const context = await h.phoneContext(browser);
  await context.addInitScript(() => {
    if (!sessionStorage.getItem('planted')) {
      sessionStorage.setItem('planted', '1');
      localStorage.setItem('knitshop/prefs.json', '{"Coins": 5');
    }
  });
  const page = await h.openGame(context, server);
  assert.equal((await h.dump(page)).coins, 0);
  const keys = await page.evaluate(() => Object.keys(localStorage));
  const aside = keys.filter(k => k.startsWith('knitshop/prefs.json.corrupt-'));
  assert.equal(aside.length, 1, keys.join(' '));
  assert.equal(await page.evaluate(k => localStorage.getItem(k), aside[0]), '{"Coins": 5');
  await context.close();
});

test('a second tab plays from memory and leaves the first one\'s save alone', async () => {
  const context = await h.phoneContext(browser);
  const first = await h.openGame(context, server);
  await h.until(first, d => d.ui.startButton.active && d.ui.startButton.interactable);
  assert.equal(await first.title(), 'Knit Shop');
  const stored = () => first.evaluate(() => JSON.parse(localStorage.getItem('knitshop/prefs.json') || '{}').Coins || 0);
  const coinsBefore = await stored();

  // The second tab earns coins of its own; none of them may reach the save.
  const second = await h.openGame(context, server);
  assert.equal(await second.title(), 'Knit Shop (progress not kept)');
  await h.until(second, d => d.ui.startButton.active && d.ui.startButton.interactable);
  await h.command(second, 'click startButton');
  await h.until(second, d => d.game.isPlaying && d.board.totalNodes > 0);
  await h.command(second, 'press Ball0');
  await h.until(second, `d => d.coins > ${coinsBefore + 2}`);
  await h.command(second, 'release Ball0');
  await second.evaluate(() => new Promise(resolve => setTimeout(resolve, 500)));
  assert.equal(await stored(), coinsBefore);

  // Once the first tab is gone, the next one opened keeps the save again.
  await first.close();
  await second.close();
  const third = await h.openGame(context, server);
  assert.equal(await third.title(), 'Knit Shop');
  assert.equal((await h.dump(third)).coins, coinsBefore);
  await context.close();
});

// Where the browser keeps nothing, the game plays from memory and says so, on the game and in the
// title, from its first frame. A save the browser still reads but can no longer write (storage
// full) is played from, and stays as it was; so does a corrupt one that cannot be moved aside
// (no room for its copy), which the game must not overwrite.
test('a browser that cannot keep the save says so and plays from memory', async () => {
  const refuse = () => { throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };
  const ways = [
    { how: 'site data blocked (storage and the save\'s lock refused)', deny: () => {
      Object.defineProperty(window, 'localStorage', {
        get() { throw new DOMException('The operation is insecure.', 'SecurityError'); } });
      if (navigator.locks) navigator.locks.request = () => Promise.reject(new DOMException('denied', 'SecurityError'));
    } },
    { how: 'private browsing without room to write', deny: refuse => { Storage.prototype.setItem = refuse; } },
    { how: 'storage full at the first write, a save in it', save: '{"Coins": 77, "FirstTime": "No"}', coins: 77,
      deny: refuse => { Storage.prototype.setItem = refuse; } },
    { how: 'a corrupt save and no room for its copy', save: '{"Coins": 5', deny: refuse => {
      const setItem = Storage.prototype.setItem;
      Storage.prototype.setItem = function (key, value) {
        if (key.includes('.corrupt-')) refuse();
        return setItem.call(this, key, value);
      };
    } },
  ];
  for (const { how, deny, save, coins = 0 } of ways) {
    const context = await h.phoneContext(browser);
    await context.addInitScript(`(() => {
      if (${JSON.stringify(save || null)} && location.protocol === 'http:')
        localStorage.setItem('knitshop/prefs.json', ${JSON.stringify(save || null)});
      (${deny})(${refuse});
    })()`);
    const page = await h.openGame(context, server);
    assert.equal(await page.title(), 'Knit Shop (progress not kept)', how);
    const notice = (await h.dump(page)).ui.noticeText;
    assert.ok(notice && notice.active, `${how}: no notice`);
    assert.match(notice.text, /^Not saved$/, how);
    assert.equal((await h.dump(page)).coins, coins, how);
    // It plays: the level starts under the notice, and what it earns stays in memory.
    await h.until(page, d => d.ui.startButton.active && d.ui.startButton.interactable);
    await h.command(page, 'click startButton');
    await h.until(page, d => d.game.isPlaying && d.board.totalNodes > 0);
    await h.command(page, 'press Ball0');
    await h.until(page, `d => d.coins > ${coins + 2}`);
    await h.setHidden(page, true);
    await h.setHidden(page, false);
    if (save) {
      const stored = await page.evaluate(() => localStorage.getItem('knitshop/prefs.json'));
      assert.equal(stored, save, `${how}: the save changed`);
    }
    assert.equal(await page.title(), 'Knit Shop (progress not kept)', how);
    assert.deepEqual(context.errors, [], how);
    await context.close();
  }
});

// Storage that fills up in the middle of a game: said once, the game goes on from memory, the save
// stays the last one written; once there is room again the next save lands and the notice goes.
test('storage that fills up mid-game is said once and what was saved stays', async () => {
  const context = await h.phoneContext(browser);
  await context.addInitScript(() => {
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = function (key, value) {
      if (window.storageFull) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      return setItem.call(this, key, value);
    };
  });
  const warnings = [];
  context.on('console', m => { if (/refuses|cannot save/.test(m.text())) warnings.push(m.text()); });
  const page = await h.openGame(context, server);
  const stored = () => page.evaluate(() => JSON.parse(localStorage.getItem('knitshop/prefs.json') || '{}'));
  await h.until(page, d => d.ui.startButton.active && d.ui.startButton.interactable);
  assert.equal(await page.title(), 'Knit Shop');
  assert.equal((await h.dump(page)).ui.noticeText, undefined);
  await h.command(page, 'click startButton');
  await h.until(page, d => d.game.isPlaying && d.board.totalNodes > 0);
  await h.command(page, 'press Ball0');
  await h.until(page, d => d.coins > 2);
  // Full between two frames, with coins still coming: the save as it is at that instant stays.
  const kept = await page.evaluate(() => {
    window.storageFull = true;
    return localStorage.getItem('knitshop/prefs.json');
  });
  await h.command(page, 'release Ball0');
  // A setting changed now is a save that cannot be written.
  await h.command(page, 'click settingsButton');
  await h.until(page, d => d.ui.soundToggle.active && d.ui.soundToggle.interactable);
  await h.command(page, 'click soundToggle');
  await h.until(page, d => d.ui.noticeText && d.ui.noticeText.active);
  assert.equal(await page.title(), 'Knit Shop (progress not kept)');
  assert.match((await h.dump(page)).ui.noticeText.text, /^Not saved$/);
  assert.equal((await h.dump(page)).prefs.soundOptions, 1, 'the setting is kept in memory');
  await h.command(page, 'click settingsCloseButton');
  await h.setHidden(page, true);
  await h.setHidden(page, false);
  assert.equal(await page.evaluate(() => localStorage.getItem('knitshop/prefs.json')), kept,
               'the save changed while the storage was full');
  // Each file that cannot be written is said once in the log, however many saves fail.
  assert.ok(warnings.length >= 1 && new Set(warnings).size === warnings.length, warnings.join(' | '));

  // Room again: the next save (the page hidden) lands, and the game says nothing more.
  await page.evaluate(() => { window.storageFull = false; });
  await h.setHidden(page, true);
  await h.setHidden(page, false);
  await h.until(page, d => !d.ui.noticeText.active);
  assert.equal(await page.title(), 'Knit Shop');
  const now = await h.dump(page);
  const saved = await stored();
  assert.equal(saved.Coins, now.coins);
  assert.equal(saved.soundOptions, 1);
  assert.deepEqual(context.errors, []);
  await context.close();
});
