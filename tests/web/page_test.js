// The web page in headless Chromium, against the simulated console's model.
//
//   node page_test.js SITE EXPECTED
//
// SITE is the built page's folder; EXPECTED the folder web_expected wrote: the
// pictures the VGA renderer draws of the simulated console's screen at the moments
// looked at, with the page's clock of the day fixed at the time the model starts
// from, the font's glyphs and the model's names and tones.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { serve, launch, fixTimeOfDay, sleep, TYPES } = require('./lib');

const [site, expected] = process.argv.slice(2).map((p) => path.resolve(p));
const model = JSON.parse(fs.readFileSync(path.join(expected, 'model.json'), 'utf8'));
const glyphs = fs.readFileSync(path.join(expected, 'glyphs.bin'));

let passed = 0, failed = 0;
function check(name, ok, detail) {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? 'ok' : 'FAILED'} - ${name}${detail ? `: ${detail}` : ''}`);
}

// In the page: helpers to read the canvas.
async function installReaders(page) {
  await page.evaluate((glyphBase64) => {
    // Through a canvas of the test's own, made for reading back, so that the page's
    // canvas is only ever drawn to. The page's canvas has the screen's pixels: each
    // VGA pixel is read at the middle of the block of them that shows it.
    const canvas = document.getElementById('screen');
    const copy = document.createElement('canvas');
    const context = copy.getContext('2d', { willReadFrequently: true });
    const read = () => {
      const width = canvas.width, height = canvas.height;
      if (copy.width !== width || copy.height !== height) {
        copy.width = width;
        copy.height = height;
      }
      context.drawImage(canvas, 0, 0);
      const shown = context.getImageData(0, 0, width, height).data;
      const rgba = new Uint8ClampedArray(720 * 400 * 4);
      for (let y = 0; y < 400; y++) {
        const from = Math.floor((y + 0.5) * height / 400) * width;
        for (let x = 0; x < 720; x++) {
          const p = (from + Math.floor((x + 0.5) * width / 720)) * 4, q = (y * 720 + x) * 4;
          rgba[q] = shown[p];
          rgba[q + 1] = shown[p + 1];
          rgba[q + 2] = shown[p + 2];
          rgba[q + 3] = shown[p + 3];
        }
      }
      return rgba;
    };
    // Pixels of the canvas that differ from an RGB picture.
    window.testDiffer = (rgb) => {
      const rgba = read();
      let differ = 0;
      for (let p = 0, q = 0; p < rgba.length; p += 4, q += 3) {
        if (rgba[p] !== rgb[q] || rgba[p + 1] !== rgb[q + 1] || rgba[p + 2] !== rgb[q + 2]) differ++;
      }
      return differ;
    };
    // The text on the canvas, read back cell by cell through the font: '?' where a
    // cell is no glyph of it in one colour on its ninth column's background.
    const bytes = Uint8Array.from(atob(glyphBase64), (c) => c.charCodeAt(0));
    const byPattern = new Map();
    for (let c = 255; c >= 0; c--) byPattern.set(bytes.subarray(c * 16, c * 16 + 16).join(','), c);
    window.testText = () => {
      const rgba = read();
      const at = (x, y) => (y * 720 + x) * 4;
      const same = (a, b) => rgba[a] === rgba[b] && rgba[a + 1] === rgba[b + 1] && rgba[a + 2] === rgba[b + 2];
      const rows = [];
      for (let row = 0; row < 25; row++) {
        let text = '';
        for (let column = 0; column < 80; column++) {
          const x0 = column * 9, y0 = row * 16;
          const background = at(x0 + 8, y0);
          const pattern = [];
          for (let y = 0; y < 16; y++) {
            let bits = 0;
            for (let x = 0; x < 8; x++) if (!same(at(x0 + x, y0 + y), background)) bits |= 0x80 >> x;
            pattern.push(bits);
          }
          const c = byPattern.get(pattern.join(','));
          text += c === undefined ? '?' : c === 0 ? ' ' : String.fromCharCode(c);
        }
        rows.push(text);
      }
      return rows;
    };
  }, glyphs.toString('base64'));
}

function rgbOf(name) {
  return fs.readFileSync(path.join(expected, name)).toString('base64');
}

// Polls the canvas until it equals the expected picture (or one of several) or `ms`
// pass; the fewest differing pixels seen.
async function waitForPicture(page, names, ms) {
  const candidates = [].concat(names).map(rgbOf);
  await page.evaluate((list) => {
    window.testExpected = list.map((b64) => Uint8Array.from(atob(b64), (c) => c.charCodeAt(0)));
  }, candidates);
  const end = Date.now() + ms;
  let fewest = Infinity;
  while (Date.now() < end) {
    fewest = Math.min(fewest, await page.evaluate(
      () => Math.min(...window.testExpected.map((rgb) => window.testDiffer(rgb)))));
    if (fewest === 0) return 0;
    await sleep(40);
  }
  return fewest;
}

// Every JavaScript error and console error or warning of the pages that should have
// none.
const problems = [];

// Each in a browser context of its own: a second tab in one context hides the first.
// A page made to fail is `quiet`: its errors are what it is for.
// `kept` opens it in the browser's default context, the one with a profile on disk
// (Chromium installs no page from a context that keeps nothing).
async function openPage(browser, { quiet = false, kept = false } = {}) {
  const page = await (kept ? browser.defaultBrowserContext() : await browser.createBrowserContext()).newPage();
  page.on('pageerror', (error) => {
    console.log(`page error: ${error.message}`);
    if (!quiet) problems.push(`error: ${error.message}`);
  });
  page.on('console', (message) => {
    if (!quiet && ['error', 'warn', 'warning'].includes(message.type()))
      problems.push(`${message.type()}: ${message.text()} (${page.url()})`);
  });
  await fixTimeOfDay(page);
  return page;
}

// The bounding box of an element of the page, in CSS pixels of its viewport.
function boxOf(page, selector) {
  return page.evaluate((s) => {
    const r = document.querySelector(s).getBoundingClientRect();
    return { x: r.left, y: r.top, width: r.width, height: r.height };
  }, selector);
}

// Intro, menu, a menu key and show D's names.
async function menuAndShowD(browser, url) {
  const page = await openPage(browser);
  await page.goto(url);
  await installReaders(page);
  let differ = await waitForPicture(page, 'intro.rgb', 5000);
  check('the intro is the model\'s, pixel for pixel', differ === 0, `${differ} pixels differ`);
  differ = await waitForPicture(page, 'menu.rgb', 8000);
  check('the menu is the model\'s, pixel for pixel', differ === 0, `${differ} pixels differ`);
  // The page keeps from the browser only the keys it gives the show: the menu takes a
  // cursor key (and ignores it), but F12 and Shift alone stay the browser's.
  await page.evaluate(() => {
    window.testKeys = [];
    window.addEventListener('keydown', (event) => window.testKeys.push(`${event.key} ${event.defaultPrevented}`));
  });
  for (const key of ['ArrowUp', 'F12', 'Shift']) await page.keyboard.press(key);
  const kept = await page.evaluate(() => window.testKeys.join(', '));
  check('only the keys the show is given are kept from the browser',
        kept === 'ArrowUp true, F12 false, Shift false', kept);
  await page.keyboard.press('d');
  differ = await waitForPicture(page, 'menu-d.rgb', 900);
  check('the key D lights its entry, as the model does', differ === 0, `${differ} pixels differ`);

  await sleep(1500);  // the opening: the lit entry, then the label
  // A frame taken between a chain's clear and its first name is blank, and a name in
  // black on black cannot be seen: in the model, about one frame in seven has no name
  // to show. Sixty frames keep the bar of 14 in 20 without failing one run in twenty.
  const counts = [];
  for (let frame = 0; frame < 60; frame++) {
    const rows = await page.evaluate(() => window.testText());
    counts.push(model.names.filter((name) => rows.some((row) => row.includes(name))).length);
    await sleep(250);
  }
  const withNames = counts.filter((n) => n > 0).length;
  check('show D: at least 7 in 10 frames 0.25 s apart hold a whole name', withNames >= 42,
        `${withNames} of 60 (names per frame: ${counts.join(' ')})`);
  await page.browserContext().close();
}

// ?show=F: the first credits box, exact.
async function showF(browser, url) {
  const page = await openPage(browser);
  await page.goto(`${url}?show=F`);
  await installReaders(page);
  // Seeded by the page's first reading of the clock, which a busy machine can delay by
  // a tick or two: any of those seeds' boxes, exactly.
  const differ = await waitForPicture(page, ['box-f-0.rgb', 'box-f-1.rgb', 'box-f-2.rgb'], 15000);
  check('?show=F: the first box is the model\'s, pixel for pixel', differ === 0, `${differ} pixels differ`);
  await page.browserContext().close();
}

// ?show= values: a letter from A to F in either case starts that show with no line
// under the picture; anything else gives the menu, as no value does, and the line
// names the value (as text: nothing of it is taken as markup).
async function showValues(browser, url) {
  const cases = [
    { value: 'f', show: true },
    { value: 'G', show: false },
    { value: 'AB', show: false },
    { value: '', show: false },
    { value: '<i>c</i>', show: false },
  ];
  await Promise.all(cases.map(async ({ value, show }) => {
    const page = await openPage(browser);
    await page.goto(`${url}?show=${encodeURIComponent(value)}`);
    await installReaders(page);
    const differ = show ? await waitForPicture(page, ['box-f-0.rgb', 'box-f-1.rgb', 'box-f-2.rgb'], 15000)
                        : await waitForPicture(page, 'menu.rgb', 9000);
    const status = await page.evaluate(() => document.getElementById('status').textContent);
    const italic = await page.evaluate(() => document.querySelector('#status i') !== null);
    const said = show ? status === '' : status.includes(`"${value}"`) && /A to F/.test(status) && !italic;
    check(`?show=${value}: ${show ? 'show F, no line' : 'the menu, and a line naming the value'}`,
          said && differ === 0, `"${status}", ${differ} pixels from the ${show ? 'box' : 'menu'}`);
    await page.browserContext().close();
  }));
}

// ?show=C: silent until the first key, then show C's tones, recorded as the page hands
// them to Web Audio, in the model's order; then the Esc button ends the show.
async function showC(browser, url) {
  const page = await openPage(browser);
  await page.evaluateOnNewDocument(() => {
    window.testAudio = [];
    const start = AudioBufferSourceNode.prototype.start;
    AudioBufferSourceNode.prototype.start = function (when, ...rest) {
      window.testAudio.push({ when, rate: this.buffer.sampleRate, samples: this.buffer.getChannelData(0).slice() });
      return start.call(this, when, ...rest);
    };
  });
  await page.goto(`${url}?show=C`);
  // The model's tones start 14 s in: by 16 s a second of them has passed unheard.
  await sleep(16000);
  const before = await page.evaluate(() => window.testAudio.length);
  check('?show=C: no sound before a key or a click', before === 0, `${before} buffers handed over`);
  await page.keyboard.press('x');  // the gesture that lets the page sound; the show drops the key
  await page.waitForFunction(() => window.testAudio.length > 0, { timeout: 3000 }).catch(() => {});
  await sleep(4000);
  // The samples as handed over, one buffer after the other (they follow each other
  // without a gap on the console's clock, wherever a busy machine made the page queue
  // them), and the frequency over the middle half of each tone-long stretch from the
  // first sample, which is where a tone began.
  const length = model.tones[0].length;
  const heard = await page.evaluate((length) => {
    const log = window.testAudio;
    if (log.length === 0) return [];
    const rate = log[0].rate;
    const signal = new Float32Array(log.reduce((sum, entry) => sum + entry.samples.length, 0));
    let at = 0;
    for (const entry of log) {
      signal.set(entry.samples, at);
      at += entry.samples.length;
    }
    const found = [];
    for (let k = 0; ; k++) {
      const from = Math.round((k + 0.25) * length * rate), to = Math.round((k + 0.75) * length * rate);
      if (to > signal.length) return found;
      let crossings = 0, energy = 0;
      for (let i = from; i < to; i++) {
        energy += signal[i] * signal[i];
        if (i > from && (signal[i - 1] < 0) !== (signal[i] < 0)) crossings++;
      }
      found.push(Math.sqrt(energy / (to - from)) < 0.01 ? 0 : crossings / 2 / ((to - from) / rate));
    }
  }, length);
  // The tone under way at the key comes first: find it in the model's sequence.
  const matches = (offset) => heard.every((f, i) => {
    const tone = model.tones[offset + i];
    return tone !== undefined && (tone.frequency === 0 ? f === 0 : Math.abs(f - tone.frequency) <= tone.frequency * 0.03);
  });
  let offset = -1;
  for (let k = 0; k < model.tones.length && offset < 0; k++) if (matches(k)) offset = k;
  check('show C: the tones sound in the model\'s order and pitch', heard.length >= 20 && offset >= 0,
        `${heard.length} tones heard, from the model's tone ${offset}: ` +
        `heard ${heard.map((f) => Math.round(f)).join(' ')}`);

  // Silent, the show kept its pace: the tone under way at the key is the model's at 16 s.
  const at = offset >= 0 ? model.tones[offset].start : NaN;
  check('silent until then, show C kept the model\'s pace', at > 15 && at < 17.5,
        `the first tone heard is the model's at ${at.toFixed(2)} s; the key came 16 s after loading`);

  await page.click('#keys button[data-key="27"]');
  await page.waitForFunction(() => window.dnasaverStats.ended, { timeout: 3000 }).catch(() => {});
  check('the Esc button under the picture ends the show', await page.evaluate(() => window.dnasaverStats.ended));
  await page.browserContext().close();
}

