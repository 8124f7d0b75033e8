// The process around the run: its start, the end of its waits, and its exit.
#pragma once

#include <cstdint>

namespace kestrum::platform {

/// Opens descriptors 0-2 that are closed on /dev/null, then the terminal (the controlling one,
/// or else the terminal that standard input is) and records its settings.
void start();

/// The run is to end: from now on no wait waits, a key wait in progress ends at once and a write
/// to a descriptor that takes nothing gives up. Async-signal-safe.
void request_end();
bool end_requested();

/// Puts back what outlives the process: the terminal's settings, and a descriptor's flags where
/// an ending changed them. Async-signal-safe; a later continue no longer brings the run's back.
void put_back();

/// Ends the process at once with `status`, running nothing more. Async-signal-safe.
[[noreturn]] void exit_process(std::uint8_t status);

}  // namespace kestrum::platform
