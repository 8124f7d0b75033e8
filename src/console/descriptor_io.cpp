#include "console/descriptor_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "console/terminal.h"
#include "runtime/runtime.h"

namespace kestrum::console {

int DescriptorInput::read_byte(int timeout_ms) {
  for (;;) {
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
    if (errno == EAGAIN || errno == EWOULDBLOCK) continue;
    return kReadEnd;  // EIO after a hang-up, or a descriptor that cannot be read
  }
}

namespace {

// Waits until a non-blocking descriptor takes output again; false when it never will.
bool wait_writable(int fd) {
  for (;;) {
    pollfd wait{fd, POLLOUT, 0};
    const int ready = ::poll(&wait, 1, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    return (wait.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0;
  }
}

}  // namespace

void write_all(int fd, std::string_view bytes) {
  const char* next = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t put = ::write(fd, next, left);
    if (put > 0) {
      next += put;
      left -= static_cast<std::size_t>(put);
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && wait_writable(fd)) continue;
    return;
  }
}

}  // namespace kestrum::console
