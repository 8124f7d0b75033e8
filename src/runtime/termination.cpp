// The one termination path. Every end comes here: the normal end, a run-time error, the break
// key and the interrupt requests.
#include <unistd.h>

#include "error_line.h"
#include "runtime/error.h"
#include "runtime/frame.h"
#include "runtime/system.h"
#include "system_handling.h"

namespace kestrum::runtime {
namespace {

[[noreturn]] void terminate(std::uint16_t code, const Location* where) {
  // Closing standard output shows the rest of the console's buffer. A break found then halts,
  // which enters this path again from the start and ends the process from there.
  detail::close_channels();
  detail::restore_terminal_settings();
  if (where != nullptr) {
    // Written while the run's signal handling is still in force, so that an output that takes
    // nothing ends the run as a halt once one is asked for, as any stalled write of the run
    // does. With SIGPIPE held off, a reader that has gone leaves the status the error's.
    hold_off_pipe_signal();
    const WriteResult written = write_fully(STDOUT_FILENO, format_error_line(code, *where).view());
    if (written.outcome == WriteOutcome::kAbandoned) halt(kExitBreak);
  }
  detail::restore_signal_handling();
  _exit(code & 0xFF);
}

}  // namespace

void raise_error(Error code, Location where) {
  terminate(static_cast<std::uint16_t>(code), &where);
}

void halt(std::uint8_t status) {
  terminate(status, nullptr);
}

}  // namespace kestrum::runtime