// ?show=A in a tab that another tab then hides: it draws nothing and wakes at most
// once a second, and goes on drawing when it is shown again. Then Escape.
async function showA(browser, url) {
  const page = await openPage(browser);
  await page.goto(`${url}?show=A`);
  await installReaders(page);
  await sleep(16000);  // the intro, the hold and the opening: show A is under way
  const stats = () => page.evaluate(() => ({ ...window.dnasaverStats, hidden: document.hidden }));
  // A frame's wait is one wake of the show: no timer that goes off early and has it
  // sleep again.
  const running = await stats();
  await sleep(2000);
  const shown = await stats();
  const frames = shown.frames - running.frames, wakes = shown.wakes - running.wakes;
  check('the running show wakes once a frame', frames >= 100 && wakes <= frames * 1.1 + 3,
        `${wakes} wakes for ${frames} frames in 2 s`);
  const other = await page.browserContext().newPage();
  await sleep(500);
  const hidden = await stats();
  await sleep(3000);
  const later = await stats();
  await other.close();
  await page.bringToFront();
  await sleep(1000);
  const back = await stats();
  check('a hidden tab draws nothing and wakes at most once a second',
        hidden.hidden && later.frames === hidden.frames && later.wakes - hidden.wakes <= 4,
        `hidden ${hidden.hidden}, ${later.frames - hidden.frames} frames and ` +
        `${later.wakes - hidden.wakes} wakes in 3 s hidden`);
  check('shown again, the tab goes on drawing', !back.hidden && back.frames > later.frames + 20,
        `${back.frames - later.frames} frames in the first second back (${shown.frames} before hiding)`);

  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.dnasaverStats.ended, { timeout: 3000 }).catch(() => {});
  const ended = await page.evaluate(() => window.dnasaverStats.ended);
  const status = await page.evaluate(() => document.getElementById('status').textContent);
  check('Escape ends the show and the page says how to start again', ended && /reload/i.test(status),
        `ended ${ended}, "${status}"`);
  const before = await page.evaluate(() => window.testText());
  await sleep(1000);
  const after = await page.evaluate(() => window.testText());
  const stays = before.join('\n') === after.join('\n');
  const letters = after.join('').replace(/[^ACGT]/g, '').length;
  check('the last picture stays on the canvas', stays && letters > 1000,
        `unchanged ${stays}, ${letters} base letters`);
  await page.browserContext().close();
}

