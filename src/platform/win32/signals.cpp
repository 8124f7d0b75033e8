// Signals on Windows: the console's control events and the processor's faults. Ctrl-C and
// Ctrl-Break are the interrupt key's; closing the console window, logging off and shutting down
// are requests to end. A processor divide fault comes to a vectored exception handler. Nothing
// else comes: there is no hang-up, no quit key, no stop and continue, and no process sends a
// signal. The control handler runs on a thread of its own, so what it shares is atomic.
#include "platform/signals.h"

#include <array>
#include <atomic>
#include <csignal>

#include "console.h"
#include "platform/process.h"

namespace kestrum::platform {
namespace {

// The signals that can come here at all; catch_signal refuses the others.
constexpr SignalSet kWindowsSignals = bit(Signal::kInterruptKey) | bit(Signal::kTerminate) |
                                      bit(Signal::kWindowSize) | bit(Signal::kArithmeticFault);

// After a close, logoff or shutdown event the system ends the process once the handler returns:
// the handler holds on, for at most the system's own grace, while the run ends itself.
constexpr DWORD kEndingGraceMs = 5000;

struct Caught {
  std::atomic<bool> caught{false};
  std::atomic<Reaction> reaction{Reaction::kNote};
  std::atomic<Handler> handler{nullptr};
};

struct SignalState {
  std::array<Caught, kSignalCount> caught{};
  std::atomic<SignalSet> arrived{0};
};
SignalState g_signals;

bool take_over(Signal signal, Reaction reaction, Handler handler) {
  if ((kWindowsSignals & bit(signal)) == 0) return false;
  Caught& caught = g_signals.caught[static_cast<unsigned>(signal)];
  caught.reaction.store(reaction);
  caught.handler.store(handler);
  caught.caught.store(true);
  return true;
}

BOOL WINAPI on_control_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      if (detail::deliver(Signal::kInterruptKey, Origin::kSystem)) return TRUE;
      break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      if (detail::deliver(Signal::kTerminate, Origin::kSystem)) {
        Sleep(kEndingGraceMs);
        return TRUE;
      }
      break;
    default:
      break;
  }
  // Not the program's: the system's own action ends the process, the console's modes back.
  detail::restore_console_modes();
  return FALSE;
}

// The divide fault, where the program caught it; every other exception goes on its way.
LONG CALLBACK on_exception(EXCEPTION_POINTERS* exception) {
  const DWORD code = exception->ExceptionRecord->ExceptionCode;
  if (code == EXCEPTION_INT_DIVIDE_BY_ZERO || code == EXCEPTION_INT_OVERFLOW)
    detail::deliver(Signal::kArithmeticFault, Origin::kSystem);
  return EXCEPTION_CONTINUE_SEARCH;
}

// A fault that ends the process (an access violation, an abort) puts the modes back first.
LONG WINAPI on_unhandled_exception(EXCEPTION_POINTERS*) {
  detail::restore_console_modes();
  return EXCEPTION_CONTINUE_SEARCH;
}

void on_abort(int number) {
  detail::restore_console_modes();
  std::signal(number, SIG_DFL);
  std::raise(number);
}

}  // namespace

bool catch_signal(Signal signal, Reaction reaction) {
  if (!take_over(signal, reaction, nullptr)) return false;
  if (signal == Signal::kInterruptKey || signal == Signal::kTerminate)
    SetConsoleCtrlHandler(on_control_event, TRUE);
  return true;
}

bool catch_signal(Signal signal, Handler handler) {
  if (!take_over(signal, Reaction::kNote, handler)) return false;
  if (signal == Signal::kArithmeticFault) AddVectoredExceptionHandler(1, on_exception);
  if (signal == Signal::kInterruptKey || signal == Signal::kTerminate)
    SetConsoleCtrlHandler(on_control_event, TRUE);
  return true;
}

// Nothing stops the run here.
void defer_stops(bool) {}

SignalSet take_arrived() {
  return g_signals.arrived.exchange(0);
}

// No other process can send a signal here, so this is only reached by a fault: it ends the
// process as an unhandled one would, with the modes back.
void end_by_signal(Signal) {
  detail::restore_console_modes();
  ExitProcess(EXCEPTION_NONCONTINUABLE_EXCEPTION);
}

// A write to a pipe whose reader has gone, or to a full disk, fails with an error here; nothing
// is raised.
void hold_off_write_signals() {}

namespace detail {

bool deliver(Signal signal, Origin origin) {
  const Caught& caught = g_signals.caught[static_cast<unsigned>(signal)];
  if (!caught.caught.load()) return false;
  if (const Handler handler = caught.handler.load(); handler != nullptr) {
    handler(signal, origin);
    return true;
  }
  g_signals.arrived.fetch_or(bit(signal));
  if (caught.reaction.load() == Reaction::kEndRun) request_end();
  wake();
  return true;
}

void install_fault_handlers() {
  SetUnhandledExceptionFilter(on_unhandled_exception);
  std::signal(SIGABRT, on_abort);
}

}  // namespace detail
}  // namespace kestrum::platform
