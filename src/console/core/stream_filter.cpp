#include "console/core/stream_filter.h"

#include "console/core/codes.h"

namespace kestrum::console {
namespace {

constexpr ReadResult kSequenceEnds = ReadResult::of(ReadResult::Kind::kTimeout);
constexpr ReadResult kEnter = ReadResult::of(kCarriageReturn);

}  // namespace

std::optional<ReadResult> StreamFilter::next() {
  return results_.pop();
}

void StreamFilter::discard() {
  results_.clear();
  after_carriage_return_ = false;
  mid_line_ = false;
}

void StreamFilter::feed(ReadResult input) {
  if (input.kind == ReadResult::Kind::kEnd) {
    results_.push(kSequenceEnds);
    if (mid_line_) results_.push(kEnter);
    mid_line_ = false;
    results_.push(input);
    return;
  }
  if (input.kind != ReadResult::Kind::kByte) {
    results_.push(input);
    return;
  }
  const unsigned char byte = input.byte;
  const bool line_feed_after_cr = byte == kLineFeed && after_carriage_return_;
  after_carriage_return_ = byte == kCarriageReturn;
  if (line_feed_after_cr) return;
  if (byte == kLineFeed || byte == kCarriageReturn) {
    mid_line_ = false;
    results_.push(kSequenceEnds);
    results_.push(kEnter);
    return;
  }
  mid_line_ = true;
  results_.push(byte == kBreakCode ? ReadResult::of(ReadResult::Kind::kBreak) : input);
}

}  // namespace kestrum::console
