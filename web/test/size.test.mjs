// What the page weighs: the files of the site that the page loads when it
// opens, counted as headless Chromium asks for them, stay under 200 KB;
// the module player (player/) and the repair (repair/), loaded the first
// time they are asked for, are none of them. The single file, all of them
// inside, stays under 2.5 MB.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { openSite } from './browser.mjs';
import { kSingleFile, kSite } from './native.mjs';

const sizeOf = (file) => fs.statSync(file).size;

test('the files the page loads when it opens are under 200 KB', async () => {
  const { server, browser, page, requests } = await openSite();
  try {
    await page.waitForLoadState('networkidle');
    const files = [...new Set(requests)];
    for (const file of ['/index.html', '/app.mjs', '/vandrel_web.wasm']) assert.ok(files.includes(file), file);
    assert.deepEqual(files.filter((file) => /^\/(player|repair)\//.test(file)), []);
    const bytes = files.reduce((sum, file) => sum + sizeOf(path.join(kSite, file)), 0);
    assert.ok(bytes < 200_000, `${bytes} bytes: ${files.join(' ')}`);
  } finally {
    await browser.close();
    server.close();
  }
});

test('the single file, player and repair inside, is under 2.5 MB', () => {
  const bytes = sizeOf(kSingleFile);
  assert.ok(bytes < 2_500_000, `${bytes} bytes`);
});
