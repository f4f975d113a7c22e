// What the pattern view and the sample strip are drawn from, held against
// the native tool and the module player: for every module and orders list,
// the cells the library marks changed and clamped add up to what
// `vandrel --check` counts and places, the converted side is the native
// output, and both sides read as libopenmpt reads the same files; each
// sample's bytes lie where `vandrel --info` says.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import {
  kCaseMaker, kExamples, kSite, nativeCheck, nativeInfo, runNative, scratchDirectory,
} from './native.mjs';
import { playerReading } from './player_reading.mjs';

const { loadVandrel } = await import(path.join(kSite, 'vandrel.mjs'));
const vandrel = await loadVandrel({ wasmBinary: fs.readFileSync(path.join(kSite, 'vandrel_web.wasm')) });

function filesIn(directory, extension) {
  return fs.readdirSync(directory).filter((f) => f.endsWith(extension)).sort()
    .map((f) => path.join(directory, f));
}

const cases = scratchDirectory();
assert.equal(spawnSync(kCaseMaker, [cases]).status, 0, `${kCaseMaker} failed`);
const suites = [
  { name: 'generated', modules: filesIn(cases, '.mod'), lists: filesIn(cases, '.ini') },
  { name: 'examples', modules: filesIn(kExamples, '.mod'), lists: filesIn(kExamples, '.ini') },
];

// The player reads these as stored. It refuses the generated modules
// without a tag, lays out FLT8 patterns its own way, and reads the effects
// of FLT4, N.T. and M&K! modules as those trackers play them.
const kPlayerReadsAsStored = new Set(['demo.mod', 'mk.mod', 'mk-bang.mod', '6chn.mod', '10ch.mod',
  '16cn.mod', '32ch.mod', '32cn.mod', 'okta.mod', 'cd81.mod', 'tdz6.mod', 'trailing.mod',
  'short-samples.mod', 'every-period.mod']);

// The four bytes of a cell as the format stores them: the sample number's
// high nibble and the period's 12 bits, then the sample's low nibble and the
// effect, then its parameter.
function storedCell(bytes, at) {
  const [b0, b1, b2, b3] = bytes.subarray(at, at + 4);
  return [(b0 & 0x0F) << 8 | b1, (b0 & 0xF0) | b2 >> 4, b2 & 0x0F, b3];
}

// Every stored pattern of `module` before and after the list's conversion.
function comparisons(module, orders, listName) {
  const first = vandrel.comparePattern(module, orders, listName, 0);
  const all = [first];
  for (let p = 1; p < first.patterns; ++p) all.push(vandrel.comparePattern(module, orders, listName, p));
  return all;
}

const hex = (value, digits) => value.toString(16).toUpperCase().padStart(digits, '0');

// A cell as libopenmpt prints it. Its octaves are numbered three above the
// period table's (its C-5 is period 428, C-2 on the table), its instruments
// in hexadecimal, and a pattern break's row, stored as two decimal digits,
// it keeps as a number.
function asThePlayerPrintsIt(cell) {
  const note = cell.note === '' ? null : cell.note.slice(0, 2) + (Number(cell.note.slice(2)) + 3);
  const decimal = (cell.parameter >> 4) * 10 + (cell.parameter & 0x0F);
  const parameter = cell.effect === 0xD ? decimal : cell.parameter;
  return {
    note,
    instrument: cell.sample === 0 ? '..' : hex(cell.sample, 2),
    effect: cell.effect === 0 && cell.parameter === 0 ? '...' : hex(cell.effect, 1) + hex(parameter, 2),
  };
}

