// The terminal and the standard streams as descriptors, and the line on standard error that
// names a failed write or a failed read of one of them.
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

constexpr std::string_view kWriteFailureLead = "kestrum: cannot write to ";
constexpr std::string_view kReadFailureLead = "kestrum: cannot read ";
constexpr std::string_view kReasonLead = ": ";
constexpr std::string_view kUnknownError = "unknown error";
constexpr std::size_t kFailureLineCapacity = 128;

/// The system's description of an error code. strerrordesc_np is the GNU C library's: it takes
/// no locale and no buffer; elsewhere the few codes a read, a write or a wait can fail with are
/// named here.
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
    case EINVAL:
      return "Invalid argument";
    default:
      break;
  }
#endif
  return kUnknownError;
}

// What a failure line calls the stream.
std::string_view name_of(Stream stream) {
  switch (stream) {
    case Stream::kTerminal:
      return "the terminal";
    case Stream::kStandardInput:
      return "standard input";
    case Stream::kStandardOutput:
      return "standard output";
    case Stream::kStandardError:
      return "standard error";
  }
  return {};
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

// One line, `lead`, the stream's name, then the error's description, in one write.
void name_failure(std::string_view lead, Stream stream, int error) {
  if (error == 0) return;
  const std::string_view reason = description_of(error);
  char line[kFailureLineCapacity];
  std::size_t length = 0;
  for (const std::string_view piece :
       {lead, name_of(stream), kReasonLead, reason, std::string_view("\n")}) {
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
  WriteResult result = detail::write_descriptor(descriptor_of(stream), bytes);
  // A write to a terminal that has hung up fails with EIO: it has gone, which needs no word.
  if (stream == Stream::kTerminal && result.error == EIO) result.error = 0;
  return result;
}

Received read_some(Stream stream, std::span<unsigned char> into, int timeout_ms) {
  if (stream == Stream::kStandardInput && detail::closed_at_start(STDIN_FILENO)) {
    return {ReadOutcome::kFailed, 0, EBADF};
  }
  const bool terminal = stream == Stream::kTerminal;
  return detail::read_descriptor(descriptor_of(stream), into, timeout_ms,
                                 terminal ? detail::FirstStep::kWait : detail::FirstStep::kRead);
}

void name_write_failure(Stream stream, int error) {
  name_failure(kWriteFailureLead, stream, error);
}

void name_read_failure(Stream stream, int error) {
  name_failure(kReadFailureLead, stream, error);
}

}  // namespace kestrum::platform
