// What the browser tests and the benchmark share: the page's files served on
// 127.0.0.1, and Debian's Chromium started headless through puppeteer-core (the
// installed browser; puppeteer downloads none).
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png',
                '.webmanifest': 'application/manifest+json' };

// A static server for `folder` on a free port of 127.0.0.1. `answer`, when given, is
// asked first with the path and the response: it answers itself when it returns true.
function serve(folder, answer = () => false) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    if (answer(name, response)) return;
    const file = path.join(folder, name === '/' ? 'index.html' : path.normalize(name));
    if (!file.startsWith(folder) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                              'Cache-Control': 'no-store' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      // Closed, it answers nothing more, not even on a connection kept open.
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => {
        server.close();
        server.closeAllConnections();
      } });
    });
  });
}

// Headless Chromium with a profile of its own, removed when it closes. Root (as CI
// runs) cannot have the sandbox.
async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'dnasaver-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
                '--disable-backgrounding-occluded-windows', `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args,
    defaultViewport: { width: 1024, height: 768 }, pipe: true,
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// The page's clock of the day fixed at 12:34:56 local time, as the simulated console
// that draws the expected pictures starts: the show reads it once, as it starts.
async function fixTimeOfDay(page) {
  await page.evaluateOnNewDocument(() => {
    const fixed = new Date(2026, 0, 1, 12, 34, 56, 0).getTime();
    Date.now = () => fixed;
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

module.exports = { serve, launch, fixTimeOfDay, sleep, TYPES };
