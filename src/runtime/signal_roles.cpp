// The roles the run time gives its signals: the interrupt requests, the divide fault and the
// failed writes' signals.
#include "signal_roles.h"

#include "error_locations.h"
#include "platform/signals.h"
#include "runtime/interrupts.h"
#include "termination.h"

namespace kestrum::runtime::detail {
namespace {

using platform::Origin;
using platform::Signal;

// A processor divide fault: no division of this program can raise one, so it has a single
// location of its own. The same signal sent by a process is no fault of ours and ends the run
// as it would have without us.
void on_arithmetic_fault(Signal signal, Origin origin) {
  if (origin != Origin::kSystem) {
    platform::end_by_signal(signal);
    return;
  }
  end_from_signal_context(Error::kDivisionByZero, error_locations::kDivideFault);
}

// A write to a reader that has gone fails with EPIPE, and one beyond the file-size limit with
// EFBIG, which the writer acts on; the same signal sent by another process ends the run as it
// would have without us.
void on_failed_write(Signal signal, Origin origin) {
  if (origin == Origin::kOtherProcess) platform::end_by_signal(signal);
}

}  // namespace

void take_over_signals() {
  for (const Signal request : kInterruptSignals)
    platform::catch_signal(request, platform::Reaction::kEndRun);
  platform::catch_signal(Signal::kArithmeticFault, on_arithmetic_fault);
  platform::catch_signal(Signal::kBrokenPipe, on_failed_write);
  platform::catch_signal(Signal::kFileSizeLimit, on_failed_write);
}

}  // namespace kestrum::runtime::detail
