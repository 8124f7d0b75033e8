#include "descriptor_io.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include "descriptors.h"
#include "dispositions.h"
#include "job_control.h"
#include "platform/process.h"
#include "terminal_settings.h"
#include "wake.h"

namespace kestrum::platform::detail {
namespace {

enum class Wait : unsigned char { kReady, kTimeout, kWoken, kFailed };

// Where the wake pipe or the stops' descriptor could not be opened (no descriptor left), a wait
// looks for what they would have shown this often: a signal that came just before the wait, or
// a stop, is then taken within this time.
constexpr int kLookAgainMs = 20;

// Waits until `fd` is ready for `events` or a caught signal wakes the wait.
Wait wait_for(int fd, short events, int timeout_ms) {
  const int wake = wake_fd();
  const bool sliced = wake < 0 || stops_unseen();
  int left_ms = timeout_ms;
  int ready = 0;
  // A stop held for the waits ends one too, and is taken there. Only the descriptors that are
  // open are looked at: poll refuses more entries than the limit on open files, which may be
  // below the three that are always open.
  pollfd waits[3] = {{fd, events, 0}, {}, {}};
  nfds_t count = 1;
  const auto look_at = [&](int other) -> pollfd* {
    if (other < 0) return nullptr;
    waits[count] = {other, POLLIN, 0};
    return &waits[count++];
  };
  const pollfd* const woken = look_at(wake);
  const pollfd* const stopped = look_at(stop_fd());
  for (;;) {
    if (sliced && (take_missed_wake() || take_unseen_stop())) return Wait::kWoken;
    const bool last = !sliced || (left_ms >= 0 && left_ms <= kLookAgainMs);
    const int slice_ms = last ? left_ms : kLookAgainMs;
    if (!last && left_ms > 0) left_ms -= kLookAgainMs;
    ready = ::poll(waits, count, slice_ms);
    if (ready != 0 || last) break;
  }
  if (ready < 0) return errno == EINTR ? Wait::kWoken : Wait::kFailed;
  if (ready == 0) return Wait::kTimeout;
  if (stopped != nullptr && stopped->revents != 0 && take_stop()) return Wait::kWoken;
  if (woken != nullptr && woken->revents != 0) {
    drain_wake();
    return Wait::kWoken;
  }
  if (waits[0].revents == 0) return Wait::kWoken;
  return Wait::kReady;
}

// Once an end is asked for, a descriptor that takes nothing is not waited for at all.
bool writable_now(int fd) {
  pollfd writable{fd, POLLOUT, 0};
  return ::poll(&writable, 1, 0) != 0;  // an error is for the write to report
}

// The terminal is read and written only from its foreground: from the background the run
// waits, stopped, to be brought back; false where it gives up, once its end is asked for. (From
// the background the system would allow a write where SIGTTOU is blocked or ignored, and fail a
// read with EIO while the stop signals are held, as after a hang-up.)
bool may_use(int fd) {
  return fd != terminal_fd() || terminal_in_foreground() || wait_for_foreground();
}

// Marks the call on `fd` that may block; an end asked for before the mark was set found no call
// to release, so it is released here.
void begin_call(int fd) {
  begin_blocking_call(fd);
  if (end_requested()) release_blocking_call();
}

}  // namespace

WriteResult write_descriptor(int fd, std::string_view bytes) {
  unblock_caught_signals();
  WriteResult result{WriteOutcome::kWritten, 0, 0};
  bool woken = false;
  while (!bytes.empty()) {
    if (!may_use(fd)) {
      result.outcome = WriteOutcome::kAbandoned;
      break;
    }
    if (end_requested() && !writable_now(fd)) {
      result.outcome = WriteOutcome::kAbandoned;
      break;
    }
    ++result.calls;
    begin_call(fd);
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    end_blocking_call();
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The descriptor takes nothing now: wait for it, unless the run is ending.
      if (end_requested()) continue;
      if (wait_for(fd, POLLOUT, -1) == Wait::kWoken) woken = true;
    } else {
      result.outcome = WriteOutcome::kFailed;
      result.error = written < 0 ? errno : EIO;
      break;
    }
  }
  // The key wait after this write still learns of the signals that woke it here.
  if (woken) wake();
  return result;
}

Received read_descriptor(int fd, std::span<unsigned char> into, int timeout_ms, FirstStep first) {
  unblock_caught_signals();
  // The keys taken in from the terminal at a stop come before what it has now.
  if (fd == terminal_fd()) {
    const std::size_t taken_in = hand_out_taken_in(into);
    if (taken_in > 0) return {ReadOutcome::kBytes, taken_in};
  }
  bool wait_first = first == FirstStep::kWait;
  for (;;) {
    if (wait_first) {
      switch (wait_for(fd, POLLIN, timeout_ms)) {
        case Wait::kReady:
          break;
        case Wait::kTimeout:
          return {ReadOutcome::kTimeout, 0};
        case Wait::kWoken:
          return {ReadOutcome::kWoken, 0};
        case Wait::kFailed:
          return {ReadOutcome::kEnd, 0};
      }
    } else if (end_requested()) {
      return {ReadOutcome::kWoken, 0};
    }
    if (!may_use(fd)) return {ReadOutcome::kWoken, 0};
    begin_call(fd);
    const ssize_t got = ::read(fd, into.data(), into.size());
    end_blocking_call();
    if (got > 0) return {ReadOutcome::kBytes, static_cast<std::size_t>(got)};
    if (got == 0) return {ReadOutcome::kEnd, 0};
    if (errno == EINTR) return {ReadOutcome::kWoken, 0};
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (!wait_first && end_requested()) return {ReadOutcome::kWoken, 0};
      wait_first = true;
      continue;
    }
    // EIO is a terminal's hang-up; anything else (a folder, a descriptor open for writing
    // only) is a failure to be named, not an end of the input.
    if (errno == EIO) return {ReadOutcome::kEnd, 0};
    return {ReadOutcome::kFailed, 0, errno};
  }
}

}  // namespace kestrum::platform::detail
