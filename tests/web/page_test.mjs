// The web page in headless Chromium: whole dialogues typed as keyboard events, the screens read
// back from the page's text rows, against the texts and tables of the pseudo-terminal tests
// (KESTRUM_DIALOGUE_TABLE, made by web_dialogue_table). Every page must make no request but
// for its one file and raise no page error and no console message of error or warning level.
//
// Environment: KESTRUM_PAGE_DIR (build/web), KESTRUM_NPM_DIR (the folder whose node_modules has
// puppeteer-core and axe-core), KESTRUM_DIALOGUE_TABLE (the JSON), KESTRUM_PROGRAM (the native
// program, for the answers it reads), CHROMIUM (else chromium on PATH).
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';
import zlib from 'node:zlib';

import { launch, serve } from './browser.mjs';

const pageDir = process.env.KESTRUM_PAGE_DIR;
const table = JSON.parse(fs.readFileSync(process.env.KESTRUM_DIALOGUE_TABLE, 'utf8'));

/// How long a screen may take to show what a step expects.
const kScreenTimeoutMs = 3000;
const kRows = 25;
/// The page's budget: one file of at most 40 KB gzipped.
const kMostGzippedBytes = 40 * 1000;
const kErrorLine = /^Runtime error (\d{3}) at [0-9A-F]{4}:[0-9A-F]{4}\.$/;

let server;
let origin;
let chromium;
let browser;

before(async () => {
  assert.ok(fs.existsSync(path.join(pageDir, 'index.html')), `no page in ${pageDir}: run make web`);
  server = await serve(pageDir);
  origin = server.origin;
  chromium = await launch(process.env.KESTRUM_NPM_DIR);
  browser = chromium.browser;
});

after(async () => {
  await chromium?.close();
  server?.close();
});

// --- A page and its screen -----------------------------------------------------------------------

/// The page's problems: page errors, console errors and warnings, any request but the page's.
function watch(page, url) {
  const problems = [];
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warn') {
      problems.push(`console ${message.type()}: ${message.text()}`);
    }
  });
  page.on('request', (request) => {
    if (request.url() !== url) problems.push(`a request for another file: ${request.url()}`);
  });
  page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
  page.on('response', (response) => {
    if (response.status() >= 400) problems.push(`${response.status()}: ${response.url()}`);
  });
  return problems;
}

/// The width of the window that has room for `columns` columns of the screen.
function widthFor(page, columns) {
  return page.evaluate((n) => {
    const padding = 2 * parseFloat(getComputedStyle(document.querySelector('main')).paddingLeft);
    return Math.ceil(padding + kestrum.screen.cell.width * (n + 0.5));
  }, columns);
}

/// A fresh page at its first prompt; `columns` sizes the window for that many, `viewport` sets
/// the window, `url` is the page's address (the served file by default).
async function open({ columns = 80, viewport = null, url = origin + '/' } = {}) {
  const page = await browser.newPage();
  const problems = watch(page, url);
  if (viewport !== null) await page.setViewport(viewport);
  if (columns !== 80) {
    // The cell's size is measured on a first load.
    await page.goto(url);
    await page.setViewport({ width: await widthFor(page, columns), height: 800 });
  }
  await page.goto(url);
  await page.evaluate(() => {
    globalThis.typedData = [];
    kestrum.listen((data) => globalThis.typedData.push(data));
  });
  const session = { page, problems };
  await waitForPrompt(session, 0);
  return session;
}

async function close(session) {
  await session.page.close();
  assert.deepEqual(session.problems, []);
}

function trimmed(text) {
  return text.replace(/ +$/, '');
}

/// The rows on the screen, as the page's text shows them, and the cursor. A trailing blank is
/// not told apart from an empty cell, as in the pseudo-terminal tests.
function screen({ page }) {
  return page.evaluate(() => ({
    rows: [...document.querySelectorAll('#rows .row')]
      .map((row) => row.textContent.replace(/ +$/, '')),
    cursor: [kestrum.screen.row, kestrum.screen.column],
    columns: kestrum.screen.columns,
  }));
}

function show(shown) {
  return shown.rows.map((row, i) => `${String(i).padStart(2)}|${row}`).join('\n') +
    `\ncursor ${shown.cursor}`;
}

/// Waits until `fits(screen)` (or the promise it gives) holds; fails with the screen as it is
/// otherwise.
async function waitFor(session, fits, what) {
  const deadline = Date.now() + kScreenTimeoutMs;
  for (;;) {
    const shown = await screen(session);
    if (await fits(shown)) return shown;
    if (Date.now() > deadline) assert.fail(`${what} did not show:\n${show(shown)}`);
    await new Promise((resolve) => setTimeout(resolve, 5));
  }
}

