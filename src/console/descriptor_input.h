// Reading keys from a file descriptor, shared by the terminal and the no-terminal mode. A key wait
// also watches the run-time's wake descriptor, so a signal that arrives just before the wait still
// ends it at once.
#pragma once

#include <cstddef>

#include "console/core/read_result.h"

namespace kestrum::console {

class DescriptorInput {
 public:
  void open(int fd) {
    fd_ = fd;
    discard();
  }
  /// The next byte, or the timeout, the end or an interruption; timeout_ms < 0 waits without
  /// limit.
  ReadResult read(int timeout_ms);
  // Drops the bytes read from the descriptor but not yet handed out.
  void discard() { position_ = length_ = 0; }

 private:
  static constexpr std::size_t kChunk = 64;
  int fd_ = -1;
  unsigned char bytes_[kChunk] = {};
  std::size_t position_ = 0;
  std::size_t length_ = 0;
};

}  // namespace kestrum::console
