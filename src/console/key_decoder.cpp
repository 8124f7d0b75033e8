#include "console/key_decoder.h"

#include <optional>

#include "console/codes.h"
#include "console/cp437.h"
#include "console/terminal.h"

namespace kestrum::console {
namespace {

constexpr int kCsiIntroducer = '[';
constexpr int kSs3Introducer = 'O';

// Control sequence byte classes: parameters and intermediates go on, a final byte ends it.
constexpr bool is_sequence_middle(int byte) {
  return byte >= 0x20 && byte <= 0x3F;
}
constexpr bool is_sequence_final(int byte) {
  return byte >= 0x40 && byte <= 0x7E;
}
constexpr bool is_continuation(int byte) {
  return byte >= 0x80 && byte <= 0xBF;
}

}  // namespace

void KeyDecoder::reset(bool has_screen, unsigned char erase_key) {
  *this = KeyDecoder{};
  has_screen_ = has_screen;
  erase_key_ = erase_key;
}

int KeyDecoder::wait_ms() const {
  return has_screen_ && state_ != State::kGround ? kSequenceWaitMs : kNoLimit;
}

void KeyDecoder::push(int key) {
  if (queue_count_ == kQueueSize) return;
  queue_[(queue_head_ + queue_count_) % kQueueSize] = key;
  ++queue_count_;
}

bool KeyDecoder::next(int& key) {
  if (queue_count_ == 0) return false;
  key = queue_[queue_head_];
  queue_head_ = static_cast<std::uint8_t>((queue_head_ + 1) % kQueueSize);
  --queue_count_;
  return true;
}

void KeyDecoder::discard() {
  state_ = State::kGround;
  queue_count_ = 0;
  after_carriage_return_ = false;
  mid_line_ = false;
}

void KeyDecoder::end_of_input() {
  if (!has_screen_) {
    // Nothing can follow an Esc any more, so it stands alone; an unended last line is ended.
    if (state_ == State::kEscape) push(kEsc);
    if (mid_line_) push(kCarriageReturn);
    mid_line_ = false;
  }
  state_ = State::kGround;
  push(kKeyEnd);
}

void KeyDecoder::feed(int input) {
  if (input == kReadEnd) {
    end_of_input();
    return;
  }
  if (input == kReadTimeout) {
    // The sequence in progress has stopped: only a lone Esc counts as a key.
    if (state_ == State::kEscape) push(kEsc);
    state_ = State::kGround;
    return;
  }
  if (input < 0 || input > 255) return;

  switch (state_) {
    case State::kGround:
      ground(input);
      return;
    case State::kEscape:
    case State::kEscapeAlt:
      if (!has_screen_ && state_ == State::kEscape &&
          (input == kLineFeed || input == kCarriageReturn)) {
        // In a file or a pipe a line end always ends the line: the Esc before it stood alone.
        push(kEsc);
        state_ = State::kGround;
        ground(input);
      } else if (input == kCsiIntroducer) {
        state_ = State::kCsiStart;
      } else if (input == kSs3Introducer) {
        state_ = State::kSs3;
      } else if (input == kEsc) {
        state_ = State::kEscapeAlt;
      } else {
        // Alt with a key: both parts are ignored. The rest of a multi-byte character after
        // it falls out as stray continuation bytes.
        state_ = State::kGround;
      }
      return;
    case State::kCsiStart:
      if (input == kCsiIntroducer) {
        state_ = State::kCsiFinal;
        return;
      }
      state_ = State::kCsi;
      [[fallthrough]];
    case State::kCsi:
    case State::kSs3:
      if (is_sequence_middle(input)) return;
      state_ = State::kGround;
      // A byte that cannot belong to a sequence breaks it off and counts on its own.
      if (!is_sequence_final(input)) ground(input);
      return;
    case State::kCsiFinal:
      state_ = State::kGround;
      if (!is_sequence_final(input)) ground(input);
      return;
    case State::kUtf8:
      if (!is_continuation(input)) {
        // A malformed character is dropped; the byte that cut it short starts afresh.
        state_ = State::kGround;
        ground(input);
        return;
      }
      code_point_ = (code_point_ << 6) | static_cast<char32_t>(input & 0x3F);
      if (--continuations_left_ > 0) return;
      state_ = State::kGround;
      if (code_point_ >= smallest_) {
        if (const std::optional<unsigned char> code = cp437::code_for(code_point_)) push(*code);
      }
      return;
  }
}

void KeyDecoder::ground(int byte) {
  if (!has_screen_) {
    const bool line_feed_after_cr = byte == kLineFeed && after_carriage_return_;
    after_carriage_return_ = byte == kCarriageReturn;
    if (line_feed_after_cr) return;
    if (byte == kLineFeed || byte == kCarriageReturn) {
      mid_line_ = false;
      push(kCarriageReturn);
      return;
    }
    mid_line_ = true;
    if (byte == kBreakCode) {
      push(kKeyBreak);
      return;
    }
  }
  if (byte == kEsc) {
    state_ = State::kEscape;
    return;
  }
  if (byte == erase_key_) {
    push(kBackspace);
    return;
  }
  if (byte < 0x80) {
    push(byte);
    return;
  }
  start_utf8(byte);
}

void KeyDecoder::start_utf8(int byte) {
  if (byte >= 0xC2 && byte <= 0xDF) {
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
    return;  // a stray continuation byte or one that never starts a character
  }
  state_ = State::kUtf8;
}

}  // namespace kestrum::console
