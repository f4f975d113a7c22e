// The page in headless Chromium, served from the built site on 127.0.0.1:
// a module dropped, a rate and a channel swap set in the form, converted and
// downloaded, the download equal to the native tool's output for the orders
// list the page saved; a damaged file's reason; playback reporting the
// module's length; and no request to any other host.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { chromium } from 'playwright-core';

import { kCaseMaker, kExamples, kSite, runNative, scratchDirectory } from './native.mjs';

const { convertedName } = await import(path.join(kSite, 'orders_form.mjs'));

const kChromium = process.env.CHROMIUM ?? '/usr/bin/chromium';
// Where the screenshot shown in docs/web-page.md is saved, when asked for.
const kScreenshot = process.env.VANDREL_WEB_SCREENSHOT;

const kTypes = { '.html': 'text/html', '.css': 'text/css', '.mjs': 'text/javascript',
                 '.js': 'text/javascript', '.wasm': 'application/wasm' };

// A static file server for the site, as any would serve it.
function serveSite() {
  const server = http.createServer((request, response) => {
    const name = new URL(request.url, 'http://127.0.0.1').pathname;
    const file = path.join(kSite, name === '/' ? 'index.html' : path.normalize(name));
    if (!file.startsWith(kSite) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': kTypes[path.extname(file)] ?? 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

let server, browser, page, origin;
const requests = [];

before(async () => {
  server = await serveSite();
  origin = `http://127.0.0.1:${server.address().port}`;
  browser = await chromium.launch({
    executablePath: kChromium,
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
  });
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1200, height: 900 } });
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

// Drops files on the drop zone as a file manager would.
async function dropFiles(files) {
  const transfer = await page.evaluateHandle((list) => {
    const data = new DataTransfer();
    for (const { name, base64 } of list) {
      data.items.add(new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], name));
    }
    return data;
  }, files.map(({ name, bytes }) => ({ name, base64: Buffer.from(bytes).toString('base64') })));
  await page.dispatchEvent('#drop-zone', 'drop', { dataTransfer: transfer });
}

async function download(link) {
  const [file] = await Promise.all([page.waitForEvent('download'), link.click()]);
  return { name: file.suggestedFilename(), bytes: fs.readFileSync(await file.path()) };
}

const demo = fs.readFileSync(path.join(kExamples, 'demo.mod'));
let converted, savedOrders;

test('a dropped module shows its summary and instrument table', async () => {
  await dropFiles([{ name: 'demo.mod', bytes: demo }]);
  const table = page.getByRole('table', { name: 'Instruments of demo.mod' });
  await table.getByRole('cell', { name: 'saw bass' }).waitFor();
  // One source select per channel, listing exactly the channels 1..4.
  const options = await page.getByLabel('Source of channel 3', { exact: true })
    .locator('option').allTextContents();
  assert.deepEqual(options, ['1', '2', '3', '4']);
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

test('a damaged module is refused with its reason', async () => {
  const damaged = demo.subarray(0, 1000);
  const native = runNative(damaged, fs.readFileSync(path.join(kExamples, 'copy.ini')), 'copy.ini');
  assert.notEqual(native.status, 0);
  await dropFiles([{ name: 'damaged.mod', bytes: damaged }]);
  const alert = page.getByRole('alert').filter({ hasText: 'damaged.mod' });
  await alert.waitFor();
  assert.ok((await alert.textContent()).includes(native.reason.toString()), 'the reason in plain words');
});

test('modules picked together are each converted by the one list', async () => {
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

test('no request left 127.0.0.1', () => {
  assert.ok(requests.length > 0);
  const elsewhere = requests.filter((url) => !url.startsWith(`${origin}/`) &&
                                             !url.startsWith(`blob:${origin}/`));
  assert.deepEqual(elsewhere, []);
});
