// Signals on a web page. Two can come, both from the page: the break key (the interrupt key's)
// and a resize of the page's screen (the window size's). No other comes, and nothing is installed
// for it; no process can send one, and the program cannot stop.
#include "platform/signals.h"

#include <array>

#include "platform/process.h"
#include "state.h"

namespace kestrum::platform {
namespace {

constexpr SignalSet kPageSignals = bit(Signal::kInterruptKey) | bit(Signal::kWindowSize);

struct Caught {
  bool caught = false;
  Reaction reaction = Reaction::kNote;
  Handler handler = nullptr;
};

struct SignalState {
  std::array<Caught, kSignalCount> caught{};
  SignalSet arrived = 0;
};
constinit SignalState g_signals;

bool catch_page_signal(Signal signal, Caught caught) {
  if ((kPageSignals & bit(signal)) == 0) return false;
  g_signals.caught[static_cast<unsigned>(signal)] = caught;
  return true;
}

}  // namespace

bool catch_signal(Signal signal, Reaction reaction) {
  return catch_page_signal(signal, {true, reaction, nullptr});
}

bool catch_signal(Signal signal, Handler handler) {
  return catch_page_signal(signal, {true, Reaction::kNote, handler});
}

// The page never stops the run.
void defer_stops(bool) {}

SignalSet take_arrived() {
  const SignalSet arrived = g_signals.arrived;
  g_signals.arrived = 0;
  return arrived;
}

// No signal comes that ends the run by itself; a program fault is the page's error.
void end_by_signal(Signal) {}

void hold_off_write_signals() {}

namespace detail {

bool deliver(SignalSet signals) {
  bool any = false;
  for (unsigned s = 0; s < kSignalCount; ++s) {
    const Caught& caught = g_signals.caught[s];
    if ((signals & (SignalSet{1} << s)) == 0 || !caught.caught) continue;
    any = true;
    if (caught.handler != nullptr) {
      caught.handler(static_cast<Signal>(s), Origin::kSystem);
      continue;
    }
    g_signals.arrived |= SignalSet{1} << s;
    if (caught.reaction == Reaction::kEndRun) request_end();
  }
  return any;
}

}  // namespace detail
}  // namespace kestrum::platform
