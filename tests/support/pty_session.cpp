#include "support/pty_session.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <stdexcept>

namespace kestrum::testing {
namespace {

using Clock = std::chrono::steady_clock;

// The longest single sleep of a wait: short, so that an exit or a hang-up is seen soon even
// when nothing else wakes the wait up.
constexpr int kPollSliceMs = 10;
// After the program has ended, output still in the terminal's buffers is read until the master
// has been quiet this long.
constexpr int kSettleQuietMs = 20;
constexpr int kLeaderFailedStatus = 127;

// Settings that a program would not produce by chance, so that "put back as it was" is told
// apart from "reset to the usual defaults".
constexpr speed_t kDistinctiveSpeed = B9600;
constexpr cc_t kDistinctiveEol = 0x1c;
constexpr cc_t kDistinctiveTime = 7;

// What the session leader of a job reports, one record at a time.
enum class JobEventKind : int { kStarted, kStopped, kContinued, kEnded };
struct JobEvent {
  JobEventKind kind;
  int value;  // kStarted: the program's pid; kEnded: its wait status
  long long cpu_microseconds;
};

void write_all_blocking(int fd, const void* data, std::size_t length) {
  const char* bytes = static_cast<const char*>(data);
  while (length > 0) {
    const ssize_t put = write(fd, bytes, length);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    bytes += put;
    length -= static_cast<std::size_t>(put);
  }
}

// The program's descriptors: the terminal for its input unless the options name another, and
// for its output unless `out_fd` names a file.
ChildSetup on_terminal(int tty, int out_fd, int err_fd, const PtyOptions& options) {
  ChildSetup setup;
  setup.ignored_signals = options.ignored_signals;
  setup.blocked_signals = options.blocked_signals;
  if (options.open_files_limit > 0) {
    const auto limit = static_cast<rlim_t>(options.open_files_limit);
    setup.before_exec = [limit] {
      const rlimit open_files{limit, limit};
      setrlimit(RLIMIT_NOFILE, &open_files);
    };
  }
  setup.in = options.stdin_fd < 0 ? tty : options.stdin_fd;
  setup.out = out_fd < 0 ? tty : out_fd;
  setup.err = options.stderr_to_terminal ? tty : err_fd;
  return setup;
}

// In a forked child: a new session, whose controlling terminal is the pseudo-terminal unless
// `controlling` is false.
int take_terminal(const char* slave_path, bool controlling = true) {
  setsid();
  const int tty = open(slave_path, O_RDWR | O_NOCTTY);
  if (tty < 0) _exit(kLeaderFailedStatus);
  if (controlling) ioctl(tty, TIOCSCTTY, 0);
  return tty;
}

// What the test asks of a job shell.
enum class JobCommand : char { kForeground = 'f', kBackground = 'b' };

termios shell_settings_of(const termios& normal) {
  termios shell = normal;
  shell.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  return shell;
}

// The session leader of a job: starts the program in its own process group, hands it the
// terminal's foreground (or, for a job started in the background, keeps it), and reports its
// stops, continues and end until it ends. As a job shell it takes the terminal back when the job
// stops, and carries out the test's fg and bg.
[[noreturn]] void lead_job(const char* slave_path, int out_fd, int err_fd, int events, int commands,
                           const std::vector<std::string>& argv, const PtyOptions& options) {
  const int tty = take_terminal(slave_path);
  for (const int signal_number : {SIGHUP, SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU}) {
    signal(signal_number, SIG_IGN);
  }
  termios normal{};
  tcgetattr(tty, &normal);
  const termios shell = shell_settings_of(normal);
  // The job's changes of state come through a descriptor, so that commands are read meanwhile.
  sigset_t child_only;
  sigemptyset(&child_only);
  sigaddset(&child_only, SIGCHLD);
  sigprocmask(SIG_BLOCK, &child_only, nullptr);
  const int child_events = signalfd(-1, &child_only, SFD_CLOEXEC | SFD_NONBLOCK);
  if (child_events < 0) _exit(kLeaderFailedStatus);
  int go[2];
  if (pipe2(go, O_CLOEXEC) != 0) _exit(kLeaderFailedStatus);
  const pid_t program = fork();
  if (program < 0) _exit(kLeaderFailedStatus);
  if (program == 0) {
    setpgid(0, 0);
    close(go[1]);
    // Waits until the leader has made this group the foreground one: a background group
    // would be stopped by its first change of the terminal's settings.
    char ignored;
    while (read(go[0], &ignored, 1) < 0 && errno == EINTR) {
    }
    exec_in_child(on_terminal(tty, out_fd, err_fd, options), argv);
  }
  setpgid(program, program);
  if (options.in_background) {
    tcsetattr(tty, TCSANOW, &shell);
  } else {
    tcsetpgrp(tty, program);
  }
  close(go[1]);
  close(go[0]);
  JobEvent event{JobEventKind::kStarted, program, 0};
  write_all_blocking(events, &event, sizeof event);
  // The system keeps only a child's latest change of state: a continue that a stop follows
  // before it is waited for is never reported. A continue sent to a job whose stop was reported
  // does continue it, so a stop reported next comes after a continue, which is reported first.
  bool stop_reported = false;
  bool continue_sent = false;
  for (;;) {
    pollfd waits[2] = {{child_events, POLLIN, 0}, {commands, POLLIN, 0}};
    if (poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      _exit(kLeaderFailedStatus);
    }
    if (waits[1].revents != 0) {
      char command = 0;
      if (read(commands, &command, 1) == 1) {
        if (command == static_cast<char>(JobCommand::kForeground)) {
          tcsetattr(tty, TCSANOW, &normal);
          tcsetpgrp(tty, program);
        }
        kill(-program, SIGCONT);
        continue_sent = stop_reported;
      } else {
        waits[1].fd = -1;
        commands = -1;
      }
    }
    signalfd_siginfo taken{};
    while (read(child_events, &taken, sizeof taken) == static_cast<ssize_t>(sizeof taken)) {
    }
    for (;;) {
      int status = 0;
      rusage usage{};
      const pid_t got = wait4(program, &status, WNOHANG | WUNTRACED | WCONTINUED, &usage);
      if (got <= 0) break;
      if (WIFSTOPPED(status)) {
        if (continue_sent) {
          const JobEvent unreported{JobEventKind::kContinued, 0, 0};
          write_all_blocking(events, &unreported, sizeof unreported);
        }
        stop_reported = true;
        continue_sent = false;
        event = {JobEventKind::kStopped, WSTOPSIG(status), 0};
        // A shell takes the terminal back from a job that stops in the foreground.
        if (options.job_shell && tcgetpgrp(tty) != getpgrp()) {
          tcsetpgrp(tty, getpgrp());
          tcsetattr(tty, TCSANOW, &shell);
        }
      } else if (WIFCONTINUED(status)) {
        stop_reported = continue_sent = false;
        event = {JobEventKind::kContinued, 0, 0};
      } else {
        event = {JobEventKind::kEnded, status, cpu_microseconds(usage)};
      }
      write_all_blocking(events, &event, sizeof event);
      if (event.kind == JobEventKind::kEnded) _exit(0);
    }
  }
}

int remaining_ms(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, kPollSliceMs));
}

