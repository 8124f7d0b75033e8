/*
 * Serves bytes from a buffered chunk and refills it after a poll, reporting timeout, interruption
 * and end as special int values.
 */
#include "console/descriptor_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "console/terminal.h"
#include "runtime/runtime.h"

namespace kestrum::console {

int DescriptorInput::read_byte(int timeout_ms) {
  for (;;) {
    // Buffered bytes come before the poll, so a pending wake is noticed only once they are used
    // up.
    if (position_ < length_) return bytes_[position_++];

    pollfd waits[2] = {{fd_, POLLIN, 0}, {runtime::wake_fd(), POLLIN, 0}};
    const int ready = ::poll(waits, 2, timeout_ms);
    if (ready < 0) {
      if (errno == EINTR) return kReadInterrupted;
      return kReadEnd;
    }
    if (ready == 0) return kReadTimeout;
    if (waits[1].revents != 0) {
      runtime::drain_wake();
      return kReadInterrupted;
    }
    if ((waits[0].revents & POLLNVAL) != 0) return kReadEnd;

    const ssize_t got = ::read(fd_, bytes_, kChunk);
    if (got > 0) {
      position_ = 0;
      length_ = static_cast<std::size_t>(got);
      continue;
    }
    if (got == 0) return kReadEnd;
    if (errno == EINTR) return kReadInterrupted;
    // Readiness can prove false on a non-blocking descriptor; the loop then polls again with the
    // full timeout.
    if (errno == EAGAIN || errno == EWOULDBLOCK) continue;
    return kReadEnd;  // EIO after a hang-up, or a descriptor that cannot be read
  }
}

}  // namespace kestrum::console
