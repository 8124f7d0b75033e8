#include "runtime/standard_streams.h"

#include "platform/signals.h"

namespace kestrum::runtime {

platform::WriteResult write_standard_output(std::string_view text) {
  const platform::WriteResult result =
      platform::write_fully(platform::Stream::kStandardOutput, text);
  if (result.outcome == platform::WriteOutcome::kFailed)
    platform::name_write_failure(platform::Stream::kStandardOutput, result.error);
  return result;
}

bool answer_on_standard_output(std::string_view text) {
  platform::hold_off_write_signals();
  return write_standard_output(text).outcome == platform::WriteOutcome::kWritten;
}

void write_standard_error(std::string_view text) {
  platform::hold_off_write_signals();
  [[maybe_unused]] const platform::WriteResult ignored =
      platform::write_fully(platform::Stream::kStandardError, text);
}

}  // namespace kestrum::runtime
