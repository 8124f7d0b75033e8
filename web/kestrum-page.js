// The page: the program's terminal is the page itself. What the program writes is drawn as text
// rows of the page (Screen), keys typed and tapped are queued for the program's reads, the break
// key and a resize are flagged ahead of them, and when the run ends the page says so under the
// rows. make_page.mjs puts this script in the page after kProgramBytes (the program's
// WebAssembly) and createKestrum (the program's start-up), in one function of their own.

/// The most the screen has where the window leaves room for it; the least it ever has.
const kColumns = 80;
const kRows = 25;
const kLeastColumns = 2;
const kLeastRows = 2;
/// Ctrl-C: the break key, acted on ahead of the keys queued before it.
const kBreakCode = '\x03';
/// Event bits that the program takes with kestrum_page_events().
const kBreakEvent = 1;
const kResizeEvent = 2;
/// The channels of kestrum_page_write().
const kStandardOutput = 1;
/// What kestrum_page_read() gives when an event ends the wait.
const kWokenByEvent = -1;
/// Rows kept above the screen once scrolled off, for a window that grows again.
const kScrollbackRows = 500;
/// Rows kept in the live region for screen readers.
const kLogRows = 200;
const kBlank = ' ';

const encoder = new TextEncoder();

/// One row of the screen: its cells, whether its text goes on in the row below (the console
/// wrapped it there), and how much of its line the live region has told.
function blankRow(columns) {
  return { cells: Array(columns).fill(kBlank), wrapped: false, told: 0 };
}

function rowText(row) {
  return row.cells.join('').replace(/ +$/, '');
}

/// The console's screen, drawn as text rows. The console writes a small set of bytes: UTF-8
/// glyphs, CR, LF, BS, BEL, clear and home (CSI 2 J, CSI H), and the cursor query (CSI 6 n),
/// which the screen answers from its own rows; cursor movements and erasures (CSI A B C D G H f
/// J K) are drawn too, and any other sequence is consumed. A glyph in the last column holds
/// the cursor there until the next glyph, as terminals do, and marks the row as wrapped: the
/// console follows it with CR LF at once, so its text goes on in the row below. A resize
/// re-wraps every line to the new width, the cursor staying after the same character of its
/// line, so that the rows show what the program will read.
class Screen {
  constructor(rowsElement, cursorElement, keysElement) {
    this.rowsElement = rowsElement;
    this.cursorElement = cursorElement;
    this.keysElement = keysElement;
    this.cell = { width: 0, height: 0 };
    this.onLine = () => {};
    this.reset(kRows, kColumns);
  }

  reset(rows, columns) {
    this.rows = rows;
    this.columns = columns;
    this.lines = Array.from({ length: rows }, () => blankRow(columns));
    this.scrollback = [];
    this.row = 0;
    this.column = 0;
    this.held = false;  // the cursor held in the last column after a glyph there
    this.state = 'text';
    this.parameters = '';
    this.decoder = new TextDecoder();
    this.build();
  }

  /// Draws `bytes`; gives the screen's answers to the queries among them.
  write(bytes) {
    let answer = '';
    for (const c of this.decoder.decode(bytes, { stream: true })) answer += this.take(c);
    this.render();
    return answer;
  }

  take(c) {
    switch (this.state) {
      case 'escape':
        // CSI, or a string (OSC, DCS, APC, PM, SOS) up to BEL or ST; any other one is dropped.
        this.state = c === '[' ? 'control' : ']P_^X'.includes(c) ? 'string' : 'text';
        this.parameters = '';
        return '';
      case 'control':
        if (c >= '@' && c <= '~') {
          this.state = 'text';
          return this.control(c, this.parameters);
        }
        this.parameters += c;
        return '';
      case 'string':
        if (c === '\x07') this.state = 'text';
        if (c === '\x1b') this.state = 'string-escape';
        return '';
      case 'string-escape':
        this.state = c === '\\' ? 'text' : 'string';
        return '';
      default:
        break;
    }
    if (c === '\x1b') {
      this.state = 'escape';
    } else if (c === '\r') {
      this.column = 0;
      this.held = false;
    } else if (c === '\n') {
      this.lineFeed();
    } else if (c === '\b') {
      // From a cursor held in the last column too, as terminals do: to the column before it.
      if (this.column > 0) --this.column;
      this.held = false;
    } else if (c >= kBlank && c !== '\x7f') {
      this.glyph(c);
    }
    return '';  // BEL and the other controls show nothing
  }

