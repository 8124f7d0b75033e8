// The page: the program's terminal is an emulator on the page. Keys typed there are queued for
// the program's reads, the break key and a resize are flagged ahead of them, and what the program
// writes goes to the emulator. When the run ends the page says so under the terminal.
import { Terminal } from './xterm.mjs';
import createKestrum from './kestrum.js';

/// The size the terminal has where the window leaves room for it.
const kColumns = 80;
const kRows = 25;
/// Ctrl-C: the break key, acted on ahead of the keys queued before it.
const kBreakCode = '\x03';
/// Event bits that the program takes with kestrum_page_events().
const kBreakEvent = 1;
const kResizeEvent = 2;
/// The channels of kestrum_page_write().
const kStandardOutput = 1;
/// What kestrum_page_read() gives when an event ends the wait.
const kWokenByEvent = -1;

const terminal = new Terminal({
  cols: kColumns,
  rows: kRows,
  fontFamily: 'DejaVu Sans Mono, Liberation Mono, monospace',
  fontSize: 16,
  scrollback: 1000,
});
const encoder = new TextEncoder();
const decoder = new TextDecoder();

/// The page's side of one run: the queued keys, the pending events and the one read waiting.
class PageSide {
  constructor(onEnd) {
    this.keys = [];
    this.events = 0;
    this.waiting = null;
    this.ended = false;
    this.standardOutput = '';
    this.onEnd = onEnd;
  }

  type(data) {
    if (this.ended) return;  // keys after the end change nothing
    const breakAt = data.indexOf(kBreakCode);
    const keys = breakAt < 0 ? data : data.slice(0, breakAt);
    for (const byte of encoder.encode(keys)) this.keys.push(byte);
    if (breakAt >= 0) this.events |= kBreakEvent;
    this.settle();
  }

  resized() {
    if (this.ended) return;
    this.events |= kResizeEvent;
    this.settle();
  }

  // The program's calls, through kestrum_library.js.
  size() {
    return (terminal.rows << 8) | terminal.cols;
  }

  write(channel, bytes) {
    if (this.ended || this !== page) return;
    if (channel === kStandardOutput) this.standardOutput += decoder.decode(bytes);
    terminal.write(bytes);
  }

  takeEvents() {
    const events = this.events;
    this.events = 0;
    return events;
  }

  discard() {
    this.keys.length = 0;
  }

  read(capacity, timeoutMs, done) {
    this.waiting = { capacity, done, timer: null };
    if (!this.ready() && timeoutMs >= 0) {
      this.waiting.timer = setTimeout(() => this.answer(0), timeoutMs);
    }
    this.settle();
  }

  // The end is told once the emulator has taken in everything written before it, so that the
  // screen and the status under it agree when the status shows.
  end(status) {
    this.ended = true;
    this.keys.length = 0;
    terminal.write('', () => this.onEnd(status, this.standardOutput));
  }

  ready() {
    return this.events !== 0 || this.keys.length > 0;
  }

  // A waiting read is answered once the JavaScript that queued the key has returned, so that the
  // program never resumes inside a call of its own.
  settle() {
    if (this.waiting === null || !this.ready() || this.waiting.settling) return;
    this.waiting.settling = true;
    queueMicrotask(() => {
      if (this.events !== 0) {
        this.answer(kWokenByEvent);
      } else {
        this.answer(this.keys.splice(0, this.waiting.capacity));
      }
    });
  }

  answer(result) {
    const { done, timer } = this.waiting;
    clearTimeout(timer);
    this.waiting = null;
    done(result);
  }
}

const ending = document.getElementById('ending');
const status = document.getElementById('status');
const again = document.getElementById('again');
let page = null;

// The last line of what the program wrote to its standard output: the run-time error line.
function errorLine(text) {
  const lines = text.split(/\r?\n/).filter((line) => line !== '');
  return lines.length > 0 ? lines[lines.length - 1] : '';
}

function showEnd(status_, standardOutput) {
  const line = errorLine(standardOutput);
  status.textContent = `The run has ended with exit status ${status_}.` + (line ? `\n${line}` : '');
  // The keyboard stays with the terminal, where keys now change nothing.
  ending.hidden = false;
}

async function run() {
  ending.hidden = true;
  terminal.reset();
  page = new PageSide(showEnd);
  terminal.focus();
  try {
    await createKestrum({ kestrumPage: page });
  } catch (error) {
    status.textContent = `The program could not be started: ${error}`;
    ending.hidden = false;
    throw error;
  }
}

// Columns and rows that fit the window, at most 80 by 25.
function fitWindow() {
  const screen = terminal.element.querySelector('.xterm-screen');
  const cellWidth = screen.offsetWidth / terminal.cols;
  const cellHeight = screen.offsetHeight / terminal.rows;
  if (!(cellWidth > 0 && cellHeight > 0)) return;
  const box = document.querySelector('main');
  const padding = 2 * parseFloat(getComputedStyle(box).paddingLeft);
  const reserve = ending.offsetHeight + padding;
  const columns = Math.max(2, Math.min(kColumns, Math.floor((window.innerWidth - padding) / cellWidth)));
  const rows = Math.max(2, Math.min(kRows, Math.floor((window.innerHeight - reserve) / cellHeight)));
  if (columns !== terminal.cols || rows !== terminal.rows) terminal.resize(columns, rows);
}

terminal.open(document.getElementById('terminal'));
terminal.onData((data) => page?.type(data));
terminal.onResize(() => page?.resized());
window.addEventListener('resize', fitWindow);
again.addEventListener('click', run);
// For the tests and the benchmarks, which read the screen through the emulator's buffer.
globalThis.kestrum = { terminal };
fitWindow();
run();