function waitForRow(session, row, text) {
  return waitFor(session, (s) => s.rows[row] === text, `row ${row} "${text}"`);
}

/// The keys that make the page send each sequence the tables type.
const kKeys = new Map([
  ['\r', ['Enter']], ['\x7f', ['Backspace']], ['\t', ['Tab']], ['\x1b', ['Escape']],
  ['\x1b[A', ['ArrowUp']], ['\x1b[B', ['ArrowDown']], ['\x1b[1;5C', ['Control', 'ArrowRight']],
  ['\x1b[15~', ['F5']], ['\x1bOP', ['F1']], ['\x1b[H', ['Home']], ['\x1b[3~', ['Delete']],
  ['\x1bx', ['Alt', 'KeyX']],
]);

/// Types `data` as keyboard events and checks that the page sent exactly that; after the end
/// (`sent` false) the page sends nothing.
async function type({ page }, data, { sent = true } = {}) {
  await page.evaluate(() => { globalThis.typedData.length = 0; });
  for (let i = 0; i < data.length;) {
    const sequence = [...kKeys.keys()].filter((s) => data.startsWith(s, i))
      .sort((a, b) => b.length - a.length)[0];
    if (sequence !== undefined) {
      await press(page, kKeys.get(sequence));
      i += sequence.length;
      continue;
    }
    const code = data.charCodeAt(i);
    if (code < 0x20) {
      // Ctrl with a letter sends the letter's code less 64.
      await press(page, ['Control', `Key${String.fromCharCode(code + 64)}`]);
    } else {
      await page.keyboard.type(data[i]);
    }
    i += 1;
  }
  if (!sent) return;
  const sentData = await page.waitForFunction((n) => globalThis.typedData.join('').length >= n ?
    globalThis.typedData.join('') : false, {}, data.length);
  assert.equal(await sentData.jsonValue(), data, 'the page sent what the keys should send');
}

async function press(page, keys) {
  for (const key of keys.slice(0, -1)) await page.keyboard.down(key);
  await page.keyboard.press(keys[keys.length - 1]);
  for (const key of keys.slice(0, -1).reverse()) await page.keyboard.up(key);
}

function waitForPrompt(session, index) {
  return waitFor(session, (s) => s.rows.some((row) => row.startsWith(trimmed(table.prompts[index]))),
    `prompt ${index}`);
}

/// Waits for prompt `index` and types `line` and Enter.
async function answer(session, index, line) {
  await waitForPrompt(session, index);
  await type(session, line + '\r');
}

/// The status under the screen once the run has ended and Run again is shown.
async function ending({ page }) {
  await page.waitForFunction(() => !document.getElementById('again').hidden);
  return page.evaluate(() => document.getElementById('status').textContent);
}

/// Pastes `text` into the page's keys, as the browser does.
function paste({ page }, text) {
  return page.evaluate((t) => {
    const data = new DataTransfer();
    data.setData('text/plain', t);
    document.getElementById('keys').dispatchEvent(new ClipboardEvent('paste',
      { clipboardData: data, bubbles: true, cancelable: true }));
  }, text);
}

function endText(status, errorLine = '') {
  return `The run has ended with exit status ${status}.` + (errorLine ? `\n${errorLine}` : '');
}

// --- The dialogue --------------------------------------------------------------------------------

