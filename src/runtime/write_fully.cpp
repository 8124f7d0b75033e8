#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include "runtime/system.h"

namespace kestrum::runtime {
namespace {

enum class Wait : unsigned char { kWritable, kAbandoned };

// Waits until the descriptor takes output (or has an error for the write to report). A signal of
// ours wakes the wait; once an end of the run has been asked for, a descriptor that takes nothing
// is not waited for at all. `woken` tells that a wake was consumed here.
Wait wait_writable(int fd, bool& woken) {
  for (;;) {
    const bool ending = end_requested();
    pollfd waits[2] = {{fd, POLLOUT, 0}, {wake_fd(), POLLIN, 0}};
    const int ready = ::poll(waits, 2, ending ? 0 : -1);
    if (ready < 0 && errno != EINTR) return Wait::kWritable;  // the write will say what is wrong
    if (waits[0].revents != 0) return Wait::kWritable;
    if (ending) return Wait::kAbandoned;
    if (waits[1].revents != 0) {
      drain_wake();
      woken = true;
    }
  }
}

}  // namespace

WriteResult write_fully(int fd, std::string_view bytes) {
  WriteResult result{WriteOutcome::kWritten, 0, 0};
  bool woken = false;
  while (!bytes.empty()) {
    if (wait_writable(fd, woken) == Wait::kAbandoned) {
      result.outcome = WriteOutcome::kAbandoned;
      break;
    }
    ++result.calls;
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
      continue;
    } else {
      result.outcome = WriteOutcome::kFailed;
      result.error = written < 0 ? errno : EIO;
      break;
    }
  }
  // The key wait after this write still learns of the signals that woke it here.
  if (woken) wake();
  return result;
}

void hold_off_pipe_signal() {
  sigset_t pipe_only;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  sigprocmask(SIG_BLOCK, &pipe_only, nullptr);
}

}  // namespace kestrum::runtime