// Full screen holds the whole stage: the picture, the buttons and the status line.
// After Escape ends the show there, the page says so there, gives Escape back to the
// browser (the keyboard lock, recorded as the page asks for it), and offers to leave
// full screen and to start again; Space on the focused "Start again" starts a new run.
async function fullScreen(browser, url) {
  const page = await openPage(browser);
  await page.evaluateOnNewDocument(() => {
    window.testLock = [];
    if (navigator.keyboard) {
      navigator.keyboard.lock = (keys) => { window.testLock.push(`lock ${keys}`); return Promise.resolve(); };
      navigator.keyboard.unlock = () => { window.testLock.push('unlock'); };
    }
  });
  await page.goto(url);
  await installReaders(page);
  await waitForPicture(page, 'menu.rgb', 9000);
  await page.click('#full');
  await page.waitForFunction(() => document.fullscreenElement !== null &&
                             document.getElementById('full').textContent !== 'Full screen', { timeout: 5000 })
    .catch(() => {});
  const inside = await page.evaluate(() => {
    const full = document.fullscreenElement;
    const seen = (e) => {
      const r = e.getBoundingClientRect();
      return full.contains(e) && r.width > 0 && r.height > 0 && r.bottom <= innerHeight && r.right <= innerWidth;
    };
    return { id: full && full.id, all: [...document.querySelectorAll('#screen, #keys button:not([hidden]), #status')].every(seen),
             label: document.getElementById('full').textContent };
  });
  check('full screen holds the picture, every button and the status line',
        inside.id === 'stage' && inside.all && inside.label === 'Leave full screen', JSON.stringify(inside));
  if (process.env.DNASAVER_SCREENSHOTS) await page.screenshot({ path: `${process.env.DNASAVER_SCREENSHOTS}/full-menu.png` });

  // Escape does nothing at the menu: show A, then Escape once it runs.
  await page.keyboard.press('a');
  await page.waitForFunction(() => /^Running/.test(document.getElementById('screen').getAttribute('aria-label')),
                             { timeout: 9000 }).catch(() => {});
  await page.keyboard.press('Escape');  // taken at the end of the opening
  await page.waitForFunction(() => window.dnasaverStats.ended, { timeout: 15000 }).catch(() => {});
  await page.waitForFunction(() => window.testLock.includes('unlock'), { timeout: 2000 }).catch(() => {});
  const after = await page.evaluate(() => {
    const full = document.fullscreenElement;
    const again = document.getElementById('again');
    return { full: full && full.id, status: document.getElementById('status').textContent,
             again: !again.hidden && full.contains(again) && document.activeElement === again,
             leave: document.getElementById('full').textContent, lock: window.testLock.join(', ') };
  });
  check('after the end in full screen: the message, Escape released, "Leave full screen" and "Start again"',
        after.full === 'stage' && /ended/.test(after.status) && after.again && after.leave === 'Leave full screen' &&
        after.lock === 'lock Escape, unlock', JSON.stringify(after));
  if (process.env.DNASAVER_SCREENSHOTS) await page.screenshot({ path: `${process.env.DNASAVER_SCREENSHOTS}/full-ended.png` });

  await page.keyboard.press('Space');
  await page.waitForFunction(() => window.dnasaverStats.runs === 2 && !window.dnasaverStats.ended, { timeout: 5000 })
    .catch(() => {});
  const again = await page.evaluate(() => ({ runs: window.dnasaverStats.runs, ended: window.dnasaverStats.ended }));
  check('Space on "Start again" starts a new run', again.runs === 2 && !again.ended, JSON.stringify(again));
  await page.click('#full');
  await page.waitForFunction(() => document.fullscreenElement === null, { timeout: 5000 }).catch(() => {});
  check('"Leave full screen" leaves it', await page.evaluate(() => document.fullscreenElement === null));
  await page.browserContext().close();
}

