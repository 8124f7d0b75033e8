// The run-time start-up: the steps before the console and the dialogue.
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "runtime/frame.h"
#include "system_handling.h"

namespace kestrum::runtime {
namespace {

constexpr char kNullPath[] = "/dev/null";

/// A descriptor 0-2 closed by our parent is filled, so that the error line and the no-terminal
/// dialogue have somewhere harmless to go.
void open_missing_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      // open() takes the lowest free descriptor, which is this one.
      if (open(kNullPath, O_RDWR) != fd) return;
    }
  }
}

}  // namespace

namespace detail {

int off_standard_descriptors(int fd) {
  if (fd < STDIN_FILENO || fd > STDERR_FILENO) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  close(fd);
  return moved;
}

}  // namespace detail

void start() {
  open_missing_standard_descriptors();
  detail::open_terminal();
  detail::open_wake_pipe();
  detail::take_over_signals();
}

}  // namespace kestrum::runtime
