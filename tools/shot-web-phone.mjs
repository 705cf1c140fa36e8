// README's picture of the page on a phone: the web build (build/web/site) in headless Chromium at
// 390 x 844 CSS pixels, pixel ratio 2, touch; the first level started and its first ball held, as
// tools/shot-knitting.sim does in the window. Run from the repository after building the web preset:
//   node tools/shot-web-phone.mjs docs/web-phone.png
import * as h from '../tests/web/harness.mjs';

const out = process.argv[2] || 'docs/web-phone.png';
const server = await h.startServer();
const browser = await h.launch();
try {
  const context = await h.phoneContext(browser);
  const page = await h.openGame(context, server);
  await h.until(page, d => d.ui.startButton.active);
  await h.command(page, 'click startButton');
  await page.waitForTimeout(3000);
  await h.command(page, 'press Ball0');
  await page.waitForTimeout(4000);
  await page.screenshot({ path: out, scale: 'css' });
  if (context.errors.length) console.error(context.errors.join('\n'));
} finally {
  await browser.close();
  await server.close();
}
