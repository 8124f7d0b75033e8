// What the Windows platform's parts share: the console's handles and modes, the wake event that
// ends a wait, and the control events and faults turned into the signals the program caught.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/signals.h"

namespace kestrum::platform::detail {

/// The console's input and output when standard input is one (CONIN$ and CONOUT$, whatever the
/// standard handles are); INVALID_HANDLE_VALUE otherwise.
HANDLE console_input();
HANDLE console_output();

/// The event that every wait includes: set by the control handler and by request_end(), taken
/// by the wait it ends. Made at start, before any handler can run.
HANDLE wake_event();
void make_wake_event();
void wake();

/// At start: the console's handles and modes recorded (terminal_device.cpp); the handlers of
/// the faults that end the process, which put the modes back first (signals.cpp).
void open_console();
void install_fault_handlers();

/// The signal's reaction or handler, where the program caught it. False where it did not.
bool deliver(Signal signal, Origin origin);

/// The console's modes as found at start, back in force. Safe from any thread, and again.
void restore_console_modes();

/// A read or write of the main thread that waits on a pipe, cancelled when the run is to end.
void cancel_blocking_call();

}  // namespace kestrum::platform::detail
