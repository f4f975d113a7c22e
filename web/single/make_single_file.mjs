// Makes the page into one HTML file that works opened straight from disk,
// offline: the style sheet inline, the page's modules joined into one
// inline module script, the WebAssembly modules (the library's and its
// repair's) as base64 and the player's worklet as text, each in a script
// element of its own that the page reads back.
// Usage: node make_single_file.mjs SITE EMBEDDED OUTPUT
//   SITE      the built site (index.html, its modules, player/, repair/)
//   EMBEDDED  the single file's embedded.mjs, which takes the place of the
//             site's own
//   OUTPUT    the HTML file to write
//
// The modules are joined without a bundler: each becomes a function that
// returns its exports, called in dependency order. That holds for the
// import and export forms these modules use, which are checked for here:
// any other form fails the build rather than the page. A module the page
// loads when first asked for is joined too, and asking for it gives it at
// once.
import fs from 'node:fs';
import path from 'node:path';

// The page's own modules are taken from PAGE, as written (the site holds
// them minified, in a form the joining below does not read); everything
// else from the site.
const [site, page_sources, embedded, output] = process.argv.slice(2);
if (!output) {
  console.error('usage: node make_single_file.mjs SITE PAGE EMBEDDED OUTPUT');
  process.exit(2);
}

function fail(message) {
  console.error(`make_single_file: ${message}`);
  process.exit(1);
}

const read = (name) => fs.readFileSync(path.join(site, name), 'utf8');

// Replaces `from`, which must occur exactly once in `text` (a file of the
// site called `name`).
function replaceOnce(text, from, to, name) {
  const at = text.indexOf(from);
  if (at === -1 || text.indexOf(from, at + 1) !== -1) fail(`${name}: expected "${from}" once`);
  return text.slice(0, at) + to + text.slice(at + from.length);
}

// ---- The page's modules, joined

// Changes to modules the site takes as they come: the player finds its
// worklet beside it, which a file opened from disk cannot load, so it takes
// the URL the single file makes.
const kPatches = {
  'player/chiptune3.js': (text, name) =>
    `import { playerWorkletUrl } from '../embedded.mjs';\n` +
    replaceOnce(text, "new URL('./chiptune3.worklet.js', import.meta.url)", 'playerWorkletUrl', name),
};

function moduleSource(name) {
  const written = path.join(page_sources, name);
  const text = name === 'embedded.mjs' ? fs.readFileSync(embedded, 'utf8')
    : fs.existsSync(written) ? fs.readFileSync(written, 'utf8') : read(name);
  return kPatches[name] ? kPatches[name](text, name) : text;
}

const kImport = /^import\s+(\{[^}]*\}|[\w$]+)\s+from\s+'([^']+)';?[ \t]*$/gm;
// A module loaded when first asked for: joined too, it is there already.
const kImportWhenAsked = /\bimport\('([^']+)'\)/g;
const kExport = /^export\s+((?:async\s+)?(?:function\*?|class|const|let)\s+([\w$]+))/gm;
const kDefaultExport = /^export\s+default\s+([\w$]+);?[ \t]*$/gm;

// The module that module `name` imports as `specifier`.
const imported = (name, specifier) => path.posix.join(path.posix.dirname(name), specifier);

// A module as a function body: its imports taken from the modules before
// it, its exports returned.
function wrapModule(name, text, variableOf) {
  const imports = [];
  let body = text.replace(kImport, (_, what, specifier) => {
    const from = variableOf(imported(name, specifier));
    imports.push(what.startsWith('{')
      ? `const ${what.replace(/\s+as\s+/g, ': ')} = ${from};`
      : `const ${what} = ${from}.default;`);
    return '';
  });
  const exports = [];
  body = body.replace(kExport, (_, declaration, exported) => {
    exports.push(exported);
    return declaration;
  });
  body = body.replace(kDefaultExport, (_, exported) => {
    exports.push(`default: ${exported}`);
    return '';
  });
  body = body.replace(kImportWhenAsked,
                      (_, specifier) => `Promise.resolve(${variableOf(imported(name, specifier))})`);
  if (/^\s*(import|export)\b|\bimport\s*\(/m.test(body)) {
    fail(`${name}: an import or export of a form not handled`);
  }
  return `(() => {\n${imports.join('\n')}\n${body}\nreturn { ${exports.join(', ')} };\n})()`;
}

// Every module reachable from `entry`, each after those it imports.
function joinModules(entry) {
  const order = [];
  const seen = new Set();
  const visit = (name) => {
    if (seen.has(name)) return;
    seen.add(name);
    const text = moduleSource(name);
    for (const [, , specifier] of text.matchAll(kImport)) visit(imported(name, specifier));
    for (const [, specifier] of text.matchAll(kImportWhenAsked)) visit(imported(name, specifier));
    order.push({ name, text });
  };
  visit(entry);
  const variables = new Map(order.map(({ name }, i) => [name, `module${i}`]));
  const variableOf = (name) => variables.get(name) ?? fail(`no module ${name}`);
  return order.map(({ name, text }) =>
    `// ==== the module ${name}\nconst ${variableOf(name)} = ${wrapModule(name, text, variableOf)};`).join('\n');
}

// ---- The player's worklet, made one module

// The worklet imports the player library's factory; joined, the library
// sits in a function of its own, since both name a top-level `libopenmpt`.
function playerWorklet() {
  const library = replaceOnce(read('player/libopenmpt.worklet.js'), 'export default libopenmpt;', '',
                              'player/libopenmpt.worklet.js');
  const worklet = replaceOnce(read('player/chiptune3.worklet.js'),
                              "import libopenmptPromise from './libopenmpt.worklet.js'", '',
                              'player/chiptune3.worklet.js');
  return `const libopenmptPromise = (() => {\n${library}\nreturn libopenmpt;\n})();\n${worklet}`;
}

// ---- The file

// Text inside a script element ends at the first "</script"; "<!--" may
// change how the rest is read.
function scriptText(text, what) {
  if (/<\/script|<!--/i.test(text)) fail(`${what} holds text that would end its script element`);
  return text;
}

let page = read('index.html');
const css = read('style.css');
if (/<\/style/i.test(css)) fail('style.css holds "</style"');
page = replaceOnce(page, '<link rel="stylesheet" href="style.css">', `<style>\n${css}</style>`, 'index.html');
const base64 = (name) => fs.readFileSync(path.join(site, name)).toString('base64');
page = replaceOnce(page, '<script type="module" src="app.mjs"></script>',
  `<script type="application/octet-stream" id="vandrel-wasm">${base64('vandrel_web.wasm')}</script>\n` +
  `<script type="application/octet-stream" id="repair-wasm">${base64('repair/vandrel_repair.wasm')}</script>\n` +
  `<script type="text/plain" id="player-worklet">${scriptText(playerWorklet(), 'the worklet')}</script>\n` +
  `<script type="module">\n${scriptText(joinModules('app.mjs'), 'the page modules')}\n</script>`,
  'index.html');
// The player's licence travels with it, as it does in the site's player/.
const licence = read('player/LICENSE');
if (licence.includes('--')) fail('the player\'s LICENSE holds "--", which ends no comment well');
page = replaceOnce(page, '<html lang="en">',
  '<html lang="en">\n<!-- The single-file build: the page, its scripts, the WebAssembly and the\n' +
  `     module player in one file. The player's licence:\n\n${licence}\n-->`,
  'index.html');
fs.writeFileSync(output, page);
