/*
 * Turns one read into up to three queued results, which next() hands out in order. Two flags last
 * between reads: one joins a line feed to the carriage return before it, the other marks an
 * unfinished line.
 */
#include "console/core/stream_filter.h"

#include "console/core/codes.h"

namespace kestrum::console {
namespace {

constexpr ReadResult kSequenceEnds = ReadResult::of(ReadResult::Kind::kTimeout);
constexpr ReadResult kEnter = ReadResult::of(kCarriageReturn);

}  // namespace

std::optional<ReadResult> StreamFilter::next() {
  return queue_.pop();
}

void StreamFilter::discard() {
  queue_.clear();
  after_carriage_return_ = false;
  mid_line_ = false;
}

void StreamFilter::feed(ReadResult input) {
  if (input.kind == ReadResult::Kind::kEnd) {
    // The timeout goes first so that a waiting Esc becomes a key before Enter and the end.
    queue_.push(kSequenceEnds);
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
  // Updated before the early return, so CR LF LF gives two Enters, not one.
  after_carriage_return_ = byte == kCarriageReturn;
  if (line_feed_after_cr) return;
  if (byte == kLineFeed || byte == kCarriageReturn) {
    mid_line_ = false;
    queue_.push(kSequenceEnds);
    queue_.push(kEnter);
    return;
  }
  mid_line_ = true;
  queue_.push(byte == kBreakCode ? ReadResult::of(ReadResult::Kind::kBreak) : input);
}

}  // namespace kestrum::console
