/*
 * Writes whole texts to standard output and standard error, and reports a failed stream as one
 * line on standard error. A failed write to standard output is named at once and its result still
 * goes back to the caller. A failed write to standard error is dropped, as that is where the
 * report itself would go.
 */
#include "runtime/standard_streams.h"

#include <cstddef>

#include "platform/signals.h"

namespace kestrum::runtime {
namespace {

constexpr std::string_view kWriteFailureLead = "kestrum: cannot write to ";
constexpr std::string_view kReadFailureLead = "kestrum: cannot read ";
constexpr std::string_view kReasonLead = ": ";
constexpr std::size_t kFailureLineCapacity = 128;

// What a failure line calls the stream.
std::string_view name_of(platform::Stream stream) {
  switch (stream) {
    case platform::Stream::kTerminal:
      return "the terminal";
    case platform::Stream::kStandardInput:
      return "standard input";
    case platform::Stream::kStandardOutput:
      return "standard output";
    case platform::Stream::kStandardError:
      return "standard error";
  }
  return {};
}

// One line, `lead`, the stream's name, then the system's words for the error, in one write.
void name_failure(std::string_view lead, platform::Stream stream, int error) {
  // Zero means there is no system error to describe, so nothing is written.
  if (error == 0) return;
  char line[kFailureLineCapacity];
  std::size_t length = 0;
  for (const std::string_view piece : {lead, name_of(stream), kReasonLead,
                                       platform::describe_error(error), std::string_view("\n")}) {
    for (const char c : piece) {
      // Characters beyond the buffer are dropped. For standard output the lead, name and colon
      // take 25 + 15 + 2 = 42 of the 128 bytes, which leaves 85 for the reason and one for the
      // newline.
      if (length < sizeof line) line[length++] = c;
    }
  }
  line[length - 1] = '\n';  // kept even when the reason is cut short
  [[maybe_unused]] const platform::WriteResult ignored =
      platform::write_fully(platform::Stream::kStandardError, std::string_view(line, length));
}

}  // namespace

platform::WriteResult write_standard_output(std::string_view text) {
  const platform::WriteResult result =
      platform::write_fully(platform::Stream::kStandardOutput, text);
  // An abandoned write is returned without a line; only a failure carries an error to name.
  if (result.outcome == platform::WriteOutcome::kFailed)
    name_write_failure(platform::Stream::kStandardOutput, result.error);
  return result;
}

bool answer_on_standard_output(std::string_view text) {
  platform::hold_off_write_signals();
  // False covers an abandoned write as well as a failed one.
  return write_standard_output(text).outcome == platform::WriteOutcome::kWritten;
}

void write_standard_error(std::string_view text) {
  platform::hold_off_write_signals();
  [[maybe_unused]] const platform::WriteResult ignored =
      platform::write_fully(platform::Stream::kStandardError, text);
}

void name_write_failure(platform::Stream stream, int error) {
  name_failure(kWriteFailureLead, stream, error);
}

void name_read_failure(platform::Stream stream, int error) {
  name_failure(kReadFailureLead, stream, error);
}

}  // namespace kestrum::runtime
