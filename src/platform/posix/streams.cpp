// The terminal and the standard streams as descriptors, and the line on standard error that
// names a failed write to standard output or a failed read of standard input.
#include "platform/streams.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <cstddef>

#include "descriptor_io.h"
#include "descriptors.h"
#include "terminal_settings.h"

namespace kestrum::platform {
namespace {

constexpr std::string_view kFailureLead = "kestrum: cannot write to standard output: ";
constexpr std::string_view kInputFailureLead = "kestrum: cannot read standard input: ";
constexpr std::string_view kUnknownError = "unknown error";
constexpr std::size_t kFailureLineCapacity = 128;

/// The system's description of an error code. strerrordesc_np is the GNU C library's: it takes
/// no locale and no buffer; elsewhere the few codes a write can fail with are named here.
std::string_view description_of(int error) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
  const char* description = strerrordesc_np(error);
  if (description != nullptr) return description;
#else
  switch (error) {
    case ENOSPC:
      return "No space left on device";
    case EPIPE:
      return "Broken pipe";
    case EIO:
      return "Input/output error";
    case EBADF:
      return "Bad file descriptor";
    case EFBIG:
      return "File too large";
    case EISDIR:
      return "Is a directory";
    case EDQUOT:
      return "Disk quota exceeded";
    default:
      break;
  }
#endif
  return kUnknownError;
}

int descriptor_of(Stream stream) {
  switch (stream) {
    case Stream::kTerminal:
      return detail::terminal_fd();
    case Stream::kStandardInput:
      return STDIN_FILENO;
    case Stream::kStandardOutput:
      return STDOUT_FILENO;
    case Stream::kStandardError:
      return STDERR_FILENO;
  }
  return -1;
}

// One line, `lead` then the error's description, in one write.
void name_failure(std::string_view lead, int error) {
  const std::string_view reason = description_of(error);
  char line[kFailureLineCapacity];
  std::size_t length = 0;
  for (const std::string_view piece : {lead, reason, std::string_view("\n")}) {
    for (const char c : piece) {
      if (length < sizeof line) line[length++] = c;
    }
  }
  line[length - 1] = '\n';  // kept even when the reason is cut short
  [[maybe_unused]] const WriteResult ignored =
      write_fully(Stream::kStandardError, std::string_view(line, length));
}

}  // namespace

WriteResult write_fully(Stream stream, std::string_view bytes) {
  if (stream == Stream::kStandardOutput && detail::closed_at_start(STDOUT_FILENO)) {
    return {WriteOutcome::kFailed, EBADF, 0};
  }
  return detail::write_descriptor(descriptor_of(stream), bytes);
}

Received read_some(Stream stream, std::span<unsigned char> into, int timeout_ms) {
  if (stream == Stream::kStandardInput && detail::closed_at_start(STDIN_FILENO)) {
    return {ReadOutcome::kFailed, 0, EBADF};
  }
  const bool terminal = stream == Stream::kTerminal;
  const Received got =
      detail::read_descriptor(descriptor_of(stream), into, timeout_ms,
                              terminal ? detail::FirstStep::kWait : detail::FirstStep::kRead);
  // The terminal never fails: an error there is its hang-up, the end of its keys.
  if (terminal && got.outcome == ReadOutcome::kFailed) return {ReadOutcome::kEnd, 0};
  return got;
}

void name_output_failure(int error) {
  name_failure(kFailureLead, error);
}

void name_input_failure(int error) {
  name_failure(kInputFailureLead, error);
}

}  // namespace kestrum::platform
