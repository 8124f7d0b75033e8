#include "console/core/stream_filter.h"

#include "console/core/codes.h"
#include "console/core/cp437.h"

namespace kestrum::console {
namespace {

constexpr ReadResult kEnter = ReadResult::of(kCarriageReturn);
constexpr ReadResult kNoCode = ReadResult::character(kNoCodeCharacter);

constexpr bool is_continuation(unsigned char byte) {
  return byte >= 0x80 && byte <= 0xBF;
}

}  // namespace

std::optional<ReadResult> StreamFilter::next() {
  return queue_.pop();
}

void StreamFilter::discard() {
  queue_.clear();
  after_carriage_return_ = false;
  mid_line_ = false;
  continuations_left_ = 0;
}

void StreamFilter::end_character() {
  if (continuations_left_ == 0) return;
  continuations_left_ = 0;
  queue_.push(kNoCode);
}

void StreamFilter::feed(ReadResult input) {
  if (input.kind == ReadResult::Kind::kEnd) {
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
  if (continuations_left_ > 0) {
    if (is_continuation(byte)) {
      code_point_ = (code_point_ << 6) | static_cast<char32_t>(byte & 0x3F);
      if (--continuations_left_ > 0) return;
      const std::optional<unsigned char> code =
          code_point_ >= smallest_ ? cp437::code_for(code_point_) : std::nullopt;
      queue_.push(code ? ReadResult::character(*code) : kNoCode);
      return;
    }
    end_character();  // the byte that cut it short counts on its own
  }
  if (byte < 0x80) {
    queue_.push(ReadResult::character(byte));
  } else if (byte >= 0xC2 && byte <= 0xDF) {
    code_point_ = static_cast<char32_t>(byte & 0x1F);
    continuations_left_ = 1;
    smallest_ = 0x80;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    code_point_ = static_cast<char32_t>(byte & 0x0F);
    continuations_left_ = 2;
    smallest_ = 0x800;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    code_point_ = static_cast<char32_t>(byte & 0x07);
    continuations_left_ = 3;
    smallest_ = 0x10000;
  } else {
    queue_.push(kNoCode);  // a stray continuation byte, or one that never starts a character
  }
}

}  // namespace kestrum::console
