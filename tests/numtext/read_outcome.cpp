#include "numtext/read_outcome.h"

#include <string>

#include "runtime/channels.h"

namespace kestrum::testing {

std::string outcome(std::int32_t value, int result, int next) {
  return "value " + std::to_string(value) + " result " + std::to_string(result) + " next " +
         std::to_string(next);
}

std::string read_outcome(const std::function<void()>& setup,
                         const std::function<std::int32_t()>& read) {
  runtime::reset_channels();
  setup();
  const std::int32_t value = read();
  const int result = runtime::io_result();
  // With a result pending the channel gives nothing, so the next character is not seen.
  const runtime::InputChar c = runtime::next_input_char();
  runtime::reset_channels();
  return outcome(value, result, c ? *c : kNoNext);
}

}  // namespace kestrum::testing
