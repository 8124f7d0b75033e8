/*
 * Hands out bytes one by one from a chunk and polls only when that chunk is used up, turning each
 * outcome of the wait or the read into a result.
 */
#include "descriptor_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "runtime/system.h"

namespace kestrum::console {

ReadResult DescriptorInput::read(int timeout_ms) {
  using Kind = ReadResult::Kind;
  for (;;) {
    if (position_ < length_) return ReadResult::of(bytes_[position_++]);

    pollfd waits[2] = {{fd_, POLLIN, 0}, {runtime::wake_fd(), POLLIN, 0}};
    const int ready = ::poll(waits, 2, timeout_ms);
    if (ready < 0) {
      if (errno == EINTR) return ReadResult::of(Kind::kInterrupted);
      return ReadResult::of(Kind::kEnd);
    }
    if (ready == 0) return ReadResult::of(Kind::kTimeout);
    // Tested before the input: when both are ready the interruption wins, and the unread bytes
    // stay in the descriptor for the next call.
    if (waits[1].revents != 0) {
      runtime::drain_wake();
      return ReadResult::of(Kind::kInterrupted);
    }
    // A hang-up is not tested here, so bytes sent before it are still read.
    if ((waits[0].revents & POLLNVAL) != 0) return ReadResult::of(Kind::kEnd);

    const ssize_t got = ::read(fd_, bytes_, kChunk);
    if (got > 0) {
      position_ = 0;
      length_ = static_cast<std::size_t>(got);
      continue;
    }
    if (got == 0) return ReadResult::of(Kind::kEnd);
    if (errno == EINTR) return ReadResult::of(Kind::kInterrupted);
    if (errno == EAGAIN || errno == EWOULDBLOCK) continue;
    return ReadResult::of(Kind::kEnd);  // EIO after a hang-up, or a descriptor that cannot be read
  }
}

}  // namespace kestrum::console
