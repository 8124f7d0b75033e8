#include "transcript.h"

#include "plain_stream.h"
#include "runtime/standard_streams.h"

namespace kestrum::console {

void Transcript::open() {
  active_ = true;
  lost_ = false;
  screen_.reset(kPlainStreamSize, plain_stream_controls());
}

platform::WriteOutcome Transcript::put(std::string_view codes) {
  if (!active_ || lost_ || codes.empty()) return platform::WriteOutcome::kWritten;
  bytes_.clear();
  screen_.put(codes, bytes_);
  const platform::WriteResult result = runtime::write_standard_output(bytes_.view());
  if (result.outcome != platform::WriteOutcome::kWritten) lost_ = true;
  return result.outcome;
}

}  // namespace kestrum::console
