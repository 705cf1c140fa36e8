// Figures of the web page in Debian's headless Chromium (software WebGL) on loopback:
//   - the bytes of a first visit (gzip -9 and brotli, as tests/web/budget.mjs counts them) and what
//     the browser actually fetched;
//   - navigation to the first drawn frame (the loading cover gone), median of a few cold loads;
//   - frames a second while knitting the first level's first item at a phone's viewport.
// Optionally writes a screenshot of the knitting at the phone's viewport (--shot FILE.png).
//   node bench/web/page-bench.mjs [--runs N] [--shot FILE.png]
import path from 'node:path';
import * as h from '../../tests/web/harness.mjs';
import { measure } from '../../tests/web/budget.mjs';

const args = process.argv.slice(2);
const runs = Number(args[args.indexOf('--runs') + 1]) || 5;
const shot = args.includes('--shot') ? args[args.indexOf('--shot') + 1] : null;

const files = measure(h.siteDir);
const sum = key => files.reduce((s, f) => s + f[key], 0);
console.log(`first visit: ${sum('gzip')} bytes gzip -9, ${sum('brotli')} brotli, ${sum('raw')} raw (${files.map(f => f.name).join(', ')})`);

const server = await h.startServer();
const browser = await h.launch();
const loads = [];
for (let i = 0; i < runs; ++i) {
  const context = await h.phoneContext(browser);
  const page = await context.newPage();
  await page.goto(server.url);
  await h.waitForFirstFrame(page);
  const ms = await page.evaluate(() => performance.now());
  loads.push(ms);
  await context.close();
}
loads.sort((a, b) => a - b);
console.log(`navigation to the first drawn frame: median ${loads[loads.length >> 1].toFixed(0)} ms, ` +
            `min ${loads[0].toFixed(0)}, max ${loads[loads.length - 1].toFixed(0)} (${runs} cold loads)`);

// Knitting: the first level started and its first ball held through the test hook.
const context = await h.phoneContext(browser);
const page = await h.openGame(context, server);
await h.until(page, d => d.ui.startButton.active && d.ui.startButton.interactable);
await h.command(page, 'click startButton');
await h.until(page, d => d.game.isPlaying && d.board.totalNodes > 0);
await h.command(page, 'press Ball0');
const fps = await page.evaluate(() => new Promise(resolve => {
  let frames = 0;
  const start = performance.now();
  const tick = () => {
    ++frames;
    if (performance.now() - start < 3000) requestAnimationFrame(tick);
    else resolve(frames / ((performance.now() - start) / 1000));
  };
  requestAnimationFrame(tick);
}));
const nodes = (await h.dump(page)).board.totalNodes;
console.log(`frames a second knitting (item of ${nodes} stitches, 390x844 at pixel ratio 2): ${fps.toFixed(1)}`);
if (shot) {
  await page.screenshot({ path: path.resolve(shot) });
  console.log(`screenshot: ${shot}`);
}
await browser.close();
await server.close();
