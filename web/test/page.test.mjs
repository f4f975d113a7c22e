// The page in headless Chromium, served from the built site on 127.0.0.1:
// a module dropped with a strip per sample, a rate and a channel swap set in
// the form, converted and downloaded, the download equal to the native
// tool's output for the orders list the page saved; the pattern view with
// the cells --check counts marked, remapped channels labelled, a clamped
// note marked and listed, moved about with the keyboard, following the
// player; a damaged file's reason; playback reporting the module's length;
// and no request to any other host. Then the single file, opened from disk
// with the network off, converting, repairing and playing as the served
// page does.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

import { download, dropFiles, kLaunch, serveSite } from './browser.mjs';
import {
  kCaseMaker, kExamples, kSingleFile, kSite, nativeCheck, nativeRepair, runNative, scratchDirectory,
} from './native.mjs';

const { convertedName } = await import(path.join(kSite, 'orders_form.mjs'));
const { loadVandrel } = await import(path.join(kSite, 'vandrel.mjs'));
const { ordersSchema } =
  await loadVandrel({ wasmBinary: fs.readFileSync(path.join(kSite, 'vandrel_web.wasm')) });

// Where the screenshots shown in docs/web-page.md and the README are saved,
// when asked for: the whole page, and the pattern view.
const kScreenshot = process.env.VANDREL_WEB_SCREENSHOT;
const kViewScreenshot = process.env.VANDREL_WEB_VIEW_SCREENSHOT;

const kContext = { acceptDownloads: true, viewport: { width: 1200, height: 900 } };

let server, browser, page, origin;
const requests = [];

before(async () => {
  server = await serveSite();
  origin = `http://127.0.0.1:${server.address().port}`;
  browser = await chromium.launch(kLaunch);
  const context = await browser.newContext(kContext);
  context.on('request', (request) => requests.push(request.url()));
  page = await context.newPage();
  page.setDefaultTimeout(20000);  // a step that never comes fails the test, not the run
  await page.goto(`${origin}/`);
  await page.locator('body[data-ready="true"]').waitFor();
});

after(async () => {
  await browser?.close();
  server?.close();
});

// The pattern view's grid of pattern `pattern`, 'original' or 'converted'.
const grid = (pattern, side) => page.getByRole('grid', { name: `Pattern ${pattern}, ${side}`, exact: true });

async function showPattern(pattern) {
  const number = page.getByLabel('Pattern number', { exact: true });
  await number.fill(String(pattern));
  await number.dispatchEvent('change');
  await grid(pattern, 'original').waitFor();
}

// Where the focus is: the cell's row and channel (from 0) and its grid.
function focusedCell() {
  return page.evaluate(() => {
    const cell = document.activeElement;
    return { row: Number(cell.dataset.row), channel: Number(cell.dataset.channel),
             grid: cell.closest('table')?.caption.textContent };
  });
}

const playingRow = async () => page.locator('#pattern-grids').getAttribute('data-playing-row');

// The place the view shows as playing, counted in rows from the song's start.
async function playingPlace() {
  const grids = page.locator('#pattern-grids');
  return Number(await grids.getAttribute('data-order')) * 64 + Number(await playingRow());
}

const demo = fs.readFileSync(path.join(kExamples, 'demo.mod'));
let converted, savedOrders;

test('a dropped module shows its summary and instrument table', async () => {
  await dropFiles(page, [{ name: 'demo.mod', bytes: demo }]);
  const table = page.getByRole('table', { name: 'Instruments of demo.mod' });
  await table.getByRole('cell', { name: 'saw bass' }).waitFor();
  // One source select per channel, listing exactly the channels 1..4.
  const options = await page.getByLabel('Source of channel 3', { exact: true })
    .locator('option').allTextContents();
  assert.deepEqual(options, ['1', '2', '3', '4']);
});

test('the retuning inputs take their limits and defaults from the library', async () => {
  const { base_freq, min_per, max_per, rates } = ordersSchema.srconv;
  const inputs = [['Base frequency', base_freq], ['Lowest period', min_per], ['Highest period', max_per],
                  ['Rate of sample 31', { ...rates, fallback: '' }]];
  for (const [label, key] of inputs) {
    const input = page.getByLabel(label, { exact: true });
    assert.equal(await input.getAttribute('min'), String(key.low), label);
    assert.equal(await input.getAttribute('max'), String(key.high), label);
    assert.equal(await input.inputValue(), String(key.fallback), label);
  }
});

