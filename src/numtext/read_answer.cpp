// An answer of the program's 16-bit whole-number type. A value outside that range is refused
// rather than cut to its low 16 bits, which would silently turn 40000 into -25536.
#include <cstdint>
#include <limits>

#include "numtext/numtext.h"
#include "runtime/channels.h"

namespace kestrum::numtext {

std::int16_t read_answer() {
  const std::int32_t value = read_whole_number();
  if (value < std::numeric_limits<std::int16_t>::min() ||
      value > std::numeric_limits<std::int16_t>::max()) {
    runtime::set_io_result(runtime::Error::kInvalidNumber);
    return 0;
  }
  return static_cast<std::int16_t>(value);
}

}  // namespace kestrum::numtext
