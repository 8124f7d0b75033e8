#include "runtime/runtime.h"
#include "runtime/system_handling.h"

namespace kestrum::runtime {

void start() {
  // Before anything can be opened: a descriptor 0-2 closed by our parent must not become the
  // terminal or the wake pipe, or the error line would land there.
  detail::open_missing_standard_descriptors();
  detail::record_system_handling();
  detail::take_over_signals();
}

}  // namespace kestrum::runtime
