// Writes a page module without its comments and spaces, its local names
// shortened, for the site: the page's sources stay as they are written,
// and what the browser loads is a fraction of their size. Takes Debian's
// terser (node-terser) as the emscripten toolchain takes its own tools.
// Usage: node minify_module.mjs INPUT.mjs OUTPUT.mjs
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

const require = createRequire(import.meta.url);
const { minify } = require('terser');

const [input, output] = process.argv.slice(2);
const result = await minify(fs.readFileSync(input, 'utf8'), {
  module: true,
  compress: true,
  mangle: true,
});
fs.mkdirSync(path.dirname(output), { recursive: true });
fs.writeFileSync(output, result.code);