// A click on the menu's D entry, drawn on the canvas, chooses show D as its key does;
// a click on the picture asks for no full screen.
async function menuClick(browser, url) {
  const page = await openPage(browser);
  await page.goto(url);
  await installReaders(page);
  await waitForPicture(page, 'menu.rgb', 9000);
  const box = await boxOf(page, '#screen');
  await page.mouse.click(box.x + box.width * 60 / 80, box.y + box.height * 12.5 / 25);  // the empty right
  await sleep(300);
  const stillMenu = await page.evaluate(() => window.testDiffer(window.testExpected[0]));
  // "D. Version 4 (fast + full names)" on row 6 from column 3: a cell in its middle.
  await page.mouse.click(box.x + box.width * 15.5 / 80, box.y + box.height * 5.5 / 25);
  const differ = await waitForPicture(page, 'menu-d.rgb', 900);
  const full = await page.evaluate(() => document.fullscreenElement);
  check('a click beside the entries does nothing; one on the D entry lights it, as the key D does',
        stillMenu === 0 && differ === 0 && full === null,
        `${stillMenu} pixels from the menu after the first click, ${differ} from D lit, full screen ${full !== null}`);
  await page.browserContext().close();
}

// Keyboard: Tab reaches the picture, then every button in order, with a visible focus;
// the arrows move between the buttons and reach no show; A to F and Escape reach the
// show wherever the focus is; Enter presses the focused button.
async function keyboard(browser, url) {
  const cases = [
    { name: 'Enter on the focused D button', tabs: 5, keys: ['ArrowLeft', 'ArrowRight', 'Enter'] },
    { name: 'the key D with the focus on the B button', tabs: 3, keys: ['ArrowDown', 'ArrowUp', 'd'] },
  ];
  await Promise.all(cases.map(async ({ name, tabs, keys }, n) => {
    const page = await openPage(browser);
    await page.goto(url);
    await installReaders(page);
    await waitForPicture(page, 'menu.rgb', 9000);
    const order = [];
    let visible = true;
    const tabAll = n === 0 ? 9 : tabs;
    for (let i = 0; i < tabAll; i++) {
      await page.keyboard.press('Tab');
      const at = await page.evaluate(() => {
        const e = document.activeElement;
        return { name: e.id === 'screen' ? 'picture' : e.textContent,
                 outline: getComputedStyle(e).outlineStyle !== 'none' || getComputedStyle(e).boxShadow !== 'none' };
      });
      order.push(at.name);
      visible = visible && at.outline;
    }
    if (n === 0) {
      check('Tab reaches the picture and then every button, each with a visible focus',
            order.join(' ') === 'picture A B C D E F Esc Full screen' && visible, order.join(' '));
      for (let i = 0; i < 9 - tabs; i++) await page.keyboard.down('Shift'), await page.keyboard.press('Tab'),
        await page.keyboard.up('Shift');
    }
    const moves = [];
    for (const key of keys) {
      await page.keyboard.press(key);
      moves.push(await page.evaluate(() => document.activeElement.textContent));
    }
    const differ = await waitForPicture(page, 'menu-d.rgb', 900);
    check(`${name} starts show D; the arrows move the focus between the buttons`,
          differ === 0 && moves[0] !== moves[1] && moves[1] === order[tabs - 1],
          `${differ} pixels from D lit; focus on ${order[tabs - 1]}, then ${moves.join(', ')}`);
    await page.browserContext().close();
  }));
}

