// The run time's own signals and their roles, taken over at start-up (the interrupt requests'
// set is public: runtime/interrupts.h).
#pragma once

namespace kestrum::runtime::detail {

/// The interrupt requests end the run where the console tests for them; a processor divide
/// fault is run-time error 200; a broken pipe is left to the write that met it.
void take_over_signals();

}  // namespace kestrum::runtime::detail