describe('dialogue', () => {
  test('every vector case, one run after another', async () => {
    const session = await open();
    for (const [n, c] of table.vectorCases.entries()) {
      if (n > 0) {
        await session.page.click('#again');
        await waitForRow(session, table.firstPromptRow, trimmed(table.prompts[0]));
      }
      for (const [i, a] of c.answers.entries()) await answer(session, i, a);
      const shown = await waitFor(session, (s) => s.rows[8] !== '' || kErrorLine.test(s.rows[7]),
        `the end of ${c.name}`);
      const expected = [table.title, table.remark,
        ...c.answers.map((a, i) => table.prompts[i] + a), table.progress];
      assert.deepEqual(shown.rows.slice(0, 7), expected, c.name);
      if (c.status === 0) {
        assert.equal(shown.rows[7], c.report, c.name);
        assert.equal(shown.rows[8], table.closing, c.name);
        assert.equal(await ending(session), endText(0), c.name);
      } else {
        assert.match(shown.rows[7], kErrorLine, c.name);
        assert.equal(kErrorLine.exec(shown.rows[7])[1], String(c.status), c.name);
        assert.equal(await ending(session), endText(c.status, shown.rows[7]), c.name);
      }
    }
    await close(session);
  });

  test('a bad answer ends with 106 and the error line', async () => {
    const session = await open();
    await answer(session, 0, '3');
    await answer(session, 1, 'abc');
    const shown = await waitFor(session, (s) => s.rows[4] !== '', 'the error line');
    assert.equal(shown.rows[3], table.prompts[1] + 'abc');
    assert.match(shown.rows[4], kErrorLine);
    assert.equal(kErrorLine.exec(shown.rows[4])[1], '106');
    assert.deepEqual(shown.cursor, [5, 0]);
    assert.equal(await ending(session), endText(106, shown.rows[4]));
    await close(session);
  });

  test('Ctrl-C while an answer is typed ends with 255', async () => {
    const session = await open();
    await answer(session, 0, '3');
    await waitForRow(session, 3, trimmed(table.prompts[1]));
    await type(session, '12');
    await waitForRow(session, 3, table.prompts[1] + '12');
    await type(session, '\x03');
    const shown = await waitForRow(session, 3, table.prompts[1] + '12' + table.breakMessage);
    assert.equal(await ending(session), endText(255));
    assert.deepEqual(shown.cursor, [4, 0]);
    assert.deepEqual(shown.rows.slice(4), Array(kRows - 4).fill(''));
    await close(session);
  });

  test('Ctrl-C comes ahead of the keys not yet read', async () => {
    const session = await open();
    // All at once, as a paste: the program has read none of them when the break comes.
    await paste(session, '45\x03');
    const shown = await waitForRow(session, 2, table.prompts[0] + table.breakMessage);
    assert.equal(await ending(session), endText(255));
    assert.deepEqual(shown.cursor, [3, 0]);
    await close(session);
  });

  test('code page 437 letters are echoed as the glyphs typed', async () => {
    const session = await open();
    await answer(session, 0, '3');
    await waitForRow(session, 3, trimmed(table.prompts[1]));
    await type(session, 'é½Ä');
    await waitForRow(session, 3, table.prompts[1] + 'é½Ä');
    await type(session, '\r');
    const shown = await waitFor(session, (s) => s.rows[4] !== '', 'the error line');
    assert.equal(kErrorLine.exec(shown.rows[4])?.[1], '106');
    await close(session);
  });

  test('keys typed after the end change nothing', async () => {
    const session = await open();
    for (const [i, a] of ['3', '0', '4', '90'].entries()) await answer(session, i, a);
    const status = await ending(session);
    const before_ = await screen(session);
    await type(session, '5\r\x06\x03', { sent: false });
    await new Promise((resolve) => setTimeout(resolve, 100));
    assert.deepEqual(await session.page.evaluate(() => globalThis.typedData), []);
    assert.deepEqual(await screen(session), before_);
    assert.equal(await ending(session), status);
    await close(session);
  });
});

// --- The page's screen ---------------------------------------------------------------------------

// The screen alone, on rows of its own: the bytes written (each character one byte), the resizes
// after them, and the rows and the cursor they leave.
const screenCases = [
  { name: 'a glyph in the last column holds the cursor there', size: [3, 4], writes: ['abcd'],
    rows: ['abcd', '', ''], cursor: [0, 3] },
  { name: 'the next glyph goes on in the row below', size: [3, 4], writes: ['abcde'],
    rows: ['abcd', 'e', ''], cursor: [1, 1] },
  { name: "the console's wrap: CR LF after the last column", size: [3, 4], writes: ['abcd\r\nef'],
    rows: ['abcd', 'ef', ''], cursor: [1, 2] },
  { name: 'BS in the first column moves nothing', size: [3, 4], writes: ['ab\r\n\bc'],
    rows: ['ab', 'c', ''], cursor: [1, 1] },
  { name: 'BS from the cursor held in the last column', size: [3, 4], writes: ['abcd\b'],
    rows: ['abcd', '', ''], cursor: [0, 2] },
  { name: 'erased across a wrap: up, right to the last column, erased to the end', size: [3, 4],
    writes: ['abcd\r\ne', '\b \b', '\x1b[A\x1b[3C\x1b[K'], rows: ['abc', '', ''], cursor: [0, 3] },
  { name: 'typed again after an erase across a wrap', size: [3, 4],
    writes: ['abcd\r\n', '\x1b[A\x1b[3C\x1b[K', 'x\r\ny'], rows: ['abcx', 'y', ''],
    cursor: [1, 1] },
  { name: 'narrowed after an erase across a wrap', size: [3, 4],
    writes: ['abcd\r\n', '\x1b[A\x1b[3C\x1b[K'], resizes: [[3, 2]], rows: ['ab', 'c', ''],
    cursor: [1, 1] },
  { name: 'the cursor query answered from the cursor', size: [3, 4], writes: ['ab\r\nc\x1b[6n'],
    rows: ['ab', 'c', ''], cursor: [1, 1], answer: '\x1b[2;2R' },
  { name: 'clear and home', size: [3, 4], writes: ['ab\r\ncd\x1b[2J\x1b[H'],
    rows: ['', '', ''], cursor: [0, 0] },
  { name: 'a line feed on the bottom row scrolls', size: [2, 4], writes: ['a\r\nb\r\nc'],
    rows: ['b', 'c'], cursor: [1, 1] },
  { name: 'other sequences and controls show nothing', size: [2, 4],
    writes: ['\x1b[?25l\x1b]0;title\x07\x1b[1ma\x07\x01'], rows: ['a', ''], cursor: [0, 1] },
  { name: 'a glyph split between writes', size: [2, 4], writes: ['\xc3', '\xa9'],
    rows: ['\u00e9', ''], cursor: [0, 1] },
  { name: 'narrowed: the line wrapped again, the cursor after the same character', size: [4, 8],
    writes: ['ab\r\nPrompt: 12345'], resizes: [[4, 6]],
    rows: ['ab', 'Prompt', ': 1234', '5'], cursor: [3, 1] },
  { name: 'widened: the wrapped rows joined', size: [4, 6], writes: ['Prompt\r\n: 1'],
    resizes: [[4, 10]], rows: ['Prompt: 1', '', '', ''], cursor: [0, 9] },
  { name: 'widened to the cursor: it goes to the row below', size: [4, 6],
    writes: ['Prompt\r\n: 12'], resizes: [[4, 10]], rows: ['Prompt: 12', '', '', ''],
    cursor: [1, 0] },
  { name: 'fewer rows scroll the top off; more bring it back', size: [3, 4],
    writes: ['a\r\nb\r\nc'], resizes: [[2, 4], [3, 4]], rows: ['a', 'b', 'c'], cursor: [2, 1] },
];

