// The WebAssembly build against the native tool: every generated module
// (each layout family, damaged files) with every generated orders list, and
// the examples with their lists, must give the same status, the same
// console bytes, warnings and reason, the same output bytes and the same
// --check report; each module the same --info description, and repaired
// by default and with the kinds made only when asked, the same status,
// lines, repaired bytes and receipt as `vandrel --repair --json` (the
// repair's own WebAssembly), the kinds it may be asked for those --also
// takes.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import {
  kCaseMaker, kExamples, kSite, nativeCheck, nativeInfo, nativeRepair, runNative, scratchDirectory,
} from './native.mjs';

const { loadVandrel } = await import(path.join(kSite, 'vandrel.mjs'));
const vandrel = await loadVandrel({ wasmBinary: fs.readFileSync(path.join(kSite, 'vandrel_web.wasm')) });
const { loadRepair } = await import(path.join(kSite, 'repair', 'repair.mjs'));
const repair = await loadRepair({ wasmBinary: fs.readFileSync(path.join(kSite, 'repair', 'vandrel_repair.wasm')) });

function filesIn(directory, extension) {
  return fs.readdirSync(directory).filter((f) => f.endsWith(extension)).sort()
    .map((f) => path.join(directory, f));
}

const cases = scratchDirectory();
const made = spawnSync(kCaseMaker, [cases]);
assert.equal(made.status, 0, `${kCaseMaker} failed: ${made.stderr}`);

const suites = [
  { name: 'generated', modules: filesIn(cases, '.mod'), lists: filesIn(cases, '.ini') },
  { name: 'examples', modules: filesIn(kExamples, '.mod'), lists: filesIn(kExamples, '.ini') },
];

// Byte strings compared as text, so that a difference shows where it is.
const shown = (bytes) => Buffer.from(bytes).toString('latin1');

// The repairs asked for: by default, and every kind made only when asked.
const kRepairs = [[], ['off_table_notes', 'unplayed_patterns', 'duplicate_patterns', 'trailing_data']];

for (const suite of suites) {
  describe(`${suite.name} modules and orders lists`, () => {
    const statuses = new Set();
    const repairs = new Set();  // 'changed', 'kept' or the status of a refusal
    for (const modulePath of suite.modules) {
      test(`${path.basename(modulePath)} is described as --info describes it`, () => {
        const module = fs.readFileSync(modulePath);
        assert.deepEqual(vandrel.describe(module, 'source.mod'), nativeInfo(module));
      });
      for (const also of kRepairs) {
        const asked = also.length ? ' --also' : '';
        test(`${path.basename(modulePath)} is repaired as --repair --json${asked} repairs it`, () => {
          const module = fs.readFileSync(modulePath);
          const native = nativeRepair(module, also);
          const web = repair.repair(module, also);
          repairs.add(native.status !== 0 ? native.status : native.output.equals(module) ? 'kept' : 'changed');
          assert.equal(web.status, native.status, 'status');
          assert.deepEqual(web.status === 0 ? web.notes : [web.reason], native.notes, 'lines');
          assert.ok(Buffer.from(web.output).equals(native.output), 'repaired bytes');
          assert.equal(shown(web.receipt) + (web.status === 0 ? '\n' : ''), shown(native.receipt), 'receipt');
        });
      }
      for (const listPath of suite.lists) {
        const name = `${path.basename(modulePath)} by ${path.basename(listPath)}`;
        test(name, () => {
          const module = fs.readFileSync(modulePath);
          const orders = fs.readFileSync(listPath);
          const listName = path.basename(listPath);
          const native = runNative(module, orders, listName);
          const web = vandrel.convert(module, orders, listName);
          statuses.add(native.status);
          assert.equal(web.status, native.status, 'status');
          assert.equal(shown(web.console), shown(native.console), 'console');
          assert.deepEqual(web.warnings.map(shown), native.warnings.map(shown), 'warnings');
          assert.equal(shown(web.reason), shown(native.reason), 'reason');
          assert.ok(Buffer.from(web.output).equals(native.output), 'output bytes');
          assert.deepEqual(web.check, nativeCheck(module, orders, listName), 'check report');
        });
      }
    }
    // Runs without files end in success, a refused list or a refused module.
    test('the cases reach each status a run in memory can end with', () => {
      assert.deepEqual([...statuses].sort(), suite.name === 'generated' ? [0, 5, 7] : [0]);
    });
    // The generated modules are repaired, kept as they are and refused.
    test('the repairs reach each outcome', () => {
      assert.deepEqual([...repairs].sort(), suite.name === 'generated' ? [7, 'changed', 'kept'] : ['kept']);
    });
  });
}

// The page offers to ask for the kinds that --also takes, of every kind the
// tool names, without loading the repair.
test('the kinds a repair may be asked for are those --also takes', () => {
  const [refusal] = nativeRepair(Buffer.alloc(0), ['none']).notes;
  const kinds = refusal.match(/\(the kinds: (.*)\)$/)[1].split(', ');
  assert.ok(kinds.includes('trailing_data'), refusal);
  const taken = kinds.filter((kind) => nativeRepair(Buffer.alloc(0), [kind]).status !== 1);
  assert.ok(taken.length < kinds.length, 'some kinds are never repaired');
  assert.deepEqual(vandrel.alsoKinds, taken);
});
