#include "support/subprocess.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace kestrum::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kExecFailedStatus = 127;
// Descriptors handed to a child are first moved up here, clear of the three they become.
constexpr int kHandOverBase = 10;
// How often a wait looks at a child that gives no other sign.
constexpr auto kReapInterval = std::chrono::milliseconds(2);

}  // namespace

void fail(const char* what) {
  throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

long long cpu_microseconds(const rusage& usage) {
  const auto micros = [](const timeval& t) {
    return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_usec;
  };
  return micros(usage.ru_utime) + micros(usage.ru_stime);
}

ExitResult exit_result_of(int wait_status, long long cpu_us) {
  ExitResult result;
  result.ended = true;
  if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) result.signal = WTERMSIG(wait_status);
  result.cpu_seconds = static_cast<double>(cpu_us) / 1e6;
  return result;
}

// --- Captured output and temporary folders ------------------------------------------------

CapturedOutput::CapturedOutput(const char* name) : fd_(memfd_create(name, MFD_CLOEXEC)) {
  if (fd_ < 0) fail("memfd_create");
}

CapturedOutput::~CapturedOutput() {
  close(fd_);
}

std::string CapturedOutput::text() const {
  std::string text;
  char buffer[4096];
  off_t offset = 0;
  ssize_t got;
  while ((got = pread(fd_, buffer, sizeof buffer, offset)) > 0) {
    text.append(buffer, static_cast<std::size_t>(got));
    offset += got;
  }
  return text;
}

TempFolder::TempFolder() {
  const std::string pattern = (std::filesystem::temp_directory_path() / "kestrum-XXXXXX").string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) fail("mkdtemp");
  path_ = name.data();
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// --- Starting and waiting -----------------------------------------------------------------

// The kernel's first real-time signal; those below SIGRTMIN from it are the C library's.
constexpr int kKernelRealTimeMin = 32;

void exec_in_child(const ChildSetup& setup, const std::vector<std::string>& argv) {
  // Moved up first, so that one given as 0, 1 or 2 is not closed before it is put in place.
  const int given[3] = {setup.in, setup.out, setup.err};
  int moved[3];
  for (int i = 0; i < 3; ++i) {
    moved[i] = given[i] < 0 ? -1 : fcntl(given[i], F_DUPFD, kHandOverBase);
  }
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    close(fd);
    if (moved[fd] >= 0) dup2(moved[fd], fd);
  }
  close_range(STDERR_FILENO + 1, ~0u, 0);

  // The test process may ignore or block signals (SIGPIPE among them), which exec would pass on:
  // the child has only those its setup asks for.
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    signal(signal_number, SIG_DFL);
  }
  // The C library's own real-time signals, which its signal() refuses and which some parents
  // (make among them) leave ignored: through the kernel's call.
  for (int signal_number = kKernelRealTimeMin; signal_number < SIGRTMIN; ++signal_number) {
    const unsigned long by_default[4] = {0, 0, 0, 0};  // the kernel's form of SIG_DFL
    syscall(SYS_rt_sigaction, signal_number, by_default, nullptr, sizeof(unsigned long));
  }
  for (const int signal_number : setup.ignored_signals) {
    signal(signal_number, SIG_IGN);
  }
  sigset_t blocked;
  sigemptyset(&blocked);
  for (const int signal_number : setup.blocked_signals)
    sigaddset(&blocked, signal_number);
  sigprocmask(SIG_SETMASK, &blocked, nullptr);
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  if (setup.new_session) setsid();
  if (setup.before_exec) setup.before_exec();

  std::vector<char*> pointers;
  for (const std::string& arg : argv)
    pointers.push_back(const_cast<char*>(arg.c_str()));
  pointers.push_back(nullptr);
  execvp(pointers[0], pointers.data());
  _exit(kExecFailedStatus);
}

Subprocess::Subprocess(const std::vector<std::string>& argv, const ChildSetup& setup) {
  pid_ = fork();
  if (pid_ < 0) fail("fork");
  if (pid_ == 0) exec_in_child(setup, argv);
}

Subprocess::~Subprocess() {
  if (result_.ended) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

bool Subprocess::ended() {
  if (result_.ended) return true;
  int status = 0;
  rusage usage{};
  if (wait4(pid_, &status, WNOHANG, &usage) == pid_) {
    result_ = exit_result_of(status, cpu_microseconds(usage));
  }
  return result_.ended;
}

ExitResult Subprocess::wait(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!ended() && Clock::now() < deadline)
    std::this_thread::sleep_for(kReapInterval);
  return result_;
}

// --- A run without a terminal -------------------------------------------------------------

PlainRun run_plain(const std::vector<std::string>& argv, std::string_view input,
                   PlainOptions options) {
  signal(SIGPIPE, SIG_IGN);  // the child may close its input before it has all of it
  const CapturedOutput output("kestrum-stdout");
  const CapturedOutput errors("kestrum-stderr");
  int in_pipe[2];
  if (pipe2(in_pipe, O_CLOEXEC) != 0) fail("pipe2");
  ChildSetup setup;
  setup.in = in_pipe[0];
  setup.out = options.output_fd >= 0 ? options.output_fd : output.fd();
  setup.err = errors.fd();
  setup.new_session = true;  // a new session has no controlling terminal: /dev/tty cannot be opened
  Subprocess child(argv, setup);
  close(in_pipe[0]);
  int feed = in_pipe[1];
  fcntl(feed, F_SETFL, fcntl(feed, F_GETFL) | O_NONBLOCK);

  const auto deadline = Clock::now() + options.timeout;
  while (!child.ended() && Clock::now() < deadline) {
    while (feed >= 0 && !input.empty()) {
      const ssize_t put = write(feed, input.data(), input.size());
      if (put < 0 && errno == EAGAIN) break;
      if (put <= 0) {
        input = {};  // the program has closed its input: the rest has nowhere to go
        break;
      }
      input.remove_prefix(static_cast<std::size_t>(put));
    }
    if (feed >= 0 && input.empty()) {
      close(feed);
      feed = -1;
    }
    pollfd writable{feed, POLLOUT, 0};
    poll(&writable, feed >= 0 ? 1 : 0, static_cast<int>(kReapInterval.count()));
  }
  if (feed >= 0) close(feed);
  PlainRun run;
  run.exit = child.result();
  run.output = output.text();
  run.errors = errors.text();
  return run;
}

PlainRun run_without_terminal(const std::string& program, std::string_view input,
                              std::chrono::milliseconds timeout) {
  return run_plain({program}, input, {.timeout = timeout});
}

ChildResult run_in_child(const std::function<void()>& body) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipe_fds[1], STDOUT_FILENO);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    body();
    _exit(0);
  }
  close(pipe_fds[1]);
  ChildResult result;
  char buffer[4096];
  ssize_t got;
  while ((got = read(pipe_fds[0], buffer, sizeof buffer)) > 0) {
    result.output.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace kestrum::testing
