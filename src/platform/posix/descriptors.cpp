#include "descriptors.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

namespace kestrum::platform::detail {
namespace {

constexpr char kNullPath[] = "/dev/null";
constexpr int kStandardDescriptors = 3;

// The standard descriptors that were closed when the program started, 1 << fd each: kept open on
// /dev/null, they still fail as closed, so that nothing is lost there without a word.
int g_closed_at_start = 0;

// The descriptor of a call that may block, and the one whose flags an ending changed.
volatile sig_atomic_t g_blocking_fd = -1;
volatile sig_atomic_t g_released_fd = -1;
volatile sig_atomic_t g_released_flags = 0;

}  // namespace

void begin_blocking_call(int fd) {
  g_blocking_fd = fd;
}

void end_blocking_call() {
  g_blocking_fd = -1;
}

void release_blocking_call() {
  const int fd = g_blocking_fd;
  if (fd < 0 || g_released_fd >= 0) return;
  const int saved_errno = errno;
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK) == 0) {
    g_released_flags = flags;
    g_released_fd = fd;
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  }
  errno = saved_errno;
}

void put_back_descriptor_flags() {
  if (g_released_fd < 0) return;
  const int saved_errno = errno;
  fcntl(g_released_fd, F_SETFL, g_released_flags);
  errno = saved_errno;
}

void fill_standard_descriptors() {
  // One look at all three: a closed one shows as invalid.
  pollfd standard[kStandardDescriptors] = {
      {STDIN_FILENO, 0, 0}, {STDOUT_FILENO, 0, 0}, {STDERR_FILENO, 0, 0}};
  if (::poll(standard, kStandardDescriptors, 0) <= 0) return;
  for (const pollfd& descriptor : standard) {
    if ((descriptor.revents & POLLNVAL) == 0) continue;
    // open() takes the lowest free descriptor, which is this one.
    if (open(kNullPath, O_RDWR) != descriptor.fd) return;
    g_closed_at_start |= 1 << descriptor.fd;
  }
}

bool closed_at_start(int fd) {
  return (g_closed_at_start & (1 << fd)) != 0;
}

int off_standard_descriptors(int fd) {
  if (fd < STDIN_FILENO || fd > STDERR_FILENO) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  close(fd);
  return moved;
}

}  // namespace kestrum::platform::detail
