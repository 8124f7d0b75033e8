// A program that starts the run time and the console like the real one, then divides by zero in
// the processor: the fault must end the run with run-time error 200 at its own location, through
// the platform's exception handler, as SIGFPE does on Linux.
#include <cstdint>

#include "console/console.h"
#include "runtime/channels.h"
#include "runtime/frame.h"

namespace {
// Read at run time, so that the compiler cannot see the zero.
volatile std::int32_t g_divisor = 0;
}  // namespace

int main() {
  kestrum::runtime::start();
  kestrum::console::start();
  kestrum::runtime::write_text("Dividing: ");
  kestrum::runtime::end_write_statement();
  const std::int32_t quotient = 1000 / g_divisor;
  return quotient == 0 ? 1 : 2;
}
