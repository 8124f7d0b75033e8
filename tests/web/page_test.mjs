// The web page in headless Chromium: whole dialogues typed as keyboard events, the screens read
// back through the emulator's buffer, against the texts and tables of the pseudo-terminal tests
// (KESTRUM_DIALOGUE_TABLE, made by web_dialogue_table). Every page must load only its own files
// and raise no page error and no console message of error or warning level.
//
// Environment: KESTRUM_PAGE_DIR (build/web), KESTRUM_NPM_DIR (the folder whose node_modules has
// puppeteer-core), KESTRUM_DIALOGUE_TABLE (the JSON), CHROMIUM (else chromium on PATH).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { launch, serve } from './browser.mjs';

const pageDir = process.env.KESTRUM_PAGE_DIR;
const table = JSON.parse(fs.readFileSync(process.env.KESTRUM_DIALOGUE_TABLE, 'utf8'));

/// How long a screen may take to show what a step expects.
const kScreenTimeoutMs = 3000;
const kRows = 25;
const kErrorLine = /^Runtime error (\d{3}) at [0-9A-F]{4}:[0-9A-F]{4}\.$/;

let server;
let origin;
let chromium;
let browser;

before(async () => {
  assert.ok(fs.existsSync(path.join(pageDir, 'kestrum.wasm')), `no page in ${pageDir}: run make web`);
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

/// The page's problems: page errors, console errors and warnings, requests off the origin.
function watch(page) {
  const problems = [];
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warn') {
      problems.push(`console ${message.type()}: ${message.text()}`);
    }
  });
  page.on('request', (request) => {
    if (new URL(request.url()).origin !== origin) problems.push(`request off the origin: ${request.url()}`);
  });
  page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
  page.on('response', (response) => {
    if (response.status() >= 400) problems.push(`${response.status()}: ${response.url()}`);
  });
  return problems;
}

/// A fresh page at its first prompt; `columns` sizes the window for that many.
async function open({ columns = 80 } = {}) {
  const page = await browser.newPage();
  const problems = watch(page);
  if (columns !== 80) {
    // The window follows the terminal's cell size, measured on a first load.
    await page.goto(origin + '/');
    const width = await page.evaluate((n) => {
      const screen = kestrum.terminal.element.querySelector('.xterm-screen');
      const padding = 2 * parseFloat(getComputedStyle(document.querySelector('main')).paddingLeft);
      return Math.ceil(padding + (screen.offsetWidth / kestrum.terminal.cols) * (n + 0.5));
    }, columns);
    await page.setViewport({ width, height: 800 });
  }
  await page.goto(origin + '/');
  await page.evaluate(() => {
    globalThis.typedData = [];
    kestrum.terminal.onData((data) => globalThis.typedData.push(data));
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

/// The rows on the screen and the cursor. A trailing blank is not told apart from an empty cell,
/// as in the pseudo-terminal tests.
function screen({ page }) {
  return page.evaluate(() => {
    const buffer = kestrum.terminal.buffer.active;
    const rows = [];
    for (let i = 0; i < kestrum.terminal.rows; ++i) {
      rows.push(buffer.getLine(buffer.baseY + i).translateToString(true).replace(/ +$/, ''));
    }
    return { rows, cursor: [buffer.cursorY, buffer.cursorX], columns: kestrum.terminal.cols };
  });
}

function show(shown) {
  return shown.rows.map((row, i) => `${String(i).padStart(2)}|${row}`).join('\n') +
    `\ncursor ${shown.cursor}`;
}

/// Waits until `fits(screen)` holds; fails with the screen as it is otherwise.
async function waitFor(session, fits, what) {
  const deadline = Date.now() + kScreenTimeoutMs;
  for (;;) {
    const shown = await screen(session);
    if (fits(shown)) return shown;
    if (Date.now() > deadline) assert.fail(`${what} did not show:\n${show(shown)}`);
    await new Promise((resolve) => setTimeout(resolve, 5));
  }
}

function waitForRow(session, row, text) {
  return waitFor(session, (s) => s.rows[row] === text, `row ${row} "${text}"`);
}

/// The keys that make the emulator send each sequence the tables type.
const kKeys = new Map([
  ['\r', ['Enter']], ['\x7f', ['Backspace']], ['\t', ['Tab']], ['\x1b', ['Escape']],
  ['\x1b[A', ['ArrowUp']], ['\x1b[B', ['ArrowDown']], ['\x1b[1;5C', ['Control', 'ArrowRight']],
  ['\x1b[15~', ['F5']], ['\x1bOP', ['F1']], ['\x1b[H', ['Home']], ['\x1b[3~', ['Delete']],
  ['\x1bx', ['Alt', 'KeyX']],
]);

/// Types `data` as keyboard events and checks that the emulator sent exactly that.
async function type({ page }, data) {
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
  const sent = await page.waitForFunction((n) => globalThis.typedData.join('').length >= n ?
    globalThis.typedData.join('') : false, {}, data.length);
  assert.equal(await sent.jsonValue(), data, 'the emulator sent what the keys should send');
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

/// The text under the terminal once the run has ended.
async function ending({ page }) {
  await page.waitForFunction(() => !document.getElementById('ending').hidden);
  return page.evaluate(() => document.getElementById('status').textContent);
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
    await session.page.evaluate(() => kestrum.terminal.input('45\x03'));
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
    await type(session, '5\r\x06\x03');
    await new Promise((resolve) => setTimeout(resolve, 100));
    assert.deepEqual(await screen(session), before_);
    assert.equal(await ending(session), status);
    await close(session);
  });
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
  // The emulator answers the cursor query at once: the late answer is the pseudo-terminal's.
  for (const c of table.resizeCases.filter((r) => !r.reportLate)) {
    test(c.name, async () => {
      const session = await open({ columns: c.fromColumns });
      const { cursor: [promptRow], columns } = await screen(session);
      assert.equal(columns, c.fromColumns);
      const page = session.page;
      const width = await page.evaluate((n) => {
        const screen_ = kestrum.terminal.element.querySelector('.xterm-screen');
        const padding = 2 * parseFloat(getComputedStyle(document.querySelector('main')).paddingLeft);
        return Math.ceil(padding + (screen_.offsetWidth / kestrum.terminal.cols) * (n + 0.5));
      }, c.toColumns);
      await page.setViewport({ width, height: 800 });
      await waitFor(session, (s) => s.columns === c.toColumns, `${c.toColumns} columns`);
      for (const step of c.steps) {
        await type(session, step.keys);
        // The emulator re-wraps the rows above the prompt too: the rows and the cursor are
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
