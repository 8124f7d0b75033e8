#include "stream_input.h"

namespace kestrum::console {

ReadResult StreamInput::read(int timeout_ms) {
  using Kind = ReadResult::Kind;
  if (position_ < length_) return ReadResult::of(bytes_[position_++]);
  const platform::Received got = platform::read_some(stream_, bytes_, timeout_ms);
  switch (got.outcome) {
    case platform::ReadOutcome::kBytes:
      position_ = 0;
      length_ = got.count;
      return ReadResult::of(bytes_[position_++]);
    case platform::ReadOutcome::kTimeout:
      return ReadResult::of(Kind::kTimeout);
    case platform::ReadOutcome::kWoken:
      return ReadResult::of(Kind::kInterrupted);
    case platform::ReadOutcome::kEnd:
      break;
  }
  return ReadResult::of(Kind::kEnd);
}

}  // namespace kestrum::console