// What /proc tells of a process: whether it sleeps, and the signals pending for it, its own and
// its process's shared set together, one bit a signal from bit 0 for signal 1.
struct ProcessStatus {
  bool sleeping = false;
  bool stopped = false;
  std::uint64_t pending = 0;
};

std::optional<ProcessStatus> read_process_status(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/status");
  if (!file) return std::nullopt;
  ProcessStatus status;
  std::string line;
  while (std::getline(file, line)) {
    const auto value = [&] { return line.substr(line.find(':') + 1); };
    if (line.starts_with("State:")) {
      const std::string state = value();
      status.sleeping = state.find_first_not_of(" \t") == state.find('S');
      status.stopped = state.find_first_not_of(" \t") == state.find('T');
    } else if (line.starts_with("SigPnd:") || line.starts_with("ShdPnd:")) {
      status.pending |= std::stoull(value(), nullptr, 16);
    }
  }
  return status;
}

}  // namespace

std::string settings_difference(const termios& before, const termios& after) {
  std::string differences;
  char line[96];
  const auto flag = [&](const char* name, tcflag_t a, tcflag_t b) {
    if (a == b) return;
    std::snprintf(line, sizeof line, "%s 0x%x -> 0x%x; ", name, static_cast<unsigned>(a),
                  static_cast<unsigned>(b));
    differences += line;
  };
  flag("c_iflag", before.c_iflag, after.c_iflag);
  flag("c_oflag", before.c_oflag, after.c_oflag);
  flag("c_cflag", before.c_cflag, after.c_cflag);
  flag("c_lflag", before.c_lflag, after.c_lflag);
  for (std::size_t i = 0; i < NCCS; ++i) {
    if (before.c_cc[i] == after.c_cc[i]) continue;
    std::snprintf(line, sizeof line, "c_cc[%zu] %u -> %u; ", i, before.c_cc[i], after.c_cc[i]);
    differences += line;
  }
  if (cfgetispeed(&before) != cfgetispeed(&after)) differences += "input speed; ";
  if (cfgetospeed(&before) != cfgetospeed(&after)) differences += "output speed; ";
  return differences;
}

