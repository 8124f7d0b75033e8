/*
 * Gathers signals in one atomic bit set, where repeats merge until taken.
 */
#include "arrivals.h"

#include <atomic>

#include "wake.h"

namespace kestrum::platform::detail {
namespace {

std::atomic<SignalSet> g_arrived{0};
static_assert(std::atomic<SignalSet>::is_always_lock_free, "taken in signal context");

}  // namespace

// The bit is set before the wake, so the woken side finds it.
void note(Signal signal) {
  g_arrived.fetch_or(bit(signal));
  wake();
}

SignalSet take_noted() {
  return g_arrived.exchange(0);
}

}  // namespace kestrum::platform::detail
