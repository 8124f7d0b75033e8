// The run-time start-up: the steps before the console and the dialogue.
#include "interrupts.h"
#include "platform/process.h"
#include "runtime/frame.h"

namespace kestrum::runtime {

void start() {
  platform::start();
  detail::take_over_signals();
}

}  // namespace kestrum::runtime
