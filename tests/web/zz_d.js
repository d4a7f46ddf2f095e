const fs = require('fs'); const path = require('path');
const { serve, launch, fixTimeOfDay, sleep } = require('./lib');
const site = path.resolve('../../build-w/web');
const glyphs = fs.readFileSync('../../build-w/web-expected/glyphs.bin');
(async () => {
  const server = await serve(site);
  const browser = await launch();
  const page = await (await browser.createBrowserContext()).newPage();
  await fixTimeOfDay(page);
  await page.goto(server.url + '?show=D');
  await sleep(8500);
  const src = fs.readFileSync('page_test.js', 'utf8');
  // reuse installReaders by eval
  eval(src.slice(src.indexOf('async function installReaders'), src.indexOf('function rgbOf')));
  await installReaders(page);
  const names = ["Deoxyrilonucleicacid", "Ademine", "Cytasine", "Thynine", "Guanine"];
  let withNames = 0, n = 60;
  for (let i = 0; i < n; i++) {
    const rows = await page.evaluate(() => window.testText());
    const found = names.filter((w) => rows.some((r) => r.includes(w)));
    if (found.length) withNames++;
    else if (i < 40) console.log('---\n' + rows.filter(r => r.trim()).join('\n'));
    await sleep(100);
  }
  console.log(withNames, 'of', n, await page.evaluate(() => JSON.stringify(window.dnasaverStats)));
  await browser.close(); server.close();
})();
