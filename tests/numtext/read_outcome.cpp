#include "numtext/read_outcome.h"

#include <unistd.h>

#include <string>

#include "runtime/channels.h"
#include "support/subprocess.h"

namespace kestrum::testing {

std::string outcome(std::int32_t value, int result, int next) {
  return "value " + std::to_string(value) + " result " + std::to_string(result) + " next " +
         std::to_string(next);
}

std::string read_outcome(const std::function<void()>& setup,
                         const std::function<std::int32_t()>& read) {
  const ChildResult child = run_in_child([&] {
    setup();
    const std::int32_t value = read();
    const int result = runtime::io_result();
    // With a result pending the channel gives nothing, so the next character is not seen.
    const runtime::InputChar c = runtime::next_input_char();
    const int next = c ? *c : kNoNext;
    const std::string report = outcome(value, result, next);
    const ssize_t written = ::write(STDOUT_FILENO, report.data(), report.size());
    _exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
  });
  if (child.exit_status != 0) {
    return child.output + " (child exit " + std::to_string(child.exit_status) + ", signal " +
           std::to_string(child.signal) + ")";
  }
  return child.output;
}

}  // namespace kestrum::testing