test('each used sample has a strip with its waveform, the empty ones show on asking', async () => {
  const rows = page.locator('#sample-table tbody tr:visible');
  assert.equal(await rows.count(), 4, 'samples 1..4 hold data and notes');
  for (let n = 1; n <= 4; ++n) {
    const canvas = page.getByRole('img', { name: new RegExp(`^Waveform of sample ${n}: `) });
    // Pixels drawn: those that are not transparent.
    const drawn = await canvas.evaluate((c) => c.getContext('2d').getImageData(0, 0, c.width, c.height)
      .data.filter((v, i) => i % 4 === 3 && v > 0).length);
    assert.ok(drawn > 100, `sample ${n}: ${drawn} pixels drawn`);
  }
  const all = page.getByLabel('Show all 31 samples');
  await all.check();
  assert.equal(await rows.count(), 31);
  await all.uncheck();
  assert.equal(await rows.count(), 4);
});

test('an orders list loaded from a file fills in the form', async () => {
  await page.getByLabel('Load orders list').setInputFiles(path.join(kExamples, 'double-rate.ini'));
  const rate = await page.getByLabel('Rate of sample 3', { exact: true }).elementHandle();
  await page.waitForFunction((input) => input.value === '16726', rate);
  assert.equal(await page.getByLabel('Retune periods').isChecked(), true);
  assert.equal(await page.getByLabel('Remap channels').isChecked(), false);
});

test('editing the list text updates the form', async () => {
  const text = page.getByLabel('Orders list', { exact: true });
  await text.fill((await text.inputValue()).replace('3=16726\n', '3=16726\n4=$5622\n'));
  assert.equal(await page.getByLabel('Rate of sample 4', { exact: true }).inputValue(), '22050');
  assert.equal(await page.getByLabel('Rate of sample 1', { exact: true }).inputValue(), '16726');
});

test('the form writes the orders list, and Convert gives the native output', async () => {
  for (const sample of [1, 3, 4]) {
    await page.getByLabel(`Rate of sample ${sample}`, { exact: true }).fill('');
  }
  await page.getByLabel('Common rate for sample 2', { exact: true }).selectOption({ label: 'an octave down (4,182)' });
  await page.getByLabel('Remap channels').check();
  await page.getByLabel('Source of channel 1', { exact: true }).selectOption('2');
  await page.getByLabel('Source of channel 2', { exact: true }).selectOption('1');
  const list = await page.getByLabel('Orders list', { exact: true }).inputValue();
  assert.match(list, /^2=4182$/m);
  assert.match(list, /\[CHCONV\]\nactive=1\n1=2\n2=1\n/);
  assert.doesNotMatch(list.split('[CHCONV]')[0], /^[134]=/m, 'blank rates name no rate');

  await page.getByRole('button', { name: 'Convert', exact: true }).click();
  converted = await download(page.getByRole('link', { name: 'Download demo-converted.mod' }));
  savedOrders = await download(page.getByRole('link', { name: 'Save orders list' }));
  assert.equal(converted.name, 'demo-converted.mod');
  assert.equal(savedOrders.bytes.toString(), list);

  const native = runNative(demo, savedOrders.bytes, savedOrders.name);
  assert.equal(native.status, 0);
  assert.ok(converted.bytes.equals(native.output), 'the page converts byte for byte as the tool does');
  assert.ok(!converted.bytes.equals(demo), 'the conversion changed the module');
  const log = await page.getByRole('log', { name: 'Console' }).textContent();
  assert.ok(log.includes(native.console.toString('latin1')), 'the console shows the run as the tool prints it');
  if (kScreenshot) {
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.screenshot({ path: kScreenshot, fullPage: true });
  }
});

