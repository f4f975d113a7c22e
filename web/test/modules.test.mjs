// Several modules in the page, in headless Chromium at 1,400 by 900 pixels:
// each keeps its own orders list, and each converts as the tool does by its
// own; a damaged module's health list is the one `--info --json` gives, its
// places links to the sample's strip and the pattern; the grids of 8
// channels stand whole in view, those of 32 scroll in their own boxes and
// not the page; the console wraps a long warning.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { download, dropFiles, openSite } from './browser.mjs';
import { kCaseMaker, kExamples, nativeInfo, runNative, scratchDirectory } from './native.mjs';

const cases = scratchDirectory();
assert.equal(spawnSync(kCaseMaker, [cases]).status, 0, `${kCaseMaker} failed`);
const demo = fs.readFileSync(path.join(kExamples, 'demo.mod'));
const okta = fs.readFileSync(path.join(cases, 'okta.mod'));  // 8 channels

// The demo damaged three ways: pattern 1 stores pattern 0's bytes, sample
// 2's loop (at 20 + 30 bytes, its length, loop start and loop length in
// words at 22, 26 and 28) ends past its data, and the file ends 100 bytes
// early, inside sample 4.
function damagedDemo() {
  const bytes = Buffer.from(demo);
  const [patterns, pattern] = [1084, 1024];
  bytes.copy(bytes, patterns + pattern, patterns, patterns + pattern);
  const record = 20 + 30;
  bytes.writeUInt16BE(bytes.readUInt16BE(record + 22), record + 26);
  bytes.writeUInt16BE(16, record + 28);
  return bytes.subarray(0, bytes.length - 100);
}

let server, browser, page;

before(async () => {
  ({ server, browser, page } = await openSite({ viewport: { width: 1400, height: 900 } }));
});

after(async () => {
  await browser?.close();
  server?.close();
});

const field = (label) => page.getByLabel(label, { exact: true });

async function edit(name) {
  await field('Orders list of').selectOption({ label: name });
}

async function convert() {
  await page.getByRole('button', { name: 'Convert', exact: true }).click();
}

async function choosePlayed(name) {
  await field('Module to play').selectOption({ label: name });
  await page.getByRole('grid', { name: 'Pattern 0, original', exact: true }).waitFor();
}

// Whether the rectangle `r` lies inside the window.
const inWindow = (r) => r.left >= 0 && r.top >= 0 && r.right <= 1400 && r.bottom <= 900;

// The pattern view's grid boxes scrolled into the window: each box's place
// and scrolled sizes, the place of its table, and whether the page itself
// scrolls sideways.
function gridBoxes() {
  return page.locator('#pattern-grids').evaluate((grids) => {
    grids.scrollIntoView({ block: 'center' });
    const place = (node) => node.getBoundingClientRect().toJSON();
    const page = document.scrollingElement;
    return {
      boxes: [...grids.children].map((box) => ({
        place: place(box), table: place(box.querySelector('table')),
        scrollWidth: box.scrollWidth, clientWidth: box.clientWidth,
      })),
      pageScrollsSideways: page.scrollWidth > page.clientWidth,
    };
  });
}

let lists;  // the list saved for each module: { name: { name, bytes } }

