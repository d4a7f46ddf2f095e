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
const path = require('path');
const { serve, launch, fixTimeOfDay, sleep } = require('./lib');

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
    const canvas = document.getElementById('screen');
    const context = canvas.getContext('2d');
    const read = () => context.getImageData(0, 0, 720, 400).data;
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

// Each in a browser context of its own: a second tab in one context hides the first.
async function openPage(browser) {
  const page = await (await browser.createBrowserContext()).newPage();
  page.on('pageerror', (error) => console.log(`page error: ${error.message}`));
  await fixTimeOfDay(page);
  return page;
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
  const shown = await stats();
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

(async () => {
  const server = await serve(site);
  const browser = await launch();
  try {
    await Promise.all([menuAndShowD(browser, server.url), showF(browser, server.url),
                       showC(browser, server.url), showA(browser, server.url)]);
    // Afterwards, so that its pages do not crowd the timings above.
    await showValues(browser, server.url);
  } catch (error) {
    check('the browser test ran to its end', false, error.stack);
  } finally {
    await browser.close();
    server.close();
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 && passed > 0 ? 0 : 1);
})();
