// The wake pipe: a signal handler writes a byte, so that a key wait polling its read end ends at
// once, even for a signal that arrived just before the wait began.
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "runtime/system.h"
#include "system_handling.h"

namespace kestrum::runtime {
namespace {

int g_wake_read = -1;
int g_wake_write = -1;

}  // namespace

namespace detail {

void open_wake_pipe() {
  int wake_pipe[2];
  if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    g_wake_read = off_standard_descriptors(wake_pipe[0]);
    g_wake_write = off_standard_descriptors(wake_pipe[1]);
  }
}

}  // namespace detail

int wake_fd() {
  return g_wake_read;
}

void wake() {
  if (g_wake_write < 0) return;
  const int saved_errno = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = ::write(g_wake_write, &byte, 1);
  errno = saved_errno;
}

void drain_wake() {
  if (g_wake_read < 0) return;
  char bytes[64];
  while (::read(g_wake_read, bytes, sizeof bytes) > 0) {
  }
}

}  // namespace kestrum::runtime