describe('the screen', () => {
  let session;
  before(async () => { session = await open(); });
  after(async () => { await close(session); });
  for (const c of screenCases) {
    test(c.name, async () => {
      const shown = await session.page.evaluate((k) => {
        const elements = ['div', 'div', 'div'].map((t) => document.createElement(t));
        const made = new kestrum.screen.constructor(...elements);
        made.reset(...k.size);
        let answer = '';
        for (const bytes of k.writes) {
          answer += made.write(Uint8Array.from(bytes, (b) => b.charCodeAt(0)));
        }
        for (const size of k.resizes ?? []) made.resize(...size);
        return { rows: made.text(), cursor: [made.row, made.column], answer };
      }, c);
      assert.deepEqual(shown, { rows: c.rows, cursor: c.cursor, answer: c.answer ?? '' });
    });
  }
});

// --- The line editor and a resize ----------------------------------------------------------------

// A page has no job control: there Ctrl-Z, the suspend key of a terminal, is ignored like the
// other control keys.
const pageEditCases = [
  { name: 'CtrlZIsIgnored', steps: [{ keys: '4', shown: '4' }, { keys: '\x1a', shown: '4' },
    { keys: '5', shown: '45' }] },
];

describe('line editing', () => {
  for (const c of [...table.editCases, ...pageEditCases]) {
    test(c.name, async () => {
      const session = await open();
      await answer(session, 0, '123');
      await waitForRow(session, 3, trimmed(table.prompts[1]));
      const column = table.prompts[1].length;
      for (const step of c.steps) {
        await type(session, step.keys);
        await waitFor(session, (s) => s.rows[3] === trimmed(table.prompts[1] + step.shown) &&
          s.cursor[0] === 3 && s.cursor[1] === column + [...step.shown].length,
          `after ${JSON.stringify(step.keys)}: "${step.shown}"`);
      }
      const line = c.steps[c.steps.length - 1].shown;
      await type(session, '\r');
      await waitForRow(session, 4, trimmed(table.prompts[2]));
      // What the line held is what recall types again on the next one.
      await type(session, '\x06');
      await waitForRow(session, 4, trimmed(table.prompts[2] + line));
      await close(session);
    });
  }
});

describe('resize during a prompt', () => {
  // The page answers the cursor query at once: the late answer is the pseudo-terminal's.
  for (const c of table.resizeCases.filter((r) => !r.reportLate)) {
    test(c.name, async () => {
      const session = await open({ columns: c.fromColumns });
      const { cursor: [promptRow], columns } = await screen(session);
      assert.equal(columns, c.fromColumns);
      const page = session.page;
      await page.setViewport({ width: await widthFor(page, c.toColumns), height: 800 });
      await waitFor(session, (s) => s.columns === c.toColumns, `${c.toColumns} columns`);
      for (const step of c.steps) {
        await type(session, step.keys);
        // The page re-wraps the rows above the prompt too: the rows and the cursor are
        // compared from where the prompt is now.
        const fits = (s) => {
          const at = s.rows.findIndex((row) => row.startsWith(trimmed(table.prompts[0]).slice(0, 10)));
          return at >= 0 && step.rows.every((row, i) => s.rows[at + i] === row) &&
            s.cursor[0] - at === step.cursor[0] - promptRow && s.cursor[1] === step.cursor[1];
        };
        await waitFor(session, fits,
          `after ${JSON.stringify(step.keys)}: ${JSON.stringify(step.rows)} at ${step.cursor}`);
      }
      await close(session);
    });
  }
});