// With the focus on the picture, the show's other keys reach it as they do with the
// focus nowhere: each, pressed in the intro's five-second hold, ends the hold at once
// (the menu then takes it and ignores it), and is kept from the browser; the focus
// stays on the picture.
async function pictureKeys(browser, url) {
  const keys = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Enter', 'Space'];
  await Promise.all(keys.map(async (key) => {
    const page = await openPage(browser);
    await page.goto(url);
    await installReaders(page);
    const intro = await waitForPicture(page, 'intro.rgb', 5000);
    await page.keyboard.press('Tab');
    await page.evaluate(() => {
      window.testKeys = [];
      window.addEventListener('keydown', (event) => window.testKeys.push(event.defaultPrevented));
    });
    const pressed = Date.now();
    await page.keyboard.press(key);
    const menu = await waitForPicture(page, 'menu.rgb', 2500);
    const after = Date.now() - pressed;
    const seen = await page.evaluate(() => ({ focus: document.activeElement.id, kept: window.testKeys.join() }));
    check(`${key} with the focus on the picture cuts the intro's hold short and is kept from the browser`,
          intro === 0 && menu === 0 && after < 2500 && seen.focus === 'screen' && seen.kept === 'true',
          `${intro} pixels from the intro, then ${menu} from the menu ${after} ms after the key; ` +
          `focus on ${seen.focus}, kept ${seen.kept}`);
    await page.browserContext().close();
  }));
}

// "Start again" after the end: a new instance of the program, seeded from the time of
// day as it starts (set to 13:00:00 meanwhile), whose first box is the model's from
// that seed, not the first run's.
async function startAgain(browser, url) {
  const page = await openPage(browser);
  await page.goto(`${url}?show=F`);
  await installReaders(page);
  const first = await waitForPicture(page, ['box-f-0.rgb', 'box-f-1.rgb', 'box-f-2.rgb'], 15000);
  await page.evaluate(() => {
    const make = window.DnaSaver;
    window.testInstances = [];
    window.DnaSaver = (module) => {
      window.testInstances.push(module);
      return make(module);
    };
  });
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.dnasaverStats.ended, { timeout: 5000 }).catch(() => {});
  await page.evaluate(() => {
    const fixed = new Date(2026, 0, 1, 13, 0, 0, 0).getTime();
    Date.now = () => fixed;
  });
  await page.click('#again');
  const again = await waitForPicture(page, ['box-f-again-0.rgb', 'box-f-again-1.rgb', 'box-f-again-2.rgb'], 15000);
  const run = await page.evaluate(() => ({
    instances: window.testInstances.length, runs: window.dnasaverStats.runs, ended: window.dnasaverStats.ended,
    again: document.getElementById('again').hidden, focus: document.activeElement.id,
  }));
  const seeds = ['box-f-0.rgb', 'box-f-again-0.rgb'].map(rgbOf);
  check('Start again: a new instance, whose first box is the model\'s for the time of day then',
        first === 0 && again === 0 && seeds[0] !== seeds[1] && run.instances === 1 && run.runs === 2 && !run.ended &&
        run.again && run.focus === 'screen',
        `${first} pixels from the first run's box, ${again} from the second's; ${JSON.stringify(run)}`);
  await page.browserContext().close();
}

