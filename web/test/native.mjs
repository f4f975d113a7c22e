// What both web suites share: where the built site and the native binaries
// are, and a native run of the command-line tool described the way the
// WebAssembly build describes its runs.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const kRepo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
// web/ci.sh sets these; the defaults are the presets' build directories.
const fromEnvironment = (name, ...otherwise) =>
  path.resolve(process.env[name] ?? path.join(kRepo, ...otherwise));
export const kSite = fromEnvironment('VANDREL_SITE', 'build', 'web', 'site');
export const kSingleFile = fromEnvironment('VANDREL_SINGLE_FILE', 'build', 'web', 'vandrel.html');
export const kNativeBinary = fromEnvironment('VANDREL_BINARY', 'build', 'dev', 'vandrel');
export const kCaseMaker = fromEnvironment('MAKE_WEB_CASES', 'build', 'dev', 'tests', 'make_web_cases');
export const kExamples = path.join(kRepo, 'examples');

// A fresh directory that is removed when the process ends.
export function scratchDirectory() {
  const directory = fs.mkdtempSync(path.join(os.tmpdir(), 'vandrel-web-'));
  process.on('exit', () => fs.rmSync(directory, { recursive: true, force: true }));
  return directory;
}

const kWarning = Buffer.from('vandrel: warning: ');
const kError = Buffer.from('vandrel: ');

// A run in memory knows no file names, so its reasons do not begin with the
// source's name as the command line's do (the page names the file itself).
const withoutSourceName = (reason) =>
  (reason?.startsWith('source.mod: ') ? reason.slice('source.mod: '.length) : reason);

// Runs the native tool with `args` in a fresh directory holding `files`
// ({ name: bytes }); `read(directory, run)` takes what it needs from the
// run before the directory goes.
function runInDirectory(files, args, read) {
  const directory = fs.mkdtempSync(path.join(os.tmpdir(), 'vandrel-native-'));
  try {
    for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(directory, name), bytes);
    const run = spawnSync(kNativeBinary, args, { cwd: directory });
    if (run.error) throw run.error;
    return read(directory, run);
  } finally {
    fs.rmSync(directory, { recursive: true, force: true });
  }
}

// A warning as a run in memory gives it: the copy it names has no file
// names.
function unnamedCopy(warning, output) {
  const named = Buffer.from(`${output} is a copy of source.mod`, 'latin1');
  const at = warning.indexOf(named);
  if (at === -1) return warning;
  return Buffer.concat([warning.subarray(0, at), Buffer.from('the output is a copy of the source', 'latin1'),
                        warning.subarray(at + named.length)]);
}

// Runs the native tool on `module` (bytes) with the orders list `orders`
// (bytes) saved as `ordersName` in the run's current directory. Returns
// { status, console, reason, warnings, output } as Buffers (output empty
// when no file was written), split from the error stream as the library
// splits its run: warning lines, and the first other line as the reason.
export function runNative(module, orders, ordersName) {
  const files = { 'source.mod': module, [ordersName]: orders };
  return runInDirectory(files, ['source.mod', 'output.mod', ordersName], (directory, run) => {
    const lines = splitLines(run.stderr);
    const warnings = lines.filter((l) => startsWith(l, kWarning))
      .map((l) => unnamedCopy(l.subarray(kWarning.length), 'output.mod'));
    const errors = lines.filter((l) => !startsWith(l, kWarning) && startsWith(l, kError))
      .map((l) => l.subarray(kError.length).toString('latin1'))
      .map((l) => Buffer.from(withoutSourceName(l), 'latin1'));
    const outputPath = path.join(directory, 'output.mod');
    return {
      status: run.status,
      console: run.stdout,
      reason: errors.length ? errors[0] : Buffer.alloc(0),
      warnings,
      output: fs.existsSync(outputPath) ? fs.readFileSync(outputPath) : Buffer.alloc(0),
    };
  });
}

// `vandrel --info --json source.mod` on `module`: the module's object.
export function nativeInfo(module) {
  return runInDirectory({ 'source.mod': module }, ['--info', '--json', 'source.mod'], (_, run) => {
    const info = JSON.parse(run.stdout);  // one module: one object
    if (info.error) info.error.reason = withoutSourceName(info.error.reason);
    return info;
  });
}

// `vandrel --check --json source.mod ORDERS` with the list saved as
// `ordersName`: the report object.
export function nativeCheck(module, orders, ordersName) {
  return runInDirectory({ 'source.mod': module, [ordersName]: orders },
                        ['--check', '--json', 'source.mod', ordersName], (_, run) => {
    const check = JSON.parse(run.stdout);
    check.reason = withoutSourceName(check.reason);
    check.warnings = check.warnings.map(
      (w) => unnamedCopy(Buffer.from(w, 'latin1'), 'the output').toString('latin1'));
    return check;
  });
}

// `vandrel --repair --json [--also KINDS] source.mod output.mod`: { status,
// output (a Buffer, empty when no file was written), receipt (standard
// output: the receipt and its line feed), notes (the text after
// "vandrel: " of each such line of the error stream, the source's name
// left out) }.
export function nativeRepair(module, also = []) {
  const args = ['--repair', '--json', ...(also.length ? ['--also', also.join(',')] : []),
                'source.mod', 'output.mod'];
  return runInDirectory({ 'source.mod': module }, args, (directory, run) => {
    const outputPath = path.join(directory, 'output.mod');
    return {
      status: run.status,
      output: fs.existsSync(outputPath) ? fs.readFileSync(outputPath) : Buffer.alloc(0),
      receipt: run.stdout,
      notes: splitLines(run.stderr).filter((l) => startsWith(l, kError))
        .map((l) => withoutSourceName(l.subarray(kError.length).toString('latin1'))),
    };
  });
}

// `vandrel --undo receipt.json repaired.mod restored.mod`: { status, output }.
export function nativeUndo(receipt, file) {
  const args = ['--undo', 'receipt.json', 'repaired.mod', 'restored.mod'];
  return runInDirectory({ 'receipt.json': receipt, 'repaired.mod': file }, args, (directory, run) => {
    const outputPath = path.join(directory, 'restored.mod');
    return { status: run.status, output: fs.existsSync(outputPath) ? fs.readFileSync(outputPath) : null };
  });
}

function splitLines(bytes) {
  const lines = [];
  let start = 0;
  for (let i = bytes.indexOf(0x0A); i !== -1; i = bytes.indexOf(0x0A, start)) {
    lines.push(bytes.subarray(start, i));
    start = i + 1;
  }
  if (start < bytes.length) lines.push(bytes.subarray(start));
  return lines;
}

function startsWith(bytes, prefix) {
  return bytes.length >= prefix.length && prefix.equals(bytes.subarray(0, prefix.length));
}
