// Signals on POSIX: the dispositions (dispositions.h), the stops held for job control
// (job_control.h) and the arrived signals (arrivals.h) under the platform's signal interface.
#include "platform/signals.h"

#include <signal.h>

#include "arrivals.h"
#include "dispositions.h"
#include "job_control.h"

namespace kestrum::platform {

bool catch_signal(Signal signal, Reaction reaction) {
  return detail::take_over_signal(signal, reaction, nullptr);
}

bool catch_signal(Signal signal, Handler handler) {
  return detail::take_over_signal(signal, Reaction::kNote, handler);
}

void defer_stops(bool deferred) {
  detail::defer_stops(deferred);
}

SignalSet take_arrived() {
  return detail::take_noted();
}

void end_by_signal(Signal signal) {
  detail::end_by(detail::number_of(signal));
}

void hold_off_write_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  sigaddset(&set, SIGXFSZ);
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

}  // namespace kestrum::platform
