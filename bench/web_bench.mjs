// The web build's figures: the gzipped size of the program's .js and .wasm, the time from
// navigation to the first prompt in the emulator, and the delay from a key event to the
// program's echo in the emulator, all in headless Chromium.
// Usage: node bench/web_bench.mjs PAGE_DIR NPM_DIR
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import { launch, serve } from '../tests/web/browser.mjs';

const [pageDir, npmDir] = process.argv.slice(2);
const kLoads = 20;
const kKeys = 200;
const kPrompt = "Please enter A's magnitude:";

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// Watches the emulator from the page's first script on: when the first prompt is parsed into its
// buffer, and for each key the emulator hands to the page when the program's next write reaches
// the emulator. (Chromium's own input path, from the key event's time stamp to the emulator's
// handler, takes about a millisecond more, and the emulator parses a write in a task of its own.)
function probe(prompt) {
  const figures = { firstPrompt: null, echoes: [] };
  let keyAt = null;
  globalThis.kestrumFigures = figures;
  let page;
  Object.defineProperty(globalThis, 'kestrum', {
    configurable: true,
    get: () => page,
    set: (value) => {
      page = value;
      const terminal = value.terminal;
      terminal.onWriteParsed(() => {
        if (figures.firstPrompt !== null) return;
        const buffer = terminal.buffer.active;
        for (let i = 0; i < terminal.rows; ++i) {
          if (buffer.getLine(buffer.baseY + i).translateToString(true).startsWith(prompt)) {
            figures.firstPrompt = performance.now();
          }
        }
      });
      terminal.onData(() => { keyAt = performance.now(); });
      const write = terminal.write.bind(terminal);
      terminal.write = (data, callback) => {
        if (keyAt !== null) {
          figures.echoes.push(performance.now() - keyAt);
          keyAt = null;
        }
        write(data, callback);
      };
    },
  });
}

const size = ['kestrum.js', 'kestrum.wasm']
  .map((file) => zlib.gzipSync(fs.readFileSync(path.join(pageDir, file)), { level: 9 }).length)
  .reduce((a, b) => a + b);

const server = await serve(pageDir);
const url = `${server.origin}/`;
const chromium = await launch(npmDir);
const loads = [];
let echoes = [];
for (let i = 0; i < kLoads; ++i) {
  const page = await chromium.browser.newPage();
  await page.evaluateOnNewDocument(probe, kPrompt);
  await page.goto(url);
  await page.waitForFunction(() => globalThis.kestrumFigures.firstPrompt !== null);
  loads.push(await page.evaluate(() => globalThis.kestrumFigures.firstPrompt));
  if (i === 0) {
    // A digit and Backspace in turn, each echoed at once, the line never full.
    for (let k = 0; k < kKeys; ++k) {
      await page.keyboard.press(k % 2 === 1 ? 'Backspace' : 'Digit5');
      await page.waitForFunction((n) => globalThis.kestrumFigures.echoes.length > n, {}, k);
    }
    echoes = await page.evaluate(() => globalThis.kestrumFigures.echoes);
  }
  await page.close();
}
await chromium.close();
server.close();

const kib = (size / 1024).toFixed(1);
console.log(`gzipped kestrum.js + kestrum.wasm: ${kib} KiB (target <= 60)`);
console.log(`navigation to the first prompt: median ${median(loads).toFixed(0)} ms, ` +
  `slowest ${Math.max(...loads).toFixed(0)} ms of ${kLoads} loads (target <= 300)`);
console.log(`key event to echo in the emulator: median ${median(echoes).toFixed(2)} ms, ` +
  `slowest ${Math.max(...echoes).toFixed(2)} ms of ${kKeys} keys (target <= 1)`);

// The verdicts, appended to the file bench/run.sh names: what, figure, target, met or missed.
const verdictFile = process.argv[4];
if (verdictFile) {
  const row = (what, figure, target, met) =>
    `${what}\t${figure}\t${target}\t${met ? 'met' : 'missed'}\n`;
  fs.appendFileSync(verdictFile,
    row('the web page: gzipped .js + .wasm', `${kib} KiB`, 'at most 60 KiB', size / 1024 <= 60) +
    row('the web page: navigation to the first prompt', `${median(loads).toFixed(0)} ms`,
        'at most 300 ms', median(loads) <= 300) +
    row('the web page: key to echo', `${median(echoes).toFixed(2)} ms`, 'at most 1 ms',
        median(echoes) <= 1));
}
