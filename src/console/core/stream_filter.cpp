/*
 * Sorts a plain stream's bytes into characters, line ends and breaks, and queues them for next.
 * One feed may queue nothing, as in the middle of a multi-byte character, or several results, and
 * the state kept between feeds joins pairs and characters split across reads.
 */
#include "console/core/stream_filter.h"

#include "console/core/codes.h"

namespace kestrum::console {
namespace {

// A byte and not a character, so that the key decoder takes it as Enter instead of adding it to
// the line.
constexpr ReadResult kEnter = ReadResult::of(kCarriageReturn);
constexpr ReadResult kNoCode = ReadResult::character(kNoCodeCharacter);

}  // namespace

std::optional<ReadResult> StreamFilter::next() {
  return queue_.pop();
}

void StreamFilter::discard() {
  queue_.clear();
  after_carriage_return_ = false;
  mid_line_ = false;
  character_.reset();
}

void StreamFilter::end_character() {
  if (!character_.pending()) return;
  character_.reset();
  queue_.push(kNoCode);
}

void StreamFilter::feed(ReadResult input) {
  if (input.kind == ReadResult::Kind::kEnd) {
    // The order matters: "a", 0xC3 and the end give the character, the no-code character, Enter
    // and then the end.
    end_character();
    if (mid_line_) queue_.push(kEnter);
    mid_line_ = false;
    queue_.push(input);
    return;
  }
  if (input.kind != ReadResult::Kind::kByte) {
    queue_.push(input);
    return;
  }
  const unsigned char byte = input.byte;
  const bool line_feed_after_cr = byte == kLineFeed && after_carriage_return_;
  after_carriage_return_ = byte == kCarriageReturn;
  // The flag is already down again here, so a carriage return and two line feeds make two Enters.
  if (line_feed_after_cr) return;
  if (byte == kLineFeed || byte == kCarriageReturn) {
    end_character();
    mid_line_ = false;
    queue_.push(kEnter);
    return;
  }
  mid_line_ = true;
  if (byte == kBreakCode) {
    end_character();
    queue_.push(ReadResult::of(ReadResult::Kind::kBreak));
    return;
  }
  character_byte(byte);
}

void StreamFilter::character_byte(unsigned char byte) {
  if (character_.pending()) {
    if (Utf8Character::is_continuation(byte)) {
      if (character_.add(byte)) {
        const std::optional<unsigned char> code = character_.code();
        queue_.push(code ? ReadResult::character(*code) : kNoCode);
      }
      return;
    }
    end_character();  // the byte that cut it short counts on its own
  }
  if (byte < 0x80) {
    queue_.push(ReadResult::character(byte));
  } else if (!character_.start(byte)) {
    queue_.push(kNoCode);  // a stray continuation byte, or one that never starts a character
  }
}

}  // namespace kestrum::console