// --- A resize while an answer is typed -----------------------------------------------------------

/// The line on the screen from the prompt's row to the cursor, wrapped rows joined.
async function lineShown(session, prompt) {
  const shown = await screen(session);
  const at = shown.rows.findIndex((row) => row.startsWith(trimmed(prompt)));
  assert.ok(at >= 0, `no prompt "${prompt}":\n${show(shown)}`);
  return shown.rows.slice(at, shown.cursor[0] + 1).join('').slice(prompt.length);
}

/// The lines that the page's live region has told.
function told({ page }) {
  return page.evaluate(() => [...document.querySelectorAll('#log p')].map((p) => p.textContent));
}

/// The report the native program gives for `answers` (its transcript, with no terminal).
function nativeReport(answers) {
  const transcript = execFileSync(process.env.KESTRUM_PROGRAM,
    { input: answers.map((a) => a + '\n').join(''), encoding: 'utf8' });
  return transcript.split('\n').find((line) => line.startsWith('Resultant'));
}

describe('resize while an answer is typed', () => {
  const cases = [
    { name: 'narrowed across the answer', from: 80, to: 31, before: '12345', after: '6\x7f\x7f' },
    // Leading zeros, so that the answer wraps at 40 columns and is still a whole number.
    { name: 'widened after a wrap', from: 40, to: 80, before: '0000000001234', after: '\x7f\x7f9' },
    { name: 'narrowed below the prompt and the answer', from: 80, to: 30, before: '1234',
      after: '\x7f5' },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const session = await open({ columns: c.from });
      await type(session, c.before);
      await waitFor(session, (s) => s.cursor[1] !== table.prompts[0].length, 'the echo');
      await session.page.setViewport({ width: await widthFor(session.page, c.to), height: 800 });
      await waitFor(session, (s) => s.columns === c.to, `${c.to} columns`);
      await type(session, c.after);
      let line = c.before;
      for (const key of c.after) line = key === '\x7f' ? line.slice(0, -1) : line + key;
      await waitFor(session, async () => (await lineShown(session, table.prompts[0])) === line,
        `the line "${line}"`);
      await type(session, '\r');
      for (const [i, a] of ['0', '4', '90'].entries()) await answer(session, i + 1, a);
      // The live region has the report as one line, however it wraps on the screen.
      await ending(session);
      assert.ok((await told(session)).includes(nativeReport([line, '0', '4', '90'])),
        'the page read what the native program reads');
      await close(session);
    });
  }
});

// --- One file ------------------------------------------------------------------------------------

describe('one file', () => {
  const file = path.join(pageDir, 'index.html');

  test('at most 40 KB gzipped, its policy allowing its own inline script and style', () => {
    const html = fs.readFileSync(file);
    assert.ok(zlib.gzipSync(html, { level: 9 }).length <= kMostGzippedBytes,
      `${zlib.gzipSync(html, { level: 9 }).length} bytes gzipped`);
    const text = html.toString('utf8');
    const policy = /http-equiv="Content-Security-Policy" content="([^"]*)"/.exec(text)?.[1];
    assert.ok(policy, 'a Content-Security-Policy');
    const directives = Object.fromEntries(policy.split(';').map((d) => d.trim().split(/\s+/))
      .map(([name, ...values]) => [name, values]));
    assert.deepEqual(directives['default-src'], ["'none'"]);
    const hashes = (values) => values.filter((v) => /^'sha256-[A-Za-z0-9+/=]+'$/.test(v));
    assert.deepEqual(directives['script-src'].filter((v) => !hashes([v]).length),
      ["'wasm-unsafe-eval'"]);
    assert.equal(hashes(directives['script-src']).length, 1);
    assert.equal(hashes(directives['style-src']).length, 1);
    assert.equal(directives['style-src'].length, 1);
    for (const [name, values] of Object.entries(directives)) {
      if (!name.endsWith('-src')) assert.deepEqual(values, ["'none'"], name);
    }
    assert.doesNotMatch(text, /<(script|link|img|iframe)[^>]*\s(src|href)=/i, 'no file named');
  });

  test('opened from disk, a whole dialogue', async () => {
    const session = await open({ url: pathToFileURL(file).href });
    for (const [i, a] of ['3', '0', '4', '90'].entries()) await answer(session, i, a);
    assert.equal(await ending(session), endText(0));
    await close(session);
  });

  test('without JavaScript, it says what it needs', async () => {
    const page = await browser.newPage();
    await page.setJavaScriptEnabled(false);
    await page.goto(origin + '/');
    assert.match(await page.evaluate(() => document.body.innerText), /needs JavaScript/);
    await page.close();
  });
});