test('the method choice writes method=notes, and the report compares both methods', async () => {
  const method = page.getByLabel('Method', { exact: true });
  const rate = page.getByLabel('Rate of sample 2', { exact: true });
  await method.selectOption({ label: 'Table notes and finetune' });
  await rate.fill('11025');
  const list = await page.getByLabel('Orders list', { exact: true }).inputValue();
  assert.match(list, /^method=notes$/m);
  await page.getByRole('button', { name: 'Convert', exact: true }).click();
  const byNotes = await download(page.getByRole('link', { name: 'Download demo-converted.mod' }));
  const native = runNative(demo, Buffer.from(list), 'orders.ini');
  assert.equal(native.status, 0);
  assert.ok(byNotes.bytes.equals(native.output), 'the page converts by notes as the tool does');
  // 11,025 Hz is 38 eighths of a semitone up: 5 semitones and finetune -2.
  const report = await page.locator('.report').first().textContent();
  assert.match(report, /By table notes: 5 semitones up, finetune 0 to -2, 3\.42 cents flat/);
  assert.match(report, /By exact periods: \d+ of 16 notes between table notes, up to /);

  // Back to the list the tests after this one convert by.
  await method.selectOption({ label: 'Exact periods' });
  await rate.fill('4182');
  assert.equal(await page.getByLabel('Orders list', { exact: true }).inputValue(),
               savedOrders.bytes.toString());
});

test('the pattern view marks the cells --check counts and labels the remapped channels', async () => {
  const check = nativeCheck(demo, savedOrders.bytes, savedOrders.name);
  let marked = 0;
  for (const pattern of [0, 1]) {
    await showPattern(pattern);
    const changed = grid(pattern, 'converted').locator('td.changed');
    const count = await changed.count();
    // Marked cells say why in words, on both sides.
    assert.equal(await grid(pattern, 'converted').getByRole('gridcell', { name: /changed/ }).count(), count);
    assert.equal(await grid(pattern, 'original').getByRole('gridcell', { name: /changed/ }).count(), count);
    marked += count;
  }
  assert.equal(marked, check.cells_changed);
  const converted = grid(1, 'converted');
  for (const [channel, from] of [[1, 2], [2, 1]]) {
    const name = `Channel ${channel}, from source channel ${from}`;
    await converted.getByRole('columnheader', { name }).waitFor();
  }
  assert.equal(await converted.getByRole('columnheader', { name: 'Channel 3', exact: true }).count(), 1);
  assert.equal(await grid(1, 'original').getByRole('columnheader', { name: /from source/ }).count(), 0);
});

test('the pattern view moves with the keyboard and the mouse', async () => {
  await page.getByLabel('Order position').selectOption('0');
  await grid(0, 'original').locator('td[data-row="0"][data-channel="0"]').click();
  for (const key of ['ArrowDown', 'ArrowDown', 'ArrowRight']) await page.keyboard.press(key);
  assert.deepEqual(await focusedCell(), { row: 2, channel: 1, grid: 'Pattern 0, original' });
  // The demo plays patterns 0 1 0 1: Page Down goes to the next order position.
  await page.keyboard.press('PageDown');
  assert.deepEqual(await focusedCell(), { row: 2, channel: 1, grid: 'Pattern 1, original' });
  assert.equal(await page.getByLabel('Order position').inputValue(), '1');
  await page.keyboard.press('End');
  await page.keyboard.press('Control+End');
  assert.deepEqual(await focusedCell(), { row: 63, channel: 3, grid: 'Pattern 1, original' });
  await page.keyboard.press('PageUp');
  assert.deepEqual(await focusedCell(), { row: 63, channel: 3, grid: 'Pattern 0, original' });
  await page.getByRole('button', { name: 'Next pattern', exact: true }).click();
  await grid(1, 'converted').waitFor();
  await page.getByLabel('Converted only').check();
  assert.equal(await grid(1, 'original').count(), 0);
  await page.getByLabel('Side by side').check();
  await grid(1, 'original').waitFor();
});

test('playback reports the module length, and Stop ends it', async () => {
  // The demo plays 4 orders of 64 rows at speed 6 and 125 BPM (0.02 s a tick).
  const length = `length ${(4 * 64 * 6 * 0.02).toFixed(2)} s`;
  const status = page.getByRole('status');
  await page.getByRole('button', { name: 'Play original' }).click();
  await status.filter({ hasText: `Playing demo.mod (original): ${length}` }).waitFor();
  await page.getByRole('button', { name: 'Play converted' }).click();
  await status.filter({ hasText: `Playing demo-converted.mod (converted): ${length}` }).waitFor();
  await page.getByRole('button', { name: 'Stop', exact: true }).click();
  await status.filter({ hasText: 'Stopped' }).waitFor();
});

