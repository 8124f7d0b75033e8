#include "console/core/stream_filter.h"

#include "console/core/codes.h"

namespace kestrum::console {
namespace {

constexpr ReadResult kSequenceEnds = ReadResult::of(ReadResult::Kind::kTimeout);
constexpr ReadResult kEnter = ReadResult::of(kCarriageReturn);

}  // namespace

void StreamFilter::push(ReadResult result) {
  if (queue_count_ == kQueueSize) return;
  queue_[(queue_head_ + queue_count_) % kQueueSize] = result;
  ++queue_count_;
}

std::optional<ReadResult> StreamFilter::next() {
  if (queue_count_ == 0) return std::nullopt;
  const ReadResult result = queue_[queue_head_];
  queue_head_ = static_cast<std::uint8_t>((queue_head_ + 1) % kQueueSize);
  --queue_count_;
  return result;
}

void StreamFilter::discard() {
  queue_count_ = 0;
  after_carriage_return_ = false;
  mid_line_ = false;
}

void StreamFilter::feed(ReadResult input) {
  if (input.kind == ReadResult::Kind::kEnd) {
    push(kSequenceEnds);
    if (mid_line_) push(kEnter);
    mid_line_ = false;
    push(input);
    return;
  }
  if (input.kind != ReadResult::Kind::kByte) {
    push(input);
    return;
  }
  const unsigned char byte = input.byte;
  const bool line_feed_after_cr = byte == kLineFeed && after_carriage_return_;
  after_carriage_return_ = byte == kCarriageReturn;
  if (line_feed_after_cr) return;
  if (byte == kLineFeed || byte == kCarriageReturn) {
    mid_line_ = false;
    push(kSequenceEnds);
    push(kEnter);
    return;
  }
  mid_line_ = true;
  push(byte == kBreakCode ? ReadResult::of(ReadResult::Kind::kBreak) : input);
}

}  // namespace kestrum::console
