// The page's repair in headless Chromium: a healthy module has nothing to
// repair and no file to download; a damaged one says what was repaired as
// the tool says it, and its repaired module and receipt are the files that
// `vandrel --repair --json` writes, the receipt undoing the repair with the
// tool; the kinds made only when asked are offered where the module has
// them, and asked for, repair as --also repairs them. The repair's files
// (repair/) are loaded by the first Repair, not before, and once; a repair
// that could not be loaded says so, and is loaded at the next Repair.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { download, dropFiles, openSite } from './browser.mjs';
import {
  kCaseMaker, kExamples, nativeInfo, nativeRepair, nativeUndo, scratchDirectory,
} from './native.mjs';

const cases = scratchDirectory();
assert.equal(spawnSync(kCaseMaker, [cases]).status, 0, `${kCaseMaker} failed`);
const modules = {
  'demo.mod': fs.readFileSync(path.join(kExamples, 'demo.mod')),
  'short-samples.mod': fs.readFileSync(path.join(cases, 'short-samples.mod')),  // cut in sample 4
  'trailing.mod': fs.readFileSync(path.join(cases, 'trailing.mod')),  // 4 bytes after the samples
};

let server, browser, page, requests;

// The repair's files the page has asked for, in the order asked.
const repairFiles = () => requests.filter((file) => file.startsWith('/repair/'));
const kRepairFiles = ['/repair/repair.mjs', '/repair/vandrel_repair.wasm'];

before(async () => {
  ({ server, browser, page, requests } = await openSite());
});

after(async () => {
  await browser?.close();
  server?.close();
});

const health = (name) => page.locator('section.health')
  .filter({ has: page.getByRole('heading', { name: `Health of ${name}` }) });

// Presses the module's Repair button; its log's lines.
async function repair(name) {
  await health(name).getByRole('button', { name: 'Repair', exact: true }).click();
  return (await page.getByRole('log', { name: `Repair of ${name}` }).textContent()).split('\n');
}

// The lines the page shows for the native run: the command, then what it says.
function expectedLog(name, native, also = '') {
  const command = `$ vandrel --repair${also} --receipt ${name}.receipt.json ${name} ` +
                  name.replace(/\.mod$/, '-repaired.mod');
  return [command, ...native.notes.map((note) => `vandrel: ${note}`)];
}

// The module's repaired file and receipt, downloaded, equal what the tool
// writes, and the tool undoes the repair by them.
async function assertDownloadsAreTheTools(name, native) {
  const section = health(name);
  const repaired = await download(section.getByRole('link', { name: /^Download .*-repaired\.mod$/ }));
  const receipt = await download(section.getByRole('link', { name: /^Download .*\.receipt\.json$/ }));
  assert.equal(repaired.name, name.replace(/\.mod$/, '-repaired.mod'));
  assert.equal(receipt.name, `${name}.receipt.json`);
  assert.ok(!native.output.equals(modules[name]), 'the tool changed the module');
  assert.ok(repaired.bytes.equals(native.output), 'the repaired module is the tool\'s');
  assert.equal(receipt.bytes.toString('latin1'), native.receipt.toString('latin1'));
  assert.deepEqual(nativeUndo(receipt.bytes, repaired.bytes), { status: 0, output: modules[name] });
}

test('a healthy module has nothing to repair, and no file to download', async () => {
  await dropFiles(page, [{ name: 'demo.mod', bytes: modules['demo.mod'] }]);
  await health('demo.mod').waitFor();
  assert.deepEqual(repairFiles(), [], 'the page opened and showed a module without the repair');
  const native = nativeRepair(modules['demo.mod']);
  assert.deepEqual(native.notes, ['nothing to repair']);
  assert.deepEqual(await repair('demo.mod'), expectedLog('demo.mod', native));
  assert.deepEqual(repairFiles(), kRepairFiles, 'the first Repair loaded the repair');
  assert.equal(await health('demo.mod').getByRole('link').count(), 0);
});

test('a damaged module is repaired, and its files are those the tool writes', async () => {
  await dropFiles(page, ['short-samples.mod', 'trailing.mod'].map((name) => ({ name, bytes: modules[name] })));
  const native = nativeRepair(modules['short-samples.mod']);
  assert.ok(native.notes.some((note) => note.startsWith('repair: truncated_sample_data: sample 4: ')));
  assert.deepEqual(await repair('short-samples.mod'), expectedLog('short-samples.mod', native));
  await assertDownloadsAreTheTools('short-samples.mod', native);
  // The modules dropped later left the first one's repair shown.
  await page.getByRole('log', { name: 'Repair of demo.mod' }).waitFor();
});

test('the kinds made only when asked are offered where the module has them, and asked for', async () => {
  const module = modules['trailing.mod'];
  const kinds = [...new Set(nativeInfo(module).health.map((problem) => problem.kind))];
  const asked = kinds.filter((kind) => nativeRepair(module, [kind]).status !== 1);
  assert.ok(asked.length < kinds.length, 'some kinds the tool never repairs');
  const section = health('trailing.mod');
  // Each checkbox (hidden until its kind is opened) with its kind's
  // problems: [the kind shown, the kind asked].
  const offered = await section.locator('input[type=checkbox]').evaluateAll((boxes) => boxes.map((box) =>
    [box.closest('details').querySelector('summary').textContent.split(' ')[0], box.value]));
  assert.deepEqual(offered, asked.map((kind) => [kind, kind]));

  // By default the trailing bytes stay, and nothing changes.
  assert.deepEqual(await repair('trailing.mod'), expectedLog('trailing.mod', nativeRepair(module)));
  assert.equal(await section.getByRole('link').count(), 0);
  await section.getByText('trailing_data (1)').click();
  await section.getByRole('checkbox', { name: 'Also repair trailing_data' }).check();
  const native = nativeRepair(module, ['trailing_data']);
  assert.deepEqual(await repair('trailing.mod'), expectedLog('trailing.mod', native, ' --also trailing_data'));
  await assertDownloadsAreTheTools('trailing.mod', native);
});

test('the repair is loaded once, by the first Repair', () => {
  assert.deepEqual(repairFiles(), kRepairFiles);
});

test('a repair that could not be loaded says so, and is loaded at the next Repair', async () => {
  const context = await browser.newContext();
  const other = await context.newPage();
  other.setDefaultTimeout(20000);
  try {
    // The repair's WebAssembly, or its module, cannot be had at first.
    for (const file of kRepairFiles) {
      await other.route(`**${file}`, (route) => route.abort());
      await other.goto(page.url());
      await other.locator('body[data-ready="true"]').waitFor();
      await dropFiles(other, [{ name: 'demo.mod', bytes: modules['demo.mod'] }]);
      const section = other.locator('section.health');
      await section.getByRole('button', { name: 'Repair', exact: true }).click();
      await section.getByRole('alert')
        .filter({ hasText: 'demo.mod was not repaired: the repair could not be loaded' }).waitFor();
      await other.unroute(`**${file}`);
      await section.getByRole('button', { name: 'Repair', exact: true }).click();
      await other.getByRole('log', { name: 'Repair of demo.mod' }).waitFor();
      assert.equal(await section.getByRole('alert').count(), 0, file);
    }
  } finally {
    await context.close();
  }
});
