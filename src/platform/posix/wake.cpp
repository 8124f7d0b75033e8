/*
 * Makes a signal visible to a poll through a non-blocking pipe opened on first use, a flag
 * standing in for the byte until then.
 */
#include "wake.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "descriptors.h"

namespace kestrum::platform::detail {
namespace {

volatile sig_atomic_t g_wake_read = -1;
volatile sig_atomic_t g_wake_write = -1;
// A signal that came before the pipe was there still ends the first wait.
volatile sig_atomic_t g_missed = 0;

}  // namespace

int wake_fd() {
  if (g_wake_read < 0) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    g_wake_read = off_standard_descriptors(ends[0]);
    g_wake_write = off_standard_descriptors(ends[1]);
    if (g_missed != 0) wake();
  }
  return g_wake_read;
}

void wake() {
  if (g_wake_write < 0) {
    g_missed = 1;
    return;
  }
  const int saved_errno = errno;
  const char byte = 1;
  // A full pipe refuses the byte with EAGAIN, but those already in it keep the read end readable.
  [[maybe_unused]] const ssize_t ignored = ::write(g_wake_write, &byte, 1);
  errno = saved_errno;
}

bool take_missed_wake() {
  if (g_missed == 0) return false;
  g_missed = 0;
  return true;
}

void drain_wake() {
  if (g_wake_read < 0) return;
  char bytes[64];
  // An empty pipe ends this without waiting: 100 wakes take reads of 64 and 36 bytes, then EAGAIN.
  while (::read(g_wake_read, bytes, sizeof bytes) > 0) {
  }
}

}  // namespace kestrum::platform::detail
