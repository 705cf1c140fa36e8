// Figures of the web page in Debian's headless Chromium (software WebGL) on loopback:
//   - the bytes of a first visit (gzip -9 and brotli, as tests/web/budget.mjs counts them);
//   - navigation to the first drawn frame (the loading cover gone) over cold loads: median and
//     worst, and where the time goes (the glue, the code's download and compile, the game's start
//     before its first frame, that first frame);
//   - frames a second while knitting the largest item (level 30's first item, 229 stitches) at a
//     phone's viewport, a ball held for some seconds: median and worst of a few runs.
// Optionally writes a screenshot of that knitting (--shot FILE.png).
//   node bench/web/page-bench.mjs [--runs N] [--against SITE_DIR] [--knit-runs N] [--knit-seconds S]
//                                 [--shot FILE.png]
import path from 'node:path';
import * as h from '../../tests/web/harness.mjs';
import { measure } from '../../tests/web/budget.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => (args.includes(name) ? Number(args[args.indexOf(name) + 1]) || fallback : fallback);
const runs = option('--runs', 10);
const knitRuns = args.includes('--knit-runs') ? Number(args[args.indexOf('--knit-runs') + 1]) : 3;
const knitSeconds = option('--knit-seconds', 5);
const shot = args.includes('--shot') ? args[args.indexOf('--shot') + 1] : null;

const files = measure(h.siteDir);
const sum = key => files.reduce((s, f) => s + f[key], 0);
console.log(`first visit: ${sum('gzip')} bytes gzip -9, ${sum('brotli')} brotli, ${sum('raw')} raw (${files.map(f => f.name).join(', ')})`);

// Stamps the page's start-up from inside it: when the code's compile ends, when the game asks for
// its first animation frame (its start is done) and when the cover goes (the first frame is drawn).
function stampStartup() {
  const marks = (window.__startup = {});
  const instantiate = WebAssembly.instantiateStreaming;
  WebAssembly.instantiateStreaming = function () {
    marks.compileStart = performance.now();
    return instantiate.apply(this, arguments).then(r => { marks.compiled = performance.now(); return r; });
  };
  const raf = window.requestAnimationFrame;
  window.requestAnimationFrame = function (f) {
    if (marks.compiled && !marks.firstFrameAsked) marks.firstFrameAsked = performance.now();
    // The next frame begins once the browser has taken the first one (its GPU work included).
    if (marks.drawn && !marks.presented) return raf.call(this, t => { marks.presented = marks.presented || performance.now(); f(t); });
    return raf.call(this, f);
  };
  document.addEventListener('DOMContentLoaded', () => {
    const cover = document.getElementById('cover');
    new MutationObserver(() => {
      if (!marks.drawn && cover.style.display === 'none') marks.drawn = performance.now();
    }).observe(cover, { attributes: true });
  });
}

const statistics = values => {
  const sorted = [...values].sort((a, b) => a - b);
  return { median: sorted[sorted.length >> 1], min: sorted[0], max: sorted[sorted.length - 1] };
};

const server = await h.startServer();
const browser = await h.launch();
// With --against DIR the loads alternate between this site and another (a build from before a
// change), so that both see the same load of the machine.
const other = args.includes('--against') ? await h.startServer(path.resolve(args[args.indexOf('--against') + 1])) : null;
const otherLoads = [];
// The first load of a fresh browser also waits for the browser's own start (its network and
// renderer processes): it is counted apart.
const loads = [];
for (let i = 0; i <= runs * (other ? 2 : 1) + (other ? 1 : 0); ++i) {
  const context = await h.phoneContext(browser);
  await context.addInitScript(stampStartup);
  const page = await context.newPage();
  const against = other && i % 2 === 1;
  await page.goto(against ? other.url : server.url);
  // Polled on a timer, not on animation frames, which would mix the bench's own frame requests
  // with the game's.
  await page.waitForFunction(() => window.__startup.drawn, null, { polling: 20, timeout: 60000 });
  loads.push(await page.evaluate(() => {
    const m = window.__startup;
    const entry = name => performance.getEntriesByType('resource').find(e => e.name.endsWith(name));
    return { drawn: m.drawn, glue: entry('knitshop.js').responseEnd, wasm: entry('knitshop.wasm').responseEnd,
             compileStart: m.compileStart, compiled: m.compiled, asked: m.firstFrameAsked };
  }));
  await page.waitForFunction(() => window.__startup.presented, null, { polling: 20, timeout: 60000 });
  loads[loads.length - 1].presented = await page.evaluate(() => window.__startup.presented);
  if (against) otherLoads.push(loads.pop());
  await context.close();
}
if (other) otherLoads.shift();
const ms = v => `${v.toFixed(0)} ms`;
const coldBrowser = loads.shift();
const drawn = statistics(loads.map(l => l.drawn));
const presented = statistics(loads.map(l => l.presented));
console.log(`navigation to the first drawn frame: median ${ms(drawn.median)}, min ${ms(drawn.min)}, ` +
            `worst ${ms(drawn.max)} (${runs} cold loads; the browser's own first load ${ms(coldBrowser.drawn)})`);
