#include "stream_input.h"

#include "console/core/codes.h"

namespace kestrum::console {

ReadResult StreamInput::read(int timeout_ms) {
  using Kind = ReadResult::Kind;
  if (position_ < length_) return ReadResult::of(bytes_[position_++]);
  const platform::Received got = platform::read_some(stream_, bytes_, timeout_ms);
  switch (got.outcome) {
    case platform::ReadOutcome::kBytes:
      position_ = 0;
      length_ = got.count;
      for (std::size_t i = 0; i < length_ && normal_mode_bytes_ > 0; ++i) {
        if (earlier_bytes_ > 0) {
          --earlier_bytes_;
          continue;
        }
        --normal_mode_bytes_;
        if (bytes_[i] == kLineFeed) bytes_[i] = kCarriageReturn;
      }
      return ReadResult::of(bytes_[position_++]);
    case platform::ReadOutcome::kTimeout:
      return ReadResult::of(Kind::kTimeout);
    case platform::ReadOutcome::kWoken:
      return ReadResult::of(Kind::kInterrupted);
    case platform::ReadOutcome::kFailed:
      failure_ = got.error;
      break;
    case platform::ReadOutcome::kEnd:
      break;
  }
  return ReadResult::of(Kind::kEnd);
}

}  // namespace kestrum::console