test('each module keeps its own rate table and orders list', async () => {
  await dropFiles(page, [{ name: 'demo.mod', bytes: demo }, { name: 'okta.mod', bytes: okta }]);
  await page.getByRole('table', { name: 'Instruments of okta.mod' }).waitFor();
  assert.equal(await field('Orders list of').inputValue(), '0', 'the first module is edited');
  await page.getByLabel('Retune periods').check();
  await field('Rate of sample 1').fill('16726');

  await edit('okta.mod');
  assert.equal(await field('Rate of sample 1').inputValue(), '', 'okta.mod has a table of its own');
  assert.equal(await page.getByLabel('Retune periods').isChecked(), false);
  assert.equal(await field('Source of channel 8').locator('option').count(), 8, 'its channels');
  await page.getByLabel('Retune periods').check();
  await field('Rate of sample 2').fill('22050');

  await edit('demo.mod');
  assert.equal(await field('Rate of sample 1').inputValue(), '16726');
  assert.equal(await field('Rate of sample 2').inputValue(), '');

  lists = {};
  for (const [name, rate, other] of [['demo.mod', '1=16726', /^2=/m], ['okta.mod', '2=22050', /^1=/m]]) {
    await edit(name);
    lists[name] = await download(page.getByRole('link', { name: 'Save orders list' }));
    assert.equal(lists[name].name, `${name}.ini`);
    const text = lists[name].bytes.toString();
    assert.match(text, new RegExp(`^${rate}$`, 'm'), name);
    assert.doesNotMatch(text, other, name);
    assert.equal(await field('Orders list').inputValue(), text, 'the text shown is the list saved');
  }
});

test('each module converts as the tool does by its own list', async () => {
  await convert();
  const log = await page.getByRole('log', { name: 'Console' }).textContent();
  for (const [name, bytes] of [['demo.mod', demo], ['okta.mod', okta]]) {
    const converted = name.replace('.mod', '-converted.mod');
    const file = await download(page.getByRole('link', { name: `Download ${converted}` }));
    const native = runNative(bytes, lists[name].bytes, lists[name].name);
    assert.equal(native.status, 0, name);
    assert.ok(file.bytes.equals(native.output), `${name} converts byte for byte as the tool does`);
    assert.ok(!file.bytes.equals(bytes), `${name} changed`);
    assert.ok(log.includes(`$ vandrel ${name} ${converted} ${lists[name].name}\n` +
                           native.console.toString('latin1')), name);
  }
});

test('at 8 channels in a 1,400-pixel window both grids stand whole in view', async () => {
  await choosePlayed('okta.mod');
  const { boxes, pageScrollsSideways } = await gridBoxes();
  assert.equal(boxes.length, 2);
  for (const [i, box] of boxes.entries()) {
    assert.ok(inWindow(box.place), `grid ${i} in the window: ${JSON.stringify(box.place)}`);
    assert.ok(box.scrollWidth <= box.clientWidth, `grid ${i} not clipped sideways`);
    assert.ok(box.table.right <= box.place.right && box.table.left >= box.place.left, `grid ${i} whole`);
  }
  assert.equal(pageScrollsSideways, false);
});

test("a damaged module's health list is --info's, each place a link to it", async () => {
  const damaged = damagedDemo();
  const { health } = nativeInfo(damaged);
  assert.deepEqual(health.map((p) => p.kind), ['loop_past_end', 'truncated_sample_data', 'duplicate_patterns']);
  await dropFiles(page, [{ name: 'damaged.mod', bytes: damaged }]);
  const list = page.locator('section.health')
    .filter({ has: page.getByRole('heading', { name: 'Health of damaged.mod' }) });
  await list.waitFor();
  // Each kind, its count and its messages; a problem with a place, a link.
  const shown = await list.locator(':scope > ul > li').evaluateAll((kinds) => kinds.map((kind) => ({
    kind: kind.querySelector('summary').textContent,
    problems: [...kind.querySelectorAll('details li')].map((li) =>
      ({ message: li.textContent, link: li.querySelector('button') !== null })),
  })));
  const expected = [...new Set(health.map((p) => p.kind))].map((kind) => {
    const problems = health.filter((p) => p.kind === kind);
    return { kind: `${kind} (${problems.length})`,
             problems: problems.map(({ message, sample, pattern }) =>
               ({ message, link: sample !== null || pattern !== null })) };
  });
  assert.deepEqual(shown, expected);

  // A sample's place: its strip, in the form of the module's own list.
  await edit('demo.mod');
  await list.getByText('truncated_sample_data').click();
  await list.getByRole('button', { name: 'sample 4: 1900 of its 2000 bytes are in the file' }).click();
  assert.equal(await field('Orders list of').inputValue(), '2');
  const rate = await page.evaluate(() => {
    const input = document.activeElement;
    return { label: input.getAttribute('aria-label'),
             place: input.closest('tr').getBoundingClientRect().toJSON() };
  });
  assert.equal(rate.label, 'Rate of sample 4');
  assert.ok(inWindow(rate.place), JSON.stringify(rate.place));

  // A pattern's place: the pattern in the view, the cursor in its grid.
  await list.getByText('duplicate_patterns').click();
  await list.getByRole('button', { name: 'pattern 1 stores the same bytes as pattern 0' }).click();
  const cell = await page.evaluate(() => {
    const td = document.activeElement;
    return { grid: td.closest('table')?.caption.textContent, place: td.getBoundingClientRect().toJSON() };
  });
  assert.equal(cell.grid, 'Pattern 1, original');
  assert.ok(inWindow(cell.place), JSON.stringify(cell.place));
  assert.equal(await field('Module to play').locator('option:checked').textContent(), 'damaged.mod');
});

