#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include "runtime/runtime.h"

namespace kestrum::runtime {

int write_fully(int fd, std::string_view bytes) {
  int calls = 0;
  while (!bytes.empty()) {
    ++calls;
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd writable{fd, POLLOUT, 0};
      ::poll(&writable, 1, -1);
    } else if (written == 0 || errno != EINTR) {
      break;
    }
  }
  return calls;
}

}  // namespace kestrum::runtime
