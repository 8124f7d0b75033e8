// The web page's figures, in headless Chromium, the page served by tools/serve_web.py: the size
// of its one file gzipped; the time from navigation to the first prompt painted, cold (a fresh
// profile), warm (the same profile again) and on a slow link (400 ms round trip, 50 KiB/s); and
// the delay from a key event to the frame that paints its echo.
// Usage: node bench/web_bench.mjs PAGE_DIR NPM_DIR [VERDICT_FILE]
// With VERDICT_FILE, one line a figure is appended to it: what, figure, target, met or missed,
// separated by tabs.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import { launch, serve } from '../tests/web/browser.mjs';

const [pageDir, npmDir, verdictFile] = process.argv.slice(2);
const kLoads = 20;
const kSlowLoads = 5;
const kKeys = 200;
const kPrompt = "Please enter A's magnitude:";
const kSlowLink = { offline: false, latency: 400, downloadThroughput: 50 * 1024,
  uploadThroughput: 50 * 1024 };

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function percentile99(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil(sorted.length * 0.99) - 1)];
}

// Watches the page from its first script on. A change of the screen's rows is seen at once (a
// mutation observer): the row is drawn. The frame that paints it is the next whose animation
// frame callbacks run: its time is taken there, the paint following at once. For the first
// prompt the time is from the start of navigation; for a key, from the key event's time stamp.
// A key's echo is late when a frame began after the key and before the one that painted it.
function probe(prompt) {
  const figures = { firstPrompt: null, drawn: [], painted: [], late: 0 };
  globalThis.kestrumFigures = figures;
  const frames = [];  // when each frame began, the latest last
  const everyFrame = (time) => {
    frames.push(time);
    if (frames.length > 100) frames.shift();
    requestAnimationFrame(everyFrame);
  };
  requestAnimationFrame(everyFrame);
  let keyAt = null;
  new MutationObserver(() => {
    const rows = document.getElementById('rows');
    if (rows === null) return;
    if (figures.firstPrompt === null && rows.textContent.includes(prompt)) {
      figures.firstPrompt = -1;
      requestAnimationFrame(() => { figures.firstPrompt = performance.now(); });
    }
    if (keyAt !== null) {
      const from = keyAt;
      keyAt = null;
      figures.drawn.push(performance.now() - from);
      requestAnimationFrame((frame) => {
        if (frames.some((time) => time > from && time < frame)) ++figures.late;
        figures.painted.push(performance.now() - from);
      });
    }
  }).observe(document, { subtree: true, childList: true, characterData: true });
  addEventListener('keydown', (event) => { keyAt = event.timeStamp; }, true);
}

async function firstPrompt(page, url) {
  await page.evaluateOnNewDocument(probe, kPrompt);
  await page.goto(url);
  await page.waitForFunction(() => globalThis.kestrumFigures.firstPrompt > 0, { timeout: 60000 });
  return page.evaluate(() => globalThis.kestrumFigures.firstPrompt);
}

const file = fs.readFileSync(path.join(pageDir, 'index.html'));
const size = zlib.gzipSync(file, { level: 9 }).length;

const server = await serve(pageDir);
const url = `${server.origin}/`;
const chromium = await launch(npmDir);
const cold = [];
const warm = [];
const slow = [];
let drawn = [];
let painted = [];
let late = 0;
for (let i = 0; i < kLoads; ++i) {
  // A context of its own: nothing cached. Then the same page again, its file revalidated.
  const context = await chromium.browser.createBrowserContext();
  const page = await context.newPage();
  cold.push(await firstPrompt(page, url));
  const again = await context.newPage();
  warm.push(await firstPrompt(again, url));
  if (i === 0) {
    // A digit and Backspace in turn, each echoed at once, the line never full; the keys come
    // at times unrelated to the frames, as a typist's do.
    for (let k = 0; k < kKeys; ++k) {
      await again.keyboard.press(k % 2 === 1 ? 'Backspace' : 'Digit5');
      await again.waitForFunction((n) => globalThis.kestrumFigures.painted.length > n,
        { polling: 1 }, k);
      await new Promise((resolve) => setTimeout(resolve, 20 + (k * 7) % 17));
    }
    ({ drawn, painted, late } = await again.evaluate(() => globalThis.kestrumFigures));
  }
  if (i < kSlowLoads) {
    const throttled = await context.newPage();
    await throttled.setCacheEnabled(false);
    const session = await throttled.createCDPSession();
    await session.send('Network.enable');
    await session.send('Network.emulateNetworkConditions', kSlowLink);
    slow.push(await firstPrompt(throttled, url));
  }
  await context.close();
}
await chromium.close();
server.close();

const ms = (value) => `${value.toFixed(0)} ms`;
console.log(`the page, one file: ${(file.length / 1024).toFixed(1)} KiB, gzipped ` +
  `${(size / 1000).toFixed(1)} KB (target <= 40)`);
console.log(`navigation to the first prompt painted, cold: median ${ms(median(cold))}, ` +
  `slowest ${ms(Math.max(...cold))} of ${kLoads} loads (target <= 300)`);
console.log(`navigation to the first prompt painted, warm: median ${ms(median(warm))}, ` +
  `slowest ${ms(Math.max(...warm))} of ${kLoads} loads (target <= 300)`);
console.log(`navigation to the first prompt painted, 400 ms round trip and 50 KiB/s: median ` +
  `${ms(median(slow))}, slowest ${ms(Math.max(...slow))} of ${kSlowLoads} loads (target <= 2500)`);
console.log(`key event to its echo drawn in the row: median ${median(drawn).toFixed(2)} ms, p99 ` +
  `${percentile99(drawn).toFixed(2)} ms of ${kKeys} keys`);
console.log(`key event to the frame that paints its echo: median ${median(painted).toFixed(1)} ` +
  `ms, p99 ${percentile99(painted).toFixed(1)} ms of ${kKeys} keys; painted by the first frame ` +
  `begun after the key: ${kKeys - late} of ${kKeys} (target: p99 within one frame, 16 ms)`);

if (verdictFile) {
  const row = (what, figure, target, met) =>
    `${what}\t${figure}\t${target}\t${met ? 'met' : 'missed'}\n`;
  const first = (loads) => `${ms(median(loads))} median`;
  fs.appendFileSync(verdictFile,
    row('the web page: its one file gzipped', `${(size / 1000).toFixed(1)} KB`, 'at most 40 KB',
      size <= 40 * 1000) +
    row('the web page: first prompt, cold', first(cold), 'at most 300 ms', median(cold) <= 300) +
    row('the web page: first prompt, warm', first(warm), 'at most 300 ms', median(warm) <= 300) +
    row('the web page: first prompt, 400 ms and 50 KiB/s', first(slow), 'at most 2500 ms',
      median(slow) <= 2500) +
    // Within one frame: each echo painted by the first frame begun after its key, but for 1%.
    row('the web page: key to the frame that paints its echo',
      `p99 ${percentile99(painted).toFixed(1)} ms, ${kKeys - late} of ${kKeys} in the first frame`,
      'p99 within one frame', late <= kKeys / 100));
}
