// The system services under the console: the controlling terminal and its settings, signal
// handlers, the wake pipe that ends a key wait, the interrupt request, and whole writes to a
// descriptor.
#pragma once

#include <termios.h>

#include <string_view>

namespace kestrum::runtime {

/// The controlling terminal opened at start-up, or -1 when there is none.
int terminal_fd();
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

/// SIGTERM, SIGHUP and SIGQUIT only set a flag; the console acts on it where it tests the break
/// key: this halts with kExitBreak when one has arrived.
void act_on_interrupt();

/// Writes all of `bytes` to a descriptor, resuming after short writes, EINTR and EAGAIN; gives
/// up on any other error (a closed or vanished output has nowhere to put them). Returns how many
/// write(2) calls it made. Async-signal-safe.
int write_fully(int fd, std::string_view bytes);

}  // namespace kestrum::runtime
