// What the suites in headless Chromium share: the built site served on
// 127.0.0.1 as any static file server would serve it, the browser's launch
// options, the page opened ready, and files dropped on the page or
// downloaded from it.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { chromium } from 'playwright-core';

import { kSite } from './native.mjs';

const kChromium = process.env.CHROMIUM ?? '/usr/bin/chromium';

export const kLaunch = {
  executablePath: kChromium,
  args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
};

const kTypes = { '.html': 'text/html', '.css': 'text/css', '.mjs': 'text/javascript',
                 '.js': 'text/javascript', '.wasm': 'application/wasm' };

// The path of the site's file that a request for `name` is served.
const sitePath = (name) => (name === '/' ? '/index.html' : path.posix.normalize(name));

// A static file server for the site; resolves once it listens.
export function serveSite() {
  const server = http.createServer((request, response) => {
    const file = path.join(kSite, sitePath(new URL(request.url, 'http://127.0.0.1').pathname));
    if (!file.startsWith(kSite) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': kTypes[path.extname(file)] ?? 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The served site in a new browser, its page ready, downloads accepted and
// `options` for the browser context: { server, browser, page, requests },
// `requests` the path of each file of the site the page has asked for
// ("/index.html" for the page itself), from its opening on.
export async function openSite(options = {}) {
  const server = await serveSite();
  const browser = await chromium.launch(kLaunch);
  const context = await browser.newContext({ acceptDownloads: true, ...options });
  const origin = `http://127.0.0.1:${server.address().port}`;
  const requests = [];
  context.on('request', (request) => {
    const url = request.url();
    if (url.startsWith(`${origin}/`)) requests.push(sitePath(new URL(url).pathname));
  });
  const page = await context.newPage();
  page.setDefaultTimeout(20000);  // a step that never comes fails the test, not the run
  await page.goto(`${origin}/`);
  await page.locator('body[data-ready="true"]').waitFor();
  return { server, browser, page, requests };
}

// Drops `files` ({ name, bytes }) on the page's drop zone as a file manager would.
export async function dropFiles(page, files) {
  const transfer = await page.evaluateHandle((list) => {
    const data = new DataTransfer();
    for (const { name, base64 } of list) {
      data.items.add(new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], name));
    }
    return data;
  }, files.map(({ name, bytes }) => ({ name, base64: Buffer.from(bytes).toString('base64') })));
  await page.dispatchEvent('#drop-zone', 'drop', { dataTransfer: transfer });
}

// The file that clicking `link` downloads: { name, bytes }.
export async function download(link) {
  const [file] = await Promise.all([link.page().waitForEvent('download'), link.click()]);
  return { name: file.suggestedFilename(), bytes: fs.readFileSync(await file.path()) };
}
