// Reading keys from and writing the screen to real descriptors (pipes): the outcomes of a key
// wait, and output that the kernel takes in pieces.
#include "descriptor_input.h"
#include "runtime/system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <thread>

#include "console/terminal.h"

namespace kestrum::console {
namespace {

// Owns both ends of a pipe and closes them when the test leaves; -1 marks an end that is already
// closed.
struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() { EXPECT_EQ(pipe(fds), 0); }
  ~Pipe() {
    for (const int fd : fds) {
      if (fd >= 0) close(fd);
    }
  }
  // The reader sees the end of the input only when the write end is closed. Setting -1 keeps the
  // destructor from closing the same number twice.
  void close_write() {
    close(fds[1]);
    fds[1] = -1;
  }
};

TEST(DescriptorInput, BytesThenTheEnd) {
  Pipe p;
  ASSERT_EQ(write(p.fds[1], "a\xE9", 2), 2);
  p.close_write();
  DescriptorInput in;
  in.open(p.fds[0]);
  EXPECT_EQ(in.read(-1), ReadResult::of('a'));
  // A byte above 127 must come back as 0xE9 and not as a negative char.
  EXPECT_EQ(in.read(-1), ReadResult::of(0xE9));
  EXPECT_EQ(in.read(-1), ReadResult::of(ReadResult::Kind::kEnd));
}

TEST(DescriptorInput, SilenceTimesOutAndDiscardDropsWhatWasReadAhead) {
  Pipe p;
  DescriptorInput in;
  in.open(p.fds[0]);
  EXPECT_EQ(in.read(10), ReadResult::of(ReadResult::Kind::kTimeout));
  ASSERT_EQ(write(p.fds[1], "xyz", 3), 3);
  EXPECT_EQ(in.read(-1), ReadResult::of('x'));
  // The read of x has already taken y and z from the pipe. They must vanish here, while the w
  // written afterwards must arrive.
  in.discard();
  ASSERT_EQ(write(p.fds[1], "w", 1), 1);
  EXPECT_EQ(in.read(-1), ReadResult::of('w'));
}

// Does nothing, but must be installed: the default action of SIGALRM would end the test process.
void on_alarm(int) {}

TEST(DescriptorInput, ASignalEndsTheWait) {
  struct sigaction action {};
  action.sa_handler = on_alarm;
  sigemptyset(&action.sa_mask);
  struct sigaction old {};
  sigaction(SIGALRM, &action, &old);
  itimerval timer{};
  // 20 ms, far below the 5000 ms limit of the read, so the signal and not the timeout ends the
  // wait.
  timer.it_value.tv_usec = 20000;
  setitimer(ITIMER_REAL, &timer, nullptr);

  Pipe p;
  DescriptorInput in;
  in.open(p.fds[0]);
  EXPECT_EQ(in.read(5000), ReadResult::of(ReadResult::Kind::kInterrupted));
  sigaction(SIGALRM, &old, nullptr);
}

TEST(WriteAll, EverythingArrivesThoughTheKernelTakesItInPieces) {
  Pipe p;
  ASSERT_EQ(fcntl(p.fds[1], F_SETFL, O_NONBLOCK), 0);  // a full pipe gives EAGAIN
  // 1 MiB is more than a Linux pipe holds by default, so one write cannot take it all.
  std::string sent(1 << 20, '\0');
  for (std::size_t i = 0; i < sent.size(); ++i)
    sent[i] = static_cast<char>(i * 7);
  std::string received;
  // The reader has to run during the write, or the full pipe would never drain.
  std::thread reader([&] {
    char buffer[4096];
    ssize_t got;
    while ((got = read(p.fds[0], buffer, sizeof buffer)) > 0) {
      received.append(buffer, static_cast<std::size_t>(got));
    }
  });
  const runtime::WriteResult result = runtime::write_fully(p.fds[1], sent);
  // Must come before the join: the reader's loop stops only when the write end is closed.
  p.close_write();
  reader.join();
  EXPECT_EQ(received, sent);
  EXPECT_EQ(result.outcome, runtime::WriteOutcome::kWritten);
  EXPECT_GT(result.calls, 1);  // the retries after short writes, apart from the first write
}

TEST(WriteAll, OutputToAClosedTerminalFails) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  close(master);  // hang-up: writes fail with EIO
  // Returns, neither spinning nor waiting nor failing the process.
  const runtime::WriteResult result = runtime::write_fully(slave, "lost");
  EXPECT_EQ(result.outcome, runtime::WriteOutcome::kFailed);
  EXPECT_EQ(result.error, EIO);
  DescriptorInput in;
  in.open(slave);
  // A terminal that has hung up reads as the end of the input, not as an endless wait.
  EXPECT_EQ(in.read(-1), ReadResult::of(ReadResult::Kind::kEnd));
  close(slave);
}

}  // namespace
}  // namespace kestrum::console