console.log(`  the next frame begun (the first one taken by the browser, its GPU work done): median ` +
            `${ms(presented.median)}, worst ${ms(presented.max)}`);
const phases = {
  'glue fetched': l => l.glue,
  'code fetched': l => l.wasm,
  'code compiled (after its fetch)': l => l.compiled - l.wasm,
  'game started (main, until it asks for its first frame)': l => l.asked - l.compiled,
  'first frame drawn (the wait for its animation frame too)': l => l.drawn - l.asked,
  'first frame taken by the browser': l => l.presented - l.drawn,
};
function report(loads) {
  const worst = loads.reduce((a, b) => (b.drawn > a.drawn ? b : a));
  for (const [name, of] of Object.entries(phases)) {
    const s = statistics(loads.map(of));
    console.log(`  ${name.padEnd(58)} median ${ms(s.median).padStart(7)}, worst ${ms(s.max).padStart(7)}, ` +
                `in the worst load ${ms(of(worst)).padStart(7)}`);
  }
}
report(loads);
if (other) {
  const d = statistics(otherLoads.map(l => l.drawn)), p = statistics(otherLoads.map(l => l.presented));
  console.log(`the other site, loads in between: first drawn frame median ${ms(d.median)}, min ${ms(d.min)}, ` +
              `worst ${ms(d.max)}; next frame begun median ${ms(p.median)}, worst ${ms(p.max)}`);
  report(otherLoads);
  await other.close();
}

// Knitting the largest item: a save at level 30 (index 29, whose first item is the largest of the
// game) put in the browser's storage before the page starts, START, and a ball held.
const knits = [];
let stitches = 0, page = null, context = null;
for (let i = 0; i < knitRuns; ++i) {
  context = await h.phoneContext(browser);
  await context.addInitScript(() => {
    localStorage.setItem('knitshop/prefs.json', JSON.stringify({ CurrentLevel: 29, FirstTime: 'No' }));
  });
  page = await h.openGame(context, server);
  await h.until(page, d => d.ui.startButton.active && d.ui.startButton.interactable);
  await h.command(page, 'click startButton');
  await h.until(page, d => d.game.isPlaying && d.board.totalNodes > 0);
  const before = await h.dump(page);
  stitches = before.board.totalNodes;
  await h.command(page, 'press Ball0');
  const fps = await page.evaluate(seconds => new Promise(resolve => {
    let frames = 0;
    const start = performance.now();
    const tick = () => {
      ++frames;
      if (performance.now() - start < seconds * 1000) requestAnimationFrame(tick);
      else resolve(frames / ((performance.now() - start) / 1000));
    };
    requestAnimationFrame(tick);
  }), knitSeconds);
  const after = await h.dump(page);
  if (after.board.currentNode <= before.board.currentNode) throw new Error('the held ball knitted nothing');
  knits.push(fps);
  if (i + 1 < knitRuns) await context.close();
}
const f = statistics(knits);
if (knitRuns > 0) console.log(`frames a second knitting the largest item (${stitches} stitches, level 30, 390x844 at pixel ratio 2, ` +
            `a ball held ${knitSeconds} s): median ${f.median.toFixed(1)}, worst ${f.min.toFixed(1)} (${knitRuns} runs: ` +
            `${knits.map(v => v.toFixed(1)).join(', ')})`);
if (shot && page) {
  await page.screenshot({ path: path.resolve(shot) });
  console.log(`screenshot: ${shot}`);
}
if (context) await context.close();
await browser.close();
await server.close();