const kPlayerOctaves = /^[A-G][-#](\d)$/;

// Every cell of `views` (one side: 'source' or 'converted') against the
// player's reading of `bytes`. A note the table does not name must be one
// that the player places beyond the table's five octaves.
function assertPlayerReads(bytes, views, side) {
  const reading = playerReading(bytes);
  assert.ok(reading, 'the player reads the module');
  try {
    assert.equal(reading.patterns, views.length, 'patterns');
    assert.equal(reading.channels, views[0].channels, 'channels');
    for (const [pattern, view] of views.entries()) {
      view[side].forEach((cell, i) => {
        const row = Math.floor(i / view.channels);
        const channel = i % view.channels;
        const where = `${side} pattern ${pattern} row ${row} channel ${channel + 1}, period ${cell.period}`;
        const theirs = reading.cell(pattern, row, channel);
        const ours = asThePlayerPrintsIt(cell);
        if (ours.note !== null) {
          assert.equal(ours.note, theirs.note, where);
        } else if (cell.period !== 0) {
          const octave = Number(kPlayerOctaves.exec(theirs.note)?.[1] ?? -1);
          assert.ok(octave < 3 || octave > 7, `${where}: the player names ${theirs.note}`);
        }
        assert.equal(ours.instrument, theirs.instrument, where);
        assert.equal(ours.effect, theirs.effect, where);
      });
    }
  } finally {
    reading.close();
  }
}

// The marks of each pattern agree with its counts and its list of clamped
// notes; gathered, the clamps by sample with the first of each.
function clampsByMarks(views) {
  const samples = new Map();
  for (const [pattern, view] of views.entries()) {
    const changed = view.converted.filter((cell) => cell.changed).length;
    assert.equal(changed, view.changed_cells[pattern], `changed cells of pattern ${pattern}`);
    view.source.forEach((cell, i) => assert.equal(cell.changed, view.converted[i].changed));
    const marked = view.source.filter((cell) => cell.clamped).length;
    assert.equal(marked, view.clamped_notes[pattern], `clamped notes of pattern ${pattern}`);
    assert.equal(view.clamped.length, marked);
    for (const note of view.clamped) {
      const cell = view.source[note.row * view.channels + note.channel - 1];
      assert.ok(cell.clamped && cell.period === note.period, `the clamped note at row ${note.row}`);
      const { row, channel, period, retuned, written } = note;
      const entry = samples.get(note.sample) ??
        { count: 0, first: { pattern, row, channel, period, retuned, written } };
      entry.count += 1;
      samples.set(note.sample, entry);
    }
    // A converted cell holds a clamped note where its source channel's does.
    view.converted.forEach((cell, i) => {
      const row = Math.floor(i / view.channels);
      const from = view.source_channel[i % view.channels] - 1;
      assert.equal(cell.clamped, view.source[row * view.channels + from].clamped);
    });
  }
  return samples;
}

// Where --info's module stores a cell: rows of every channel one after the
// other, or, for patterns stored as pairs, channels 1-4 in one 4-channel
// pattern and 5-8 in the next.
function storedAt(info, pattern, row, channel) {
  const start = info.header_bytes;
  if (!/stored as pairs/.test(info.format)) {
    return start + ((pattern * 64 + row) * info.channels + channel) * 4;
  }
  const stored = pattern * 2 + Math.floor(channel / 4);
  return start + ((stored * 64 + row) * 4 + (channel % 4)) * 4;
}

for (const suite of suites) {
  describe(`the pattern view of ${suite.name} modules`, () => {
    for (const modulePath of suite.modules) {
      const moduleName = path.basename(modulePath);
      for (const listPath of suite.lists) {
        const listName = path.basename(listPath);
        test(`${moduleName} by ${listName}`, () => {
          const module = fs.readFileSync(modulePath);
          const orders = fs.readFileSync(listPath);
          const native = runNative(module, orders, listName);
          const views = comparisons(module, orders, listName);
          assert.equal(views[0].status, native.status, 'status');
          if (native.status !== 0) return;
          const check = nativeCheck(module, orders, listName);
          assert.ok(views.every((view) => view.status === 0));

          const identity = views[0].source_channel.map((_, c) => c + 1);
          assert.deepEqual(views[0].source_channel, check.remap ? check.remap.map : identity, 'channel map');
          const total = (counts) => counts.reduce((sum, n) => sum + n, 0);
          assert.equal(total(views[0].changed_cells), check.cells_changed, 'cells changed');

          const clamps = clampsByMarks(views);
          for (const retuned of check.retune ?? []) {
            const marked = clamps.get(retuned.sample);
            const which = `sample ${retuned.sample}`;
            assert.equal(marked?.count ?? 0, retuned.clamped_low + retuned.clamped_high, `clamps of ${which}`);
            assert.deepEqual(marked?.first ?? null, retuned.first_clamp, `first clamp of ${which}`);
          }
          assert.equal(total(views[0].clamped_notes),
                       (check.retune ?? []).reduce((sum, r) => sum + r.clamped_low + r.clamped_high, 0));

          // The converted side is the native output, cell for cell.
          const info = nativeInfo(module);
          for (const [pattern, view] of views.entries()) {
            const fields = view.converted.map((c) => [c.period, c.sample, c.effect, c.parameter]);
            const stored = fields.map((_, i) => storedCell(
                native.output, storedAt(info, pattern, Math.floor(i / view.channels), i % view.channels)));
            assert.deepEqual(fields, stored, `pattern ${pattern}`);
          }

          if (kPlayerReadsAsStored.has(moduleName)) {
            assertPlayerReads(module, views, 'source');
            assertPlayerReads(native.output, views, 'converted');
          }
        });
      }
    }
  });

  describe(`the samples of ${suite.name} modules`, () => {
    for (const modulePath of suite.modules) {
      test(`${path.basename(modulePath)}: each sample where --info places it`, () => {
        const module = fs.readFileSync(modulePath);
        const info = nativeInfo(module);
        const samples = vandrel.samples(module);
        if (info.error) {
          assert.equal(samples, null);
          return;
        }
        assert.equal(samples.length, info.instruments);
        let at = info.header_bytes + info.pattern_bytes;
        for (const [i, record] of info.samples.entries()) {
          const size = Math.max(0, Math.min(record.length, module.length - at));
          const offset = samples[i].byteOffset - module.byteOffset;
          assert.equal(offset, Math.min(at, module.length), `offset of sample ${i + 1}`);
          assert.equal(samples[i].length, size, `size of sample ${i + 1}`);
          at += record.length;
        }
      });
    }
  });
}
