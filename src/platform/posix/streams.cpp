// The terminal and the standard streams as descriptors, and the line on standard error that
// names a failed write to standard output.
#include "platform/streams.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <cstddef>

#include "descriptor_io.h"
#include "terminal_settings.h"

namespace kestrum::platform {
namespace {

constexpr std::string_view kFailureLead = "kestrum: cannot write to standard output: ";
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

}  // namespace

WriteResult write_fully(Stream stream, std::string_view bytes) {
  return detail::write_descriptor(descriptor_of(stream), bytes);
}

Received read_some(Stream stream, std::span<unsigned char> into, int timeout_ms) {
  const detail::FirstStep first =
      stream == Stream::kTerminal ? detail::FirstStep::kWait : detail::FirstStep::kRead;
  return detail::read_descriptor(descriptor_of(stream), into, timeout_ms, first);
}

void name_output_failure(int error) {
  const std::string_view reason = description_of(error);
  char line[kFailureLineCapacity];
  std::size_t length = 0;
  for (const std::string_view piece : {kFailureLead, reason, std::string_view("\n")}) {
    for (const char c : piece) {
      if (length < sizeof line) line[length++] = c;
    }
  }
  line[length - 1] = '\n';  // kept even when the reason is cut short
  [[maybe_unused]] const WriteResult ignored =
      write_fully(Stream::kStandardError, std::string_view(line, length));
}

}  // namespace kestrum::platform
