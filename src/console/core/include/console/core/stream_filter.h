// The framing of keys that come from a plain byte stream (a file or a pipe, no terminal), put in
// front of the key decoder: a line feed, a carriage return or the two together end a line as
// Enter, code 3 is the break key, and the end of the input ends an unfinished last line. A
// stream has no typing pauses, so a line end, or the end of the input, also ends an escape
// sequence in progress: an Esc just before it stands alone.
#pragma once

#include <cstdint>
#include <optional>

#include "console/core/fixed_queue.h"
#include "console/core/read_result.h"

namespace kestrum::console {

class StreamFilter {
 public:
  /// Takes the next read of the stream; its results come out of next().
  void feed(ReadResult input);
  std::optional<ReadResult> next();
  /// True while results of earlier reads are still to be taken.
  bool holding() const { return queue_.size() > 0; }
  /// Forgets the results not yet taken (typed-ahead input is discarded).
  void discard();

 private:
  bool after_carriage_return_ = false;  // a line feed next belongs to the same line end
  bool mid_line_ = false;               // bytes have come since the last line end

  FixedQueue<ReadResult, 3> queue_;  // the most results one read becomes
};

}  // namespace kestrum::console