test('the view follows the playing row; switching keeps the place, Stop stops it', async () => {
  const status = page.getByRole('status');
  await page.getByRole('button', { name: 'Play original' }).click();
  await status.filter({ hasText: 'Playing demo.mod (original)' }).waitFor();
  await page.waitForFunction(() => Number(document.getElementById('pattern-grids').dataset.playingRow) >= 8);
  const passed = await playingPlace();
  await page.waitForFunction((row) => Number(document.getElementById('pattern-grids').dataset.playingRow) > row,
                             Number(await playingRow()));
  assert.ok(await playingPlace() > passed, 'the row advances');
  assert.equal(await page.locator('#pattern-grids tr.playing').count(), 2, 'one row marked in each grid');

  const before = await playingPlace();
  await page.getByRole('button', { name: 'Play converted' }).click();
  await status.filter({ hasText: 'Playing demo-converted.mod (converted)' }).waitFor();
  await page.waitForFunction((place) => {
    const grids = document.getElementById('pattern-grids').dataset;
    return Number(grids.order) * 64 + Number(grids.playingRow) > place;
  }, before);
  // Switched at the same place: not back at the start, and not far on.
  const after = await playingPlace();
  assert.ok(after > before && after < before + 16, `switched at ${before}, playing at ${after}`);

  await page.getByRole('button', { name: 'Stop', exact: true }).click();
  await status.filter({ hasText: 'Stopped' }).waitFor();
  const stopped = await playingPlace();
  await page.waitForTimeout(600);  // five rows' time at the demo's tempo
  assert.equal(await playingPlace(), stopped, 'Stop stops the row');
});

test('a damaged module is refused with its reason', async () => {
  const damaged = demo.subarray(0, 1000);
  const native = runNative(damaged, fs.readFileSync(path.join(kExamples, 'copy.ini')), 'copy.ini');
  assert.notEqual(native.status, 0);
  await dropFiles(page, [{ name: 'damaged.mod', bytes: damaged }]);
  const alert = page.getByRole('alert').filter({ hasText: 'damaged.mod' });
  await alert.waitFor();
  assert.ok((await alert.textContent()).includes(native.reason.toString()), 'the reason in plain words');
});

test('modules picked later start from a copy of the list shown, and convert as the tool does', async () => {
  const cases = scratchDirectory();
  assert.equal(spawnSync(kCaseMaker, [cases]).status, 0);
  const picked = ['untagged.mod', 'okta.mod'].map((name) => ({
    name, mimeType: 'application/octet-stream', buffer: fs.readFileSync(path.join(cases, name)) }));
  await page.getByLabel('Modules', { exact: true }).setInputFiles(picked);
  await page.getByRole('table', { name: 'Instruments of okta.mod' }).waitFor();
  await page.getByRole('button', { name: 'Convert', exact: true }).click();
  const expected = [{ name: 'demo.mod', buffer: demo }, ...picked];
  for (const { name, buffer } of expected) {
    const file = await download(page.getByRole('link', { name: `Download ${convertedName(name)}` }));
    const native = runNative(buffer, savedOrders.bytes, savedOrders.name);
    assert.equal(native.status, 0, name);
    assert.ok(file.bytes.equals(native.output), name);
  }
});

