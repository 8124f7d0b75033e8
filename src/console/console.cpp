#include "console/console.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/core/key_decoder.h"
#include "console/core/line_editor.h"
#include "console/core/screen.h"
#include "console/core/terminal_bytes.h"
#include "console/terminal.h"
#include "page_terminal.h"
#include "platform/process.h"
#include "platform/signals.h"
#include "platform/terminal_device.h"
#include "runtime/channels.h"
#include "runtime/frame.h"
#include "runtime/interrupts.h"
#include "stream_terminal.h"
#include "transcript.h"
#include "tty_terminal.h"

namespace kestrum::console {
namespace {

using platform::Reaction;
using platform::Signal;

constexpr std::size_t kOutputCapacity = 128;
constexpr std::string_view kBreakMessage = "^C\r\n";
// How long the console waits for the terminal to say where the cursor is.
constexpr int kReportWaitMs = 100;

// The console's signals and what each is to it.
constexpr Signal kBreakSignal = Signal::kInterruptKey;
constexpr Signal kResizeSignal = Signal::kWindowSize;
constexpr Signal kStopSignals[] = {Signal::kStopKey, Signal::kBackgroundRead,
                                   Signal::kBackgroundWrite};
constexpr Signal kContinueSignal = Signal::kContinue;

// What has come for the test point to act on: the signals, and the break key as a code.
struct Pending {
  bool break_key = false;
  bool interrupt = false;
  bool resize = false;
  bool continued = false;

