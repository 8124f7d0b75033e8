// The real terminal's settings of the run, its size from a pseudo-terminal, and its erase key.
#include "tty_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>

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

TEST(TtyTerminal, RawModeOfTheRun) {
  const termios raw = raw_mode(cooked());
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | IEXTEN), 0u);
  EXPECT_EQ(raw.c_lflag & (ISIG | NOFLSH), ISIG | NOFLSH);
  EXPECT_EQ(raw.c_iflag & (IXON | ICRNL | INLCR | IGNCR | ISTRIP), 0u);
  EXPECT_EQ(raw.c_oflag & OPOST, 0u);
  EXPECT_EQ(raw.c_cc[VINTR], 3);
  EXPECT_EQ(raw.c_cc[VQUIT], _POSIX_VDISABLE);
  EXPECT_EQ(raw.c_cc[VSUSP], _POSIX_VDISABLE);
  EXPECT_EQ(raw.c_cc[VMIN], 1);
  EXPECT_EQ(raw.c_cc[VTIME], 0);
  // What the console does not need stays as the user had it.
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
