// What the web page costs, in headless Chromium, served from 127.0.0.1: the size of
// its script and program, compressed as a web server sends them; the time from
// navigation start to the intro's first frame on the canvas; show A's frame rate;
// the CPU of all Chromium's processes in show A and in show D, beside two pages of
// the benchmark's own in the same browser: one that draws nothing, and one that puts
// a constant 720x400 picture on a canvas like the page's 60 times a second (the
// floor for a picture that changes every frame); the page in a hidden tab; and the
// terminal program's own CPU in show A (in tmux) in the same run.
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

// The benchmark's own pages: the canvas as the page shows it at 1024x768, black, and
// either left alone, or given the same 720x400 picture at most 60 times a second,
// whole or in `rows` of its 25 rows of cells far apart, as many as show D changes
// in a frame (3 to 14, about 7).
function referencePage(putting, rows = 25) {
  return `<!doctype html><html><body style="margin:0;background:#000">
<canvas id="c" width="720" height="400" style="display:block;margin:auto;width:917px;height:688px;image-rendering:pixelated"></canvas>
<script>
const context = document.getElementById('c').getContext('2d', { alpha: false });
const image = new ImageData(720, 400);
for (let i = 0; i < image.data.length; i += 4) image.data.set([0, 170, 170, 255], i);
let due = 0, n = 0;
function frame(time) {
  if (time >= due - 1) {
    due = time + 1000 / 60;
    n++;
    if (${rows} === 25) context.putImageData(image, 0, 0);
    else for (let k = 0; k < ${rows}; k++) context.putImageData(image, 0, 0, 0, 16 * ((n * 7 + k * 11) % 25), 720, 16);
  }
  requestAnimationFrame(frame);
}
${putting ? 'requestAnimationFrame(frame);' : ''}
</script></body></html>`;
}
const REFERENCES = { '/blank.html': referencePage(false), '/constant.html': referencePage(true),
                     '/rows.html': referencePage(true, 7) };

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

  const server = await serve(site, (name, response) => {
    if (!(name in REFERENCES)) return false;
    response.writeHead(200, { 'Content-Type': 'text/html', 'Cache-Control': 'no-store' });
    response.end(REFERENCES[name]);
    return true;
  });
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
    const SECONDS = 8;
    // CPU over SECONDS with only `url`'s page open, once it has run `settle` ms.
    const measure = async (url, settle) => {
      const p = await page(browser, url);
      await sleep(settle);
      const count = () => p.evaluate(() => (window.dnasaverStats ? window.dnasaverStats.frames : 0));
      const frames0 = await count();
      const t0 = Date.now();
      const cpu = await cpuShare(browserPid, SECONDS);
      const fps = (await count() - frames0) / ((Date.now() - t0) / 1000);
      await p.browserContext().close();
      return { cpu, fps };
    };
    const blank = await measure(`${server.url}blank.html`, 2000);
    const constant = await measure(`${server.url}constant.html`, 2000);
    const rows = await measure(`${server.url}rows.html`, 2000);
    const menu = await measure(server.url, 16000);  // past the intro and its hold: at the menu, waiting for a key
    const a = await measure(`${server.url}?show=A`, 16000);  // the intro, the hold and the opening
    const d = await measure(`${server.url}?show=D`, 16000);
    // Show A in a tab that a blank tab in front hides, beside that blank tab alone.
    const behind = await page(browser, `${server.url}?show=A`);
    await sleep(16000);
    await behind.browserContext().newPage();
    await sleep(2000);
    const hidden = await cpuShare(browserPid, SECONDS);
    await behind.browserContext().close();
    const alone = await page(browser, 'about:blank');
    await sleep(2000);
    const blankTab = await cpuShare(browserPid, SECONDS);
    await alone.browserContext().close();

    const pc = (x) => `${(100 * x).toFixed(1)} %`;
    const times = (x) => `${(x / constant.cpu).toFixed(2)} times the constant picture`;
    console.log(`frames a second:               show A ${a.fps.toFixed(1)}, show D ${d.fps.toFixed(1)}`);
    console.log(`Chromium, all processes, ${SECONDS} s each with one page open, in % of a core:`);
    console.log(`  a page that draws nothing:   ${pc(blank.cpu)}`);
    console.log(`  a constant 720x400 picture:  ${pc(constant.cpu)}, 60 times a second`);
    console.log(`  the same in 7 rows far apart: ${pc(rows.cpu)}: ${times(rows.cpu)} (the floor under show D)`);
    console.log(`  the page at the menu:        ${pc(menu.cpu)}`);
    console.log(`  show A:                      ${pc(a.cpu)}: ${times(a.cpu)} (target: at most 1.1)`);
    console.log(`  show D:                      ${pc(d.cpu)}: ${times(d.cpu)} (target: at most 0.8)`);
    console.log(`  show A in a hidden tab:      ${pc(hidden)} with a blank tab in front, ${pc(blankTab)} for ` +
                `that tab alone: ${pc(Math.max(0, hidden - blankTab))} for the hidden show (target: at most 0.5 %)`);
  } finally {
    await browser.close();
    server.close();
  }
  const terminal = await terminalShowA();
  console.log(`the terminal's show A (tmux):  ${(100 * terminal.program).toFixed(1)} % of a core for dnasaver, ` +
              `${(100 * terminal.server).toFixed(1)} % for tmux drawing it`);
})();