PtySession::PtySession(const std::string& program, const std::vector<std::string>& args,
                       PtyOptions options)
    : screen_(options.rows, options.columns), options_(options) {
  // A program that ends while keys are still being sent must not take the tests with it.
  signal(SIGPIPE, SIG_IGN);

  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) fail("posix_openpt");
  if (grantpt(master_) != 0 || unlockpt(master_) != 0) fail("grantpt");
  char slave_path[128];
  if (ptsname_r(master_, slave_path, sizeof slave_path) != 0) fail("ptsname_r");
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  if (ioctl(master_, TIOCSWINSZ, &size) != 0) fail("TIOCSWINSZ");

  slave_ = open(slave_path, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) fail("open slave");
  termios settings{};
  if (tcgetattr(slave_, &settings) != 0) fail("tcgetattr");
  cfsetispeed(&settings, kDistinctiveSpeed);
  cfsetospeed(&settings, kDistinctiveSpeed);
  settings.c_cc[VEOL] = kDistinctiveEol;
  settings.c_cc[VTIME] = kDistinctiveTime;
  if (tcsetattr(slave_, TCSANOW, &settings) != 0) fail("tcsetattr");
  if (tcgetattr(slave_, &settings_before_) != 0) fail("tcgetattr");

  if (options.stdout_to_file) stdout_file_ = std::make_unique<CapturedOutput>("kestrum-stdout");
  const int out_fd = stdout_file_ ? stdout_file_->fd() : options.stdout_fd;

  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());

  int event_pipe[2] = {-1, -1};
  int command_pipe[2] = {-1, -1};
  if (options.as_job &&
      (pipe2(event_pipe, O_CLOEXEC) != 0 || pipe2(command_pipe, O_CLOEXEC) != 0)) {
    fail("pipe2");
  }
  // Typed before the program starts: the terminal's normal settings take them in.
  const std::string& ahead = options.typed_ahead;
  if (!ahead.empty() &&
      write(master_, ahead.data(), ahead.size()) != static_cast<ssize_t>(ahead.size())) {
    fail("typing ahead");
  }

  child_pid_ = fork();
  if (child_pid_ < 0) fail("fork");
  if (child_pid_ == 0) {
    if (options.as_job) {
      lead_job(slave_path, out_fd, stderr_file_.fd(), event_pipe[1], command_pipe[0], argv,
               options);
    }
    const int tty = take_terminal(slave_path, options.controlling);
    exec_in_child(on_terminal(tty, out_fd, stderr_file_.fd(), options), argv);
  }

  if (!options.as_job) {
    program_pid_ = child_pid_;
    return;
  }
  close(event_pipe[1]);
  close(command_pipe[0]);
  events_ = event_pipe[0];
  commands_ = command_pipe[1];
  JobEvent started{};
  pollfd readable{events_, POLLIN, 0};
  if (poll(&readable, 1, static_cast<int>(kWaitTimeout.count())) != 1 ||
      read(events_, &started, sizeof started) != static_cast<ssize_t>(sizeof started) ||
      started.kind != JobEventKind::kStarted) {
    throw std::runtime_error("the session leader did not start the program");
  }
  program_pid_ = started.value;
  fcntl(events_, F_SETFL, fcntl(events_, F_GETFL) | O_NONBLOCK);
}

PtySession::~PtySession() {
  if (!child_reaped_) {
    if (options_.as_job && program_pid_ > 0 && !result_.ended) kill(program_pid_, SIGKILL);
    kill(child_pid_, SIGKILL);
    waitpid(child_pid_, nullptr, 0);
  }
  for (const int fd : {master_, slave_, events_, commands_}) {
    if (fd >= 0) close(fd);
  }
}

void PtySession::type(std::string_view bytes) {
  const auto deadline = Clock::now() + kWaitTimeout;
  while (!bytes.empty() && master_ >= 0) {
    const ssize_t put = write(master_, bytes.data(), bytes.size());
    if (put > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(put));
      continue;
    }
    if (put < 0 && errno != EAGAIN && errno != EINTR) return;  // the terminal has gone
    if (Clock::now() >= deadline) throw std::runtime_error("the program takes no more keys");
    // The input queue is full: let the program read while its output is taken.
    pump();
    pollfd writable{master_, POLLOUT, 0};
    poll(&writable, 1, kPollSliceMs);
  }
}

void PtySession::read_master() {
  if (master_ < 0 || paused_) return;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    received_.append(buffer, static_cast<std::size_t>(got));
    screen_.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
  }
  held_replies_ += screen_.take_replies();
  if (!replies_held_ && !held_replies_.empty()) {
    const std::string replies = std::move(held_replies_);
    held_replies_.clear();
    type(replies);
  }
}

