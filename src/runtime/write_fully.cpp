#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include "runtime/system.h"

namespace kestrum::runtime {
namespace {

// Waits until a non-blocking descriptor takes output again; false when it never will.
bool wait_writable(int fd) {
  for (;;) {
    pollfd wait{fd, POLLOUT, 0};
    if (::poll(&wait, 1, -1) < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    return (wait.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0;
  }
}

}  // namespace

int write_fully(int fd, std::string_view bytes) {
  int calls = 0;
  while (!bytes.empty()) {
    ++calls;
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && wait_writable(fd)) {
      continue;
    } else {
      break;  // a hung-up or failing descriptor: the output has nowhere to go
    }
  }
  return calls;
}

}  // namespace kestrum::runtime
