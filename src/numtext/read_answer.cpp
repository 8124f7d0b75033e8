// An answer of the program's 16-bit whole-number type. A value outside that range is refused
// rather than cut to its low 16 bits, which would silently turn 40000 into -25536; an answer
// that holds no token (a code 26 from a stream before any) is refused rather than read as 0.
#include <cstdint>
#include <limits>
#include <optional>

#include "numtext/numtext.h"
#include "runtime/channels.h"

namespace kestrum::numtext {

std::int16_t read_answer() {
  const std::optional<std::int32_t> read = read_whole_number_if_any();
  if (!read) {
    runtime::set_io_result(runtime::Error::kInvalidNumber);
    return 0;
  }
  const std::int32_t value = *read;
  if (value < std::numeric_limits<std::int16_t>::min() ||
      value > std::numeric_limits<std::int16_t>::max()) {
    runtime::set_io_result(runtime::Error::kInvalidNumber);
    return 0;
  }
  return static_cast<std::int16_t>(value);
}

}  // namespace kestrum::numtext