// What the page says while its files load, when one of them fails, and with
// JavaScript off: each case on a server of its own that answers for one file.
async function loadingAndFailures(browser) {
  const send = (status, type, body, headers = {}) => (response) => {
    response.writeHead(status, { 'Content-Type': type, 'Cache-Control': 'no-store', ...headers });
    response.end(body);
  };
  const wasm = fs.readFileSync(path.join(site, 'dnasaver.wasm'));
  const cases = [
    { name: 'dnasaver.wasm missing', file: '/dnasaver.wasm', answer: send(404, 'text/plain', 'no'),
      line: /dnasaver\.wasm, could not be loaded: the server answered 404/ },
    { name: 'dnasaver.wasm broken', file: '/dnasaver.wasm', answer: send(200, 'application/wasm', 'not a program'),
      line: /dnasaver\.wasm, could not be loaded: .*magic word/ },
    { name: 'dnasaver.js missing', file: '/dnasaver.js', answer: send(404, 'text/plain', 'no'),
      line: /dnasaver\.js, could not be loaded/ },
    { name: 'dnasaver.js sent as text/plain', file: '/dnasaver.js',
      answer: send(200, 'text/plain', fs.readFileSync(path.join(site, 'dnasaver.js')), { 'X-Content-Type-Options': 'nosniff' }),
      line: /dnasaver\.js, could not be loaded/ },
    { name: 'dnasaver.js broken', file: '/dnasaver.js', answer: send(200, 'text/javascript', 'var DnaSaver = ;'),
      line: /JavaScript error \(dnasaver\.js, line 1\)/ },
    { name: 'dnasaver.wasm sent as application/octet-stream', file: '/dnasaver.wasm',
      answer: send(200, 'application/octet-stream', wasm), line: null },
  ];
  await Promise.all(cases.map(async ({ name, file, answer, line }) => {
    const server = await serve(site, (asked, response) => asked === file && (answer(response), true));
    const page = await openPage(browser, { quiet: line !== null });
    await page.goto(server.url);
    if (line === null) {
      await installReaders(page);
      const differ = await waitForPicture(page, 'menu.rgb', 9000);
      const status = await page.evaluate(() => document.getElementById('status').textContent);
      check(`${name}: the page works, and says nothing of it`, differ === 0 && status === '',
            `${differ} pixels from the menu, "${status}"`);
    } else {
      await page.waitForFunction(() => document.getElementById('status').className === 'failed', { timeout: 5000 })
        .catch(() => {});
      const status = await page.evaluate(() => document.getElementById('status').textContent);
      check(`${name}: one line naming what failed`, line.test(status), `"${status}"`);
    }
    await page.browserContext().close();
    server.close();
  }));

  // The program's file held back by the server: the line says the page is loading
  // until it comes.
  const waiting = [];
  const held = await serve(site, (asked, response) => {
    if (asked !== '/dnasaver.wasm') return false;
    waiting.push(response);
    return true;
  });
  const release = () => waiting.forEach((response) => send(200, TYPES['.wasm'], wasm)(response));
  const page = await openPage(browser);
  await page.goto(held.url);
  await page.waitForFunction(() => document.readyState === 'complete', { timeout: 5000 });
  while (waiting.length === 0) await sleep(20);
  const loading = await page.evaluate(() => document.getElementById('status').textContent);
  release();
  await page.waitForFunction(() => window.dnasaverStats.frames > 0, { timeout: 5000 }).catch(() => {});
  const loaded = await page.evaluate(() => document.getElementById('status').textContent);
  check('while the program loads, the line says so; once it runs, the line is gone',
        loading === 'Loading dnasaver\u2026' && loaded === '', `"${loading}", then "${loaded}"`);
  await page.browserContext().close();
  held.close();

  // Opened from a file: a line says how to serve the folder.
  const fromFile = await openPage(browser, { quiet: true });
  await fromFile.goto(`file://${path.join(site, 'index.html')}`);
  const said = await fromFile.evaluate(() => document.getElementById('status').textContent);
  check('opened from a file, the line says to serve the folder, with an example',
        /static web server/.test(said) && /python3 -m http\.server/.test(said), `"${said}"`);
  await fromFile.browserContext().close();

  // JavaScript off: the noscript line, and nothing says it is loading.
  const server = await serve(site);
  const off = await openPage(browser);
  await off.setJavaScriptEnabled(false);
  await off.goto(server.url);
  const text = await off.evaluate(() => document.body.innerText);
  check('with JavaScript off, a line says the page needs it, and none that it is loading',
        /turn JavaScript on/.test(text) && !/Loading/.test(text), JSON.stringify(text));
  await off.browserContext().close();
  server.close();
}

// The accessibility tree: the picture is an image named for what it shows, from the
// intro through the menu to the show chosen; the buttons are named for what they do;
// the line below is a status.
async function accessibility(browser, url) {
  const page = await openPage(browser);
  await page.goto(url);
  await installReaders(page);
  const tree = async () => {
    const nodes = [];
    const walk = (node) => {
      nodes.push(node);
      (node.children || []).forEach(walk);
    };
    walk(await page.accessibility.snapshot({ interestingOnly: false }));
    return nodes;
  };
  const picture = (nodes) => (nodes.find((n) => n.role === 'image' || n.role === 'img') || {}).name || '';
  await waitForPicture(page, 'intro.rgb', 5000);
  const intro = picture(await tree());
  await waitForPicture(page, 'menu.rgb', 8000);
  const nodes = await tree();
  const menu = picture(nodes);
  const buttons = nodes.filter((n) => n.role === 'button').map((n) => n.name);
  const status = nodes.some((n) => n.role === 'status');
  await page.keyboard.press('b');
  await page.keyboard.press('c');  // the menu took B: this one is dropped
  await page.waitForFunction(() => /^Running/.test(document.getElementById('screen').getAttribute('aria-label')),
                             { timeout: 9000 }).catch(() => {});
  const running = picture(await tree());
  check('the picture is named for the intro, the menu and its six choices, then the show the menu took',
        /intro/.test(intro) && /menu/.test(menu) && ['fast', 'random', 'sound', 'full names', 'slow', 'Quentarbloom']
          .every((w) => menu.includes(w)) && /^Running: show B/.test(running),
        `"${intro}", "${menu}", "${running}"`);
  check('the buttons say what they do, and the line below is a status', status &&
        buttons.join('|') === 'Show A: fast|Show B: random|Show C: with sound|Show D: fast, with full names|' +
          'Show E: slow, with full names|Show F: Quentarbloom|End the show|Full screen', buttons.join('|'));
  await page.browserContext().close();
}

