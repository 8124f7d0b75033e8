#include "support/pty_session.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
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
constexpr int kExecFailedStatus = 127;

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

[[noreturn]] void fail(const char* what) {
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

std::string read_whole_file(int fd) {
  std::string text;
  if (fd < 0) return text;
  char buffer[4096];
  off_t offset = 0;
  ssize_t got;
  while ((got = pread(fd, buffer, sizeof buffer, offset)) > 0) {
    text.append(buffer, static_cast<std::size_t>(got));
    offset += got;
  }
  return text;
}

int capture_file(const char* name) {
  const int fd = memfd_create(name, MFD_CLOEXEC);
  if (fd < 0) fail("memfd_create");
  return fd;
}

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

// In a forked child: makes the given descriptors the standard ones, gives the program a clean
// signal state (the test process may ignore SIGPIPE, which exec would pass on) and no core
// files, and runs it.
[[noreturn]] void exec_program(int in_fd, int out_fd, int err_fd, char* const argv[]) {
  dup2(in_fd, STDIN_FILENO);
  dup2(out_fd, STDOUT_FILENO);
  dup2(err_fd, STDERR_FILENO);
  for (const int fd : {in_fd, out_fd, err_fd}) {
    if (fd > STDERR_FILENO) close(fd);
  }
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    signal(signal_number, SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  execv(argv[0], argv);
  _exit(kExecFailedStatus);
}

// In a forked child: a new session whose controlling terminal is the pseudo-terminal.
int take_terminal(const char* slave_path) {
  setsid();
  const int tty = open(slave_path, O_RDWR);
  if (tty < 0) _exit(kExecFailedStatus);
  ioctl(tty, TIOCSCTTY, 0);
  return tty;
}

// The session leader of a job: starts the program in its own process group, hands it the
// terminal's foreground, and reports its stops, continues and end until it ends.
[[noreturn]] void lead_job(const char* slave_path, int out_fd, int err_fd, int events,
                           char* const argv[]) {
  const int tty = take_terminal(slave_path);
  for (const int signal_number : {SIGHUP, SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU}) {
    signal(signal_number, SIG_IGN);
  }
  int go[2];
  if (pipe2(go, O_CLOEXEC) != 0) _exit(kExecFailedStatus);
  const pid_t program = fork();
  if (program < 0) _exit(kExecFailedStatus);
  if (program == 0) {
    setpgid(0, 0);
    close(go[1]);
    // Waits until the leader has made this group the foreground one: a background group
    // would be stopped by its first change of the terminal's settings.
    char ignored;
    while (read(go[0], &ignored, 1) < 0 && errno == EINTR) {
    }
    exec_program(tty, out_fd < 0 ? tty : out_fd, err_fd, argv);
  }
  setpgid(program, program);
  tcsetpgrp(tty, program);
  close(go[1]);
  close(go[0]);
  JobEvent event{JobEventKind::kStarted, program, 0};
  write_all_blocking(events, &event, sizeof event);
  for (;;) {
    int status = 0;
    rusage usage{};
    const pid_t got = wait4(program, &status, WUNTRACED | WCONTINUED, &usage);
    if (got < 0) {
      if (errno == EINTR) continue;
      _exit(kExecFailedStatus);
    }
    if (WIFSTOPPED(status)) {
      event = {JobEventKind::kStopped, WSTOPSIG(status), 0};
    } else if (WIFCONTINUED(status)) {
      event = {JobEventKind::kContinued, 0, 0};
    } else {
      event = {JobEventKind::kEnded, status, cpu_microseconds(usage)};
    }
    write_all_blocking(events, &event, sizeof event);
    if (event.kind == JobEventKind::kEnded) _exit(0);
  }
}

void append_utf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// How many bytes at the end of `bytes` begin a UTF-8 character that has not yet arrived whole.
std::size_t incomplete_utf8_tail(std::string_view bytes) {
  const std::size_t longest = std::min<std::size_t>(bytes.size(), 3);
  for (std::size_t tail = 1; tail <= longest; ++tail) {
    const auto byte = static_cast<unsigned char>(bytes[bytes.size() - tail]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > tail ? tail : 0;
  }
  return 0;
}

std::vector<char*> argv_of(const std::string& program, const std::vector<std::string>& args,
                           std::vector<std::string>& storage) {
  storage.clear();
  storage.push_back(program);
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : storage)
    argv.push_back(s.data());
  argv.push_back(nullptr);
  return argv;
}

int remaining_ms(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, kPollSliceMs));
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

// --- The terminal emulator ----------------------------------------------------------------

struct PtySession::Emulator {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  std::string replies;  // what the emulator answers to the program's queries
  std::string pending;  // bytes read and not yet given to the emulator

  Emulator(int rows, int columns) {
    vt = vterm_new(rows, columns);
    vterm_set_utf8(vt, 1);
    vterm_output_set_callback(
        vt,
        [](const char* bytes, std::size_t length, void* user) {
          static_cast<Emulator*>(user)->replies.append(bytes, length);
        },
        this);
    screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
  }
  ~Emulator() { vterm_free(vt); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;
};

// --- The session --------------------------------------------------------------------------

PtySession::PtySession(const std::string& program, const std::vector<std::string>& args,
                       PtyOptions options)
    : emulator_(std::make_unique<Emulator>(options.rows, options.columns)), options_(options) {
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

  stderr_file_ = capture_file("kestrum-stderr");
  if (options.stdout_to_file) stdout_file_ = capture_file("kestrum-stdout");

  std::vector<std::string> storage;
  const std::vector<char*> argv = argv_of(program, args, storage);

  int event_pipe[2] = {-1, -1};
  if (options.as_job && pipe2(event_pipe, O_CLOEXEC) != 0) fail("pipe2");

  child_pid_ = fork();
  if (child_pid_ < 0) fail("fork");
  if (child_pid_ == 0) {
    if (options.as_job) {
      lead_job(slave_path, stdout_file_, stderr_file_, event_pipe[1], argv.data());
    }
    const int tty = take_terminal(slave_path);
    exec_program(tty, stdout_file_ < 0 ? tty : stdout_file_, stderr_file_, argv.data());
  }

  if (!options.as_job) {
    program_pid_ = child_pid_;
    return;
  }
  close(event_pipe[1]);
  events_ = event_pipe[0];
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
  for (const int fd : {master_, slave_, stderr_file_, stdout_file_, events_}) {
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
  if (master_ < 0) return;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    // The emulator shows a character split between two of its inputs as two wrong ones, so a
    // character still incomplete at the end of a read waits for the rest.
    std::string& bytes = emulator_->pending;
    bytes.append(buffer, static_cast<std::size_t>(got));
    const std::size_t complete = bytes.size() - incomplete_utf8_tail(bytes);
    vterm_input_write(emulator_->vt, bytes.data(), complete);
    bytes.erase(0, complete);
  }
  if (!emulator_->replies.empty()) {
    const std::string replies = std::move(emulator_->replies);
    emulator_->replies.clear();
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
  if (master_ < 0) return;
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
    pollfd fds[2] = {{master_, POLLIN, 0}, {events_, POLLIN, 0}};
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

std::string PtySession::row(int index) {
  std::string text;
  int blanks = 0;  // held back until a later cell shows they are not trailing
  for (int column = 0; column < options_.columns; ++column) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(emulator_->screen, VTermPos{index, column}, &cell);
    if (cell.chars[0] == 0 || cell.chars[0] == ' ') {
      ++blanks;
      continue;
    }
    if (cell.chars[0] == static_cast<std::uint32_t>(-1)) continue;  // right half of a wide one
    text.append(static_cast<std::size_t>(blanks), ' ');
    blanks = 0;
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
      append_utf8(text, cell.chars[i]);
    }
    if (cell.width > 1) column += cell.width - 1;
  }
  return text;
}

ScreenPosition PtySession::cursor() {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(emulator_->vt), &position);
  return {position.row, position.col};
}

std::string PtySession::screen_text() {
  std::vector<std::string> rows;
  for (int i = 0; i < options_.rows; ++i)
    rows.push_back(row(i));
  while (!rows.empty() && rows.back().empty())
    rows.pop_back();
  std::string text;
  for (const std::string& r : rows)
    text += r + "\n";
  return text;
}

bool PtySession::screen_contains(std::string_view text) {
  for (int i = 0; i < options_.rows; ++i) {
    if (row(i).find(text) != std::string::npos) return true;
  }
  return false;
}

void PtySession::send_signal(int signal_number) {
  kill(program_pid_, signal_number);
}

void PtySession::close_master() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

termios PtySession::settings_now() const {
  termios settings{};
  tcgetattr(slave_, &settings);
  return settings;
}

bool PtySession::settings_changed() const {
  return !settings_difference(settings_before_, settings_now()).empty();
}

std::string PtySession::standard_error() const {
  return read_whole_file(stderr_file_);
}

std::string PtySession::standard_output() const {
  return read_whole_file(stdout_file_);
}

// --- No terminal --------------------------------------------------------------------------

PlainRun run_without_terminal(const std::string& program, std::string_view input,
                              std::chrono::milliseconds timeout) {
  signal(SIGPIPE, SIG_IGN);
  const int out_file = capture_file("kestrum-stdout");
  const int err_file = capture_file("kestrum-stderr");
  int in_pipe[2];
  if (pipe2(in_pipe, O_CLOEXEC) != 0) fail("pipe2");
  std::vector<std::string> storage;
  const std::vector<char*> argv = argv_of(program, {}, storage);

  const pid_t pid = fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    setsid();  // a new session has no controlling terminal: /dev/tty cannot be opened
    exec_program(in_pipe[0], out_file, err_file, argv.data());
  }
  close(in_pipe[0]);
  fcntl(in_pipe[1], F_SETFL, fcntl(in_pipe[1], F_GETFL) | O_NONBLOCK);

  PlainRun run;
  const auto deadline = Clock::now() + timeout;
  int status = 0;
  rusage usage{};
  for (;;) {
    while (in_pipe[1] >= 0 && !input.empty()) {
      const ssize_t put = write(in_pipe[1], input.data(), input.size());
      if (put <= 0) {
        if (put < 0 && errno == EAGAIN) break;
        input = {};  // the program has closed its input: the rest has nowhere to go
        break;
      }
      input.remove_prefix(static_cast<std::size_t>(put));
    }
    if (in_pipe[1] >= 0 && input.empty()) {
      close(in_pipe[1]);
      in_pipe[1] = -1;
    }
    if (wait4(pid, &status, WNOHANG, &usage) == pid) {
      run.exit = exit_result_of(status, cpu_microseconds(usage));
      break;
    }
    if (Clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      break;
    }
    pollfd writable{in_pipe[1], POLLOUT, 0};
    poll(&writable, in_pipe[1] >= 0 ? 1 : 0, remaining_ms(deadline));
  }
  if (in_pipe[1] >= 0) close(in_pipe[1]);
  run.output = read_whole_file(out_file);
  run.errors = read_whole_file(err_file);
  close(out_file);
  close(err_file);
  return run;
}

}  // namespace kestrum::testing
