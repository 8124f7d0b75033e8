// Keys read from a platform stream in chunks, shared by the terminal and the no-terminal mode. A
// key wait ends at once for a caught signal, even one that arrived just before it.
#pragma once

#include <cstddef>

#include "console/core/read_result.h"
#include "platform/streams.h"

namespace kestrum::console {

class StreamInput {
 public:
  void open(platform::Stream stream) {
    stream_ = stream;
    discard();
  }
  /// The next byte, or the timeout, the end or an interruption; timeout_ms < 0 waits without
  /// limit.
  ReadResult read(int timeout_ms);
  /// Drops the bytes read from the stream but not yet handed out.
  void discard() { position_ = length_ = 0; }

 private:
  static constexpr std::size_t kChunk = 64;
  platform::Stream stream_ = platform::Stream::kStandardInput;
  unsigned char bytes_[kChunk] = {};
  std::size_t position_ = 0;
  std::size_t length_ = 0;
};

}  // namespace kestrum::console