// Small screens, and a phone either way up: nothing cut off, nothing to scroll, the
// buttons clear of the picture, the picture at 4:3; at the menu and after the end.
async function smallScreens(browser, url) {
  const sizes = [[320, 240], [390, 844], [844, 390], [640, 360]];
  await Promise.all(sizes.map(async ([width, height]) => {
    const page = await openPage(browser);
    await page.setViewport({ width, height });
    await page.goto(`${url}?show=A`);
    const look = () => page.evaluate(() => {
      const inside = (r) => r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight;
      const overlap = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
      const picture = document.getElementById('screen').getBoundingClientRect();
      const others = [...document.querySelectorAll('#keys button:not([hidden]), #status')]
        .map((e) => e.getBoundingClientRect()).filter((r) => r.width > 0);
      const root = document.documentElement;
      return { scroll: root.scrollWidth > root.clientWidth || root.scrollHeight > root.clientHeight,
               inside: inside(picture) && others.every(inside), clear: others.every((r) => !overlap(r, picture)),
               shape: Math.abs(picture.width / picture.height - 4 / 3) < 0.01, width: Math.round(picture.width) };
    });
    await page.waitForFunction(() => window.dnasaverStats.frames > 2, { timeout: 9000 }).catch(() => {});
    const menu = await look();
    if (process.env.DNASAVER_SCREENSHOTS)
      await page.screenshot({ path: `${process.env.DNASAVER_SCREENSHOTS}/${width}x${height}.png` });
    await page.waitForFunction(() => /^Running/.test(document.getElementById('screen').getAttribute('aria-label')),
                               { timeout: 9000 }).catch(() => {});
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => window.dnasaverStats.ended, { timeout: 15000 }).catch(() => {});
    const end = await look();
    const ok = (l) => !l.scroll && l.inside && l.clear && l.shape;
    check(`${width}x${height}: everything inside, no scrolling, the buttons clear of the 4:3 picture`,
          ok(menu) && ok(end), `at the start ${JSON.stringify(menu)}, after the end ${JSON.stringify(end)}`);
    await page.browserContext().close();
  }));
}

