#include "console/console.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "arrival_clock.h"
#include "console/core/line_input.h"
#include "console/core/screen.h"
#include "console/core/terminal_bytes.h"
#include "console/terminal.h"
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
using platform::WriteOutcome;

constexpr std::size_t kOutputCapacity = 128;
// How long the console waits for the terminal to say where the cursor is.
constexpr int kReportWaitMs = 100;

// The console's signals and what each is to it.
constexpr Signal kBreakSignal = Signal::kInterruptKey;
constexpr Signal kResizeSignal = Signal::kWindowSize;
constexpr Signal kStopSignals[] = {Signal::kStopKey, Signal::kBackgroundRead,
                                   Signal::kBackgroundWrite};
constexpr Signal kContinueSignal = Signal::kContinue;
// The terminal's keys that stop and quit the run, where they raise their signals.
constexpr platform::SignalSet kJobControlKeys =
    platform::bit(Signal::kStopKey) | platform::bit(Signal::kQuit);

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
  LineInput line_input;
  Pending pending;
  unsigned char output[kOutputCapacity] = {};
  std::size_t output_count = 0;
  TerminalBytes outgoing;   // the translated bytes of one write
  TerminalBytes held_echo;  // the echo of the keys of one read, sent with one write
  // A write failed, or was abandoned when the terminal took nothing while the run was to end.
  // Nothing more is sent to it, so nothing on the way out waits for that output.
  bool output_lost = false;
  bool output_failed = false;
  // A line is being typed: begun and not yet completed by Enter.
  bool typing = false;
  // The input ended under a line still to be read.
  bool input_ended = false;
  // The run is to stop, and the run time has been told why: it ends the run once the console
  // has returned, and until then the console does nothing more.
  bool stopping = false;
  TtyTerminal tty_terminal;
  StreamTerminal stream_terminal;
  Transcript transcript;
};

constinit Console g_console;

// Tells the run time why the run must end; the first reason stands.
void stop(std::uint8_t status) {
  if (g_console.stopping) return;
  g_console.stopping = true;
  runtime::stop_run(status);
}

// One write of its own, unless the output has been lost; what became of it.
WriteOutcome write_out(std::string_view bytes) {
  if (g_console.output_lost || bytes.empty()) return WriteOutcome::kWritten;
  const platform::WriteResult result = g_console.terminal->write(bytes);
  if (result.outcome != WriteOutcome::kWritten) g_console.output_lost = true;
  if (result.outcome == WriteOutcome::kFailed) g_console.output_failed = true;
  return result.outcome;
}

// The echo held back is sent, with one write, and cleared; what became of it.
WriteOutcome deliver_held_echo() {
  const WriteOutcome outcome = write_out(g_console.held_echo.view());
  g_console.held_echo.clear();
  return outcome;
}

// Any echo held back goes first, so that the screen shows everything in the order it came.
WriteOutcome deliver(std::string_view bytes) {
  const WriteOutcome echoed = deliver_held_echo();
  if (echoed != WriteOutcome::kWritten) return echoed;
  return write_out(bytes);
}

// The transcript's copy of console codes, if there is a transcript; what became of it.
WriteOutcome record(std::string_view codes) {
  const WriteOutcome outcome = g_console.transcript.put(codes);
  if (outcome == WriteOutcome::kFailed) g_console.output_failed = true;
  return outcome;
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
  if (g_console.typing) record(g_console.line_input.editor().typed());
  g_console.typing = false;
}

// The break message, with the keys typed ahead thrown away.
void show_break() {
  g_console.pending.break_key = false;
  g_console.terminal->discard_input();
  deliver(g_console.line_input.break_text(g_console.screen,
                                          g_console.terminal->shows_break_key_itself()));
  record_typed();
  record(kBreakText);
}

// The signals that came, taken at once: the break key and the interrupt requests stop the run.
// True once the run is stopping.
bool take_signals() {
  if (g_console.stopping) return true;
  Pending& pending = g_console.pending;
  pending.take(platform::take_arrived());
  if (pending.break_key) {
    show_break();
    stop(runtime::kExitBreakKey);
  } else if (pending.interrupt) {
    stop(runtime::kExitInterrupted);
  }
  return g_console.stopping;
}

// A write that fails for good (no space, an I/O error, a reader that has gone) stops the run as
// a hang-up does, so that exit status 0 means the whole dialogue reached its screen and its
// transcript. One given up on stops it for the end that was asked for.
void act_on(WriteOutcome outcome) {
  switch (outcome) {
    case WriteOutcome::kWritten:
      return;
    case WriteOutcome::kFailed:
      stop(runtime::kExitOutputFailed);
      return;
    case WriteOutcome::kAbandoned:
      take_signals();
      return;
  }
}