  glyph(c) {
    if (this.held) {
      this.held = false;
      this.column = 0;
      this.lineFeed();
    }
    const line = this.lines[this.row];
    line.cells[this.column] = c;
    this.dirty.add(this.row);
    if (this.column + 1 < this.columns) {
      ++this.column;
    } else {
      this.held = true;
      line.wrapped = true;
    }
  }

  lineFeed() {
    this.held = false;
    this.lineDone(this.row);
    if (this.row + 1 < this.rows) {
      ++this.row;
      return;
    }
    // The bottom row: the screen scrolls, its top row kept for a window that grows again.
    this.scrollback.push(this.lines.shift());
    if (this.scrollback.length > kScrollbackRows) this.scrollback.shift();
    this.lines.push(blankRow(this.columns));
    const element = this.rowElements.shift();
    element.textContent = '';
    this.rowsElement.append(element);
    this.rowElements.push(element);
    this.dirty = new Set([...this.dirty].map((i) => i - 1).filter((i) => i >= 0));
  }

  control(final, parameters) {
    if (parameters.startsWith('?')) return '';  // private modes: none matters here
    const values = parameters.split(';').map((p) => Number.parseInt(p, 10));
    const count = (i) => (values[i] > 0 ? values[i] : 1);
    const within = (value, size) => Math.max(0, Math.min(size - 1, value));
    this.held = false;
    switch (final) {
      case 'A': this.row = within(this.row - count(0), this.rows); break;
      case 'B': this.row = within(this.row + count(0), this.rows); break;
      case 'C': this.column = within(this.column + count(0), this.columns); break;
      case 'D': this.column = within(this.column - count(0), this.columns); break;
      case 'G': this.column = within(count(0) - 1, this.columns); break;
      case 'H':
      case 'f':
        this.row = within(count(0) - 1, this.rows);
        this.column = within(count(1) - 1, this.columns);
        break;
      case 'J': this.eraseScreen(values[0] || 0); break;
      case 'K': this.eraseRow(this.row, values[0] || 0); break;
      case 'n':
        if (parameters === '6') return `\x1b[${this.row + 1};${this.column + 1}R`;
        break;
      default:
        break;  // colours and the rest: nothing to draw
    }
    return '';
  }

  // 0: from the cursor on, 1: up to the cursor, 2: all of it.
  eraseRow(index, mode) {
    const line = this.lines[index];
    const [from, to] = mode === 0 ? [this.column, this.columns] :
      mode === 1 ? [0, this.column + 1] : [0, this.columns];
    line.cells.fill(kBlank, from, to);
    if (to === this.columns) line.wrapped = false;
    if (from === 0) line.told = 0;
    this.dirty.add(index);
  }

  eraseScreen(mode) {
    for (let i = 0; i < this.rows; ++i) {
      if (mode === 2 || (mode === 0 && i > this.row) || (mode === 1 && i < this.row)) {
        this.lines[i] = blankRow(this.columns);
        this.dirty.add(i);
      } else if (i === this.row) {
        this.eraseRow(i, mode);
      }
    }
  }

  /// The first row of the line that row `index` is part of.
  lineStart(index) {
    let start = index;
    while (start > 0 && this.lines[start - 1].wrapped) --start;
    return start;
  }

  lineText(start, end) {
    let text = '';
    for (let i = start; i < end; ++i) text += this.lines[i].cells.join('');
    return text.replace(/ +$/, '');
  }

  /// Tells the rest of the line that row `index` ends, unless it goes on in the row below.
  lineDone(index) {
    if (this.lines[index].wrapped) return;
    this.tell(this.lineStart(index), index + 1);
  }

  /// Tells the line the cursor is on, when nothing of it has been told yet: a prompt.
  tellPrompt() {
    const start = this.lineStart(this.row);
    if (this.lines[start].told === 0) this.tell(start, this.row + 1);
  }

  /// Tells what is left untold of the line the cursor is on or has just left: at the end of a
  /// run, a line that filled its last row exactly (its CR LF taken for a wrap) is told too.
  tellRest() {
    this.tell(this.lineStart(this.row), this.row + 1);
  }

  tell(start, end) {
    const text = this.lineText(start, end);
    const first = this.lines[start];
    const news = text.slice(first.told).trim();
    first.told = Math.max(first.told, text.length);
    if (news !== '') this.onLine(news);
  }

