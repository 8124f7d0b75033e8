// Waits and whole writes on real descriptors (pipes and a pseudo-terminal): the outcomes of a
// wait, output that the kernel takes in pieces, and a call that would block once an end is
// asked for.
#include "descriptor_io.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "platform/process.h"
#include "support/subprocess.h"

namespace kestrum::platform {
namespace {

using detail::FirstStep;

struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() { EXPECT_EQ(pipe(fds), 0); }
  ~Pipe() {
    for (const int fd : fds) {
      if (fd >= 0) close(fd);
    }
  }
  void close_write() {
    close(fds[1]);
    fds[1] = -1;
  }
};

TEST(ReadDescriptor, BytesTimeoutAndEndEitherWayRound) {
  for (const FirstStep first : {FirstStep::kWait, FirstStep::kRead}) {
    SCOPED_TRACE(first == FirstStep::kWait ? "waited on first" : "read first");
    Pipe p;
    unsigned char bytes[8];
    if (first == FirstStep::kWait) {
      EXPECT_EQ(detail::read_descriptor(p.fds[0], bytes, 10, first).outcome, ReadOutcome::kTimeout);
    }
    ASSERT_EQ(write(p.fds[1], "xyz", 3), 3);
    const Received got = detail::read_descriptor(p.fds[0], bytes, -1, first);
    EXPECT_EQ(got.outcome, ReadOutcome::kBytes);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), got.count), "xyz");
    p.close_write();
    EXPECT_EQ(detail::read_descriptor(p.fds[0], bytes, -1, first).outcome, ReadOutcome::kEnd);
  }
}

TEST(WriteDescriptor, EverythingArrivesThoughTheKernelTakesItInPieces) {
  for (const bool non_blocking : {true, false}) {
    SCOPED_TRACE(non_blocking ? "non-blocking" : "blocking");
    Pipe p;
    if (non_blocking) {
      ASSERT_EQ(fcntl(p.fds[1], F_SETFL, O_NONBLOCK), 0);  // a full pipe: EAGAIN
    }
    std::string sent(1 << 20, '\0');
    for (std::size_t i = 0; i < sent.size(); ++i)
      sent[i] = static_cast<char>(i * 7);
    std::string received;
    std::thread reader([&] {
      char buffer[4096];
      ssize_t got;
      while ((got = read(p.fds[0], buffer, sizeof buffer)) > 0) {
        received.append(buffer, static_cast<std::size_t>(got));
      }
    });
    const WriteResult result = detail::write_descriptor(p.fds[1], sent);
    p.close_write();
    reader.join();
    EXPECT_EQ(received, sent);
    EXPECT_EQ(result.outcome, WriteOutcome::kWritten);
    if (non_blocking) {
      EXPECT_GT(result.calls, 1);  // the retries after short writes
    }
  }
}

TEST(WriteDescriptor, OutputToAClosedTerminalFails) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  close(master);  // hang-up: writes fail with EIO
  // Returns, neither spinning nor waiting nor failing the process.
  const WriteResult result = detail::write_descriptor(slave, "lost");
  EXPECT_EQ(result.outcome, WriteOutcome::kFailed);
  EXPECT_EQ(result.error, EIO);
  unsigned char bytes[8];
  EXPECT_EQ(detail::read_descriptor(slave, bytes, -1, FirstStep::kWait).outcome, ReadOutcome::kEnd);
  close(slave);
}

// With the limit on open files at 0 the system refuses every wait (poll takes no more entries
// than that limit): a read that must wait and a write to a full pipe fail with its reason, as a
// failure to name, neither ending the input nor spinning on the write. The child is ended by an
// alarm where it spins.
TEST(ReadDescriptor, AWaitTheSystemRefusesIsAFailure) {
  const auto result = testing::run_in_child([] {
    alarm(5);
    int empty[2];
    int full[2];
    if (pipe2(empty, O_NONBLOCK) != 0 || pipe2(full, O_NONBLOCK) != 0) _exit(10);
    const std::string fill(1 << 16, 'x');
    while (write(full[1], fill.data(), fill.size()) > 0) {
    }
    const rlimit none{0, 0};
    if (setrlimit(RLIMIT_NOFILE, &none) != 0) _exit(11);
    unsigned char byte = 0;
    for (const FirstStep first : {FirstStep::kWait, FirstStep::kRead}) {
      const Received got = detail::read_descriptor(empty[0], {&byte, 1}, -1, first);
      if (got.outcome != ReadOutcome::kFailed || got.error != EINVAL) _exit(12);
    }
    const WriteResult written = detail::write_descriptor(full[1], "more");
    if (written.outcome != WriteOutcome::kFailed || written.error != EINVAL) _exit(13);
  });
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exit_status, 0);
}

// A blocking pipe that is full, written once the run is to end: given up at once, and the
// descriptor's flags as they were once put_back() has run.
TEST(WriteDescriptor, FullBlockingPipeIsGivenUpOnceAnEndIsAsked) {
  const auto result = testing::run_in_child([] {
    int fds[2];
    if (pipe(fds) != 0) _exit(10);
    const int flags = fcntl(fds[1], F_GETFL);
    std::string fill(1 << 20, 'x');
    fcntl(fds[1], F_SETFL, flags | O_NONBLOCK);
    while (write(fds[1], fill.data(), fill.size()) > 0) {
    }
    fcntl(fds[1], F_SETFL, flags);
    request_end();
    if (detail::write_descriptor(fds[1], "more").outcome != WriteOutcome::kAbandoned) _exit(11);
    unsigned char byte = 0;
    if (detail::read_descriptor(fds[0], {&byte, 1}, -1, FirstStep::kRead).outcome !=
        ReadOutcome::kWoken) {
      _exit(12);
    }
    put_back();
    _exit(fcntl(fds[1], F_GETFL) == flags ? 0 : 13);
  });
  EXPECT_EQ(result.exit_status, 0);
}

}  // namespace
}  // namespace kestrum::platform
