// Signals by what they are, and the reactions the platform can give them. Which signal means
// what to the run is each module's own business; this holds the mechanism only.
#pragma once

#include <cstdint>

namespace kestrum::platform {

enum class Signal : std::uint8_t {
  kInterruptKey,     // the terminal's interrupt character
  kTerminate,        // a request to end
  kHangUp,           // the terminal or the session has gone
  kQuit,             // the terminal's quit character, or sent
  kStopKey,          // the terminal's suspend character, or sent
  kBackgroundRead,   // a read of the terminal from the background
  kBackgroundWrite,  // a write to the terminal from the background
  kContinue,         // after a stop
  kWindowSize,       // the window has changed size
  kArithmeticFault,  // a processor fault, or sent
  kBrokenPipe,       // a write to a reader that has gone, or sent
  kFileSizeLimit,    // a write beyond the file-size limit, or sent
};
inline constexpr unsigned kSignalCount = 12;

/// A set of signals: bit `s` for Signal s.
using SignalSet = std::uint32_t;
constexpr SignalSet bit(Signal s) {
  return SignalSet{1} << static_cast<unsigned>(s);
}

enum class Reaction : std::uint8_t {
  kNote,    // noted among the arrived signals; a wait in progress ends
  kEndRun,  // noted, and request_end(): no wait waits any more
  // Held, not caught: taken at the next wait, where the terminal's found settings go back and
  // the process then stops as by default; a continue that comes first discards it, as the
  // system discards any pending stop. kContinue is noted after it.
  kStop,
  // Noted only: the run's settings come back through resume_raw_mode(), outside signal
  // context, once the run is in the terminal's foreground.
  kResume,
};

/// Who raised a signal: the system for what this process did, or a process.
enum class Origin : std::uint8_t { kSystem, kThisProcess, kOtherProcess };
using Handler = void (*)(Signal, Origin);

/// Takes the signal over with `reaction`, so that it ends a wait in progress (no restarting). A
/// signal ignored when the program started stays ignored: nothing is installed, and the result is
/// false. A signal the run reacts to is unblocked if the parent left it blocked.
bool catch_signal(Signal signal, Reaction reaction);
/// The same with a handler of the caller's, run in signal context: only async-signal-safe work.
/// The signal is left blocked if it was.
bool catch_signal(Signal signal, Handler handler);

/// While deferred, a stop (Reaction::kStop) is not taken at a wait: it stays pending until the
/// deferral ends, and the first wait after it takes it. For a wait for the terminal's answer to
/// a query, which a stop would leave in the terminal's queue for another reader.
void defer_stops(bool deferred);

/// The signals noted since the last call, taken all at once. Async-signal-safe.
SignalSet take_arrived();

/// Ends the process by `signal` as it would have ended without this program: the terminal's
/// settings put back, the disposition found at start back in force, then the signal raised again.
/// For a handler. Async-signal-safe.
void end_by_signal(Signal signal);

/// Holds SIGPIPE and SIGXFSZ off for the rest of the process: a reader that has gone, or a file
/// at its size limit, only fails the write, which says so. For writes before start().
void hold_off_write_signals();

}  // namespace kestrum::platform
