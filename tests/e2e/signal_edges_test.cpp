// Signals at the edges of what a program usually meets: the two real-time signals that the C
// library keeps to itself, and the signal of a file-size limit.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "dialogue_texts.h"

namespace kestrum::testing {
namespace {

// The kernel's first real-time signal: those from it up to SIGRTMIN are the C library's.
constexpr int kKernelRealTimeMin = 32;

// Sent by another process, they end the run as any real-time signal does: by the signal, once
// the terminal's settings are back.
TEST(LibraryRealTimeSignals, EndTheRunWithTheSettingsBack) {
  for (int signal_number = kKernelRealTimeMin; signal_number < SIGRTMIN; ++signal_number) {
    SCOPED_TRACE("signal " + std::to_string(signal_number));
    PtySession session(kProgram);
    wait_for_run_mode(session);
    session.send_signal(signal_number);
    const ExitResult result = session.wait_for_exit();
    ASSERT_TRUE(result.ended) << (session.stopped() ? "stopped" : "running") << ", "
                              << (session.settled({signal_number}) ? "taken" : "pending") << ", "
                              << (session.settings_changed() ? "raw" : "settings back") << ":\n"
                              << session.screen_text();
    EXPECT_EQ(result.signal, signal_number);
    expect_settings_restored(session);
  }
}

// Runs the program without a terminal, answering `input`, its standard output a file that may
// grow to `limit` bytes (no limit when negative).
struct LimitedRun {
  ExitResult exit;
  std::string output;
  std::string errors;
};

LimitedRun run_with_file_limit(std::string_view input, long limit) {
  const TempFolder folder;
  const std::string path = folder.file("out");
  const int out = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  EXPECT_GE(out, 0);
  int in[2];
  EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
  EXPECT_EQ(write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  close(in[1]);
  const CapturedOutput errors("kestrum-stderr");
  ChildSetup setup;
  setup.in = in[0];
  setup.out = out;
  setup.err = errors.fd();
  setup.new_session = true;
  setup.before_exec = [limit] {
    if (limit < 0) return;
    const rlimit file_size{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    setrlimit(RLIMIT_FSIZE, &file_size);
  };
  Subprocess child({kProgram}, setup);
  close(in[0]);
  LimitedRun run{child.wait(), "", errors.text()};
  char buffer[4096];
  ssize_t got = 0;
  while ((got = pread(out, buffer, sizeof buffer, static_cast<off_t>(run.output.size()))) > 0)
    run.output.append(buffer, static_cast<std::size_t>(got));
  close(out);
  return run;
}

// A write beyond the file-size limit fails with EFBIG, as a write to a full disk fails: the run
// keeps its own status and says what failed, and is not killed by the limit's signal.
TEST(FileSizeLimit, AWriteBeyondItFailsAndTheRunSaysSo) {
  constexpr std::string_view kBadAnswer = "abc\n";
  const LimitedRun whole = run_with_file_limit(kBadAnswer, -1);
  ASSERT_TRUE(whole.exit.ended);
  ASSERT_EQ(whole.exit.status, 106) << whole.output;
  const std::size_t error_line = whole.output.rfind(kErrorLineStart);
  ASSERT_NE(error_line, std::string::npos) << whole.output;
  {
    SCOPED_TRACE("the limit reached by the dialogue");
    // Room for the line on standard error, which the limit holds to as well.
    const LimitedRun run = run_with_file_limit(kBadAnswer, 100);
    ASSERT_TRUE(run.exit.ended);
    EXPECT_EQ(run.exit.signal, 0);
    EXPECT_EQ(run.exit.status, 255);
    EXPECT_EQ(run.errors, "kestrum: cannot write to standard output: File too large\n");
  }
  {
    SCOPED_TRACE("the limit reached by the error line");
    const LimitedRun run = run_with_file_limit(kBadAnswer, static_cast<long>(error_line));
    ASSERT_TRUE(run.exit.ended);
    EXPECT_EQ(run.exit.signal, 0);
    EXPECT_EQ(run.exit.status, 106);
    EXPECT_EQ(run.output, whole.output.substr(0, error_line));
  }
}

}  // namespace
}  // namespace kestrum::testing
