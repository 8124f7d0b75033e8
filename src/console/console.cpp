#include "console/console.h"

#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/core/key_decoder.h"
#include "console/core/line_editor.h"
#include "console/core/screen.h"
#include "console/core/terminal_bytes.h"
#include "runtime/channels.h"
#include "runtime/frame.h"
#include "runtime/system.h"
#include "stream_terminal.h"
#include "tty_terminal.h"

namespace kestrum::console {
namespace {

constexpr std::size_t kOutputCapacity = 128;
constexpr std::string_view kBreakMessage = "^C\r\n";
// How long the console waits for the terminal to say where the cursor is.
constexpr int kReportWaitMs = 100;

// The one console of the run. All of it is static: the run allocates nothing.
Terminal* terminal = nullptr;
constinit Screen screen;
constinit KeyDecoder decoder;
constinit LineEditor editor;
unsigned char output[kOutputCapacity];
std::size_t output_count = 0;
constinit TerminalBytes outgoing;  // the translated bytes of one write
constinit Echo echo;

volatile std::sig_atomic_t break_pending = 0;
volatile std::sig_atomic_t resize_pending = 0;
// A write failed, or was abandoned when the terminal took nothing while the run was to end.
// Nothing more is sent to it, so nothing on the way out waits for that output.
bool output_lost = false;

constinit TtyTerminal tty_terminal;
constinit StreamTerminal stream_terminal;

void test_break();

// The clock of the terminal's arrival times.
std::int64_t steady_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// One write of its own, unless the output has been lost. A write that fails for good (no space,
// an I/O error, a reader that has gone) ends the run at once as a hang-up does, so that exit
// status 0 means the whole dialogue reached its screen.
void send(std::string_view bytes) {
  if (output_lost || bytes.empty()) return;
  const runtime::WriteResult result = terminal->write(bytes);
  if (result.outcome == runtime::WriteOutcome::kWritten) return;
  output_lost = true;
  if (result.outcome == runtime::WriteOutcome::kFailed) runtime::halt(runtime::kExitBreak);
  test_break();  // abandoned: acts on the end that was asked for at once
}

// Sends what `fill` puts in the outgoing bytes, with one write, if it puts anything there.
template <typename Fill>
void send_outgoing(Fill fill) {
  outgoing.clear();
  fill(outgoing);
  send(outgoing.view());
}

void send_codes(std::string_view codes) {
  send_outgoing([codes](TerminalBytes& out) { screen.put(codes, out); });
}

// The break key and the interrupt requests, which end the run.
void test_break() {
  if (break_pending != 0) {
    break_pending = 0;
    terminal->discard_input();
    decoder.discard();
    send_codes(kBreakMessage);
    runtime::halt(runtime::kExitBreak);
  }
  runtime::act_on_interrupt();
}

// After a resize or a continue: the terminal's new size, where it has put the cursor (it may
// have re-wrapped its rows), and after a continue the current row drawn again if other output
// has moved the cursor, so that the screen shows what will be read. The query and the redraw
// are writes of their own. False when there was nothing to follow.
bool follow_terminal() {
  const bool resized = resize_pending != 0;
  resize_pending = 0;
  const bool continued = runtime::take_continue();
  if (!resized && !continued) return false;
  const std::string_view locate = terminal->controls().locate;
  if (locate.empty()) return true;  // a plain stream has no size or cursor to follow
  const ScreenSize size = resized ? terminal->size() : ScreenSize{};
  send(locate);
  const std::optional<CursorPosition> at = terminal->await_cursor_report(kReportWaitMs);
  // The run is ending: the test point halts, with nothing drawn again.
  if (runtime::end_requested()) return true;
  // After a continue the cursor may stand after another program's output, which is not where
  // our row's text continues: the resize then keeps the model's place and the redraw below
  // moves to the reported one.
  if (resized) screen.resize(size, continued ? std::nullopt : at);
  if (continued && (!at || screen.clamped(*at) != screen.cursor())) {
    const CursorPosition now = at.value_or(screen.cursor());
    send_outgoing([now](TerminalBytes& out) { screen.redraw_row(now, out); });
  }
  return true;
}

// The test point after every key read and every flush.
void test_point() {
  test_break();
  while (follow_terminal())
    test_break();  // the wait for the cursor's place may have seen the break key
}

void flush() {
  const std::size_t count = output_count;
  // Emptied before anything can halt, so a restarted termination path writes nothing twice.
  output_count = 0;
  send_codes({reinterpret_cast<const char*>(output), count});
  test_point();
}

// Reads and edits keys until Enter completes a new line.
void read_line() {
  editor.begin_line();
  for (;;) {
    const ReadResult input = terminal->read(decoder.wait_ms(steady_ms()));
    if (input.kind == ReadResult::Kind::kBreak) request_break();
    test_point();
    decoder.feed(input);
    while (const std::optional<Key> key = decoder.next()) {
      if (*key == Key::kEnd) runtime::halt(runtime::kExitBreak);
      echo.clear();
      const bool complete = editor.apply(*key, echo);
      send_codes(echo.codes());
      if (complete) return;
    }
  }
}

runtime::InputChar peek_input() {
  if (editor.line_used_up()) read_line();
  return editor.peek();
}

void take_input() {
  editor.take();
}

void close_input() {}

void write_output(std::string_view text) {
  for (const char c : text) {
    output[output_count++] = static_cast<unsigned char>(c);
    if (output_count == kOutputCapacity) flush();
  }
}

void break_signal(int) {
  request_break();
}

void resize_signal(int) {
  resize_pending = 1;
  runtime::wake();
}

// True when the break key comes as SIGINT; a SIGINT ignored at start stays ignored.
bool take_break_key() {
  break_pending = 0;
  return runtime::install_handler(SIGINT, break_signal);
}

// Binds the standard channels to the console on `t`. A terminal with a screen is followed when
// its window changes size; a plain stream has none.
void bind(Terminal& t) {
  terminal = &t;
  output_lost = false;
  if (!t.controls().locate.empty()) runtime::install_handler(SIGWINCH, resize_signal);
  screen.reset(t.size(), t.controls());
  decoder.reset(t.erase_key());
  editor.reset();
  output_count = 0;
  runtime::bind_input({peek_input, take_input, close_input});
  runtime::bind_output({write_output, flush, flush});
}

}  // namespace

void request_break() {
  break_pending = 1;
  runtime::request_end();
}

void clear_screen() {
  if (output_count > 0) flush();
  send_outgoing([](TerminalBytes& out) { screen.clear(out); });
}

void start(Terminal& t) {
  take_break_key();
  bind(t);
}

void start() {
  // The break key is ours before raw mode hands Ctrl-C to this program alone.
  const bool signalled = take_break_key();
  const int fd = runtime::terminal_fd();
  if (fd >= 0) {
    // No signal comes from a terminal that is not the controlling one: Ctrl-C is then a code.
    const bool by_signal = signalled && runtime::terminal_is_controlling();
    tty_terminal.open(fd, by_signal ? BreakKey::kSignal : BreakKey::kCode);
    bind(tty_terminal);
  } else {
    stream_terminal.open();
    bind(stream_terminal);
  }
}

}  // namespace kestrum::console
