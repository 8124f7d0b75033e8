// The line on standard error that names a failed write to standard output.
#include <string.h>

#include <cstddef>

#include "runtime/system.h"

namespace kestrum::runtime {
namespace {

constexpr int kErrorFd = 2;
constexpr std::string_view kFailureLead = "kestrum: cannot write to standard output: ";
constexpr std::string_view kUnknownError = "unknown error";
constexpr std::size_t kFailureLineCapacity = 128;

}  // namespace

void name_output_failure(int error) {
  const char* description = strerrordesc_np(error);
  const std::string_view reason = description != nullptr ? description : kUnknownError;
  char line[kFailureLineCapacity];
  std::size_t length = 0;
  for (const std::string_view piece : {kFailureLead, reason, std::string_view("\n")}) {
    for (const char c : piece) {
      if (length < sizeof line) line[length++] = c;
    }
  }
  line[length - 1] = '\n';  // kept even when the reason is cut short
  [[maybe_unused]] const WriteResult ignored =
      write_fully(kErrorFd, std::string_view(line, length));
}

}  // namespace kestrum::runtime
