#include "console/core/cursor_report.h"

#include <algorithm>

#include "console/core/codes.h"

namespace kestrum::console {
namespace {

constexpr unsigned char kIntroducer = '[';
constexpr unsigned char kSeparator = ';';
constexpr unsigned char kFinal = 'R';
// Inside a report a terminal ignores DEL and ends the sequence at CAN or SUB.
constexpr unsigned char kDelete = 127;
constexpr unsigned char kCancel = 24;
constexpr unsigned char kSubstitute = 26;
// The bytes that may go on a control sequence (its parameters, intermediates and final byte):
// one of them that does not fit a report makes it another sequence, not a report cut short.
constexpr unsigned char kFirstSequenceByte = 0x20;
constexpr unsigned char kLastSequenceByte = 0x7E;
// Numbers stop growing here: any position beyond the console's largest screen is the same.
constexpr unsigned kLargest = 1000;

constexpr bool is_digit(unsigned char byte) {
  return byte >= '0' && byte <= '9';
}

unsigned with_digit(unsigned number, unsigned char digit) {
  // Capping after each digit also keeps a long run of digits from overflowing.
  return std::min(number * 10 + static_cast<unsigned>(digit - '0'), kLargest);
}

std::uint8_t from_one(unsigned number) {
  // A reported 0 counts as 1, so the subtraction cannot wrap: 0 and 1 both give 0, 12 gives 11.
  return static_cast<std::uint8_t>(std::clamp(number, 1u, kMaxDimension + 1) - 1);
}

}  // namespace

void CursorReportScanner::restart() {
  state_ = State::kIdle;
  taken_count_ = 0;
  late_ = false;
  cancelled_ = false;
}

void CursorReportScanner::begin() {
  restart();
  state_ = State::kEscape;
  taken_[0] = kEscCode;
  taken_count_ = 1;
  row_ = 0;
  column_ = 0;
}

void CursorReportScanner::hand_back(unsigned char byte) {
  handed_[handed_count_++] = static_cast<char>(byte);
}

void CursorReportScanner::hand_back_taken() {
  // Only a report begun in the wait that is still on keeps its Esc among the bytes taken.
  if (handed_count_ == 0 && taken_count_ > 0 && !late_) esc_taken_ = true;
  for (std::uint8_t i = 0; i < taken_count_; ++i)
    hand_back(taken_[i]);
}

void CursorReportScanner::start_afresh(unsigned char byte) {
  if (byte == kEscCode && waiting_) {
    begin();
    return;
  }
  restart();
  hand_back(byte);
}

bool CursorReportScanner::advance(unsigned char byte) {
  switch (state_) {
    case State::kIdle:
      return false;
    case State::kEscape:
      if (byte != kIntroducer) return false;
      state_ = State::kIntroducer;
      return true;
    case State::kIntroducer:
    case State::kRow:
      if (is_digit(byte)) {
        row_ = with_digit(row_, byte);
        state_ = State::kRow;
        return true;
      }
      if (state_ != State::kRow || byte != kSeparator) return false;
      state_ = State::kSeparator;
      return true;
    case State::kSeparator:
    case State::kColumn:
      if (is_digit(byte)) {
        column_ = with_digit(column_, byte);
        state_ = State::kColumn;
        return true;
      }
      return state_ == State::kColumn && byte == kFinal;
  }
  return false;
}

CursorReportScanner::Step CursorReportScanner::feed(unsigned char byte) {
  handed_count_ = 0;
  esc_taken_ = false;
  if (state_ == State::kIdle) {
    start_afresh(byte);
    return handed();
  }
  const bool late = late_;
  const bool fits = advance(byte);
  if (fits && state_ == State::kColumn && byte == kFinal) {
    const bool cancelled = cancelled_;
    restart();
    return {true, cancelled, false, {}};
  }
  if (fits && taken_count_ < kMaxLength) {
    taken_[taken_count_++] = byte;
    return handed();
  }
  if (state_ == State::kEscape) {
    // A lone Esc after all: the Esc key, or the start of a key sequence.
    hand_back_taken();
    start_afresh(byte);
    return handed();
  }
  if (late) {
    // Typed after the wait: the keys taken as the report's rest are keys after all, and the
    // report's bytes from the wait are thrown away.
    hand_back_taken();
    start_afresh(byte);
    return handed();
  }
  if (byte == kDelete) return handed();
  if (byte == kCancel || byte == kSubstitute) {
    cancelled_ = true;
    return handed();
  }
  if (byte != kEscCode && byte >= kFirstSequenceByte && byte <= kLastSequenceByte) {
    // Another sequence, a key's: all of it goes to the key decoder, which ignores it whole.
    hand_back_taken();
    restart();
    hand_back(byte);
    return handed();
  }
  // The report cut short: its bytes are thrown away, and the byte starts afresh.
  start_afresh(byte);
  return handed();
}

std::string_view CursorReportScanner::release() {
  handed_count_ = 0;
  esc_taken_ = false;
  waiting_ = false;
  if (begun()) {
    // From now on only bytes that complete it are taken, and these go back if it breaks.
    if (!late_) taken_count_ = 0;
    late_ = true;
    return {};
  }
  hand_back_taken();
  restart();
  return {handed_, handed_count_};
}

bool CursorReportScanner::begun() const {
  // A lone Esc does not count, so release() can return it.
  return state_ != State::kIdle && state_ != State::kEscape;
}

CursorPosition CursorReportScanner::position() const {
  return {from_one(row_), from_one(column_)};
}

}  // namespace kestrum::console
