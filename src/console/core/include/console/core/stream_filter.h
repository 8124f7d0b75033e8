// The framing of a plain byte stream (a file or a pipe, no terminal), put in front of the key
// decoder. In a stream a byte is a character, never an editing key: a line feed, a carriage
// return or the two together end a line as Enter, code 3 is the break key, the end of the input
// ends an unfinished last line, and every other byte is a character of the line, a control code
// too. UTF-8 characters that code page 437 has become its codes; any other character, and a
// malformed byte, becomes the no-code character, so that it is never dropped from a line.
#pragma once

#include <cstdint>
#include <optional>

#include "console/core/fixed_queue.h"
#include "console/core/read_result.h"
#include "console/core/utf8_character.h"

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
  void character_byte(unsigned char byte);
  // A multi-byte character cut short: it stands in the line as the no-code character.
  void end_character();

  bool after_carriage_return_ = false;  // a line feed next belongs to the same line end
  bool mid_line_ = false;               // bytes have come since the last line end
  Utf8Character character_;             // the multi-byte character in progress

  // The most results one read becomes: a cut-short character, the line end of an unfinished
  // last line, and the end.
  FixedQueue<ReadResult, 4> queue_;
};

}  // namespace kestrum::console