  /// The screen at its new size: each line, from the rows scrolled off on, wrapped again at the
  /// new width; the cursor after the same character of its line; the rows shown those that end
  /// with the cursor's, or with the last that holds text after it.
  resize(rows, columns) {
    if (rows === this.rows && columns === this.columns) return;
    const all = [...this.scrollback, ...this.lines];
    const cursorAt = this.scrollback.length + this.row;
    const lines = [];
    let line = null;
    all.forEach((row, i) => {
      line ??= { cells: [], cursor: -1, told: row.told };
      if (i === cursorAt) line.cursor = line.cells.length + this.column + (this.held ? 1 : 0);
      line.cells.push(...row.cells);
      if (row.wrapped && i + 1 < all.length) return;
      while (line.cells.length > Math.max(line.cursor, 0) && line.cells.at(-1) === kBlank) {
        line.cells.pop();
      }
      lines.push(line);
      line = null;
    });
    const wrapped = [];
    let cursor = { index: 0, column: 0 };
    for (const l of lines) {
      const count = Math.max(1, Math.ceil(l.cells.length / columns),
        l.cursor >= 0 ? Math.floor(l.cursor / columns) + 1 : 0);
      for (let k = 0; k < count; ++k) {
        const row = blankRow(columns);
        l.cells.slice(k * columns, (k + 1) * columns).forEach((c, j) => { row.cells[j] = c; });
        row.wrapped = k + 1 < count;
        row.told = k === 0 ? l.told : 0;
        wrapped.push(row);
      }
      if (l.cursor >= 0) {
        cursor = { index: wrapped.length - count + Math.floor(l.cursor / columns),
          column: l.cursor % columns };
      }
    }
    let end = wrapped.length;
    while (end > cursor.index + 1 && rowText(wrapped[end - 1]) === '') --end;
    const start = Math.max(0, Math.min(end - rows, cursor.index));
    this.scrollback = wrapped.slice(0, start).slice(-kScrollbackRows);
    this.lines = wrapped.slice(start, start + rows);
    while (this.lines.length < rows) this.lines.push(blankRow(columns));
    this.rows = rows;
    this.columns = columns;
    this.row = cursor.index - start;
    this.column = cursor.column;
    this.held = false;
    this.build();
  }

  /// The rows' elements made afresh, every one to be drawn.
  build() {
    this.rowElements = this.lines.map(() => {
      const element = document.createElement('div');
      element.className = 'row';
      return element;
    });
    this.rowsElement.replaceChildren(...this.rowElements);
    this.dirty = new Set(this.lines.keys());
    this.render();
  }

  render() {
    for (const i of this.dirty) this.rowElements[i].textContent = rowText(this.lines[i]);
    this.dirty.clear();
    // In the screen's own units (a column is 1ch, a row 1.25em): the cell measured in pixels is
    // zoomed when the page is.
    const place = `translate(${this.column}ch, ${this.row * 1.25}em)`;
    this.cursorElement.style.transform = place;
    this.keysElement.style.transform = place;
  }

  /// The rows' text, for the tests and the benchmarks.
  text() {
    return this.lines.map(rowText);
  }
}

/// The page's side of one run: the queued keys, the pending events and the one read waiting.
class PageSide {
  constructor(screen, onEnd) {
    this.screen = screen;
    this.keys = [];
    this.events = 0;
    this.waiting = null;
    this.ended = false;
    this.standardOutput = '';
    this.onEnd = onEnd;
  }

  /// Keys typed or tapped.
  type(data) {
    if (this.ended) return;  // keys after the end change nothing
    for (const listener of listeners) listener(data);
    const breakAt = data.indexOf(kBreakCode);
    this.queue(breakAt < 0 ? data : data.slice(0, breakAt));
    if (breakAt >= 0) this.events |= kBreakEvent;
    this.settle();
  }

  queue(data) {
    for (const byte of encoder.encode(data)) this.keys.push(byte);
  }

  resized() {
    if (this.ended) return;
    this.events |= kResizeEvent;
    this.settle();
  }

  // The program's calls, through src/platform/web/page.js.
  size() {
    return (this.screen.rows << 8) | this.screen.columns;
  }

  write(channel, bytes) {
    if (this.ended || this !== page) return;
    if (channel === kStandardOutput) this.standardOutput += new TextDecoder().decode(bytes);
    // The screen's answer comes after the keys typed before it, as a terminal's does.
    const answer = this.screen.write(bytes);
    if (answer !== '') {
      this.queue(answer);
      this.settle();
    }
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
    this.screen.tellPrompt();
    this.waiting = { capacity, done, timer: null };
    if (!this.ready() && timeoutMs >= 0) {
      this.waiting.timer = setTimeout(() => this.answer(0), timeoutMs);
    }
    this.settle();
  }

