// The run-time start-up: the steps before the console and the dialogue.
#include "platform/process.h"
#include "runtime/frame.h"
#include "signal_roles.h"

namespace kestrum::runtime {

void start() {
  platform::start();
  detail::take_over_signals();
}

}  // namespace kestrum::runtime
