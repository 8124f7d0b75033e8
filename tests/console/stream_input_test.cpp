// Keys read from a platform stream (standard input, here a pipe put in its place): the outcomes
// of a key wait, and the bytes read ahead.
#include "stream_input.h"

#include <gtest/gtest.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>

namespace kestrum::console {
namespace {

// A pipe standing in for standard input while the test runs.
struct PipeAsInput {
  int write_end = -1;
  int saved = -1;
  PipeAsInput() {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    saved = dup(STDIN_FILENO);
    dup2(fds[0], STDIN_FILENO);
    close(fds[0]);
    write_end = fds[1];
  }
  ~PipeAsInput() {
    close_write();
    dup2(saved, STDIN_FILENO);
    close(saved);
  }
  void put(std::string_view bytes) const {
    EXPECT_EQ(write(write_end, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void close_write() {
    if (write_end >= 0) close(write_end);
    write_end = -1;
  }
};

TEST(StreamInput, BytesThenTheEnd) {
  PipeAsInput p;
  p.put("a\xE9");
  p.close_write();
  StreamInput in;
  in.open(platform::Stream::kStandardInput);
  EXPECT_EQ(in.read(-1), ReadResult::of('a'));
  EXPECT_EQ(in.read(-1), ReadResult::of(0xE9));
  EXPECT_EQ(in.read(-1), ReadResult::of(ReadResult::Kind::kEnd));
}

TEST(StreamInput, DiscardDropsWhatWasReadAhead) {
  PipeAsInput p;
  StreamInput in;
  in.open(platform::Stream::kStandardInput);
  p.put("xyz");
  EXPECT_EQ(in.read(-1), ReadResult::of('x'));
  in.discard();
  p.put("w");
  EXPECT_EQ(in.read(-1), ReadResult::of('w'));
}

void on_alarm(int) {}

TEST(StreamInput, ASignalEndsTheWait) {
  struct sigaction action {};
  action.sa_handler = on_alarm;
  sigemptyset(&action.sa_mask);
  struct sigaction old {};
  sigaction(SIGALRM, &action, &old);
  itimerval timer{};
  timer.it_value.tv_usec = 20000;
  setitimer(ITIMER_REAL, &timer, nullptr);

  PipeAsInput p;
  StreamInput in;
  in.open(platform::Stream::kStandardInput);
  EXPECT_EQ(in.read(5000), ReadResult::of(ReadResult::Kind::kInterrupted));
  sigaction(SIGALRM, &old, nullptr);
}

}  // namespace
}  // namespace kestrum::console
