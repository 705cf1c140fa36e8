// Writes the page with its inline script minified by terser and its style's spaces collapsed:
//   node MinifyPage.mjs IN.html OUT.html
import fs from 'node:fs';
import { minify } from 'terser';

const [input, output] = process.argv.slice(2);
let html = fs.readFileSync(input, 'utf8');
const script = html.match(/<script>([\s\S]*?)<\/script>/);
if (script) {
  const small = await minify(script[1], { compress: { passes: 2 }, mangle: true });
  html = html.replace(script[0], () => `<script>${small.code}</script>`);
}
html = html.replace(/<style>([\s\S]*?)<\/style>/, (all, css) =>
  `<style>${css.replace(/\s*\n\s*/g, '').replace(/\s*([{};:,])\s*/g, '$1')}</style>`);
fs.writeFileSync(output, html.replace(/\n\s*\n/g, '\n'));