  void take(platform::SignalSet arrived) {
    break_key = break_key || (arrived & platform::bit(kBreakSignal)) != 0;
    interrupt = interrupt || (arrived & runtime::kInterruptRequests) != 0;
    resize = resize || (arrived & platform::bit(kResizeSignal)) != 0;
    continued = continued || (arrived & platform::bit(kContinueSignal)) != 0;
  }
};

// The one console of the run. All of it is static: the run allocates nothing.
struct Console {
  Terminal* terminal = nullptr;
  Screen screen;
  KeyDecoder decoder;
  LineEditor editor;
  Pending pending;
  unsigned char output[kOutputCapacity] = {};
  std::size_t output_count = 0;
  TerminalBytes outgoing;  // the translated bytes of one write
  Echo echo;
  TerminalBytes held_echo;  // the echo of the keys of one read, sent with one write
  // A write failed, or was abandoned when the terminal took nothing while the run was to end.
  // Nothing more is sent to it, so nothing on the way out waits for that output.
  bool output_lost = false;
  bool output_failed = false;
  // A line is being typed: begun and not yet completed by Enter.
  bool typing = false;
  // The input ended under a line still to be read.
  bool input_ended = false;
  TtyTerminal tty_terminal;
  StreamTerminal stream_terminal;
  Transcript transcript;
  PageTerminal page_terminal;
};

constinit Console g_console;

// The clock of the terminal's arrival times.
std::int64_t steady_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// One write of its own, unless the output has been lost; what became of it.
platform::WriteOutcome write_out(std::string_view bytes) {
  if (g_console.output_lost || bytes.empty()) return platform::WriteOutcome::kWritten;
  const platform::WriteResult result = g_console.terminal->write(bytes);
  if (result.outcome != platform::WriteOutcome::kWritten) g_console.output_lost = true;
  if (result.outcome == platform::WriteOutcome::kFailed) g_console.output_failed = true;
  return result.outcome;
}

// The echo held back is sent, with one write, and cleared; what became of it.
platform::WriteOutcome deliver_held_echo() {
  const platform::WriteOutcome outcome = write_out(g_console.held_echo.view());
  g_console.held_echo.clear();
  return outcome;
}

// Any echo held back goes first, so that the screen shows everything in the order it came.
platform::WriteOutcome deliver(std::string_view bytes) {
  const platform::WriteOutcome echoed = deliver_held_echo();
  if (echoed != platform::WriteOutcome::kWritten) return echoed;
  return write_out(bytes);
}

void test_point();

// The transcript's copy of console codes, if there is a transcript; what became of it.
platform::WriteOutcome record(std::string_view codes) {
  const platform::WriteOutcome outcome = g_console.transcript.put(codes);
  if (outcome == platform::WriteOutcome::kFailed) g_console.output_failed = true;
  return outcome;
}

// A write that fails for good (no space, an I/O error, a reader that has gone) ends the run at
// once as a hang-up does, so that exit status 0 means the whole dialogue reached its screen and
// its transcript. One given up on acts on the end that was asked for.
void act_on(platform::WriteOutcome outcome) {
  switch (outcome) {
    case platform::WriteOutcome::kWritten:
      return;
    case platform::WriteOutcome::kFailed:
      runtime::halt(runtime::kExitOutputFailed);
    case platform::WriteOutcome::kAbandoned:
      test_point();
      return;
  }
}

void send(std::string_view bytes) {
  act_on(deliver(bytes));
}

// What `fill` puts in the outgoing bytes, translated for one write.
template <typename Fill>
std::string_view outgoing(Fill fill) {
  g_console.outgoing.clear();
  fill(g_console.outgoing);
  return g_console.outgoing.view();
}

std::string_view translated(std::string_view codes) {
  return outgoing([codes](TerminalBytes& out) { g_console.screen.put(codes, out); });
}

// What was typed of a line that the run's end leaves incomplete goes to the transcript, whose
// row shows it, as the screen's does.
void record_typed() {
  if (g_console.typing) record(g_console.editor.typed());
  g_console.typing = false;
}

// The break message, with the keys typed ahead thrown away.
void show_break() {
  g_console.pending.break_key = false;
  g_console.terminal->discard_input();
  g_console.decoder.discard();
  deliver(translated(kBreakMessage));
  record_typed();
  record(kBreakMessage);
}

// The last row ended where it is not complete (an end that comes at a prompt), on the screen and
// in the transcript, unless the output can no longer be delivered.
void end_rows() {
  if (g_console.screen.column() != 0) deliver(translated(runtime::kLineEnd));
  record_typed();
  if (g_console.transcript.row_open()) record(runtime::kLineEnd);
}

// After a resize or a continue: the terminal's new size, where it has put the cursor (it may
// have re-wrapped its rows), and after a continue the current row drawn again if other output
// has moved the cursor, so that the screen shows what will be read. The query and the redraw
// are writes of their own. False when there was nothing to follow.
bool follow_terminal() {
  Pending& pending = g_console.pending;
  const bool resized = pending.resize;
  const bool continued = pending.continued;
  pending.resize = pending.continued = false;
  if (!resized && !continued) return false;
  Terminal& terminal = *g_console.terminal;
  Screen& screen = g_console.screen;
  const std::string_view locate = terminal.controls().locate;
  if (locate.empty()) return true;  // a plain stream has no size or cursor to follow
  // Raw mode again first, once the terminal is the run's; an end asked for meanwhile is acted
  // on at once by the test point, the terminal untouched.
  if (continued) terminal.resume();
  if (platform::end_requested()) return true;
  const ScreenSize size = resized ? terminal.size() : ScreenSize{};
  send(locate);
  const std::optional<CursorPosition> at = terminal.await_cursor_report(kReportWaitMs);
  // The run is ending: the test point halts, with nothing drawn again.
  if (platform::end_requested()) return true;
  // After a continue the cursor may stand after another program's output, which is not where
  // our row's text continues: the resize then keeps the model's place and the redraw below
  // moves to the reported one.
  if (resized) screen.resize(size, continued ? std::nullopt : at);
  if (continued && (!at || screen.clamped(*at) != screen.cursor())) {
    const CursorPosition now = at.value_or(screen.cursor());
    send(outgoing([now](TerminalBytes& out) { g_console.screen.redraw_row(now, out); }));
  }
  return true;
}

// The one test point, after every key read and every flush: the signals that came are taken
// at once, then the break key and the interrupt requests end the run, and a resize or a continue
// is followed (its wait for the cursor's place may see more).
void test_point() {
  Pending& pending = g_console.pending;
  do {
    pending.take(platform::take_arrived());
    if (pending.break_key) {
      show_break();
      runtime::halt(runtime::kExitBreakKey);
    }
    if (pending.interrupt) runtime::halt(runtime::kExitInterrupted);
  } while (follow_terminal());
}

void flush() {
  const std::string_view codes{reinterpret_cast<const char*>(g_console.output),
                               g_console.output_count};
  // Both copies are written, and the buffer emptied, before either write's end is acted on, so
  // that closing the output writes none of it again.
  const platform::WriteOutcome shown = deliver(translated(codes));
  const platform::WriteOutcome kept = record(codes);
  g_console.output_count = 0;
  act_on(shown);
  act_on(kept);
  test_point();
}

// Reads and edits keys until Enter completes a new line, which the transcript then gets as
// read.
// A key's echo joins those of the keys already taken in with it, so that a line from a pipe or
// a file is echoed with one write; what is held goes first when it would not fit.
void hold_echo(std::string_view bytes) {
  TerminalBytes& held = g_console.held_echo;
  if (held.view().size() + bytes.size() > TerminalBytes::kCapacity) act_on(deliver_held_echo());
  held.append(bytes);
}

// Reads and edits keys until Enter completes a new line. The echo held back is sent before a
// read that may wait, so that each key typed at the keyboard is echoed at once, and at the end
// of the line.
void read_line() {
  g_console.editor.begin_line();
  g_console.typing = true;
  for (;;) {
    const ReadResult input = g_console.terminal->read(g_console.decoder.wait_ms(steady_ms()));
    if (input.kind == ReadResult::Kind::kBreak) {
      g_console.pending.break_key = true;
      platform::request_end();
    }
    test_point();
    g_console.decoder.feed(input);
    while (const std::optional<Key> key = g_console.decoder.next()) {
      if (*key == Key::kEnd) {
        g_console.input_ended = true;
        runtime::halt(runtime::kExitInputEnded);
      }
      g_console.echo.clear();
      const bool complete = g_console.editor.apply(*key, g_console.echo);
      hold_echo(outgoing([](TerminalBytes& out) { g_console.screen.echo(g_console.echo, out); }));
      g_console.typing = !complete;
      if (complete) {
        const platform::WriteOutcome shown = deliver_held_echo();
        const platform::WriteOutcome kept = record(g_console.editor.line());
        act_on(shown);
        act_on(kept);
        return;
      }
    }
    if (!g_console.terminal->input_buffered()) act_on(deliver_held_echo());
  }
}

runtime::InputChar peek_input() {
  if (g_console.editor.line_used_up()) read_line();
  return g_console.editor.peek();
}

void take_input() {
  g_console.editor.take();
}

void close_input() {}

void write_output(std::string_view text) {
  for (const char c : text) {
    g_console.output[g_console.output_count++] = static_cast<unsigned char>(c);
    if (g_console.output_count == kOutputCapacity) flush();
  }
}

// The end of the run: what is left goes out, and what had come and not yet been acted on is
// reported, the break key with its message; otherwise the last row is ended, and input that
// ended early is named. Nothing here halts.
runtime::Closing close_output() {
  const std::string_view codes{reinterpret_cast<const char*>(g_console.output),
                               g_console.output_count};
  deliver(translated(codes));
  record(codes);
  g_console.output_count = 0;
  Pending& pending = g_console.pending;
  pending.take(platform::take_arrived());
  if (pending.break_key) {
    show_break();
    return runtime::Closing::kBreakKey;
  }
  end_rows();
  if (g_console.input_ended) g_console.terminal->report_early_end();
  if (pending.interrupt) return runtime::Closing::kInterrupted;
  if (g_console.output_failed) return runtime::Closing::kOutputFailed;
  return runtime::Closing::kClean;
}

// True when the break key comes as its signal; one ignored at start stays ignored.
bool take_break_key() {
  return platform::catch_signal(kBreakSignal, Reaction::kEndRun);
}

// Binds the standard channels to the console on `t`. A terminal with a screen is followed when
// its window changes size; a plain stream has none.
void bind(Terminal& t) {
  g_console.terminal = &t;
  g_console.pending = {};
  g_console.output_lost = g_console.output_failed = false;
  g_console.typing = g_console.input_ended = false;
  if (!t.controls().locate.empty()) platform::catch_signal(kResizeSignal, Reaction::kNote);
  g_console.screen.reset(t.size(), t.controls());
  g_console.decoder.reset(t.erase_key());
  g_console.editor.reset();
  g_console.output_count = 0;
  g_console.held_echo.clear();
  runtime::bind_input({peek_input, take_input, close_input});
  runtime::bind_output({write_output, flush, close_output});
}

}  // namespace

void clear_screen() {
  if (g_console.output_count > 0) flush();
  send(outgoing([](TerminalBytes& out) { g_console.screen.clear(out); }));
}

void start(Terminal& t) {
  take_break_key();
  bind(t);
}

void start() {
  // The break key is ours before raw mode hands Ctrl-C to this program alone.
  const bool signalled = take_break_key();
  const platform::TerminalKind kind = platform::terminal_kind();
  if (kind == platform::TerminalKind::kPage) {
    g_console.page_terminal.open();
    bind(g_console.page_terminal);
    return;
  }
  if (kind == platform::TerminalKind::kNone) {
    g_console.stream_terminal.open();
    bind(g_console.stream_terminal);
    return;
  }
  // The terminal is the user's while the process is stopped; raw mode comes back on continue,
  // and the console then shows its row again.
  for (const Signal stop : kStopSignals)
    platform::catch_signal(stop, Reaction::kStop);
  platform::catch_signal(kContinueSignal, Reaction::kResume);
  // No signal comes from a terminal that is not the controlling one: Ctrl-C is then a code.
  const bool by_signal = signalled && kind == platform::TerminalKind::kControlling;
  // The suspend and quit keys signal the terminal's foreground group: ours only on the
  // controlling terminal.
  g_console.tty_terminal.open(by_signal ? BreakKey::kSignal : BreakKey::kCode,
                              kind == platform::TerminalKind::kControlling);
  bind(g_console.tty_terminal);
  // Standard output redirected away from the terminal gets the dialogue's plain transcript.
  if (!platform::standard_output_is_terminal()) g_console.transcript.open();
}

}  // namespace kestrum::console