test('a clamped note is marked in the view and listed', async () => {
  // Sample 1 (periods 254..428) at 44,100 Hz goes below the lowest period.
  await page.getByLabel('Rate of sample 1', { exact: true }).fill('44100');
  await page.getByRole('button', { name: 'Convert', exact: true }).click();
  const list = await download(page.getByRole('link', { name: 'Save orders list' }));
  const check = nativeCheck(demo, list.bytes, list.name);
  const sample = check.retune.find((r) => r.sample === 1);
  assert.ok(sample.clamped_low > 0, 'the list clamps');
  const first = sample.first_clamp;
  await showPattern(first.pattern);
  const listed = page.getByRole('list', { name: `Clamped notes in pattern ${first.pattern}` });
  const place = `Row ${first.row}, channel ${first.channel}`;
  const item = listed.getByRole('listitem').filter({ hasText: place }).first();
  const text = await item.textContent();
  const limit = check.rate_conversion.min_per;
  assert.ok(text.includes(`period ${first.period} gave ${first.retuned}, clamped to ${limit}`), text);
  await item.getByRole('button').click();
  const original = `Pattern ${first.pattern}, original`;
  assert.deepEqual(await focusedCell(), { row: first.row, channel: first.channel - 1, grid: original });
  const cell = grid(first.pattern, 'original')
    .locator(`td[data-row="${first.row}"][data-channel="${first.channel - 1}"]`);
  assert.match(await cell.getAttribute('class'), /clamped/);

  // Every clamp of the module is marked once in the original.
  let marked = 0;
  for (const pattern of [0, 1]) {
    await showPattern(pattern);
    marked += await grid(pattern, 'original').getByRole('gridcell', { name: /clamped/ }).count();
  }
  assert.equal(marked, check.retune.reduce((sum, r) => sum + r.clamped_low + r.clamped_high, 0));
  if (kViewScreenshot) {
    await showPattern(first.pattern);
    await item.getByRole('button').click();  // the cursor on the clamped note, in sight
    await page.locator('.pattern-view').screenshot({ path: kViewScreenshot });
  }
});

test('no request left 127.0.0.1', () => {
  assert.ok(requests.length > 0);
  const elsewhere = requests.filter((url) => !url.startsWith(`${origin}/`) &&
                                             !url.startsWith(`blob:${origin}/`));
  assert.deepEqual(elsewhere, []);
});

test('the single file opens from disk with the network off, converts and repairs as the tool does, and plays',
     async () => {
  const context = await browser.newContext(kContext);
  await context.setOffline(true);
  const asked = [];
  context.on('request', (request) => asked.push(request.url()));
  await context.route(/^https?:/, (route) => route.abort());
  const single = await context.newPage();
  single.setDefaultTimeout(20000);
  try {
    await single.goto(pathToFileURL(kSingleFile).href);
    await single.locator('body[data-ready="true"]').waitFor();
    await single.getByLabel('Modules', { exact: true }).setInputFiles(path.join(kExamples, 'demo.mod'));
    await single.getByRole('table', { name: 'Instruments of demo.mod' }).waitFor();
    const listPath = path.join(kExamples, 'retune-and-swap.ini');
    await single.getByLabel('Load orders list').setInputFiles(listPath);
    await single.waitForFunction(() => document.getElementById('remap-active').checked);
    await single.getByRole('button', { name: 'Convert', exact: true }).click();
    const file = await download(single.getByRole('link', { name: 'Download demo-converted.mod' }));
    const native = runNative(demo, fs.readFileSync(listPath), 'retune-and-swap.ini');
    assert.equal(native.status, 0);
    assert.ok(file.bytes.equals(native.output), 'the single file converts byte for byte as the tool does');
    await single.getByRole('grid', { name: 'Pattern 0, converted', exact: true }).waitFor();

    await single.getByRole('button', { name: 'Play converted' }).click();
    const playing = 'Playing demo-converted.mod (converted): length';
    await single.getByRole('status').filter({ hasText: playing }).waitFor();
    await single.waitForFunction(() => Number(document.getElementById('pattern-grids').dataset.playingRow) > 0);
    await single.getByRole('button', { name: 'Stop', exact: true }).click();

    // The repair, inside the file too, is loaded by its first use.
    const cut = demo.subarray(0, demo.length - 100);
    const repaired = nativeRepair(cut);
    assert.ok(repaired.status === 0 && !repaired.output.equals(cut), 'the tool repairs the cut module');
    await single.getByLabel('Modules', { exact: true }).setInputFiles(
      [{ name: 'cut.mod', mimeType: 'application/octet-stream', buffer: cut }]);
    const health = single.locator('section.health')
      .filter({ has: single.getByRole('heading', { name: 'Health of cut.mod' }) });
    await health.getByRole('button', { name: 'Repair', exact: true }).click();
    const repair = await download(health.getByRole('link', { name: 'Download cut-repaired.mod' }));
    assert.ok(repair.bytes.equals(repaired.output), 'the single file repairs byte for byte as the tool does');
  } finally {
    await context.close();
  }
  const elsewhere = asked.filter((url) => !/^(file|data|blob):/.test(url));
  assert.deepEqual(elsewhere, [], 'nothing asked of any network');
});
