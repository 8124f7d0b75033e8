#include "console/core/key_decoder.h"

#include <algorithm>

#include "console/core/codes.h"

namespace kestrum::console {
namespace {

constexpr unsigned char kCsiIntroducer = '[';
constexpr unsigned char kSs3Introducer = 'O';
// The single byte that stands for Esc [ where a terminal sends 8-bit controls.
constexpr unsigned char kEightBitCsi = 0x9B;
// A string's terminators: BEL, or ST (Esc and a backslash).
constexpr unsigned char kStringTerminatorFinal = '\\';

// The bytes after Esc that open a string: OSC, DCS, APC, PM and SOS.
constexpr bool opens_string(unsigned char byte) {
  return byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X';
}

// Control sequence byte classes: parameters and intermediates go on, a final byte ends it.
constexpr bool is_sequence_middle(unsigned char byte) {
  return byte >= 0x20 && byte <= 0x3F;
}
constexpr bool is_sequence_final(unsigned char byte) {
  return byte >= 0x40 && byte <= 0x7E;
}

}  // namespace

void KeyDecoder::reset(unsigned char erase_key) {
  *this = KeyDecoder{};
  erase_key_ = erase_key;
}

int KeyDecoder::wait_ms(std::int64_t now_ms) const {
  if (state_ == State::kGround) return kWaitWithoutLimit;
  const std::int64_t left = last_arrival_ms_ + kSequenceWaitMs - now_ms;
  return static_cast<int>(std::clamp<std::int64_t>(left, 0, kSequenceWaitMs));
}

std::optional<Key> KeyDecoder::next() {
  return queue_.pop();
}

void KeyDecoder::discard() {
  state_ = State::kGround;
  after_enter_ = false;
  queue_.clear();
}

void KeyDecoder::feed(ReadResult input) {
  switch (input.kind) {
    case ReadResult::Kind::kByte: {
      const bool together = input.arrived_ms - last_arrival_ms_ < kSequenceWaitMs;
      // Arrived once the wait for the sequence's rest was over: the sequence had stopped.
      if (state_ != State::kGround && !together) timed_out();
      // A line feed that comes with the carriage return before it belongs to the same Enter.
      const bool same_enter = after_enter_ && together && input.byte == kLineFeed;
      after_enter_ = false;
      if (!same_enter) byte(input.byte);
      last_arrival_ms_ = input.arrived_ms;
      return;
    }
    case ReadResult::Kind::kTimeout:
      timed_out();
      return;
    case ReadResult::Kind::kCharacter:
      after_enter_ = false;
      queue_.push(character_key(input.byte));
      return;
    case ReadResult::Kind::kEnd:
      state_ = State::kGround;
      queue_.push(Key::kEnd);
      return;
    case ReadResult::Kind::kInterrupted:
    case ReadResult::Kind::kBreak:
      return;
  }
}

// The sequence in progress has stopped: only a lone Esc counts as a key.
void KeyDecoder::timed_out() {
  if (state_ == State::kEscape) queue_.push(Key::kEsc);
  state_ = State::kGround;
}

void KeyDecoder::escaped(unsigned char input) {
  if (input == kCsiIntroducer) {
    state_ = State::kCsiStart;
  } else if (input == kSs3Introducer) {
    state_ = State::kSs3;
  } else if (opens_string(input)) {
    state_ = State::kString;
  } else {
    // A byte that begins no sequence: the Esc was a key of its own, typed just before this one
    // (a multiplexer that holds an Esc back sends it together with the next key), and the byte
    // counts as it would have alone; another Esc may begin a sequence in its turn.
    queue_.push(Key::kEsc);
    state_ = State::kGround;
    ground(input);
  }
}

void KeyDecoder::byte(unsigned char input) {
  switch (state_) {
    case State::kGround:
      ground(input);
      return;
    case State::kEscape:
      escaped(input);
      return;
    case State::kString:
      // Text of any kind, UTF-8 included, up to the terminator.
      if (input == kBell) {
        state_ = State::kGround;
      } else if (input == kEscCode) {
        state_ = State::kStringEsc;
      }
      return;
    case State::kStringEsc:
      if (input == kStringTerminatorFinal) {
        state_ = State::kGround;
        return;
      }
      // An Esc that is not ST ends the string and begins a sequence of its own.
      state_ = State::kEscape;
      escaped(input);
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
      if (!Utf8Character::is_continuation(input)) {
        // A malformed character is dropped; the byte that cut it short starts afresh.
        state_ = State::kGround;
        ground(input);
        return;
      }
      if (!character_.add(input)) return;
      state_ = State::kGround;
      if (const std::optional<unsigned char> code = character_.code()) queue_.push(key_of(*code));
      return;
  }
}

void KeyDecoder::ground(unsigned char input) {
  if (input == kEscCode) {
    state_ = State::kEscape;
  } else if (input == kEightBitCsi) {
    state_ = State::kCsi;
  } else if (input == erase_key_) {
    queue_.push(Key::kBackspace);
  } else if (input == kCarriageReturn || input == kLineFeed) {
    // Enter is a carriage return in raw mode, a line feed where a terminal, a paste or a
    // script sends that instead; a carriage return with a line feed is one Enter.
    queue_.push(Key::kEnter);
    after_enter_ = input == kCarriageReturn;
  } else if (input < 0x80) {
    queue_.push(key_of(input));
  } else if (character_.start(input)) {
    state_ = State::kUtf8;
  }  // else a stray continuation byte, or one that never starts a character
}

}  // namespace kestrum::console