  // The screen has drawn every write by now; the end is told once the program's call has
  // returned, so that the page never runs inside it.
  end(status) {
    this.ended = true;
    this.keys.length = 0;
    this.screen.tellRest();
    queueMicrotask(() => this.onEnd(status, this.standardOutput));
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

// --- Keys ----------------------------------------------------------------------------------------

/// What a terminal sends for the keys that are not characters.
const kNamedKeys = {
  Enter: '\r', Backspace: '\x7f', Escape: '\x1b', Insert: '\x1b[2~', Delete: '\x1b[3~',
  PageUp: '\x1b[5~', PageDown: '\x1b[6~', F5: '\x1b[15~', F6: '\x1b[17~', F7: '\x1b[18~',
  F8: '\x1b[19~', F9: '\x1b[20~', F10: '\x1b[21~', F11: '\x1b[23~', F12: '\x1b[24~',
};
const kCursorKeys = { ArrowUp: 'A', ArrowDown: 'B', ArrowRight: 'C', ArrowLeft: 'D', Home: 'H',
  End: 'F', F1: 'P', F2: 'Q', F3: 'R', F4: 'S' };
/// The page's row of keys.
const kKeyRow = { esc: '\x1b', break: kBreakCode, 'recall-one': '\x04', 'recall-all': '\x06',
  backspace: '\x7f', enter: '\r' };

/// The bytes a terminal sends for a key event; null for one that the browser keeps: Shift-Tab
/// (the focus moves on), Ctrl-V (paste), the Meta (Command) keys, and the keys alone.
function keyData(event) {
  if (event.metaKey) return null;
  const modifiers = (event.shiftKey ? 1 : 0) + (event.altKey ? 2 : 0) + (event.ctrlKey ? 4 : 0);
  const cursor = kCursorKeys[event.key];
  if (cursor !== undefined) {
    if (modifiers !== 0) return `\x1b[1;${modifiers + 1}${cursor}`;
    return (event.key.startsWith('F') ? '\x1bO' : '\x1b[') + cursor;
  }
  if (event.key === 'Tab') return event.shiftKey ? null : '\t';
  if (Object.hasOwn(kNamedKeys, event.key)) return kNamedKeys[event.key];
  if (event.ctrlKey && !event.altKey) {
    // Ctrl with a letter (or one of @[\]^_) sends its code less 64, whatever the layout.
    const letter = event.code.startsWith('Key') ? event.code.slice(3) : event.key.toUpperCase();
    if (letter === 'V') return null;
    const code = letter.length === 1 ? letter.charCodeAt(0) : 0;
    return code >= 0x40 && code <= 0x5f ? String.fromCharCode(code - 0x40) : null;
  }
  if ([...event.key].length !== 1) return null;
  // Alt with a key sends Esc before it; AltGr (Ctrl and Alt together) types the character.
  return event.altKey && !event.ctrlKey ? '\x1b' + event.key : event.key;
}

// --- The page ------------------------------------------------------------------------------------

const screenBox = document.getElementById('screen');
const keys = document.getElementById('keys');
const keyRow = document.getElementById('key-row');
const status = document.getElementById('status');
const again = document.getElementById('again');
const log = document.getElementById('log');
const screen = new Screen(document.getElementById('rows'), document.getElementById('cursor'), keys);
const listeners = [];
const programBytes = Uint8Array.from(kProgramBytes, (c) => c.charCodeAt(0));
let page = null;

screen.onLine = (text) => {
  const entry = document.createElement('p');
  entry.textContent = text;
  log.append(entry);
  while (log.childElementCount > kLogRows) log.firstElementChild.remove();
};

// The last line of what the program wrote to its standard output: the run-time error line.
function errorLine(text) {
  const lines = text.split(/\r?\n/).filter((line) => line !== '');
  return lines.length > 0 ? lines[lines.length - 1] : '';
}

// The status region is on the page from the start, so that a screen reader tells it when it is
// set; the status and Run again are then scrolled into view. The keys stay where they were:
// Tab goes on to Run again.
function showEnd(code, standardOutput) {
  const line = errorLine(standardOutput);
  keyRow.hidden = true;
  again.hidden = false;
  status.textContent = `The run has ended with exit status ${code}.` + (line ? `\n${line}` : '');
  status.scrollIntoView({ block: 'nearest' });
  again.scrollIntoView({ block: 'nearest' });
}

function focusKeys() {
  keys.focus({ preventScroll: true });
}

async function run() {
  again.hidden = true;
  keyRow.hidden = false;
  // The window may have changed while the key row was hidden: the rows are counted again.
  fit();
  status.textContent = '';
  log.replaceChildren();
  screen.reset(screen.rows, screen.columns);
  page = new PageSide(screen, showEnd);
  focusKeys();
  try {
    await createKestrum({ kestrumPage: page, wasmBinary: programBytes });
  } catch (error) {
    status.textContent = `The program could not be started: ${error}`;
    throw error;
  }
}

/// Columns that fit the page's width and rows that fit the height left when a phone's keyboard
/// is open (the visual viewport), at most 80 by 25.
function fit() {
  const probe = document.createElement('div');
  probe.className = 'row';
  probe.textContent = '0'.repeat(kColumns);
  probe.style.position = 'absolute';
  probe.style.width = 'max-content';
  probe.style.visibility = 'hidden';
  screenBox.append(probe);
  const box = probe.getBoundingClientRect();
  probe.remove();
  screen.cell = { width: box.width / kColumns, height: box.height };
  if (!(box.width > 0 && box.height > 0)) return;
  // Measured as laid out, as the cell is: zoomed by CSS, the styles' lengths are not.
  const screenPlace = screenBox.getBoundingClientRect();
  const main = document.querySelector('main').getBoundingClientRect();
  const padding = 2 * (screenPlace.left - main.left);
  const width = document.documentElement.clientWidth - padding;
  const keysHeight = keyRow.hidden ? 0 : keyRow.getBoundingClientRect().bottom - screenPlace.bottom;
  // The visual viewport at the page's own scale: a pinch zoom changes no row.
  const viewport = window.visualViewport;
  const height = (viewport ? viewport.height * viewport.scale : window.innerHeight) - padding -
    keysHeight;
  const within = (value, least, most) => Math.max(least, Math.min(most, Math.floor(value)));
  const columns = within(width / screen.cell.width, kLeastColumns, kColumns);
  const rows = within(height / screen.cell.height, kLeastRows, kRows);
  screenBox.style.width = `${columns}ch`;
  if (rows !== screen.rows || columns !== screen.columns) {
    screen.resize(rows, columns);
    page?.resized();
  } else {
    screen.render();
  }
  // A phone's keyboard that opens leaves the cursor's row in view, where the typing shows.
  if (page !== null && !page.ended) keys.scrollIntoView({ block: 'nearest' });
}

document.addEventListener('keydown', (event) => {
  if (event.target instanceof HTMLButtonElement) return;  // a button acts on its own keys
  if (page === null || page.ended) {
    // After the end the keys change nothing; Tab and Shift-Tab move the focus as ever.
    if (event.target === keys && event.key !== 'Tab') event.preventDefault();
    return;
  }
  if (event.isComposing || event.keyCode === 229) return;  // the input events bring the text
  // With the focus away from the keys and text selected, Ctrl-C copies it.
  const copying = event.target !== keys && event.ctrlKey && event.code === 'KeyC' &&
    !document.getSelection().isCollapsed;
  const data = copying ? null : keyData(event);
  if (data === null) return;
  event.preventDefault();
  focusKeys();
  page.type(data);
});

// Text that comes as input rather than as key events: a phone's keyboard, an input method,
// characters that no key of the layout has.
keys.addEventListener('beforeinput', (event) => {
  const data = { insertText: event.data, insertReplacementText: event.data, insertLineBreak: '\r',
    insertParagraph: '\r', deleteContentBackward: '\x7f' }[event.inputType];
  if (data === undefined) return;  // a composition goes on; its end brings the text
  event.preventDefault();
  if (data) page?.type(data);
});
keys.addEventListener('compositionend', (event) => {
  if (event.data) page?.type(event.data);
  keys.value = '';
});
keys.addEventListener('input', (event) => {
  if (!event.isComposing) keys.value = '';
});
// A paste is typed, its line ends as Enter.
keys.addEventListener('paste', (event) => {
  event.preventDefault();
  const text = event.clipboardData.getData('text/plain').replace(/\r?\n/g, '\r');
  if (text) page?.type(text);
});

// Any click or tap on the page gives the keys back to the program (and opens a phone's
// keyboard), unless it has selected text to copy.
document.addEventListener('click', (event) => {
  if (event.target.closest('button') || !document.getSelection().isCollapsed) return;
  focusKeys();
});
keyRow.addEventListener('mousedown', (event) => event.preventDefault());
keyRow.addEventListener('click', (event) => {
  const key = event.target.closest('button')?.dataset.key;
  if (key === undefined) return;
  focusKeys();
  page?.type(kKeyRow[key]);
});
again.addEventListener('click', run);
window.addEventListener('resize', fit);
window.visualViewport?.addEventListener('resize', fit);
document.fonts?.ready.then(fit);

// For the tests and the benchmarks: the screen, and each key's bytes as the page sends them.
globalThis.kestrum = { screen, listen: (listener) => listeners.push(listener) };
run();