void send(std::string_view bytes) {
  act_on(deliver(bytes));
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
  const ScreenControls controls = terminal.controls();
  if (controls.clear.empty()) return true;  // a plain stream has no size or cursor to follow
  // Raw mode again first, once the terminal is the run's; an end asked for meanwhile is acted
  // on at once by the test point, the terminal untouched.
  if (continued) terminal.resume();
  if (platform::end_requested()) return true;
  const ScreenSize size = resized ? terminal.size() : ScreenSize{};
  std::optional<CursorPosition> at;
  if (!controls.locate.empty()) {
    send(controls.locate);
    // The run is ending: the test point stops it, with nothing drawn again.
    if (g_console.stopping || platform::end_requested()) return true;
    at = terminal.await_cursor_report(kReportWaitMs);
    if (platform::end_requested()) return true;
  }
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
// at once, the break key and the interrupt requests stopping the run, and a resize or a
// continue is followed (its wait for the cursor's place may see more).
void test_point() {
  while (!take_signals() && follow_terminal()) {
  }
}

void flush() {
  if (g_console.stopping) return;
  const std::string_view codes{reinterpret_cast<const char*>(g_console.output),
                               g_console.output_count};
  const WriteOutcome shown = deliver(translated(codes));
  const WriteOutcome kept = record(codes);
  g_console.output_count = 0;
  act_on(shown);
  act_on(kept);
  test_point();
}

// A key's echo joins those of the keys already taken in with it, so that a line from a pipe or
// a file is echoed with one write; what is held goes first when it would not fit.
void hold_echo(std::string_view bytes) {
  TerminalBytes& held = g_console.held_echo;
  if (held.view().size() + bytes.size() > TerminalBytes::kCapacity) act_on(deliver_held_echo());
  if (!g_console.stopping) held.append(bytes);
}

// Reads and edits keys until Enter completes a new line, which the transcript then gets as
// read, or the run is to stop. The echo held back is sent before a read that may wait, so that
// each key typed at the keyboard is echoed at once, and at the end of the line.
void read_line() {
  using Kind = LineInput::Step::Kind;
  LineInput& line = g_console.line_input;
  line.begin_line();
  g_console.typing = true;
  for (;;) {
    const ReadResult input = g_console.terminal->read(line.wait_ms(arrival_clock_ms()));
    // The break key as a code stops the run as its signal does, at the test point.
    if (input.kind == ReadResult::Kind::kBreak) {
      g_console.pending.break_key = true;
      platform::request_end();
    }
    test_point();
    if (g_console.stopping) return;
    line.feed(input);
    for (LineInput::Step step = line.next(g_console.screen); step.kind != Kind::kNeedInput;
         step = line.next(g_console.screen)) {
      if (step.kind == Kind::kEnded) {
        g_console.input_ended = true;
        stop(runtime::kExitInputEnded);
        return;
      }
      hold_echo(step.bytes);
      if (g_console.stopping) return;
      if (step.kind == Kind::kLine) {
        g_console.typing = false;
        const WriteOutcome shown = deliver_held_echo();
        const WriteOutcome kept = record(line.editor().line());
        act_on(shown);
        act_on(kept);
        return;
      }
    }
    if (!g_console.terminal->input_buffered()) act_on(deliver_held_echo());
    if (g_console.stopping) return;
  }
}

runtime::InputChar peek_input() {
  if (g_console.line_input.editor().line_used_up()) read_line();
  if (g_console.stopping) return std::nullopt;
  return g_console.line_input.editor().peek();
}

void take_input() {
  g_console.line_input.editor().take();
}

void write_output(std::string_view text) {
  for (const char c : text) {
    if (g_console.stopping) return;
    g_console.output[g_console.output_count++] = static_cast<unsigned char>(c);
    if (g_console.output_count == kOutputCapacity) flush();
  }
}

// The end of the run: what is left goes out, and what had come and not yet been acted on is
// reported, the break key with its message; otherwise the last row is ended, and input that
// ended early is named.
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
  // The last row ended where it is not complete (an end that comes at a prompt), on the screen
  // and in the transcript, unless the output can no longer be delivered.
  if (g_console.screen.column() != 0) deliver(translated(runtime::kLineEnd));
  record_typed();
  if (g_console.transcript.row_open()) record(runtime::kLineEnd);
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
  g_console.stopping = false;
  if (!t.controls().clear.empty()) platform::catch_signal(kResizeSignal, Reaction::kNote);
  g_console.screen.reset(t.size(), t.controls());
  g_console.line_input.reset(t.erase_key());
  g_console.output_count = 0;
  g_console.held_echo.clear();
  runtime::bind_input({peek_input, take_input});
  runtime::bind_output({write_output, flush, close_output});
}

}  // namespace

void clear_screen() {
  if (g_console.output_count > 0) flush();
  if (g_console.stopping) return;
  send(outgoing([](TerminalBytes& out) { g_console.screen.clear(out); }));
}

void start(Terminal& t) {
  take_break_key();
  bind(t);
}

void start() {
  // The break key is ours before raw mode hands Ctrl-C to this program alone.
  const bool signalled = take_break_key();
  const platform::TerminalCapabilities terminal = platform::terminal_capabilities();
  if (!terminal.present) {
    g_console.stream_terminal.open();
    bind(g_console.stream_terminal);
    return;
  }
  // The terminal is the user's while the process is stopped; raw mode comes back on continue,
  // and the console then shows its row again.
  if (terminal.job_control) {
    for (const Signal stop : kStopSignals)
      platform::catch_signal(stop, Reaction::kStop);
    platform::catch_signal(kContinueSignal, Reaction::kResume);
  }
  // Where the terminal's keys raise no signal, Ctrl-C is a code.
  const bool by_signal = signalled && (terminal.key_signals & platform::bit(kBreakSignal)) != 0;
  g_console.tty_terminal.open(by_signal ? BreakKey::kSignal : BreakKey::kCode,
                              (terminal.key_signals & kJobControlKeys) != 0,
                              terminal.answers_cursor_query);
  bind(g_console.tty_terminal);
  // Standard output redirected away from the terminal gets the dialogue's plain transcript.
  if (!platform::standard_output_is_terminal()) g_console.transcript.open();
}

}  // namespace kestrum::console
