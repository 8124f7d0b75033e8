/*
 * Runs input bytes one at a time through a small state machine, keeping a copy of those that could
 * still form a report. A mismatch returns the copy in its original order, so no keystroke is lost.
 * The returned views point into a shared member buffer, so they must be used before the next feed
 * or release.
 */
#include "console/core/cursor_report.h"

#include <algorithm>

#include "console/core/codes.h"

namespace kestrum::console {
namespace {

constexpr unsigned char kIntroducer = '[';
constexpr unsigned char kSeparator = ';';
constexpr unsigned char kFinal = 'R';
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

// The row and column stay, because position() is read after the report completes; the next Esc
// zeroes them.
void CursorReportScanner::restart() {
  state_ = State::kIdle;
  taken_count_ = 0;
}

void CursorReportScanner::begin() {
  state_ = State::kEscape;
  taken_[0] = kEscCode;
  taken_count_ = 1;
  row_ = 0;
  column_ = 0;
}

void CursorReportScanner::hand_back(unsigned char byte) {
  handed_[handed_count_++] = static_cast<char>(byte);
}

CursorReportScanner::Step CursorReportScanner::feed(unsigned char byte) {
  handed_count_ = 0;
  bool fits = false;
  switch (state_) {
    case State::kIdle:
      if (byte == kEscCode) {
        begin();
        return {false, {}};
      }
      break;
    case State::kEscape:
      fits = byte == kIntroducer;
      if (fits) state_ = State::kIntroducer;
      break;
    case State::kIntroducer:
    case State::kRow:
      if (is_digit(byte)) {
        fits = true;
        row_ = with_digit(row_, byte);
        state_ = State::kRow;
      } else {
        // A separator needs at least one row digit before it.
        fits = state_ == State::kRow && byte == kSeparator;
        if (fits) state_ = State::kSeparator;
      }
      break;
    case State::kSeparator:
    case State::kColumn:
      if (is_digit(byte)) {
        fits = true;
        column_ = with_digit(column_, byte);
        state_ = State::kColumn;
      } else if (state_ == State::kColumn && byte == kFinal) {
        restart();
        return {true, {}};
      }
      break;
  }
  if (fits && taken_count_ < kMaxLength) {
    taken_[taken_count_++] = byte;
    return {false, {}};
  }
  // Not a report after all: what was taken is typing, and the byte starts afresh.
  for (std::uint8_t i = 0; i < taken_count_; ++i)
    hand_back(taken_[i]);
  // In Esc Esc [ the first Esc is handed back and the second may still open a report.
  if (byte == kEscCode) {
    begin();
  } else {
    restart();
    hand_back(byte);
  }
  return {false, {handed_, handed_count_}};
}

std::string_view CursorReportScanner::release() {
  handed_count_ = 0;
  if (begun()) return {};
  for (std::uint8_t i = 0; i < taken_count_; ++i)
    hand_back(taken_[i]);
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
