// The terminal and the standard streams as descriptors, and the system's words for their errors.
#include "platform/streams.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include "descriptor_io.h"
#include "descriptors.h"
#include "terminal_settings.h"

namespace kestrum::platform {
namespace {

constexpr std::string_view kUnknownError = "unknown error";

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

// strerrordesc_np is the GNU C library's: it takes no locale and no buffer; elsewhere the few
// codes a read, a write or a wait can fail with are named here.
std::string_view describe_error(int error) {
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

}  // namespace kestrum::platform
