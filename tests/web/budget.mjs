// The byte budget of a first visit: every file the page and its service worker fetch (the
// worker's list of files, the worker itself), each compressed as a server would send it. At most
// 300 KB (300 x 1024 bytes) after gzip -9; brotli is reported too.
//   node budget.mjs SITE_DIR [--json]
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { execFileSync } from 'node:child_process';

export const budget = 300 * 1024;

export function firstVisitFiles(site) {
  const worker = fs.readFileSync(path.join(site, 'sw.js'), 'utf8');
  const list = worker.match(/var FILES = \[([^\]]*)\]/);
  if (!list) throw new Error('sw.js has no FILES list');
  const names = list[1].split(',').map(s => s.trim().replace(/^'|'$/g, '')).filter(Boolean)
    .map(n => (n === './' ? 'index.html' : n));
  return [...new Set([...names, 'sw.js'])];
}

export function measure(site) {
  return firstVisitFiles(site).map(name => {
    const data = fs.readFileSync(path.join(site, name));
    // GNU gzip -9, as the budget is stated (zlib's level 9 comes out a little larger).
    const gzip = execFileSync('gzip', ['-9', '-n', '-c'], { input: data, maxBuffer: 64 << 20 }).length;
    return { name, raw: data.length, gzip,
             brotli: zlib.brotliCompressSync(data, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11,
                                                               [zlib.constants.BROTLI_PARAM_SIZE_HINT]: data.length } }).length };
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const site = process.argv[2];
  if (!site || !fs.existsSync(path.join(site, 'sw.js'))) {
    console.log(`no site at ${site} (cmake --preset web && cmake --build --preset web): skipped`);
    process.exit(77);
  }
  const files = measure(site);
  const total = key => files.reduce((sum, f) => sum + f[key], 0);
  for (const f of files) console.log(`${f.name.padEnd(22)} ${String(f.raw).padStart(8)} raw ${String(f.gzip).padStart(8)} gzip ${String(f.brotli).padStart(8)} brotli`);
  console.log(`${'first visit'.padEnd(22)} ${String(total('raw')).padStart(8)} raw ${String(total('gzip')).padStart(8)} gzip ${String(total('brotli')).padStart(8)} brotli (budget ${budget} gzip)`);
  if (process.argv.includes('--json')) console.log(JSON.stringify({ files, gzip: total('gzip'), brotli: total('brotli') }));
  if (total('gzip') > budget) {
    console.log(`over the budget by ${total('gzip') - budget} bytes`);
    process.exit(1);
  }
}