describe('serving', () => {
  test('gzip, no-cache and an ETag that answers 304', async () => {
    const first = await fetch(origin + '/', { headers: { 'Accept-Encoding': 'gzip' } });
    assert.equal(first.status, 200);
    assert.equal(first.headers.get('content-encoding'), 'gzip');
    assert.equal(first.headers.get('cache-control'), 'no-cache');
    const tag = first.headers.get('etag');
    assert.match(tag ?? '', /^".+"$/);
    assert.equal(await first.text(), fs.readFileSync(path.join(pageDir, 'index.html'), 'utf8'));
    const again = await fetch(origin + '/',
      { headers: { 'Accept-Encoding': 'gzip', 'If-None-Match': tag } });
    assert.equal(again.status, 304);
  });

  test('a port that is taken: one line, and the URL that works', async () => {
    const port = new URL(origin).port;
    const tool = new URL('../../tools/serve_web.py', import.meta.url);
    const second = spawn('python3', ['-u', fileURLToPath(tool), pageDir, port],
      { stdio: ['ignore', 'pipe', 'pipe'] });
    let said = '';
    second.stdout.on('data', (data) => { said += data; });
    try {
      const deadline = Date.now() + kScreenTimeoutMs;
      while (said.split('\n').length < 3 && Date.now() < deadline) {
        await new Promise((resolve) => setTimeout(resolve, 10));
      }
      const lines = said.trimEnd().split('\n');
      assert.equal(lines.length, 2, said);
      assert.match(lines[0], new RegExp(`^Port ${port} is taken`));
      const url = /(http:\/\/127\.0\.0\.1:\d+\/)/.exec(lines[1])?.[1];
      assert.ok(url && !url.includes(`:${port}/`), lines[1]);
      assert.equal((await fetch(url)).status, 200);
    } finally {
      second.kill();
    }
  });
});

// --- Phones, the keyboard alone, screen readers --------------------------------------------------

const kPhone = { width: 320, height: 480, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };

/// Taps the page's key `name` (its data-key).
async function tapKey({ page }, name) {
  const box = await (await page.$(`#key-row [data-key="${name}"]`)).boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

describe('phone', () => {
  test('fits 320 CSS px: no horizontal scrolling, text of 12 px or more', async () => {
    const session = await open({ viewport: kPhone });
    const fit = await session.page.evaluate(() => {
      const screen_ = document.getElementById('screen').getBoundingClientRect();
      const keyRow = document.getElementById('key-row').getBoundingClientRect();
      return {
        scrollWidth: document.documentElement.scrollWidth,
        fontSize: parseFloat(getComputedStyle(document.querySelector('#rows .row')).fontSize),
        right: Math.max(screen_.right, keyRow.right),
        bottom: keyRow.bottom,
      };
    });
    assert.ok(fit.scrollWidth <= kPhone.width, `scroll width ${fit.scrollWidth}`);
    assert.ok(fit.right <= kPhone.width, `right edge ${fit.right}`);
    assert.ok(fit.bottom <= kPhone.height, `key row's bottom ${fit.bottom}`);
    assert.ok(fit.fontSize >= 12, `font ${fit.fontSize} px`);
    const shown = await screen(session);
    assert.ok(shown.columns >= 30 && shown.columns < 80, `${shown.columns} columns`);
    // The title is longer than the row: it goes on in the next.
    assert.equal(shown.rows[0] + shown.rows[1], table.title);
    // Less height (a keyboard opened): fewer rows, the prompt still shown.
    await session.page.setViewport({ ...kPhone, height: 300 });
    const shorter = await waitFor(session, (s) => s.rows.length < shown.rows.length, 'fewer rows');
    assert.ok(shorter.rows[shorter.cursor[0]].startsWith(trimmed(table.prompts[0])));
    const bottom = await session.page.evaluate(() =>
      document.getElementById('key-row').getBoundingClientRect().bottom);
    assert.ok(bottom <= 300, `key row's bottom ${bottom}`);
    await close(session);
  });

  test('a tap gives the keys back; the key row edits, recalls and breaks', async () => {
    const session = await open({ viewport: kPhone });
    const { page } = session;
    await page.evaluate(() => document.activeElement.blur());
    await page.touchscreen.tap(kPhone.width - 4, kPhone.height - 4);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'keys');
    const prompt = table.prompts[0];
    await type(session, '12');
    await tapKey(session, 'backspace');
    await waitFor(session, async () => (await lineShown(session, prompt)) === '1', 'Backspace');
    await tapKey(session, 'esc');
    await waitFor(session, async () => (await lineShown(session, prompt)) === '', 'Esc');
    await type(session, '34');
    await page.evaluate(() => { globalThis.typedData.length = 0; });
    await tapKey(session, 'enter');
    await waitForPrompt(session, 1);
    await tapKey(session, 'recall-one');
    await tapKey(session, 'recall-all');
    await waitFor(session, async () => (await lineShown(session, table.prompts[1])) === '34',
      'recall');
    await tapKey(session, 'break');
    assert.equal(await ending(session), endText(255));
    assert.deepEqual(await page.evaluate(() => [
      document.getElementById('again').getBoundingClientRect().bottom <= window.innerHeight,
      document.getElementById('key-row').getClientRects().length,
    ]), [true, 0], 'Run again in view, in the key row\'s place');
    assert.deepEqual(await page.evaluate(() => globalThis.typedData),
      ['\r', '\x04', '\x06', '\x03']);
    await close(session);
  });
});

