// The termination path, run in a child process since it ends the process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "error_line.h"
#include "platform/process.h"
#include "platform/signals.h"
#include "platform/streams.h"
#include "runtime/channels.h"
#include "runtime/error.h"
#include "runtime/frame.h"
#include "support/subprocess.h"

namespace kestrum::runtime {
namespace {

using testing::run_in_child;

constexpr Location kSomewhere{0xBEEF, 0x0042};

TEST(Termination, EndsWithTheStatusOrTheErrorLine) {
  struct Case {
    const char* name;
    std::function<void()> end;
    int status;
    std::string output;
  };
  const Case cases[] = {
      {"normal end", [] { halt(kExitNormal); }, 0, ""},
      {"break halt", [] { halt(kExitBreakKey); }, 255, ""},
      {"run-time error", [] { raise_error(Error::kDivisionByZero, kSomewhere); }, 200,
       "Runtime error 200 at BEEF:0042.\n"},
      {"pending result found by a check",
       [] {
         set_io_result(Error::kInvalidNumber);
         io_check(kSomewhere);
       },
       106, "Runtime error 106 at BEEF:0042.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = run_in_child([&] {
      start();
      c.end();
    });
    EXPECT_EQ(result.exit_status, c.status);
    EXPECT_EQ(result.output, c.output);
  }
}

// A channel that finds that the run must stop: it says so, the first stop standing, and goes on
// to its own return, which the run's end must come after.
std::string g_seen;
void stop_and_return() {
  stop_run(kExitInputEnded);
  stop_run(kExitNormal);
  g_seen += "returned;";
}
InputChar stopping_peek() {
  stop_and_return();
  return InputChar{'7'};
}
void stopping_write(std::string_view) {
  stop_and_return();
}
Closing show_what_was_seen() {
  g_seen += "closed;";
  [[maybe_unused]] const auto ignored =
      platform::write_fully(platform::Stream::kStandardOutput, g_seen);
  return Closing::kClean;
}

TEST(Termination, AStopAskedByAChannelEndsTheRunOnceItHasReturned) {
  struct Case {
    const char* name;
    void (*call)();
  };
  const Case cases[] = {
      {"write", [] { write_text("x"); }},
      {"end of a statement", [] { end_write_statement(); }},
      {"read", [] { next_input_char(); }},
      {"line end discarded", [] { finish_line(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = run_in_child([&] {
      start();
      bind_input({stopping_peek, [] { g_seen += "taken;"; }});
      bind_output({stopping_write, stop_and_return, show_what_was_seen});
      c.call();
      g_seen += "went on;";
      halt(kExitNormal);
    });
    EXPECT_EQ(result.exit_status, 255);
    EXPECT_EQ(result.output, "returned;closed;");
  }
}

TEST(Termination, CheckWithNoPendingResultGoesOn) {
  const auto result = run_in_child([] {
    start();
    io_check(kSomewhere);
    write_text("still here");
    halt(kExitNormal);
  });
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.output, "still here");
}

TEST(Termination, FirstFailureIsTheOneKept) {
  const auto result = run_in_child([] {
    start();
    set_io_result(Error::kInvalidNumber);
    set_io_result(Error::kInvalidOperation);
    io_check(kSomewhere);
  });
  EXPECT_EQ(result.exit_status, 106);
}

TEST(Termination, InterruptRequestIsNotedAndEndsEveryWait) {
  const auto result = run_in_child([] {
    start();
    kill(getpid(), SIGTERM);
    if (!platform::end_requested()) _exit(11);
    unsigned char byte = 0;
    // No wait waits once the end is asked for, and the request is there for the test point.
    if (platform::read_some(platform::Stream::kStandardInput, {&byte, 1}, -1).outcome !=
        platform::ReadOutcome::kWoken) {
      _exit(12);
    }
    if (platform::take_arrived() != platform::bit(platform::Signal::kTerminate)) _exit(13);
    halt(kExitInterrupted);
  });
  EXPECT_EQ(result.exit_status, 255);
  EXPECT_EQ(result.output, "");
}

// A real processor fault: integer division by zero, out of the compiler's sight.
[[maybe_unused]] void divide_by_zero() {
#if defined(__x86_64__)
  asm volatile("xorl %%ecx, %%ecx\n\tmovl $1, %%eax\n\tcltd\n\tidivl %%ecx" ::
                   : "eax", "ecx", "edx");
#endif
}

TEST(Termination, DivideFaultIsRunTimeError200) {
#if !defined(__x86_64__)
  GTEST_SKIP() << "the fault is raised with an x86-64 instruction";
#endif
  const auto result = run_in_child([] {
    start();
    divide_by_zero();
  });
  EXPECT_EQ(result.exit_status, 200);
  EXPECT_EQ(result.output.substr(0, 18), "Runtime error 200 ");
}

TEST(Termination, SignalsSentFromOutsideAreNoDivideFault) {
  const auto result = run_in_child([] {
    signal(SIGFPE, SIG_DFL);  // what is recorded, and so what the signal meets in the end
    start();
    raise(SIGFPE);
  });
  EXPECT_EQ(result.signal, SIGFPE);
  EXPECT_EQ(result.output, "");
}

TEST(Termination, ClosedOutputKeepsTheErrorStatus) {
  // The error line's reader has gone: the status is still the error's, not SIGPIPE's.
  const auto result = run_in_child([] {
    int fds[2];
    if (pipe(fds) != 0) _exit(10);
    close(fds[0]);
    dup2(fds[1], STDOUT_FILENO);
    start();
    write_text("lost");
    raise_error(Error::kInvalidNumber, kSomewhere);
  });
  EXPECT_EQ(result.exit_status, 106);
  EXPECT_EQ(result.signal, 0);
}

TEST(StartUp, ClosedStandardDescriptorsAreOpenedOnDevNull) {
  // With descriptor 1 closed, nothing may land on whatever would be opened next.
  const auto result = run_in_child([] {
    const int saved = dup(STDOUT_FILENO);
    close(STDOUT_FILENO);
    start();
    const bool reopened = fcntl(STDOUT_FILENO, F_GETFD) != -1;
    dup2(saved, STDOUT_FILENO);
    _exit(reopened ? 0 : 1);
  });
  EXPECT_EQ(result.exit_status, 0);
}

}  // namespace
}  // namespace kestrum::runtime
