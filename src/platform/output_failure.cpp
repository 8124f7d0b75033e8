// The line on standard error that names a failed write to standard output, or a failed read of
// standard input.
#include <errno.h>
#include <string.h>

#include <cstddef>

#include "descriptors.h"
#include "platform/streams.h"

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

void name_output_failure(int error) {
  name_failure(kFailureLead, error);
}

void name_input_failure(int error) {
  name_failure(kInputFailureLead, error);
}

}  // namespace kestrum::platform