describe('phone, at the end', () => {
  // The key row is hidden at the end: the rows that fit are counted again once it is back.
  test('Run again fits the rows to the height left by the key row', async () => {
    const session = await open({ viewport: kPhone });
    await answer(session, 0, '3');
    await answer(session, 1, 'abc');
    await ending(session);
    await session.page.setViewport({ ...kPhone, height: 400 });
    await session.page.click('#again');
    await waitForPrompt(session, 0);
    const fit = await session.page.evaluate(() => [document.documentElement.scrollHeight,
      document.getElementById('key-row').getBoundingClientRect().bottom + window.scrollY]);
    assert.ok(fit.every((bottom) => bottom <= 400), `page ${fit[0]}, key row ${fit[1]}`);
    await close(session);
  });

  // At 320 px the error line fills its row exactly: the CR LF after it ends the line, though a
  // full row's CR LF is otherwise the console's wrap.
  test('the error line that fills its row is told once the run ends', async () => {
    const session = await open({ viewport: kPhone });
    await answer(session, 0, '3');
    await answer(session, 1, 'abc');
    const line = (await ending(session)).split('\n')[1];
    assert.match(line, kErrorLine);
    assert.equal(line.length, (await screen(session)).columns, 'a full row');
    assert.deepEqual((await told(session)).slice(-2), ['abc', line]);
    await close(session);
  });
});

