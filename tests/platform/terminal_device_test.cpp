// The run's terminal settings on a real pseudo-terminal, and the size it reports.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

#include "platform/process.h"
#include "platform/terminal_device.h"
#include "raw_mode.h"
#include "support/subprocess.h"
#include "terminal_settings.h"

namespace kestrum::platform {
namespace {

constexpr unsigned char kCtrlC = 3;

termios cooked() {
  termios t{};
  t.c_iflag = ICRNL | IXON | INLCR | ISTRIP | BRKINT;
  t.c_oflag = OPOST | ONLCR;
  t.c_lflag = ICANON | ECHO | ECHOE | IEXTEN | ISIG;
  t.c_cflag = CS8 | CREAD;
  t.c_cc[VINTR] = 0x7F;
  t.c_cc[VQUIT] = 28;
  t.c_cc[VSUSP] = 26;
  t.c_cc[VERASE] = 8;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 5;
  return t;
}

// Reads what has arrived at `fd` within a short while.
std::string drain(int fd) {
  std::string bytes;
  char buffer[256];
  pollfd readable{fd, POLLIN, 0};
  while (poll(&readable, 1, 100) == 1) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

// The run's settings on a real pseudo-terminal: every key the console singles out arrives as
// its own byte, nothing is echoed, and what is written goes out as it is but for the line feed,
// which starts a row as it did (for other writers' lines).
TEST(RawMode, DeliversKeysAsTheyAreTyped) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios user{};
  ASSERT_EQ(tcgetattr(slave, &user), 0);
  const termios raw = detail::raw_mode(user, kCtrlC, false);
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &raw), 0);

  // Enter, Ctrl-S, Ctrl-Q, Ctrl-Z and Ctrl-\ (without the job-control keys), Ctrl-V, Ctrl-O, the
  // erase key and an 8-bit byte; no line is needed for them to arrive.
  const std::string keys = "a\r\x13\x11\x1a\x1c\x16\x0f\x7f\xc3\xa9";
  ASSERT_EQ(write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  EXPECT_EQ(drain(slave), keys);
  EXPECT_EQ(drain(master), "");  // no echo

  const std::string written = "x\ny\rz\t";
  ASSERT_EQ(write(slave, written.data(), written.size()), static_cast<ssize_t>(written.size()));
  EXPECT_EQ(drain(master), "x\r\ny\rz\t");

  // Ctrl-C alone stays the interrupt character, for the break key.
  EXPECT_EQ(raw.c_cc[VINTR], kCtrlC);
  EXPECT_NE(raw.c_lflag & ISIG, 0u);
  close(slave);
  close(master);
}

TEST(RawMode, KeepsWhatTheConsoleDoesNotNeed) {
  const termios raw = detail::raw_mode(cooked(), kCtrlC, true);
  // The line feed's carriage return stays, as it was found; no other output translation.
  EXPECT_EQ(raw.c_oflag, static_cast<tcflag_t>(OPOST | ONLCR));
  termios translating = cooked();
  translating.c_oflag |= OCRNL | ONLRET | TAB3 | OLCUC;
  EXPECT_EQ(detail::raw_mode(translating, kCtrlC, true).c_oflag,
            static_cast<tcflag_t>(OPOST | ONLCR));
  termios untranslated = cooked();
  untranslated.c_oflag = 0;
  EXPECT_EQ(detail::raw_mode(untranslated, kCtrlC, true).c_oflag, 0u);
  EXPECT_EQ(raw.c_cflag, cooked().c_cflag);
  EXPECT_EQ(raw.c_iflag & BRKINT, static_cast<tcflag_t>(BRKINT));
  EXPECT_EQ(raw.c_cc[VERASE], 8);
  // With no interrupt key, no key raises the signal.
  EXPECT_EQ(detail::raw_mode(cooked(), std::nullopt, true).c_cc[VINTR], _POSIX_VDISABLE);
  // The terminal's own suspend and quit characters stay, unless the keys are the console's.
  EXPECT_EQ(raw.c_cc[VSUSP], cooked().c_cc[VSUSP]);
  EXPECT_EQ(raw.c_cc[VQUIT], cooked().c_cc[VQUIT]);
  const termios keys_only = detail::raw_mode(cooked(), kCtrlC, false);
  EXPECT_EQ(keys_only.c_cc[VSUSP], _POSIX_VDISABLE);
  EXPECT_EQ(keys_only.c_cc[VQUIT], _POSIX_VDISABLE);
}

TEST(TerminalSize, FromThePseudoTerminal) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  for (const auto& [rows, columns] :
       {std::pair<unsigned short, unsigned short>{40, 132}, {0, 0}, {300, 1000}, {1, 0}}) {
    winsize w{};
    w.ws_row = rows;
    w.ws_col = columns;
    ASSERT_EQ(ioctl(slave, TIOCSWINSZ, &w), 0);
    const TerminalSize got = detail::size_of(slave);
    EXPECT_EQ(got.rows, rows);
    EXPECT_EQ(got.columns, columns);
  }
  close(slave);
  close(master);
  // Not a terminal at all: no size.
  const int null = open("/dev/null", O_RDONLY);
  EXPECT_EQ(detail::size_of(null).rows, 0);
  close(null);
}

// What the console is told of the terminal that start() finds, in a child with a session of its
// own: none where standard input is a pipe; the controlling terminal, whose keys raise the break,
// suspend and quit signals; a terminal that is only standard input's, whose keys raise none.
TEST(TerminalCapabilities, FollowWhatStandardInputIs) {
  enum class Input { kPipe, kControlling, kOnlyStandardInput };
  constexpr SignalSet kAllKeys =
      bit(Signal::kInterruptKey) | bit(Signal::kStopKey) | bit(Signal::kQuit);
  const struct {
    const char* name;
    Input input;
    std::string seen;  // present, key signals, job control, cursor query, erase key
  } cases[] = {
      {"a pipe", Input::kPipe, "0 0 0 0 none"},
      {"the controlling terminal", Input::kControlling, "1 " + std::to_string(kAllKeys) + " 1 1 8"},
      {"a terminal that is only standard input's", Input::kOnlyStandardInput, "1 0 1 1 8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::ChildResult r = testing::run_in_child([&c] {
      if (setsid() < 0) _exit(10);
      int input = -1;
      if (c.input == Input::kPipe) {
        int ends[2];
        if (pipe(ends) != 0) _exit(11);
        input = ends[0];
      } else {
        int master = -1;
        termios settings = cooked();
        if (openpty(&master, &input, nullptr, &settings, nullptr) != 0) _exit(12);
        if (c.input == Input::kControlling && ioctl(input, TIOCSCTTY, 0) != 0) _exit(13);
      }
      if (dup2(input, STDIN_FILENO) < 0) _exit(14);
      start();
      const TerminalCapabilities got = terminal_capabilities();
      const std::string seen = std::to_string(got.present) + " " + std::to_string(got.key_signals) +
                               " " + std::to_string(got.job_control) + " " +
                               std::to_string(got.answers_cursor_query) + " " +
                               (got.erase_key ? std::to_string(*got.erase_key) : "none");
      [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, seen.data(), seen.size());
    });
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.output, c.seen);
  }
}

}  // namespace
}  // namespace kestrum::platform
