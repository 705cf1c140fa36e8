// The page has no file system: nothing in its programs may open, create, rename or remove a file,
// or list a directory. Without a file system emscripten links such calls as stubs that do nothing
// and report success, so a file call that found its way into the page would lose saves silently.
// This reads the programs' maps of functions (written beside the site by the build).
//   node nofiles.mjs WEB_BUILD_DIR
import fs from 'node:fs';
import path from 'node:path';

// The one file call left is the stat that describes a file which is not a regular one, which the
// page's storage never reports.
const allowed = new Set(['__syscall_stat64']);
const forbidden = [/^__syscall_/, /^__wasi_fd_read$/, /^fopen$/, /FileSaveStorage/, /^ReplaceFile/,
                   /^EnsureDirectory/, /^RemoveStaleTemps/, /^AppendToFile/];

const dir = process.argv[2];
const programs = ['knitshop', 'knitshop-test'];
if (!dir || !programs.every(p => fs.existsSync(path.join(dir, `${p}.symbols`)))) {
  console.log(`no page build in ${dir} (cmake --preset web && cmake --build --preset web): skipped`);
  process.exit(77);
}
let found = 0;
for (const program of programs) {
  const names = fs.readFileSync(path.join(dir, `${program}.symbols`), 'utf8').split('\n')
    .map(line => line.slice(line.indexOf(':') + 1)).filter(Boolean);
  const bad = names.filter(n => !allowed.has(n) && forbidden.some(f => f.test(n)));
  for (const n of bad) console.log(`${program}: ${n.replace(/\\([0-9a-f]{2})/g, (_, h) => String.fromCharCode(parseInt(h, 16)))}`);
  found += bad.length;
  console.log(`${program}: ${names.length} functions, ${bad.length} that reach files`);
}
process.exit(found ? 1 : 0);