void PtySession::read_job_events() {
  if (events_ < 0) return;
  JobEvent event{};
  while (read(events_, &event, sizeof event) == static_cast<ssize_t>(sizeof event)) {
    switch (event.kind) {
      case JobEventKind::kStopped:
        ++stops_;
        break;
      case JobEventKind::kContinued:
        ++continues_;
        break;
      case JobEventKind::kEnded:
        result_ = exit_result_of(event.value, event.cpu_microseconds);
        break;
      case JobEventKind::kStarted:
        break;
    }
  }
  if (result_.ended && !child_reaped_ && waitpid(child_pid_, nullptr, WNOHANG) == child_pid_) {
    child_reaped_ = true;
  }
}

void PtySession::reap_direct() {
  if (options_.as_job || child_reaped_) return;
  int status = 0;
  rusage usage{};
  if (wait4(child_pid_, &status, WNOHANG, &usage) == child_pid_) {
    child_reaped_ = true;
    result_ = exit_result_of(status, cpu_microseconds(usage));
  }
}

void PtySession::pump() {
  read_master();
  read_job_events();
  reap_direct();
}

void PtySession::settle_output() {
  if (master_ < 0 || paused_) return;
  for (;;) {
    read_master();
    pollfd readable{master_, POLLIN, 0};
    if (poll(&readable, 1, kSettleQuietMs) <= 0 || (readable.revents & POLLIN) == 0) break;
  }
}

bool PtySession::wait_until(const std::function<bool()>& condition,
                            std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    pump();
    if (condition()) return true;
    if (Clock::now() >= deadline) return false;
    pollfd fds[2] = {{paused_ ? -1 : master_, POLLIN, 0}, {events_, POLLIN, 0}};
    poll(fds, 2, remaining_ms(deadline));
  }
}

bool PtySession::wait_for_text(std::string_view text, std::chrono::milliseconds timeout) {
  return wait_until([&] { return screen_contains(text); }, timeout);
}

ExitResult PtySession::wait_for_exit(std::chrono::milliseconds timeout) {
  if (wait_until([&] { return result_.ended; }, timeout)) settle_output();
  return result_;
}

bool PtySession::wait_for_stop(std::chrono::milliseconds timeout) {
  const int seen = stops_;
  return wait_until([&] { return stops_ > seen || result_.ended; }, timeout) && !result_.ended;
}

bool PtySession::wait_for_continue(std::chrono::milliseconds timeout) {
  const int seen = continues_;
  return wait_until([&] { return continues_ > seen || result_.ended; }, timeout) && !result_.ended;
}

void PtySession::resize(int rows, int columns) {
  screen_.resize(rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (ioctl(master_, TIOCSWINSZ, &size) != 0) fail("TIOCSWINSZ");
}

void PtySession::hold_replies(bool held) {
  replies_held_ = held;
  if (!held) read_master();
}

void PtySession::write_as_other_program(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = write(slave_, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) fail("write to the terminal");
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

int PtySession::unread_input() const {
  int count = 0;
  return ioctl(slave_, FIONREAD, &count) == 0 ? count : 0;
}

void PtySession::send_signal(int signal_number) {
  kill(program_pid_, signal_number);
}

bool PtySession::wait_for_signal_taken(int signal_number, std::chrono::milliseconds timeout) {
  return wait_until([&] { return result_.ended || settled({signal_number}); }, timeout) &&
         !result_.ended;
}

void PtySession::foreground() {
  const char command = static_cast<char>(JobCommand::kForeground);
  if (write(commands_, &command, 1) != 1) fail("fg");
}

void PtySession::background() {
  const char command = static_cast<char>(JobCommand::kBackground);
  if (write(commands_, &command, 1) != 1) fail("bg");
}

bool PtySession::stopped() const {
  const std::optional<ProcessStatus> status = read_process_status(program_pid_);
  return status && status->stopped;
}

bool PtySession::settled(std::initializer_list<int> signals) const {
  std::uint64_t bits = 0;
  for (const int signal_number : signals)
    bits |= std::uint64_t{1} << (signal_number - 1);
  const std::optional<ProcessStatus> status = read_process_status(program_pid_);
  return status && status->sleeping && (status->pending & bits) == 0;
}

termios PtySession::shell_settings() const {
  return shell_settings_of(settings_before_);
}

std::string PtySession::take_held_replies() {
  read_master();
  std::string replies = std::move(held_replies_);
  held_replies_.clear();
  return replies;
}

void PtySession::close_master() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

void PtySession::set_settings(const termios& settings) {
  tcsetattr(slave_, TCSANOW, &settings);
}

termios PtySession::settings_now() const {
  termios settings{};
  tcgetattr(slave_, &settings);
  return settings;
}

bool PtySession::settings_changed() const {
  return !settings_difference(settings_before_, settings_now()).empty();
}

std::string PtySession::standard_output() const {
  return stdout_file_ ? stdout_file_->text() : std::string();
}

}  // namespace kestrum::testing
