// The process on Windows: its start, the end of its waits, and its exit.
#include "platform/process.h"

#include <atomic>

#include "console.h"

namespace kestrum::platform {
namespace {

std::atomic<bool> g_end_requested{false};

}  // namespace

void start() {
  detail::make_wake_event();
  detail::install_fault_handlers();
  detail::open_console();
}

void request_end() {
  g_end_requested.store(true);
  detail::cancel_blocking_call();
  detail::wake();
}

bool end_requested() {
  return g_end_requested.load();
}

void put_back() {
  detail::restore_console_modes();
}

void exit_process(std::uint8_t status) {
  ExitProcess(status);
}

}  // namespace kestrum::platform
