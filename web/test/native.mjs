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
const kSourceNamed = Buffer.from('source.mod: ');

// Runs the native tool on `module` (bytes) with the orders list `orders`
// (bytes) saved as `ordersName` in the run's current directory. Returns
// { status, console, reason, warnings, output } as Buffers (output empty
// when no file was written), split from the error stream as the library
// splits its run: warning lines, and the first other line as the reason.
// A reason that begins with the source's name loses it: a run in memory
// knows no file names (the page names the file itself).
export function runNative(module, orders, ordersName) {
  const directory = fs.mkdtempSync(path.join(os.tmpdir(), 'vandrel-native-'));
  try {
    fs.writeFileSync(path.join(directory, 'source.mod'), module);
    fs.writeFileSync(path.join(directory, ordersName), orders);
    const run = spawnSync(kNativeBinary, ['source.mod', 'output.mod', ordersName], { cwd: directory });
    if (run.error) throw run.error;
    const lines = splitLines(run.stderr);
    const warnings = lines.filter((l) => startsWith(l, kWarning)).map((l) => l.subarray(kWarning.length));
    const errors = lines.filter((l) => !startsWith(l, kWarning) && startsWith(l, kError))
      .map((l) => l.subarray(kError.length))
      .map((l) => (startsWith(l, kSourceNamed) ? l.subarray(kSourceNamed.length) : l));
    const outputPath = path.join(directory, 'output.mod');
    return {
      status: run.status,
      console: run.stdout,
      reason: errors.length ? errors[0] : Buffer.alloc(0),
      warnings,
      output: fs.existsSync(outputPath) ? fs.readFileSync(outputPath) : Buffer.alloc(0),
    };
  } finally {
    fs.rmSync(directory, { recursive: true, force: true });
  }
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