describe('keyboard and screen readers', () => {
  async function wholeRun(session) {
    for (const [i, a] of ['3', '0', '4', '90'].entries()) await answer(session, i, a);
    return ending(session);
  }

  test('Shift-Tab leaves the keys during a run; the program never sees it', async () => {
    const session = await open();
    await session.page.evaluate(() => { globalThis.typedData.length = 0; });
    await press(session.page, ['Shift', 'Tab']);
    assert.deepEqual(await session.page.evaluate(() =>
      [document.activeElement.id === 'keys', globalThis.typedData]), [false, []]);
    await type(session, '5');
    await waitForRow(session, table.firstPromptRow, table.prompts[0] + '5');
    await close(session);
  });

  test('after the end, Tab reaches Run again and Enter starts a new run', async () => {
    const session = await open();
    await wholeRun(session);
    await session.page.keyboard.press('Tab');
    assert.equal(await session.page.evaluate(() => document.activeElement.id), 'again');
    await session.page.keyboard.press('Enter');
    await waitForRow(session, table.firstPromptRow, trimmed(table.prompts[0]));
    assert.equal(await session.page.evaluate(() =>
      document.getElementById('status').textContent), '');
    await type(session, '7');
    await waitForRow(session, table.firstPromptRow, table.prompts[0] + '7');
    await close(session);
  });

  test('the dialogue is text of the page, each row told in a live region', async () => {
    const session = await open();
    const status = await wholeRun(session);
    const names = [];
    const walk = (node) => {
      names.push([node.role, node.name]);
      for (const child of node.children ?? []) walk(child);
    };
    walk(await session.page.accessibility.snapshot());
    const report = table.vectorCases.find((c) => c.answers.join() === '3,0,4,90')?.report ??
      'Resultant Vector is (5,arctan[ 7.5E-01]). Okay?';
    assert.ok(names.some(([, name]) => name?.includes(report)), 'the report in the tree');
    assert.ok(names.some(([, name]) => name?.includes(status.split('\n')[0])), 'the status');
    assert.equal(await session.page.evaluate(() =>
      document.getElementById('log').getAttribute('role')), 'log');
    assert.deepEqual(await told(session), [table.title, table.remark,
      ...['3', '0', '4', '90'].flatMap((a, i) => [trimmed(table.prompts[i]), a]),
      table.progress, report, table.closing]);
    await close(session);
  });

  test('no WCAG 2.1 AA violation that axe-core finds, running and ended', async () => {
    const session = await open();
    const axe = fs.readFileSync(createRequire(path.resolve(process.env.KESTRUM_NPM_DIR,
      'package.json')).resolve('axe-core/axe.min.js'), 'utf8');
    const scan = async () => {
      await session.page.evaluate(axe);
      return session.page.evaluate(async () => (await axe.run(document,
        { runOnly: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] })).violations
        .map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`));
    };
    assert.deepEqual(await scan(), []);
    await wholeRun(session);
    assert.deepEqual(await scan(), []);
    await close(session);
  });
});

// --- Layout and focus ----------------------------------------------------------------------------

describe('layout and focus', () => {
  // A short window, and the same at 200% zoom.
  const viewports = [{ width: 1280, height: 500 }, { width: 640, height: 250, deviceScaleFactor: 2 }];
  for (const viewport of viewports) {
    test(`the end in view at ${viewport.width}x${viewport.height}`, async () => {
      const session = await open({ viewport });
      for (const [i, a] of ['3', '0', '4', '90'].entries()) await answer(session, i, a);
      await ending(session);
      const inView = await session.page.evaluate(() => ['status', 'again'].map((id) => {
        const box = document.getElementById(id).getBoundingClientRect();
        return box.top >= 0 && box.bottom <= window.innerHeight;
      }));
      assert.deepEqual(inView, [true, true]);
      await close(session);
    });
  }

  // Zoomed by the page's own CSS, as some readers' tools do: the screen is sized in its own
  // units, not in the zoomed pixels that it measures its cells in.
  for (const [width, zoom] of [[1280, '2'], [1000, '3']]) {
    test(`zoomed by CSS to ${zoom * 100}% at ${width} px: it fits, the cursor after the text`, async () => {
      const session = await open({ viewport: { width, height: 500 } });
      const { page } = session;
      await page.evaluate((z) => {
        document.documentElement.style.zoom = z;
        window.dispatchEvent(new Event('resize'));
      }, zoom);
      await type(session, '5');
      const fit = await page.evaluate(() => {
        const box = (id) => document.getElementById(id).getBoundingClientRect();
        const row = document.querySelectorAll('#rows .row')[kestrum.screen.row];
        const range = document.createRange();
        range.selectNodeContents(row);
        return { scrollWidth: document.documentElement.scrollWidth,
          clientWidth: document.documentElement.clientWidth, screen: box('screen').right,
          text: range.getBoundingClientRect().right, cursor: box('cursor').left };
      });
      assert.ok(fit.scrollWidth <= fit.clientWidth, `scroll width ${fit.scrollWidth}`);
      assert.ok(fit.screen <= fit.clientWidth, `screen's right edge ${fit.screen}`);
      assert.ok(Math.abs(fit.cursor - fit.text) < 1,
        `cursor at ${fit.cursor}, text ends ${fit.text}`);
      for (const [i, a] of ['', '0', '4', '90'].entries()) await answer(session, i, a);
      await ending(session);
      assert.ok(await page.evaluate(() => document.getElementById('again').getBoundingClientRect()
        .bottom <= window.innerHeight), 'Run again in view');
      await close(session);
    });
  }

  test('a click on the background gives the keys back', async () => {
    const session = await open({ viewport: { width: 1000, height: 800 } });
    await session.page.mouse.click(990, 790);
    await type(session, '5');
    await waitForRow(session, table.firstPromptRow, table.prompts[0] + '5');
    await session.page.evaluate(() => document.activeElement.blur());
    await type(session, '6');
    await waitForRow(session, table.firstPromptRow, table.prompts[0] + '56');
    await close(session);
  });

  test('keys typed before the program is ready are kept', async () => {
    const page = await browser.newPage();
    const problems = watch(page, origin + '/');
    // The keys come as the program's WebAssembly is about to be compiled.
    await page.evaluateOnNewDocument(() => {
      const instantiate = WebAssembly.instantiate;
      WebAssembly.instantiate = (...args) => {
        globalThis.blankWhenTyped = kestrum.screen.text().every((row) => row === '');
        for (const key of ['3', 'Enter', '4']) {
          document.getElementById('keys').dispatchEvent(
            new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
        }
        return instantiate(...args);
      };
    });
    await page.goto(origin + '/');
    const session = { page, problems };
    await waitForRow(session, table.firstPromptRow + 1, table.prompts[1] + '4');
    assert.equal(await page.evaluate(() => globalThis.blankWhenTyped), true);
    assert.equal((await screen(session)).rows[table.firstPromptRow], table.prompts[0] + '3');
    await close(session);
  });
});
