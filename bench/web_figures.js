// What the web page costs, in headless Chromium, served from 127.0.0.1: the size of
// its script and program, compressed as a web server sends them; the time from
// navigation start to the intro's first frame on the canvas; show A's frame rate;
// and the CPU of all Chromium's processes in show A, less the same page idle at the
// menu, beside the terminal program's own in show A (in tmux) in the same run.
//
//   node web_figures.js SITE DNASAVER
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const zlib = require('zlib');
const { serve, launch, fixTimeOfDay, sleep } = require('../tests/web/lib');

const [site, program] = process.argv.slice(2).map((p) => path.resolve(p));
const TICKS = 100;  // clock ticks a second, as /proc counts CPU time

// CPU seconds of a process, and of every process under it.
function children() {
  const parent = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(Number(name), { ppid: Number(fields[1]), cpu: (Number(fields[11]) + Number(fields[12])) / TICKS });
    } catch (error) {
      // gone meanwhile
    }
  }
  return parent;
}
function treeCpu(root) {
  const all = children();
  let total = 0;
  const stack = [root];
  while (stack.length) {
    const pid = stack.pop();
    if (all.has(pid)) total += all.get(pid).cpu;
    for (const [child, info] of all) if (info.ppid === pid) stack.push(child);
  }
  return total;
}
async function cpuShare(pid, seconds) {
  const before = treeCpu(pid), start = process.hrtime.bigint();
  await sleep(seconds * 1000);
  const wall = Number(process.hrtime.bigint() - start) / 1e9;
  return (treeCpu(pid) - before) / wall;
}

function gzipSize(file) {
  return zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
}

async function page(browser, url) {
  const context = await browser.createBrowserContext();
  const p = await context.newPage();
  await fixTimeOfDay(p);
  await p.goto(url);
  return p;
}

// The terminal program's show A in tmux, on a socket of its own.
async function terminalShowA() {
  const socket = `dnasaver-web-figures-${process.pid}`;
  const tmux = (...args) => execFileSync('tmux', ['-L', socket, ...args], { encoding: 'utf8' });
  tmux('new-session', '-d', '-x', '80', '-y', '25', `TERM=xterm-256color exec ${program} --show A`);
  try {
    const pid = Number(tmux('display-message', '-p', '#{pane_pid}').trim());
    await sleep(16000);  // the intro, the hold and the opening
    const serverPid = Number(tmux('display-message', '-p', '#{pid}').trim());
    const server0 = treeCpu(serverPid) - treeCpu(pid);
    const program = await cpuShare(pid, 5);
    const server = (treeCpu(serverPid) - treeCpu(pid) - server0) / 5;
    return { program, server };
  } finally {
    tmux('kill-server');
  }
}

(async () => {
  const js = path.join(site, 'dnasaver.js'), wasm = path.join(site, 'dnasaver.wasm');
  const raw = fs.statSync(js).size + fs.statSync(wasm).size;
  const compressed = gzipSize(js) + gzipSize(wasm);
  console.log(`script and program:            ${(raw / 1000).toFixed(1)} kB, ${(compressed / 1000).toFixed(1)} kB gzip -9` +
              ` (script ${(gzipSize(js) / 1000).toFixed(1)} kB, program ${(gzipSize(wasm) / 1000).toFixed(1)} kB)`);

  const server = await serve(site);
  const browser = await launch();
  try {
    const firsts = [];
    for (let i = 0; i < 7; i++) {
      const p = await page(browser, server.url);
      await p.waitForFunction(() => window.dnasaverStats.firstFrameMs >= 0, { timeout: 5000 });
      firsts.push(await p.evaluate(() => window.dnasaverStats.firstFrameMs));
      await p.browserContext().close();
    }
    firsts.sort((a, b) => a - b);
    console.log(`intro's first frame:           ${firsts[3].toFixed(0)} ms after navigation start (median of 7;` +
                ` ${firsts[0].toFixed(0)} to ${firsts[6].toFixed(0)})`);

    const browserPid = browser.process().pid;
    const menu = await page(browser, server.url);
    await sleep(7000);  // at the menu, waiting for a key
    const idle = await cpuShare(browserPid, 5);
    await menu.browserContext().close();

    const a = await page(browser, `${server.url}?show=A`);
    await sleep(16000);  // the intro, the hold and the opening
    const frames0 = await a.evaluate(() => window.dnasaverStats.frames);
    const t0 = Date.now();
    const busy = await cpuShare(browserPid, 5);
    const frames = await a.evaluate(() => window.dnasaverStats.frames) - frames0;
    const fps = frames / ((Date.now() - t0) / 1000);
    await a.browserContext().close();
    console.log(`show A:                        ${fps.toFixed(1)} frames a second`);
    console.log(`Chromium, all processes:       ${(100 * idle).toFixed(1)} % of a core at the menu, ` +
                `${(100 * busy).toFixed(1)} % in show A: show A costs ${(100 * (busy - idle)).toFixed(1)} % of a core`);
  } finally {
    await browser.close();
    server.close();
  }
  const terminal = await terminalShowA();
  console.log(`the terminal's show A (tmux):  ${(100 * terminal.program).toFixed(1)} % of a core for dnasaver, ` +
              `${(100 * terminal.server).toFixed(1)} % for tmux drawing it`);
})();
