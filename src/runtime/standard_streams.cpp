/*
 * Writes text to the two standard output streams, holding off the write signals first; only a
 * failure on standard output is reported.
 */
#include "runtime/standard_streams.h"

#include "platform/signals.h"
#include "platform/streams.h"

namespace kestrum::runtime {

bool write_standard_output(std::string_view text) {
  platform::hold_off_write_signals();
  const platform::WriteResult written =
      platform::write_fully(platform::Stream::kStandardOutput, text);
  if (written.outcome == platform::WriteOutcome::kWritten) return true;
  // Reached for an abandoned write as well as a failed one.
  platform::name_output_failure(written.error);
  return false;
}

void write_standard_error(std::string_view text) {
  platform::hold_off_write_signals();
  // Dropped, since a failure is itself named on standard error.
  [[maybe_unused]] const platform::WriteResult ignored =
      platform::write_fully(platform::Stream::kStandardError, text);
}

}  // namespace kestrum::runtime
