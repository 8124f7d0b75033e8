// The run time's own signals: the interrupt requests, which end the run like the break key but
// without its message, where the console tests for them.
#pragma once

#include "platform/signals.h"

namespace kestrum::runtime {

inline constexpr platform::Signal kInterruptSignals[] = {
    platform::Signal::kTerminate, platform::Signal::kHangUp, platform::Signal::kQuit};

inline constexpr platform::SignalSet kInterruptRequests = [] {
  platform::SignalSet set = 0;
  for (const platform::Signal signal : kInterruptSignals)
    set |= platform::bit(signal);
  return set;
}();

}  // namespace kestrum::runtime
