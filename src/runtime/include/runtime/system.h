// The system services under the console: the terminal and its settings, signal
// handlers, the wake pipe that ends a key wait, the interrupt request, and whole writes to a
// descriptor.
#pragma once

#include <termios.h>

#include <string_view>

namespace kestrum::runtime {

/// The terminal opened at start-up: the controlling one, or else the terminal that standard input
/// is; -1 when there is neither.
int terminal_fd();
/// False for a terminal that is only standard input: no signal comes from its keys.
bool terminal_is_controlling();
/// The settings recorded at start-up (valid only when terminal_fd() >= 0).
const termios& recorded_terminal_settings();
/// Applies the settings of the run; they come back after a stop, and the recorded ones are
/// put back on every end.
void set_terminal_mode(const termios& mode);

/// Installs a handler without SA_RESTART, so that the signal ends a key wait in progress; start-up
/// has recorded every signal, and the end puts it back. A signal that was ignored when the
/// program started stays ignored: nothing is installed, and the result is false.
bool install_handler(int signal_number, void (*handler)(int));

/// A descriptor that becomes readable when a signal of ours arrives, so that a key wait (poll on
/// the terminal and this) ends at once. wake() is async-signal-safe.
int wake_fd();
void wake();
void drain_wake();

/// The run is to end: the break key or an interrupt request has come. From then on no write waits
/// for a descriptor that takes nothing. Async-signal-safe; ends a key wait and a write's wait.
void request_end();
bool end_requested();

/// SIGTERM, SIGHUP and SIGQUIT only set a flag; the console acts on it where it tests the break
/// key: this halts with kExitBreak when one has arrived (once).
void act_on_interrupt();

/// True once after each continue from a stop (raw mode is back by then), for the console to
/// show its current row again.
bool take_continue();

enum class WriteOutcome : unsigned char {
  kWritten,    // every byte taken
  kAbandoned,  // the descriptor took nothing while an end of the run was asked for
  kFailed,     // a lasting error: no space, an I/O error, a reader that has gone
};

struct [[nodiscard]] WriteResult {
  WriteOutcome outcome;
  int error;  // errno of a failed write
  int calls;  // write(2) calls made
};

/// Writes all of `bytes` to a descriptor, resuming after short writes, EINTR and EAGAIN. While
/// the descriptor takes nothing (a terminal or a reader that has stopped reading) it waits, and
/// gives up on that wait only once an end of the run is asked for. Async-signal-safe.
WriteResult write_fully(int fd, std::string_view bytes);

/// Blocks SIGPIPE for the rest of the process: a reader that has gone only fails the write, which
/// says so, and the process ends by its own path before the held-off signal could be delivered.
void hold_off_pipe_signal();

/// One line on standard error, in one write, that names a failed write to standard output:
/// "kestrum: cannot write to standard output: No space left on device".
void name_output_failure(int error);

}  // namespace kestrum::runtime
