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
  /// The system's code of the read that failed and so ended the input, or 0 where it ended.
  int failure() const { return failure_; }
  /// True while bytes read from the stream are still to be handed out.
  bool buffered() const { return position_ < length_; }
  /// Drops the bytes read from the stream but not yet handed out.
  void discard() { position_ = length_ = earlier_bytes_ = normal_mode_bytes_ = 0; }
  /// Of the bytes the stream gives next, the `normal` ones after the `earlier` ones were typed
  /// under the terminal's normal settings, where Enter arrives as a line feed: each line feed
  /// among them is read as Enter.
  void read_line_feeds_as_enter(std::size_t earlier, std::size_t normal) {
    earlier_bytes_ = earlier;
    normal_mode_bytes_ = normal;
  }

 private:
  static constexpr std::size_t kChunk = 64;
  platform::Stream stream_ = platform::Stream::kStandardInput;
  unsigned char bytes_[kChunk] = {};
  std::size_t position_ = 0;
  std::size_t length_ = 0;
  std::size_t earlier_bytes_ = 0;
  std::size_t normal_mode_bytes_ = 0;
  int failure_ = 0;
};

}  // namespace kestrum::console
