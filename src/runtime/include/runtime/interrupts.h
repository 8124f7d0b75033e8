// The run time's own signals: the interrupt requests, which end the run like the break key but
// without its message, where the console tests for them.
#pragma once

#include "platform/signals.h"

namespace kestrum::runtime {

inline constexpr platform::SignalSet kInterruptRequests =
    platform::bit(platform::Signal::kTerminate) | platform::bit(platform::Signal::kHangUp) |
    platform::bit(platform::Signal::kQuit);

}  // namespace kestrum::runtime