// Offline: once the page has been loaded, its service worker keeps its files; a new
// build on the server is what one reload gives; with the server gone, a reload still
// gives the intro and an address with ?show=F gives show F, from that new build. The
// page is installable (no installability errors from Chromium).
async function offline(browser) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'dnasaver-web-offline-'));
  fs.cpSync(site, folder, { recursive: true });
  const server = await serve(folder);
  const page = await openPage(browser, { kept: true });
  try {
    await page.goto(server.url);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 10000 });
    const session = await page.createCDPSession();
    const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
    check('installable: Chromium names no installability error', installabilityErrors.length === 0,
          JSON.stringify(installabilityErrors));

    fs.appendFileSync(path.join(folder, 'dnasaver.js'), '\nwindow.testBuild = 2;\n');
    await page.reload();
    const build = await page.evaluate(() => window.testBuild);
    server.close();
    await page.reload();
    await installReaders(page);
    const intro = await waitForPicture(page, 'intro.rgb', 5000);
    const kept = await page.evaluate(() => window.testBuild);
    await page.goto(`${server.url}?show=F`);
    await installReaders(page);
    const box = await waitForPicture(page, ['box-f-0.rgb', 'box-f-1.rgb', 'box-f-2.rgb'], 15000);
    check('a new build after one reload; then with no server, the intro and ?show=F\'s box, from that build',
          build === 2 && kept === 2 && intro === 0 && box === 0,
          `build ${build}, then ${kept} offline; ${intro} pixels from the intro, ${box} from the box`);
  } finally {
    await page.close();
    server.close();
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// Equal pixels: at 1920x1080 with devicePixelRatio 2 the menu on the screen (a
// screenshot, in device pixels) is the model's menu with every VGA pixel the same
// block of device pixels (3 across and 4 down); at ratio 1 no whole scales fit, and the
// picture is as large as fits at 4:3.
async function equalPixels(browser, url) {
  const cases = [{ ratio: 2, across: 3, down: 4 }, { ratio: 1 }];
  await Promise.all(cases.map(async ({ ratio, across, down }) => {
    const page = await openPage(browser);
    await page.setViewport({ width: 1920, height: 1080, deviceScaleFactor: ratio });
    await page.goto(url);
    await installReaders(page);
    const onCanvas = await waitForPicture(page, 'menu.rgb', 9000);
    const box = await boxOf(page, '#screen');
    const room = await boxOf(page, '#picture');
    if (across === undefined) {
      const fits = Math.min(room.width, room.height * 4 / 3);
      check('devicePixelRatio 1 at 1920x1080: as large as fits at 4:3',
            onCanvas === 0 && Math.abs(box.width - fits) <= 1 && Math.abs(box.width / box.height - 4 / 3) < 0.002,
            `${JSON.stringify(box)} in ${JSON.stringify(room)}`);
    } else {
      const shot = await page.screenshot({ encoding: 'base64' });
      const result = await page.evaluate(async (shot, box, ratio, across, down) => {
        const image = new Image();
        image.src = `data:image/png;base64,${shot}`;
        await image.decode();
        const c = document.createElement('canvas');
        c.width = image.naturalWidth;
        c.height = image.naturalHeight;
        const g = c.getContext('2d', { willReadFrequently: true });
        g.drawImage(image, 0, 0);
        const x0 = box.x * ratio, y0 = box.y * ratio;
        const size = [box.width * ratio, box.height * ratio];
        if (!Number.isInteger(x0) || !Number.isInteger(y0) || size[0] !== 720 * across || size[1] !== 400 * down)
          return { at: [x0, y0], size, differ: -1 };
        const shown = g.getImageData(x0, y0, size[0], size[1]).data;
        const rgb = window.testExpected[0];
        let differ = 0;
        for (let y = 0; y < size[1]; y++) {
          for (let x = 0; x < size[0]; x++) {
            const p = (y * size[0] + x) * 4, q = (Math.floor(y / down) * 720 + Math.floor(x / across)) * 3;
            if (shown[p] !== rgb[q] || shown[p + 1] !== rgb[q + 1] || shown[p + 2] !== rgb[q + 2]) differ++;
          }
        }
        return { at: [x0, y0], size, differ };
      }, shot, box, ratio, across, down);
      check(`devicePixelRatio ${ratio} at 1920x1080: every VGA pixel ${across} by ${down} device pixels, as the model's`,
            onCanvas === 0 && result.differ === 0, JSON.stringify(result));
    }
    await page.browserContext().close();
  }));
}

// ?saver: show F with no menu key (its first box exact), the pointer hidden, no
// buttons; a key, a click or a 50-pixel motion ends it (then "Start again" is there),
// a 1-pixel motion does not: the show goes on to its next box, and a key then ends it.
async function saverMode(browser, url) {
  const cases = [
    { name: 'a key', act: (page) => page.keyboard.press('x'), ends: true },
    { name: 'a click', act: (page) => page.mouse.click(300, 200), ends: true },
    { name: 'a 50-pixel motion', act: async (page) => {
      await page.mouse.move(300, 200);
      await page.mouse.move(350, 200);
    }, ends: true },
    { name: 'a 1-pixel motion', act: async (page) => {
      await page.mouse.move(300, 200);
      await page.mouse.move(301, 200);
    }, ends: false },
  ];
  await Promise.all(cases.map(async ({ name, act, ends }) => {
    const page = await openPage(browser);
    await page.goto(`${url}?saver`);
    await installReaders(page);
    const box = await waitForPicture(page, ['box-f-0.rgb', 'box-f-1.rgb', 'box-f-2.rgb'], 15000);
    const look = await page.evaluate(() => ({
      cursor: getComputedStyle(document.getElementById('screen')).cursor,
      buttons: [...document.querySelectorAll('#keys button')].filter((b) => b.getBoundingClientRect().width > 0).length,
    }));
    const frames = await page.evaluate(() => window.dnasaverStats.frames);
    await act(page);
    let ended;
    if (ends) {
      await page.waitForFunction(() => window.dnasaverStats.ended, { timeout: 5000 }).catch(() => {});
      ended = await page.evaluate(() => window.dnasaverStats.ended && !document.getElementById('again').hidden);
    } else {
      // The box is held two seconds, then cleared and the next drawn.
      await page.waitForFunction((f) => window.dnasaverStats.frames >= f + 2, { timeout: 6000 }, frames).catch(() => {});
      ended = await page.evaluate(() => window.dnasaverStats.ended);
      await page.keyboard.press('x');
      await page.waitForFunction(() => window.dnasaverStats.ended, { timeout: 5000 }).catch(() => {});
      ended = ended || !(await page.evaluate(() => window.dnasaverStats.ended));
    }
    check(`?saver: show F with no key, no pointer, no buttons; ${name} ${ends ? 'ends it' : 'does not end it (a key then does)'}`,
          box === 0 && look.cursor === 'none' && look.buttons === 0 && ended === ends,
          `${box} pixels from the box, ${JSON.stringify(look)}, ended ${ended}`);
    await page.browserContext().close();
  }));
}

// Without ?saver, the pointer over the running show hides after two seconds still,
// and shows again as it moves; no tooltip stands over the picture.
async function pointerHides(browser, url) {
  const page = await openPage(browser);
  await page.goto(url);
  await page.waitForFunction(() => window.dnasaverStats.frames > 0, { timeout: 9000 });
  await page.mouse.move(400, 300);
  const cursor = () => page.evaluate(() => getComputedStyle(document.getElementById('screen')).cursor);
  const moving = await cursor();
  await page.waitForFunction(() => getComputedStyle(document.getElementById('screen')).cursor === 'none',
                             { timeout: 6000 }).catch(() => {});
  const still = await cursor();
  await page.mouse.move(420, 310);
  const again = await cursor();
  const titles = await page.evaluate(() => document.querySelectorAll('#stage [title]').length);
  check('the pointer over the show hides when still and shows when it moves; no tooltip',
        moving !== 'none' && still === 'none' && again !== 'none' && titles === 0,
        `${moving}, ${still}, ${again}; ${titles} titles`);
  await page.browserContext().close();
}

(async () => {
  const server = await serve(site);
  const browser = await launch();
  try {
    await Promise.all([menuAndShowD(browser, server.url), showF(browser, server.url),
                       showC(browser, server.url), showA(browser, server.url)]);
    // Afterwards, so that its pages do not crowd the timings above.
    await showValues(browser, server.url);
    await Promise.all([fullScreen(browser, server.url), menuClick(browser, server.url),
                       keyboard(browser, server.url), startAgain(browser, server.url)]);
    await Promise.all([loadingAndFailures(browser), accessibility(browser, server.url)]);
    await pictureKeys(browser, server.url);
    await Promise.all([smallScreens(browser, server.url), offline(browser)]);
    await Promise.all([equalPixels(browser, server.url), pointerHides(browser, server.url)]);
    await saverMode(browser, server.url);
  } catch (error) {
    check('the browser test ran to its end', false, error.stack);
  } finally {
    check('no JavaScript error or warning in the console', problems.length === 0, problems.join('; '));
    await browser.close();
    server.close();
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 && passed > 0 ? 0 : 1);
})();