test('at 32 channels the grids scroll together in their boxes, row numbers in view, the page not', async () => {
  await dropFiles(page, [{ name: '32ch.mod', bytes: fs.readFileSync(path.join(cases, '32ch.mod')) }]);
  await page.getByRole('table', { name: 'Instruments of 32ch.mod' }).waitFor();
  await convert();
  await choosePlayed('32ch.mod');
  const { boxes, pageScrollsSideways } = await gridBoxes();
  assert.equal(pageScrollsSideways, false);
  assert.equal(boxes.length, 2);
  for (const box of boxes) assert.ok(box.scrollWidth > box.clientWidth, 'the grid scrolls in its box');
  // The first scrolled to its far right and bottom, the other follows, and
  // each still shows the row numbers at its left and the channel headings
  // at its top.
  const kept = await page.locator('#pattern-grids').evaluate(async (grids) => {
    const boxes = [...grids.children];
    Object.assign(boxes[0], { scrollLeft: boxes[0].scrollWidth, scrollTop: boxes[0].scrollHeight });
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    return boxes.map((box) => {
      const inside = box.getBoundingClientRect();
      const row = box.querySelector('tbody tr:last-child th').getBoundingClientRect();
      const heading = box.querySelector('thead th:last-child').getBoundingClientRect();
      return box.scrollLeft === boxes[0].scrollLeft && box.scrollTop === boxes[0].scrollTop &&
             box.scrollLeft > 0 && box.scrollTop > 0 && Math.abs(row.left - inside.left - box.clientLeft) < 1 &&
             Math.abs(heading.top - inside.top - box.clientTop) < 1;
    });
  });
  assert.deepEqual(kept, [true, true]);
});

test('the console wraps a long warning', async () => {
  await edit('demo.mod');
  const key = `a_key_of_${'many_words_'.repeat(20)}`;
  const text = await field('Orders list').inputValue();
  await field('Orders list').fill(text.replace('[SRCONV]\n', `[SRCONV]\n${key}=1\n`));
  await convert();
  const list = await download(page.getByRole('link', { name: 'Save orders list' }));
  const native = runNative(demo, list.bytes, list.name);
  const warning = native.warnings.map(String).find((w) => w.includes(key));
  assert.ok(warning, 'the tool warns of the key');
  const lines = await page.getByRole('log', { name: 'Console' }).evaluate((console, line) => {
    const text = console.firstChild;
    const at = text.data.indexOf(line);
    if (at < 0) return 0;
    const range = document.createRange();
    range.setStart(text, at);
    range.setEnd(text, at + line.length);
    // One rectangle per line the warning takes, all inside the console.
    const inside = console.getBoundingClientRect();
    const rects = [...range.getClientRects()];
    return rects.every((r) => r.right <= inside.right) ? rects.length : -1;
  }, `vandrel: warning: ${warning}`);
  assert.ok(lines > 1, `the warning takes ${lines} lines`);
});
