// The one termination path. Every end comes here: the normal end, a run-time error, the break
// key and the interrupt requests.
#include <signal.h>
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
  detail::restore_system_handling();
  if (where != nullptr) {
    // SIGPIPE has its recorded disposition back; held off here, an output whose reader has
    // gone cannot turn the error's status into a signal's. The process ends before it would
    // be delivered.
    sigset_t pipe_only;
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    sigprocmask(SIG_BLOCK, &pipe_only, nullptr);
    write_fully(STDOUT_FILENO, format_error_line(code, *where).view());
  }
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
