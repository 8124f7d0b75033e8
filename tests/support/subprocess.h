// Child processes for the tests: a program started with fork and exec (an argument vector, no
// shell), its standard descriptors chosen by the test, what it writes captured in memory files,
// its end waited for with a timeout; a piece of the test run in a forked child; and a temporary
// folder of its own for files a program writes.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrum::testing {

// Long enough for the sanitizer build; a passing wait returns as soon as its condition holds.
inline constexpr std::chrono::milliseconds kWaitTimeout{10000};

struct ExitResult {
  bool ended = false;      // false: the wait timed out and the program was still running
  int status = -1;         // the exit status, or -1 when a signal ended the program
  int signal = 0;          // the signal that ended it, if one did
  double cpu_seconds = 0;  // user and system time of the program
};

/// Throws, naming the failed call and errno: the harness cannot go on.
[[noreturn]] void fail(const char* what);

/// User and system time of a reaped child, in microseconds.
long long cpu_microseconds(const rusage& usage);

/// What wait4() says of an ended child.
ExitResult exit_result_of(int wait_status, long long cpu_microseconds);

/// A memory file that a child writes into; read back whole at any time.
class CapturedOutput {
 public:
  explicit CapturedOutput(const char* name);
  ~CapturedOutput();
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;

  int fd() const { return fd_; }
  std::string text() const;

 private:
  int fd_ = -1;
};

/// A folder made for one test under the system's temporary folder, removed with its contents.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

/// How a child starts.
struct ChildSetup {
  // The descriptors the child gets as 0, 1 and 2; -1 leaves that one closed.
  int in = -1;
  int out = -1;
  int err = -1;
  bool new_session = false;           // setsid(): a session with no controlling terminal
  std::vector<int> ignored_signals;   // ignored at exec, as a parent such as nohup leaves them
  std::vector<int> blocked_signals;   // blocked at exec, as a careless parent may leave them
  std::function<void()> before_exec;  // runs in the child after its descriptors are in place
};

/// In a forked child: the descriptors of `setup` as 0-2 and no other open, every signal at its
/// default but the ignored ones, none blocked, no core files; then runs argv (argv[0] a path, or
/// a name looked up on PATH). Exits with status 127 when the program cannot be run.
[[noreturn]] void exec_in_child(const ChildSetup& setup, const std::vector<std::string>& argv);

/// A started child, killed and reaped if it is still running when this goes.
class Subprocess {
 public:
  Subprocess(const std::vector<std::string>& argv, const ChildSetup& setup);
  ~Subprocess();
  Subprocess(const Subprocess&) = delete;
  Subprocess& operator=(const Subprocess&) = delete;

  pid_t pid() const { return pid_; }
  /// Reaps the child if it has ended; true once it has.
  bool ended();
  /// Waits for the end; on a timeout the result has ended == false and the child runs on.
  ExitResult wait(std::chrono::milliseconds timeout = kWaitTimeout);
  const ExitResult& result() const { return result_; }

 private:
  pid_t pid_ = -1;
  ExitResult result_{};
};

struct PlainRun {
  ExitResult exit;
  std::string output;  // standard output
  std::string errors;  // standard error
};

struct PlainOptions {
  int output_fd = -1;  // the child's standard output: captured when -1, else this descriptor
  std::chrono::milliseconds timeout = kWaitTimeout;
};

/// Runs argv in a new session with no controlling terminal: standard input a pipe that delivers
/// `input` and then ends, standard output and error captured.
PlainRun run_plain(const std::vector<std::string>& argv, std::string_view input,
                   PlainOptions options = {});

/// What a piece of code run in a forked child did: for code that ends the process (halts,
/// run-time errors), or whose state cannot be undone.
struct ChildResult {
  int exit_status = -1;  // the exit status, or -1 when the child did not exit normally
  int signal = 0;        // the signal that ended it, if one did
  std::string output;    // everything it wrote to descriptor 1
};

/// The child runs `body` with its standard output captured, then exits with status 0 if `body`
/// returns.
ChildResult run_in_child(const std::function<void()>& body);

/// run_plain() of a program without arguments.
PlainRun run_without_terminal(const std::string& program, std::string_view input,
                              std::chrono::milliseconds timeout = kWaitTimeout);

}  // namespace kestrum::testing
