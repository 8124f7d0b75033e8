/*
 * Starts and ends the run, an end being asked for through a flag that others poll.
 */
#include "platform/process.h"

#include <signal.h>
#include <unistd.h>

#include "descriptors.h"
#include "terminal_settings.h"
#include "wake.h"

namespace kestrum::platform {
namespace {

volatile sig_atomic_t g_end_requested = 0;

}  // namespace

void start() {
  detail::fill_standard_descriptors();
  detail::open_terminal();
}

void request_end() {
  // Set before the wake, so that a wait ended by it already finds the flag.
  g_end_requested = 1;
  detail::release_blocking_call();
  detail::wake();
}

bool end_requested() {
  return g_end_requested != 0;
}

void put_back() {
  detail::restore_terminal_settings();
  detail::put_back_descriptor_flags();
}

void exit_process(std::uint8_t status) {
  _exit(status);
}

}  // namespace kestrum::platform
