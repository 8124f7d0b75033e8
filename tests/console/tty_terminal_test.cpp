// The real terminal's settings of the run, its size from a pseudo-terminal, and its erase key.
#include "tty_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace kestrum::console {
namespace {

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
// its own byte, nothing is echoed, and what the console writes goes out as it is.
TEST(TtyTerminal, RawModeDeliversKeysAsTheyAreTyped) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios user{};
  ASSERT_EQ(tcgetattr(slave, &user), 0);
  const termios raw = raw_mode(user);
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &raw), 0);

  // Enter, Ctrl-S, Ctrl-Q, Ctrl-Z, Ctrl-\, Ctrl-V, Ctrl-O, the erase key and an 8-bit byte; no
  // line is needed for them to arrive.
  const std::string keys = "a\r\x13\x11\x1a\x1c\x16\x0f\x7f\xc3\xa9";
  ASSERT_EQ(write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  EXPECT_EQ(drain(slave), keys);
  EXPECT_EQ(drain(master), "");  // no echo

  const std::string written = "x\ny\r\n";
  ASSERT_EQ(write(slave, written.data(), written.size()), static_cast<ssize_t>(written.size()));
  EXPECT_EQ(drain(master), written);  // no line end translation

  // Ctrl-C alone stays the interrupt character, for the break key.
  EXPECT_EQ(raw.c_cc[VINTR], 3);
  EXPECT_NE(raw.c_lflag & ISIG, 0u);
  close(slave);
  close(master);
}

TEST(TtyTerminal, RawModeKeepsWhatTheConsoleDoesNotNeed) {
  const termios raw = raw_mode(cooked());
  EXPECT_EQ(raw.c_cflag, cooked().c_cflag);
  EXPECT_EQ(raw.c_iflag & BRKINT, static_cast<tcflag_t>(BRKINT));
  EXPECT_EQ(raw.c_cc[VERASE], 8);
}

TEST(TtyTerminal, EraseKeyFromTheSettings) {
  const struct {
    cc_t verase;
    unsigned char key;
  } cases[] = {{127, 127}, {8, 8}, {_POSIX_VDISABLE, 127}, {'\r', 127}, {27, 127}, {3, 127}};
  for (const auto& c : cases) {
    termios t = cooked();
    t.c_cc[VERASE] = c.verase;
    EXPECT_EQ(erase_key_of(t), c.key) << "VERASE " << int{c.verase};
  }
}

TEST(TtyTerminal, ScreenSizeFromThePseudoTerminal) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const struct {
    unsigned short rows, columns;
    ScreenSize expected;
  } cases[] = {{40, 132, {40, 132}}, {0, 0, {25, 80}}, {300, 1000, {255, 255}}, {1, 0, {1, 80}}};
  for (const auto& c : cases) {
    winsize w{};
    w.ws_row = c.rows;
    w.ws_col = c.columns;
    ASSERT_EQ(ioctl(slave, TIOCSWINSZ, &w), 0);
    const ScreenSize got = screen_size_of(slave);
    EXPECT_EQ(got.rows, c.expected.rows);
    EXPECT_EQ(got.columns, c.expected.columns);
  }
  close(slave);
  close(master);
  // Not a terminal at all: the same defaults.
  const int null = open("/dev/null", O_RDONLY);
  const ScreenSize none = screen_size_of(null);
  EXPECT_EQ(none.rows, 25);
  EXPECT_EQ(none.columns, 80);
  close(null);
}

}  // namespace
}  // namespace kestrum::console
